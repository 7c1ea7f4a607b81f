#include "render/ImageData.h"

#include <algorithm>

namespace VQ2 {

ImageData::ImageData(ImageManager* imageManager, const std::string& name, int width, int height, int textureWidth,
                     int textureHeight, bool plainTexture)
    : m_PlainTexture(plainTexture), m_Name(name), m_Width(std::max(width, 0)), m_Height(std::max(height, 0)),
      m_TextureWidth(std::max(textureWidth, m_Width)), m_TextureHeight(std::max(textureHeight, m_Height)),
      m_ImageManager(imageManager)
{
    m_Pitch = m_TextureWidth * m_BytesPerPixel;
    size_t count = size_t(m_TextureWidth) * size_t(m_TextureHeight);
    if (count > 0)
        m_Pixels.reset(new uint32_t[count]());
}

ImageData::~ImageData() = default;

bool ImageData::lock(int mode)
{
    if (mode == 0)
        return false;
    if (m_LockCount < 1) {
        if (!doLock(mode))
            return false;
        m_LockCount += 1;
        m_LockMode = mode;
        return true;
    }
    if (!(mode & LockWrite) || (m_LockMode & LockWrite)) {
        m_LockCount += 1;
        return true;
    }
    return false;
}

bool ImageData::unlock()
{
    if (m_LockCount > 0) {
        m_LockCount -= 1;
        if (m_LockCount == 0)
            return doUnlock();
    }
    return true;
}

void ImageData::release()
{
    m_Released = true;
    m_LockCount = 0;
}

void ImageData::restore()
{
    m_Released = false;
}

bool ImageData::doLock(int)
{
    return m_Pixels != nullptr;
}

bool ImageData::doUnlock()
{
    return true;
}

void ImageData::padEdges(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || !lock(LockRead | LockWrite))
        return;
    auto copy = [this](int toX, int toY, int fromX, int fromY) {
        if (contains(toX, toY) && contains(fromX, fromY))
            *getPixel(toX, toY) = *getPixel(fromX, fromY);
    };
    for (int i = 0; i < width; ++i) {
        copy(x + i, y - 1, x + i, y);
        copy(x + i, y + height, x + i, y + height - 1);
    }
    for (int j = 0; j < height; ++j) {
        copy(x - 1, y + j, x, y + j);
        copy(x + width, y + j, x + width - 1, y + j);
    }
    unlock();
}

bool ImageData::bleedTransparent(int x, int y, int width, int height)
{
    if (!lock(LockRead | LockWrite))
        return false;
    if (width <= 2 && height <= 2) {
        unlock();
        return true;
    }
    // Only the part inside the pixel memory is worked on.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + width, m_TextureWidth), bottom = std::min(y + height, m_TextureHeight);

    // A filled pixel keeps alpha 0, so it never serves as a source itself and the result does not
    // depend on the order in which pixels are visited. Candidates outside the rectangle are skipped.
    auto fillFrom = [&](uint32_t* pixel, int px, int py, std::initializer_list<std::pair<int, int>> candidates) {
        for (const auto& c : candidates) {
            int cx = px + c.first, cy = py + c.second;
            if (cx < left || cy < top || cx >= right || cy >= bottom)
                continue;
            uint32_t source = *getPixel(cx, cy);
            if (source >> 24) {
                *pixel = source & 0x00FFFFFFu;
                return;
            }
        }
    };
    const std::pair<int, int> toLeft{-1, 0}, toRight{1, 0}, above{0, -1}, below{0, 1};
    for (int py = top; py < bottom; ++py) {
        uint32_t* row = getPixel(0, py);
        bool edgeRow = py == top || py == bottom - 1;
        for (int px = left; px < right; ++px) {
            if (row[px] >> 24)
                continue;
            bool edgeColumn = px == left || px == right - 1;
            if (edgeColumn && !edgeRow) {
                // Side columns look along the column first.
                fillFrom(&row[px], px, py, {above, px == left ? toRight : toLeft, below});
            } else {
                // Corners, top and bottom rows and the inside: along the row first.
                fillFrom(&row[px], px, py, {toLeft, toRight, above, below});
            }
        }
    }
    return unlock();
}

} // namespace VQ2
