/*
 * Gives locked access to texture pixels, repairs their edges and transparent areas, and holds them
 * in main memory for one kind of image data. Write locks and their last unlock move a content
 * version on, so that a reader can tell when its view of the pixels is stale. The pixel helpers
 * take their own lock and release it before returning, and so also work nested inside a caller's
 * write lock.
 */
#include "render/ImageData.h"

#include <atomic>
#include <cstring>
#include <new>

namespace VQ2 {

namespace {

// Image data alive, and the bytes of their pixels in main memory. Atomic: pictures are decoded
// on the loader's thread.
std::atomic<long> g_LiveImageData{0};
std::atomic<long long> g_PixelBytes{0};
std::atomic<uint64_t> g_ImageDataSerials{0};

} // namespace

long ImageData::liveCount()
{
    return g_LiveImageData.load(std::memory_order_relaxed);
}

ImageData::ImageData(ImageManager* manager, const std::string& imageName, int w, int h, int texWidth, int texHeight,
                     bool plain)
    : plainTexture(plain), name(imageName), width(w), height(h), textureWidth(texWidth), textureHeight(texHeight),
      imageManager(manager), m_Serial(g_ImageDataSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
    g_LiveImageData.fetch_add(1, std::memory_order_relaxed);
}

ImageData::~ImageData()
{
    g_LiveImageData.fetch_sub(1, std::memory_order_relaxed);
}

bool ImageData::lock(int mode)
{
    const bool locked = Lockable::lock(mode);
    // A nested write lock counts too: an outer write lock with one nested inside moves the version
    // three times, twice here and once at the last unlock.
    if (locked && (mode & kLockWrite))
        noteContentChanged();
    return locked;
}

bool ImageData::unlock()
{
    // Another thread may have written between the lock and here.
    const bool endsWrite = lockCount == 1 && (lockMode & kLockWrite);
    // The test above must come first, since this call takes lockCount down to 0. lockMode holds
    // the outermost mode, which is enough because a nested lock cannot add writing to a read-only
    // one.
    const bool unlocked = Lockable::unlock();
    if (endsWrite)
        noteContentChanged();
    return unlocked;
}

void ImageData::release()
{
    released = true;
    // The count is dropped without calling doUnlock; a later unlock finds 0 and just returns true.
    lockCount = 0;
    noteContentChanged();
}

void ImageData::restore()
{
    released = false;
    noteContentChanged();
}

uint32_t* ImageData::getPixel(int x, int y)
{
    uint32_t* pixels = getPixels();
    if (!pixels)
        return nullptr;
    // pitch is in bytes, so the row step is made on a byte pointer: with a pitch of 1024, pixel
    // (3, 2) lies 2 * 1024 + 4 * 3 = 2060 bytes in. The coordinates are not checked here; callers
    // must keep them inside the texture.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch + 4 * x);
}

bool ImageData::containsRect(int x, int y, int w, int h) const
{
    // In 64 bits, so that a huge rectangle cannot wrap round into range.
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t(x) + w <= textureWidth && int64_t(y) + h <= textureHeight;
}

bool ImageData::lockRegion(int mode, const Rectangle_t<int>& region)
{
    if (!containsRect(region.x, region.y, region.width, region.height))
        return false;
    // Points at the caller's rectangle only while lock runs. It is cleared after a failure too, or
    // a later whole lock would look like a partial one and the pointer could dangle.
    lockingRegion = &region;
    const bool locked = lock(mode);
    lockingRegion = nullptr;
    return locked;
}

void ImageData::padEdges(int x, int y, int w, int h)
{
    // The one-pixel border must exist, or the copies would land outside the pixels.
    if (w <= 0 || h <= 0 || x < 1 || y < 1 || int64_t(x) + w + 1 > textureWidth || int64_t(y) + h + 1 > textureHeight ||
        !lock(kLockReadWrite))
        return;
    // A block at x = 1 with w = 30 writes border columns 0 and 31, which is why the check above
    // asks for x + w + 1 = 32 columns.
    for (int i = 0; i < w; ++i) {
        *getPixel(x + i, y - 1) = *getPixel(x + i, y);
        *getPixel(x + i, y + h) = *getPixel(x + i, y + h - 1);
    }
    for (int j = 0; j < h; ++j) {
        *getPixel(x - 1, y + j) = *getPixel(x, y + j);
        *getPixel(x + w, y + j) = *getPixel(x + w - 1, y + j);
    }
    unlock();
}

namespace {

// Fills a transparent pixel from the first source among the candidates; colour only, alpha stays 0.
bool bleedFrom(uint32_t* target, std::initializer_list<const uint32_t*> candidates)
{
    // A filled pixel keeps alpha 0 and so never becomes a source itself: colour spreads one pixel
    // per bleedTransparent call, and the order in which pixels are visited does not change the
    // result.
    if ((*target >> 24) != 0)
        return false;
    for (const uint32_t* source : candidates) {
        if ((*source >> 24) != 0) {
            *target = *source & 0x00FFFFFFu;
            return true;
        }
    }
    return false;
}

} // namespace

bool ImageData::bleedTransparent(int x, int y, int w, int h)
{
    if (!containsRect(x, y, w, h) || !lock(kLockReadWrite))
        return false;
    if (w <= 2 && h <= 2) {
        unlock();
        return true;
    }
    if (w < 2 || h < 2) {
        // A strip one pixel wide would reach outside the rectangle; left unchanged.
        return unlock();
    }
    auto at = [this](int px, int py) { return getPixel(px, py); };
    const int right = x + w - 1, bottom = y + h - 1;
    // Corners, edges and interior are handled apart so that the neighbours looked at stay inside
    // the rectangle; no colour comes from another picture in the same texture.
    bleedFrom(at(x, y), {at(x + 1, y), at(x, y + 1)});
    bleedFrom(at(right, y), {at(right - 1, y), at(right, y + 1)});
    bleedFrom(at(right, bottom), {at(right - 1, bottom), at(right, bottom - 1)});
    bleedFrom(at(x, bottom), {at(x + 1, bottom), at(x, bottom - 1)});
    if (w > 2) {
        for (int px = x + 1; px < right; ++px) {
            bleedFrom(at(px, y), {at(px - 1, y), at(px + 1, y), at(px, y + 1)});
            bleedFrom(at(px, bottom), {at(px - 1, bottom), at(px + 1, bottom), at(px, bottom - 1)});
        }
    }
    if (h > 2) {
        for (int py = y + 1; py < bottom; ++py) {
            bleedFrom(at(x, py), {at(x, py - 1), at(x + 1, py), at(x, py + 1)});
            bleedFrom(at(right, py), {at(right, py - 1), at(right - 1, py), at(right, py + 1)});
        }
    }
    if (w > 2 && h > 2) {
        for (int py = y + 1; py < bottom; ++py)
            for (int px = x + 1; px < right; ++px)
                bleedFrom(at(px, py), {at(px - 1, py), at(px + 1, py), at(px, py - 1), at(px, py + 1)});
    }
    return unlock();
}

void ImageData::clearTransparent()
{
    if (!lock(kLockWrite))
        return;
    // An image 100 wide in a 128 wide texture clears 101 columns; one that fills its texture
    // clears just its own width.
    const int columns = width < textureWidth ? width + 1 : width;
    const int rows = height < textureHeight ? height + 1 : height;
    for (int row = 0; row < rows; ++row) {
        uint32_t* line = getPixel(0, row);
        for (int column = 0; column < columns; ++column)
            line[column] = 0x00FFFFFFu;
    }
    unlock();
}

MemoryImageData::MemoryImageData(ImageManager* manager, const std::string& imageName, int w, int h, int texWidth,
                                 int texHeight, bool plain)
    : ImageData(manager, imageName, w, h, texWidth, texHeight, plain)
{
    allocatePixels();
    pitch = textureWidth * 4;
    bytesPerPixel = 4;
}

MemoryImageData::~MemoryImageData()
{
    freePixels();
}

long long MemoryImageData::pixelBytes()
{
    return g_PixelBytes.load(std::memory_order_relaxed);
}

bool MemoryImageData::allocatePixels()
{
    if (m_Pixels)
        return true;
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge counts.
    const size_t count = static_cast<size_t>(textureWidth > 0 ? textureWidth : 0) *
                         static_cast<size_t>(textureHeight > 0 ? textureHeight : 0);
    if (count == 0)
        return false;
    m_Pixels = new uint32_t[count];
    std::memset(m_Pixels, 0, count * sizeof(uint32_t));
    g_PixelBytes.fetch_add(static_cast<long long>(count * sizeof(uint32_t)), std::memory_order_relaxed);
    return true;
}

void MemoryImageData::freePixels()
{
    if (!m_Pixels)
        return;
    delete[] m_Pixels;
    m_Pixels = nullptr;
    // Must equal the amount added at allocation, so the texture size may not change while pixels
    // are held.
    g_PixelBytes.fetch_sub(static_cast<long long>(textureWidth) * textureHeight * 4, std::memory_order_relaxed);
}

bool MemoryImageData::doLock(int)
{
    return m_Pixels != nullptr;
}

} // namespace VQ2
