#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class ImageManager;

// One texture's worth of 32-bit 0xAARRGGBB pixels (little-endian in memory, rows `pitch` bytes
// apart), kept in main memory. Nothing here touches a graphics device, so image data can be made,
// locked and filled on the resource loader thread; a back-end turns the pixels into a texture on
// the main thread.
//
// Locks nest: the first lock calls doLock, the last unlock calls doUnlock. Inside a write lock any
// further lock succeeds; inside a read-only lock a request for writing fails.
class ImageData {
public:
    enum LockMode { LockRead = 1, LockWrite = 2, LockDiscard = 4 };

    // The pixel memory is textureWidth x textureHeight words (never smaller than the image),
    // zero-filled; a failed allocation throws to the creator.
    ImageData(ImageManager* imageManager, const std::string& name, int width, int height, int textureWidth,
              int textureHeight, bool plainTexture = true);
    virtual ~ImageData();

    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    // Mode 0 fails. See the class comment for nesting.
    virtual bool lock(int mode);
    // Unlocking an unlocked object, or an inner lock, succeeds without calling doUnlock.
    virtual bool unlock();

    // Gives up device resources and drops any lock; an image used again restores itself.
    virtual void release();
    virtual void restore();
    virtual void releaseDeviceObjects() {}
    virtual bool isValid() const { return m_Pixels != nullptr; }

    // Address of the first pixel; pixel (x, y) is at getPixels() + y * pitch + x * bytesPerPixel.
    virtual uint8_t* getPixels() { return reinterpret_cast<uint8_t*>(m_Pixels.get()); }
    uint32_t* getPixel(int x, int y) { return reinterpret_cast<uint32_t*>(getPixels() + y * m_Pitch) + x; }

    // Copies the rectangle's edge rows and columns one pixel outward; the four border corners are
    // not written, nor any border pixel that falls outside the pixel memory.
    void padEdges(int x, int y, int width, int height);

    // Gives fully transparent pixels of the rectangle the red, green and blue of an opaque
    // neighbour inside it (their alpha stays 0), so filtering at the edges of shapes does not pull
    // in a stray colour. Rectangles of at most 2 x 2 are left unchanged. False when the lock fails.
    bool bleedTransparent(int x, int y, int width, int height);

    int getLockCount() const { return m_LockCount; }
    int getLockMode() const { return m_LockMode; }
    int getBytesPerPixel() const { return m_BytesPerPixel; }
    int getPitch() const { return m_Pitch; }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    int getTextureWidth() const { return m_TextureWidth; }
    int getTextureHeight() const { return m_TextureHeight; }
    const std::string& getName() const { return m_Name; }
    bool isPlainTexture() const { return m_PlainTexture; }
    bool isReleased() const { return m_Released; }
    bool hasAlpha() const { return m_HasAlpha; }
    void setHasAlpha(bool hasAlpha) { m_HasAlpha = hasAlpha; }
    bool isMaskOnly() const { return m_MaskOnly; }
    void setMaskOnly(bool maskOnly) { m_MaskOnly = maskOnly; }
    uint64_t getLastUse() const { return m_LastUse; }
    void setLastUse(uint64_t ms) { m_LastUse = ms; }
    ImageManager* getImageManager() const { return m_ImageManager; }

protected:
    virtual bool doLock(int mode);
    virtual bool doUnlock();

    int m_LockCount = 0;
    int m_LockMode = 0;
    int m_BytesPerPixel = 4;
    int m_Pitch = 0;
    bool m_Touched = false;
    bool m_PlainTexture;
    bool m_Released = false;
    std::string m_Name;
    int m_Width;
    int m_Height;
    int m_TextureWidth;
    int m_TextureHeight;
    bool m_HasAlpha = true;
    bool m_MaskOnly = false;
    uint64_t m_LastUse = 0;
    ImageManager* m_ImageManager;

private:
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_TextureWidth && y < m_TextureHeight; }

    std::unique_ptr<uint32_t[]> m_Pixels;
};

} // namespace VQ2
