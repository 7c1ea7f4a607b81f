/*
 * An image that can be drawn into, kept as a render texture, that texture's level 0 surface and a
 * lasting copy in system memory. Drawing goes into the surface, and endDraw reads the result back
 * into the copy. Locks work on the copy, and doUnlock sends written pixels to the surface. Because
 * the copy follows both ways of changing the picture, restore can make a lost texture and surface
 * again and fill them from it.
 */
#include "render/direct3d/ImageDataBufferD3D.h"

#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DSurface9.h"
#include "render/softdevice/IDirect3DTexture9.h"

#include <new>

namespace VQ2 {

using namespace SoftDevice;

ImageDataBufferD3D::ImageDataBufferD3D(Renderer* renderer, IDirect3DDevice9* device, ImageManager* manager,
                                       const std::string& imageName, int w, int h, int texWidth, int texHeight,
                                       D3DFORMAT format)
    : BufferD3D(renderer, nullptr), ImageDataD3D(manager, imageName, w, h, texWidth, texHeight, false, nullptr),
      m_Device(device), m_Format(format)
{
    // As a drawing target it has the size of the whole texture, not of the picture: a 100 x 60
    // image in a 128 x 64 texture is a 128 x 64 target.
    iRenderTarget::width = texWidth;
    iRenderTarget::height = texHeight;
    if (m_Device)
        m_Device->AddRef();
}

ImageDataBufferD3D::~ImageDataBufferD3D()
{
    releaseTexture();
    releaseAndClear(m_SystemSurface);
    releaseAndClear(m_Surface);
    releaseAndClear(m_Device);
}

std::shared_ptr<ImageDataBufferD3D> ImageDataBufferD3D::wrap(Renderer* renderer, IDirect3DDevice9* device,
                                                             ImageManager* manager, const std::string& name, int w,
                                                             int h, int texWidth, int texHeight, D3DFORMAT format,
                                                             IDirect3DTexture9* texture, IDirect3DSurface9* surface,
                                                             IDirect3DSurface9* systemSurface)
{
    std::shared_ptr<ImageDataBufferD3D> target(
        new (std::nothrow) ImageDataBufferD3D(renderer, device, manager, name, w, h, texWidth, texHeight, format));
    if (!target)
        return nullptr;
    // Can only be set once a shared pointer owns the object; createGraphics of the base class
    // depends on it.
    target->m_Self = std::static_pointer_cast<BufferD3D>(target);
    target->setTexture(texture);
    target->setSurface(surface);
    if (systemSurface)
        systemSurface->AddRef();
    target->m_SystemSurface = systemSurface;
    return target;
}

std::shared_ptr<ImageDataBufferD3D> ImageDataBufferD3D::create(Renderer* renderer, IDirect3DDevice9* device,
                                                               ImageManager* manager, const std::string& name, int w,
                                                               int h, int texWidth, int texHeight, D3DFORMAT format)
{
    if (!device || w <= 0 || h <= 0 || texWidth <= 0 || texHeight <= 0)
        return nullptr;
    const UINT tw = static_cast<UINT>(texWidth), th = static_cast<UINT>(texHeight);
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(tw, th, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture)) || !texture)
        return nullptr;
    IDirect3DSurface9* system = nullptr;
    IDirect3DSurface9* surface = nullptr;
    std::shared_ptr<ImageDataBufferD3D> target;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(tw, th, format, D3DPOOL_SYSTEMMEM, &system)) &&
        SUCCEEDED(texture->GetSurfaceLevel(0, &surface)))
        target = wrap(renderer, device, manager, name, w, h, texWidth, texHeight, format, texture, surface, system);
    // These are the references from creation. The target holds its own on both surfaces, so on
    // success they live on, and on failure this frees them.
    releaseAndClear(surface);
    releaseAndClear(system);
    texture->Release();
    return target;
}

void ImageDataBufferD3D::endDraw()
{
    if (IDirect3DTexture9* texture = getTexture())
        texture->AddDirtyRect(nullptr);
    if (!m_Surface)
        restoreSurface();
    // Without this read-back a later lock or restore would bring back the picture from before the
    // drawing.
    if (m_Device && m_Surface && m_SystemSurface)
        m_Device->GetRenderTargetData(m_Surface, m_SystemSurface);
}

// The texture stays, but restore takes the missing surface as a reason to make both anew.
void ImageDataBufferD3D::releaseSurface()
{
    releaseAndClear(m_Surface);
}

bool ImageDataBufferD3D::doLock(int mode)
{
    if (!m_SystemSurface)
        return false;
    D3DLOCKED_RECT locked;
    DWORD flags = lockFlags(mode);
    // A lock for writing alone discards even without kLockDiscard, so a caller that wants to keep
    // part of the old picture must ask for reading too.
    if ((mode & kLockDiscard) || ((mode & kLockWrite) && !(mode & kLockRead)))
        flags |= D3DLOCK_DISCARD;
    if (FAILED(m_SystemSurface->LockRect(&locked, nullptr, flags)))
        return false;
    takeLock(locked, mode);
    return true;
}

bool ImageDataBufferD3D::doUnlock()
{
    if (!m_SystemSurface || FAILED(m_SystemSurface->UnlockRect()))
        return false;
    m_Bits = nullptr;
    // After a lock for reading alone the surface still matches the copy, and no upload is needed.
    if (m_Device && (lockMode & kLockWrite)) {
        if (!m_Surface)
            restoreSurface();
        // The changed pixels go into the render texture at once.
        if (!m_Surface || FAILED(m_Device->UpdateSurface(m_SystemSurface, nullptr, m_Surface, nullptr)))
            return false;
    }
    return true;
}

void ImageDataBufferD3D::release()
{
    // An open lock on the copy is ended first. The copy itself is kept, as restore needs it.
    if (lockCount > 0 && m_SystemSurface)
        m_SystemSurface->UnlockRect();
    releaseTexture();
    releaseAndClear(m_Surface);
    ImageData::release();
}

void ImageDataBufferD3D::restore()
{
    if (!m_Device || !m_SystemSurface)
        return;
    // The surface is a level of its texture, so if either is missing both are replaced.
    const bool fresh = !m_Texture || !m_Surface;
    if (fresh) {
        m_Bits = nullptr;
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(m_Device->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight), 1,
                                           D3DUSAGE_RENDERTARGET, m_Format, D3DPOOL_DEFAULT, &texture)) ||
            !texture)
            return;
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
            setTexture(texture);
            setSurface(surface);
            // setSurface took its own reference, so the one from GetSurfaceLevel is given back.
            surface->Release();
        }
        texture->Release();
        if (!m_Surface)
            return;
    }
    // The picture comes back from the lasting copy; a copy that failed is tried again next time.
    if (!fresh && !released)
        return;
    if (SUCCEEDED(m_Device->UpdateSurface(m_SystemSurface, nullptr, m_Surface, nullptr)))
        ImageData::restore();
    else
        released = true;
}

// Unlike release, this drops the lasting copy too; afterwards restore returns at once and doLock
// fails.
void ImageDataBufferD3D::releaseDeviceObjects()
{
    releaseTexture();
    releaseAndClear(m_Surface);
    releaseAndClear(m_SystemSurface);
}

// Makes a missing texture again on demand, so a call can create device objects and upload pixels;
// the result is still null if that fails.
IDirect3DTexture9* ImageDataBufferD3D::getTexture()
{
    if (!m_Texture)
        restore();
    return m_Texture;
}

} // namespace VQ2
