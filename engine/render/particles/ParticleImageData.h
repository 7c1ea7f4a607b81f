#pragma once

#include "render/particles/PyroGraphics.h"

#include <memory>

namespace VQ2 {

class ImageFrame;
class ParticleDevice;

// A particle image as the particle layer holds it: a frame of one of the device's atlases. The
// frame leaves its atlas when this object goes, if the device and the frame still exist.
class ParticleImageData : public PyroParticles::PyroGraphics::ITexture {
public:
    // Copies the bitmap's pixels (0xAABBGGRR) into the frame, pads its edges into the gap around
    // it and bleeds colour into its transparent pixels. Nothing is copied when the frame's image
    // data cannot be locked.
    ParticleImageData(const std::shared_ptr<ImageFrame>& frame, const std::weak_ptr<ParticleDevice>& device,
                      const PyroParticles::PyroGraphics::CBitmap& bitmap);
    ~ParticleImageData() override;

    int releaseDeviceResources() override { return 0; }
    int restoreDeviceResources() override { return 0; }

    // Empty once the frame is gone.
    std::shared_ptr<ImageFrame> getFrame() const { return m_Frame.lock(); }

private:
    std::weak_ptr<ImageFrame> m_Frame;
    std::weak_ptr<ParticleDevice> m_Device;
};

} // namespace VQ2
