/*
 * Keeps a rectangle of 32-bit pixels in main memory, lends it out through locks, and fills and
 * copies it. A surface either stands alone and counts its own references, or is a level of a
 * texture and passes the reference calls on to it. Pixels are held in rows without padding, four
 * bytes each whatever the format, and exist only once allocate has succeeded, so the methods that
 * touch them test for null first.
 */
#include "render/softdevice/IDirect3DSurface9.h"

#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3DTexture9.h"

#include <algorithm>
#include <new>

namespace VQ2 {
namespace SoftDevice {

namespace {

// Larger surfaces are refused rather than allocated.
constexpr UINT kMaxSurfaceSide = 16384;

} // namespace

// A texture level passes false for counting whatever the caller asked, since its texture is
// already registered as a counted resource.
IDirect3DSurface9::IDirect3DSurface9(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height,
                                     D3DFORMAT format, D3DPOOL pool, DWORD usage, bool counted,
                                     IDirect3DTexture9* container)
    : DeviceResource(std::move(registry), pool, usage, counted && !container), m_Width(static_cast<int>(width)),
      m_Height(static_cast<int>(height)), m_Format(format), m_Container(container)
{
}

IDirect3DSurface9::~IDirect3DSurface9() = default;

bool IDirect3DSurface9::allocate()
{
    // Widened before multiplying, as the product of two ints can overflow: 65536 x 65536 is 2^32.
    const size_t count = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Pixels.reset(new (std::nothrow) uint32_t[count]);
    if (!m_Pixels)
        return false;
    // New surfaces are black; the formats without alpha read as opaque.
    std::fill(m_Pixels.get(), m_Pixels.get() + count, hasAlpha() ? 0u : 0xFF000000u);
    return true;
}

HRESULT IDirect3DSurface9::create(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height, D3DFORMAT format,
                                  D3DPOOL pool, DWORD usage, bool counted, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide || bytesPerPixel(format) == 0)
        return D3DERR_INVALIDCALL;
    return finishCreate(
        new (std::nothrow) IDirect3DSurface9(std::move(registry), width, height, format, pool, usage, counted, nullptr),
        surface);
}

unsigned long IDirect3DSurface9::AddRef()
{
    // A pointer to a level thus keeps the whole texture alive, and the last Release through it
    // ends the texture together with this surface.
    return m_Container ? m_Container->AddRef() : DeviceResource::AddRef();
}

unsigned long IDirect3DSurface9::Release()
{
    return m_Container ? m_Container->Release() : DeviceResource::Release();
}

unsigned long IDirect3DSurface9::referenceCount() const
{
    return m_Container ? m_Container->referenceCount() : DeviceResource::referenceCount();
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (!locked || m_Locked || !m_Pixels)
        return D3DERR_INVALIDCALL;
    // The dynamic usage lifts the ban for texture levels only; a default-pool render target stays
    // unlockable with it, while a plain default-pool surface can be locked.
    const bool defaultTextureLevel = m_Container && !(m_Usage & D3DUSAGE_DYNAMIC);
    if (m_Pool == D3DPOOL_DEFAULT && (isRenderTarget() || defaultTextureLevel))
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, m_Width, m_Height};
    if (rect) {
        // Unlike fill, a lock does not clip: a rectangle that is empty or reaches outside the
        // surface is refused. Right and bottom are exclusive, so right may equal the width.
        if (rect->left < 0 || rect->top < 0 || rect->right > m_Width || rect->bottom > m_Height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    // Asked after the argument checks and before any state changes, so a simulated failure leaves
    // the surface unlocked and the caller's structure untouched.
    if (Faults::take(Fault::LockRect))
        return D3DERR_INVALIDCALL;
    // The pitch is in bytes and spans a whole surface row even when only part is locked. With
    // width 64 and a rectangle starting at (8, 2), the pitch is 256 and pBits points at pixel 2 *
    // 64 + 8 = 136.
    locked->Pitch = m_Width * 4;
    locked->pBits = m_Pixels.get() + static_cast<size_t>(area.top) * m_Width + area.left;
    m_Locked = true;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    // A failed unlock still ends the lock, so that the surface cannot stay locked for good.
    m_Locked = false;
    return Faults::take(Fault::UnlockRect) ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_Usage;
    desc->Pool = m_Pool;
    desc->Width = static_cast<UINT>(m_Width);
    desc->Height = static_cast<UINT>(m_Height);
    return D3D_OK;
}

bool IDirect3DSurface9::matches(const IDirect3DSurface9& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format;
}

void IDirect3DSurface9::fill(const RECT* rect, D3DCOLOR color)
{
    if (!m_Pixels)
        return;
    RECT area{0, 0, m_Width, m_Height};
    if (rect) {
        area.left = std::max(rect->left, 0);
        area.top = std::max(rect->top, 0);
        area.right = std::min(rect->right, m_Width);
        area.bottom = std::min(rect->bottom, m_Height);
    }
    const uint32_t value = hasAlpha() ? color : (color | 0xFF000000u);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = m_Pixels.get() + static_cast<size_t>(y) * m_Width;
        // A rectangle wholly outside to one side leaves right below left after clipping, for
        // example left 70 and right 64 on a width of 64; taking the larger makes the range empty
        // instead of reversed.
        std::fill(row + area.left, row + std::max(area.left, area.right), value);
    }
}

void IDirect3DSurface9::copyFrom(const IDirect3DSurface9& source)
{
    // Surfaces that do not match are skipped without a report, so callers must check matches
    // themselves when they need to return an error. Equal widths mean equal row lengths, which
    // lets one copy take all rows.
    if (m_Pixels && source.m_Pixels && matches(source))
        std::copy(source.m_Pixels.get(), source.m_Pixels.get() + static_cast<size_t>(m_Width) * m_Height,
                  m_Pixels.get());
}

} // namespace SoftDevice
} // namespace VQ2
