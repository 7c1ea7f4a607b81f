/*
 * Holds an image's pixels in a Direct3D texture and lets the CPU reach them by locking its top
 * level. create makes the texture and hands it to an object that keeps a reference of its own;
 * locking and releasing then work through that pointer. Releasing clears the pixel pointer as
 * well, and a later lock fails because no texture is left.
 */
#include "render/direct3d/ImageDataD3D.h"

#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DTexture9.h"

#include <new>

namespace VQ2 {

using namespace SoftDevice;

std::shared_ptr<ImageDataD3D> ImageDataD3D::create(IDirect3DDevice9* device, ImageManager* manager,
                                                   const std::string& name, int w, int h, int texWidth, int texHeight)
{
    if (!device || w <= 0 || h <= 0 || texWidth <= 0 || texHeight <= 0)
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &texture)) ||
        !texture)
        return nullptr;
    std::shared_ptr<ImageDataD3D> image(new (std::nothrow)
                                            ImageDataD3D(manager, name, w, h, texWidth, texHeight, true, texture));
    // The constructor took its own reference, so the one from CreateTexture is dropped here. If
    // the allocation failed, this release frees the texture and null is returned.
    texture->Release();
    return image;
}

ImageDataD3D::ImageDataD3D(ImageManager* manager, const std::string& imageName, int w, int h, int texWidth,
                           int texHeight, bool plain, IDirect3DTexture9* texture)
    : ImageData(manager, imageName, w, h, texWidth, texHeight, plain)
{
    bytesPerPixel = 4;
    setTexture(texture);
}

ImageDataD3D::~ImageDataD3D()
{
    releaseTexture();
}

void ImageDataD3D::setTexture(IDirect3DTexture9* texture)
{
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot destroy it in between.
    if (texture)
        texture->AddRef();
    releaseTexture();
    m_Texture = texture;
}

void ImageDataD3D::releaseTexture()
{
    m_Bits = nullptr;
    releaseAndClear(m_Texture);
}

bool ImageDataD3D::doLock(int mode)
{
    if (!m_Texture)
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(m_Texture->LockRect(0, &locked, nullptr, lockFlags(mode))))
        return false;
    takeLock(locked, mode);
    return true;
}

DWORD ImageDataD3D::lockFlags(int mode)
{
    // Reads need no upload of the pixels afterwards.
    return (mode & kLockWrite) ? 0 : (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE);
}

void ImageDataD3D::takeLock(const D3DLOCKED_RECT& locked, int mode)
{
    pitch = locked.Pitch;
    m_Bits = static_cast<uint32_t*>(locked.pBits);
    // Only writes count as changes: image data that is only read stays unloadable.
    if (mode & kLockWrite)
        touched = true;
}

bool ImageDataD3D::doUnlock()
{
    m_Bits = nullptr;
    return m_Texture && SUCCEEDED(m_Texture->UnlockRect(0));
}

void ImageDataD3D::release()
{
    if (!m_Texture)
        return;
    // A texture still locked is unlocked first, because the pointer needed for UnlockRect is gone
    // after releaseTexture.
    if (lockCount > 0)
        m_Texture->UnlockRect(0);
    releaseTexture();
    ImageData::release();
}

void ImageDataD3D::releaseDeviceObjects()
{
    if (m_Texture && lockCount > 0)
        m_Texture->UnlockRect(0);
    releaseTexture();
}

} // namespace VQ2
