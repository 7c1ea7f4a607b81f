#pragma once

#include "render/ImageData.h"
#include "render/softdevice/D3DTypes.h"

#include <memory>

namespace VQ2 {

namespace SoftDevice {
class IDirect3DDevice9;
class IDirect3DTexture9;
} // namespace SoftDevice

// The pixels of a managed-pool texture, locked in place. Managed textures outlive device
// resets, so these are kept rather than released when idle; once released the pixels are gone.
class ImageDataD3D : public ImageData {
public:
    // A one-level A8R8G8B8 managed texture of the texture size; null when the device refuses.
    static std::shared_ptr<ImageDataD3D> create(SoftDevice::IDirect3DDevice9* device, ImageManager* manager,
                                                const std::string& name, int width, int height, int textureWidth,
                                                int textureHeight);
    // Takes a reference of its own on the texture (which may be null).
    ImageDataD3D(ImageManager* manager, const std::string& name, int width, int height, int textureWidth,
                 int textureHeight, bool plainTexture, SoftDevice::IDirect3DTexture9* texture);
    ~ImageDataD3D() override;

    bool doLock(int mode) override;
    bool doUnlock() override;
    void release() override;
    void releaseDeviceObjects() override;
    bool isValid() override { return true; }
    uint32_t* getPixels() override { return m_Bits; }
    // The texture to draw with; null once released.
    virtual SoftDevice::IDirect3DTexture9* getTexture() { return m_Texture; }

protected:
    // Replaces the texture, taking a reference of its own.
    void setTexture(SoftDevice::IDirect3DTexture9* texture);
    void releaseTexture();
    // The device lock flags for a lock mode.
    static SoftDevice::DWORD lockFlags(int mode);
    // Takes the pixels of a lock that succeeded.
    void takeLock(const SoftDevice::D3DLOCKED_RECT& locked, int mode);

    uint32_t* m_Bits = nullptr;
    SoftDevice::IDirect3DTexture9* m_Texture = nullptr;
};

} // namespace VQ2
