#pragma once

#include "render/softdevice/DeviceResource.h"

#include <cstdint>
#include <memory>

namespace VQ2 {
namespace SoftDevice {

class IDirect3DTexture9;

// A rectangle of 32-bit pixels: a back buffer, an off-screen surface or one level of a
// texture. A level's references are its texture's.
class IDirect3DSurface9 : public DeviceResource {
public:
    // Null with E_OUTOFMEMORY when the pixels cannot be had, D3DERR_INVALIDCALL for a size or
    // format the device cannot hold.
    static HRESULT create(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height, D3DFORMAT format,
                          D3DPOOL pool, DWORD usage, bool counted, IDirect3DSurface9** surface);

    unsigned long AddRef() override;
    unsigned long Release() override;
    unsigned long referenceCount() const override;

    // Render targets and default-pool texture levels cannot be locked; one lock at a time.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    D3DFORMAT format() const { return m_Format; }
    // Pixels per row.
    int pitch() const { return m_Width; }
    uint32_t* pixels() { return m_Pixels.get(); }
    const uint32_t* pixels() const { return m_Pixels.get(); }
    bool isLocked() const { return m_Locked; }
    bool isRenderTarget() const { return (m_Usage & D3DUSAGE_RENDERTARGET) != 0; }
    // Whether the alpha channel holds anything (the other formats read as opaque).
    bool hasAlpha() const { return m_Format == D3DFMT_A8R8G8B8; }
    IDirect3DTexture9* container() const { return m_Container; }
    // Same size and format: the copies between surfaces need it.
    bool matches(const IDirect3DSurface9& other) const;
    // Every pixel of the rectangle (clipped to the surface) becomes the colour.
    void fill(const RECT* rect, D3DCOLOR color);
    void copyFrom(const IDirect3DSurface9& source);

private:
    friend class IDirect3DTexture9;
    IDirect3DSurface9(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height, D3DFORMAT format,
                      D3DPOOL pool, DWORD usage, bool counted, IDirect3DTexture9* container);
    ~IDirect3DSurface9() override;
    bool allocate() override;

    int m_Width;
    int m_Height;
    D3DFORMAT m_Format;
    std::unique_ptr<uint32_t[]> m_Pixels;
    bool m_Locked = false;
    IDirect3DTexture9* m_Container;
};

} // namespace SoftDevice
} // namespace VQ2
