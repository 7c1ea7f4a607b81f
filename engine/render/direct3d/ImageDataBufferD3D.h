#pragma once

#include "render/direct3d/BufferD3D.h"
#include "render/direct3d/ImageDataD3D.h"
#include "render/softdevice/D3DTypes.h"

namespace VQ2 {

namespace SoftDevice {
class IDirect3DSurface9;
}

// A render-target texture in the default pool, mirrored by a system-memory surface that holds
// the lasting copy of its picture: locks work on that copy, every draw pass ends by copying the
// drawn picture into it, and after a device reset or an idle release the texture is made again
// from it on its next use. The copy of the back buffer is one too, without a texture.
class ImageDataBufferD3D : public BufferD3D, public ImageDataD3D {
public:
    // A render target of the texture size in the format (A8R8G8B8 or X8R8G8B8); null when the
    // device cannot make its texture or its system-memory copy.
    static std::shared_ptr<ImageDataBufferD3D> create(Renderer* renderer, SoftDevice::IDirect3DDevice9* device,
                                                      ImageManager* manager, const std::string& name, int width,
                                                      int height, int textureWidth, int textureHeight,
                                                      SoftDevice::D3DFORMAT format);
    // Wraps surfaces made by the caller (each gets a reference of its own): a render surface
    // with or without its texture, and the system-memory copy.
    static std::shared_ptr<ImageDataBufferD3D>
    wrap(Renderer* renderer, SoftDevice::IDirect3DDevice9* device, ImageManager* manager, const std::string& name,
         int width, int height, int textureWidth, int textureHeight, SoftDevice::D3DFORMAT format,
         SoftDevice::IDirect3DTexture9* texture, SoftDevice::IDirect3DSurface9* surface,
         SoftDevice::IDirect3DSurface9* systemSurface);
    ~ImageDataBufferD3D() override;

    // As a render target.
    void beginDraw() override {}
    void endDraw() override;
    void releaseSurface() override;
    void restoreSurface() override { restore(); }

    // As image data: locks work on the system-memory copy.
    bool doLock(int mode) override;
    bool doUnlock() override;
    void release() override;
    void restore() override;
    void releaseDeviceObjects() override;
    // Made again first when it was released.
    SoftDevice::IDirect3DTexture9* getTexture() override;

    SoftDevice::IDirect3DSurface9* getSystemSurface() const { return m_SystemSurface; }
    SoftDevice::D3DFORMAT getFormat() const { return m_Format; }

private:
    ImageDataBufferD3D(Renderer* renderer, SoftDevice::IDirect3DDevice9* device, ImageManager* manager,
                       const std::string& name, int width, int height, int textureWidth, int textureHeight,
                       SoftDevice::D3DFORMAT format);

    SoftDevice::IDirect3DDevice9* m_Device;
    SoftDevice::IDirect3DSurface9* m_SystemSurface = nullptr;
    SoftDevice::D3DFORMAT m_Format;
};

} // namespace VQ2
