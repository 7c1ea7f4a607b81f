/*
 * Copies a particle bitmap into its atlas frame, and takes the frame out of the atlas on
 * destruction. It owns neither frame nor device, so the destructor acts only if both still exist.
 * ParticleDevice::createTexture constructs it while holding the atlas guard.
 */
#include "render/particles/ParticleImageData.h"

#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/particles/ParticleDevice.h"

namespace VQ2 {

ParticleImageData::ParticleImageData(const std::shared_ptr<ImageFrame>& frame,
                                     const std::weak_ptr<ParticleDevice>& device,
                                     const PyroParticles::PyroGraphics::CBitmap& bitmap)
    : m_Frame(frame), m_Device(device)
{
    ImageData* data = frame->imageData.get();
    const int w = frame->rect.width, h = frame->rect.height;
    // Only the shape and its border are written: the rest of the shared atlas, already on the
    // device, stays there rather than going again whole.
    const Rectangle_t<int> written(frame->rect.x - 1, frame->rect.y - 1, w + 2, h + 2);
    // If the region cannot be locked, the whole image is locked instead.
    if (!data || !(data->lockRegion(kLockWrite, written) || data->lock(kLockWrite)))
        return;
    for (int row = 0; row < h; ++row) {
        const uint32_t* source = bitmap.pixels + size_t(row) * size_t(bitmap.width);
        // The target is looked up for each row, because atlas rows are longer than the frame's.
        uint32_t* target = frame->getPixel(0, row);
        for (int x = 0; x < w; ++x)
            target[x] = PyroParticles::PyroGraphics::swapRedBlue(source[x]);
    }
    data->padEdges(frame->rect.x, frame->rect.y, w, h);
    data->bleedTransparent(frame->rect.x, frame->rect.y, w, h);
    data->unlock();
}

ParticleImageData::~ParticleImageData()
{
    // These shared pointers keep both objects alive throughout the call below.
    std::shared_ptr<ParticleDevice> device = m_Device.lock();
    std::shared_ptr<ImageFrame> frame = m_Frame.lock();
    if (device && frame)
        device->removeAtlasFrame(frame.get());
}

} // namespace VQ2
