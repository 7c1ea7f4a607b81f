/*
 * Builds a chain of surfaces and passes locks and descriptions through to the chosen level. The
 * texture owns its levels by plain pointer, and they share its reference count, so texture and
 * levels live and die together. The chain is complete when create returns and does not change
 * afterwards.
 */
#include "render/softdevice/IDirect3DTexture9.h"

#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3DSurface9.h"

#include <new>

namespace VQ2 {
namespace SoftDevice {

IDirect3DTexture9::IDirect3DTexture9(std::shared_ptr<ResourceRegistry> registry, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool)
    : DeviceResource(std::move(registry), pool, usage, true), m_Format(format)
{
}

IDirect3DTexture9::~IDirect3DTexture9()
{
    // Deleted directly, because Release on a level would come back to this texture's own count.
    for (IDirect3DSurface9* surface : m_Levels)
        delete surface;
}

HRESULT IDirect3DTexture9::create(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height, UINT levels,
                                  DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (width == 0 || height == 0 || bytesPerPixel(format) == 0)
        return D3DERR_INVALIDCALL;
    // Render targets live in the default pool only.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Counts halvings of the longer side down to 1: 256 x 64 gives 9 levels. A larger request is
    // cut to that number.
    UINT chain = 1;
    for (UINT side = width > height ? width : height; side > 1; side /= 2)
        ++chain;
    if (levels == 0 || levels > chain)
        levels = chain;
    // The registry is copied here, not moved, since each level's constructor needs it too.
    auto* made = new (std::nothrow) IDirect3DTexture9(registry, usage, format, pool);
    if (!made)
        return E_OUTOFMEMORY;
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        // Only level 0 keeps the render-target usage; the smaller levels are made without it.
        auto* surface = new (std::nothrow) IDirect3DSurface9(
            registry, w, h, format, pool, i == 0 ? usage : (usage & ~D3DUSAGE_RENDERTARGET), false, made);
        if (!surface || !surface->allocate()) {
            // This surface is not yet in m_Levels, so the texture's destructor would miss it; the
            // levels added earlier are freed by that destructor.
            delete surface;
            made->Release();
            return E_OUTOFMEMORY;
        }
        made->m_Levels.push_back(surface);
        // A side that reaches 1 stays there while the other goes on: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    *texture = made;
    return D3D_OK;
}

IDirect3DSurface9* IDirect3DTexture9::level(UINT index) const
{
    return index < m_Levels.size() ? m_Levels[index] : nullptr;
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT index, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (index >= m_Levels.size() || Faults::take(Fault::GetSurfaceLevel))
        return D3DERR_INVALIDCALL;
    *surface = m_Levels[index];
    // The caller's reference is taken on the texture, which is also where Release on the level
    // gives it back.
    AddRef();
    return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    IDirect3DSurface9* surface = level(index);
    return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT index)
{
    IDirect3DSurface9* surface = level(index);
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DTexture9::AddDirtyRect(const RECT* rect)
{
    // Null stands for the whole texture. Right and bottom are not compared with the texture's
    // size.
    if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) const
{
    IDirect3DSurface9* surface = level(index);
    if (!surface || !desc)
        return D3DERR_INVALIDCALL;
    surface->GetDesc(desc);
    // The surface's own description names it a plain surface, so the type is replaced after the
    // call.
    desc->Type = D3DRTYPE_TEXTURE;
    return D3D_OK;
}

} // namespace SoftDevice
} // namespace VQ2
