#pragma once

#include "geometry/Rectangle_t.h"
#include "render/Lockable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class ImageManager;
class Mutex;

// One texture's worth of 32-bit pixels 0xAARRGGBB (alpha in the top byte), rows `pitch` bytes
// apart. The pixels are reached only while the image data is locked; a back-end keeps them as
// a device texture.
class ImageData : public Lockable {
public:
    ImageData(ImageManager* manager, const std::string& name, int width, int height, int textureWidth,
              int textureHeight, bool plainTexture);
    ~ImageData() override;
    // Tells this image data from every other one made in the process, even one at the same address.
    uint64_t getSerial() const { return m_Serial; }
    // Goes up whenever the pixels may have changed: a write lock or its end, a draw into the image
    // data as a render target, a release or a restore. Any thread may read it.
    uint32_t getContentVersion() const { return m_ContentVersion.load(std::memory_order_acquire); }
    void noteContentChanged() { m_ContentVersion.fetch_add(1, std::memory_order_acq_rel); }

    // How many image data (textures of every back-end, render targets included) are alive;
    // read-only, for the soak tests and benches that watch for leaks.
    static long liveCount();

    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    // A write lock (and its last unlock) counts as a change of the pixels.
    bool lock(int mode) override;
    bool unlock() override;

    // Gives up the device texture; any lock is dropped.
    virtual void release();
    virtual void restore();
    virtual void releaseDeviceObjects() {}
    virtual bool isValid() { return true; }
    // First pixel of the locked pixels.
    virtual uint32_t* getPixels() = 0;

    uint32_t* getPixel(int x, int y);

    int getPitch() const { return pitch; }
    int getBytesPerPixel() const { return bytesPerPixel; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getTextureWidth() const { return textureWidth; }
    int getTextureHeight() const { return textureHeight; }

    // Copies the rectangle's edge rows and columns one pixel outward (the corners of the border
    // are left); nothing happens when the border would lie outside the pixels.
    void padEdges(int x, int y, int w, int h);
    // Gives fully transparent pixels of the rectangle the colour of a non-transparent neighbour,
    // keeping their alpha 0, so that filtering at a shape's edge does not pull in black. False
    // when the lock fails or the rectangle lies outside the pixels.
    bool bleedTransparent(int x, int y, int w, int h);
    // Makes the image area, plus one column and one row of its texture border where there is
    // room, transparent white.
    void clearTransparent();
    // Whether the rectangle lies within the allocated pixels.
    bool containsRect(int x, int y, int w, int h) const;
    // A lock whose writes all lie inside the rectangle (in the allocated pixels): back-ends that
    // keep the pixels on the device then send only the changed part. Fails like lock, and for a
    // rectangle outside the pixels. Nested inside another lock it is a plain nested lock.
    bool lockRegion(int mode, const Rectangle_t<int>& region);

    int bytesPerPixel = 4;
    int pitch = 0;
    // The pixels were changed at run time. Only write locks may set it: image data that is only
    // read stays unloadable.
    bool touched = false;
    // Made as a plain texture rather than a render target; informational.
    bool plainTexture = true;
    bool released = false;
    std::string name;
    int width = 0;
    int height = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    // Some pixel has alpha below 255: decides blending for the "blend" and "copy_color" modes.
    bool hasAlpha = true;
    // Only the alpha matters: back-ends draw the vertex colour with the texture's alpha.
    bool maskOnly = false;
    // Milliseconds of the image manager's clock at the last bind.
    uint64_t lastUse = 0;
    ImageManager* imageManager = nullptr;
    // The rectangle of the outermost lock while lockRegion takes it; null for a whole lock.
    const Rectangle_t<int>* lockingRegion = nullptr;
    // Set when another thread may write the pixels while the main thread draws them: writers
    // hold it while they change pixels, and the back-end while it uploads them.
    std::shared_ptr<Mutex> pixelGuard;

private:
    const uint64_t m_Serial;
    std::atomic<uint32_t> m_ContentVersion{0};
};

// Image data whose pixels live in main memory (zero-filled, pitch = texture width × 4). The base
// of the OpenGL kinds; also the texture of renderers without a device.
class MemoryImageData : public ImageData {
public:
    MemoryImageData(ImageManager* manager, const std::string& name, int width, int height, int textureWidth,
                    int textureHeight, bool plainTexture);
    ~MemoryImageData() override;

    bool doLock(int mode) override;
    bool doUnlock() override { return true; }
    bool isValid() override { return m_Pixels != nullptr; }
    uint32_t* getPixels() override { return m_Pixels; }

    // Bytes of pixels that all memory image data hold; read-only, for the benches.
    static long long pixelBytes();

protected:
    // Zero-filled pixels of the texture's size in place of none; false for an empty texture.
    bool allocatePixels();
    void freePixels();

    uint32_t* m_Pixels = nullptr;
};

} // namespace VQ2
