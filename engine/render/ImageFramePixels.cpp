/*
 * Copies, merges, blends, fills, clears and masks blocks of frame pixels. Before locking, each
 * operation checks with containsBlock that its block lies inside the frame and the texture, so the
 * inner loops run without checks of their own. They ask getPixel for the start of each row,
 * because rows are pitch bytes apart and two frames may have different pitches. Locks are released
 * before the call returns.
 */
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/MaskData.h"

#include <cmath>

namespace VQ2 {

namespace {

// Locks a for writing and then b with its mode, or nothing: the pair of a two-frame operation.
bool lockPair(ImageData& first, int firstMode, ImageData& second, int secondMode)
{
    if (!first.lock(firstMode))
        return false;
    if (!second.lock(secondMode)) {
        // Without this the first image data would stay locked after a failed operation.
        first.unlock();
        return false;
    }
    return true;
}

// d + (((s - d) * w) >> 8) on each colour byte; alpha stays. The shift is arithmetic.
uint32_t blendColor(uint32_t d, uint32_t s, int w)
{
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int dc = static_cast<int>((d >> shift) & 0xFF);
        const int sc = static_cast<int>((s >> shift) & 0xFF);
        // The shift rounds down, also for negative differences: from 200 towards 100 at weight 127
        // it is -12700 >> 8 = -50, giving 150. Weight 0 leaves the byte as it is.
        const int c = dc + (((sc - dc) * w) >> 8);
        out |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    return out;
}

int roundEven(float value)
{
    // nearbyint rounds ties to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

bool ImageFrame::containsBlock(int x, int y, int width, int height) const
{
    if (!imageData || x < 0 || y < 0 || width < 0 || height < 0)
        return false;
    // In 64 bits: a huge block must not wrap round into range.
    if (int64_t(x) + width > rect.width || int64_t(y) + height > rect.height || rect.x < 0 || rect.y < 0)
        return false;
    // The constructor does not check a frame's rectangle against the texture, so a block inside
    // the frame may still lie outside the pixels.
    return int64_t(rect.x) + x + width <= imageData->textureWidth &&
           int64_t(rect.y) + y + height <= imageData->textureHeight;
}

bool ImageFrame::copyTo(ImageFrame& destination, int width, int height)
{
    if (!containsBlock(0, 0, width, height) || !destination.containsBlock(0, 0, width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    // The destination is locked first because both frames may share one image data: a read lock
    // nests inside a write lock, while a write lock is refused inside a read-only one.
    if (!lockPair(*destination.imageData, kLockWrite, *imageData, kLockRead))
        return false;
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = getPixel(0, row);
        uint32_t* to = destination.getPixel(0, row);
        for (int column = 0; column < width; ++column)
            to[column] = from[column];
    }
    imageData->unlock();
    destination.imageData->unlock();
    return true;
}

bool ImageFrame::mergeAlphaTo(ImageFrame& destination, int x, int y, int width, int height)
{
    if (!containsBlock(0, 0, width, height) || !destination.containsBlock(x, y, width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!lockPair(*destination.imageData, kLockWrite, *imageData, kLockRead))
        return false;
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = getPixel(0, row);
        uint32_t* to = destination.getPixel(x, row + y);
        for (int column = 0; column < width; ++column) {
            // The larger alpha wins: 200 over 120 gives 200, while 200 over 230 leaves 230.
            if ((from[column] >> 24) > (to[column] >> 24))
                to[column] = (to[column] & 0x00FFFFFFu) | (from[column] & 0xFF000000u);
        }
    }
    imageData->unlock();
    destination.imageData->unlock();
    return true;
}

bool ImageFrame::blendTo(ImageFrame& destination, int x, int y, int width, int height, float factor)
{
    // Tested before the range check, so a factor of 0 succeeds even for a block that lies outside.
    if (factor == 0.0f)
        return true;
    if (!containsBlock(0, 0, width, height) || !destination.containsBlock(x, y, width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!lockPair(*imageData, kLockRead, *destination.imageData, kLockWrite))
        return false;
    // Pairs of pixels use this 255 scale. At factor 0.5, 127.5 rounds to 128 and an opaque pixel
    // gets weight (255 * 128) >> 8 = 127.
    const int f = roundEven(factor * 255.0f);
    const int oddFactor = roundEven(factor * 256.0f);
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = getPixel(0, row);
        uint32_t* to = destination.getPixel(x, row + y);
        int column = 0;
        for (; column + 1 < width; column += 2) {
            const int w0 = static_cast<int>((from[column] >> 24) * f) >> 8;
            const int w1 = static_cast<int>((from[column + 1] >> 24) * f) >> 8;
            if (w0 == 0 && w1 == 0)
                continue;
            // 254 is the highest weight here, (255 * 255) >> 8; alpha 254 already gives 253. The
            // colour is copied because blendColor at 254 would take 0 towards 255 only as far as
            // 253.
            if (w0 == 254 && w1 == 254) {
                // An opaque source at full strength: its colour, the destination's alpha.
                to[column] = (to[column] & 0xFF000000u) | (from[column] & 0x00FFFFFFu);
                to[column + 1] = (to[column + 1] & 0xFF000000u) | (from[column + 1] & 0x00FFFFFFu);
                continue;
            }
            to[column] = blendColor(to[column], from[column], w0);
            to[column + 1] = blendColor(to[column + 1], from[column + 1], w1);
        }
        if (column < width) {
            // The last column of an odd width has no partner and uses the 256 scale: at factor 1
            // an opaque pixel gets 65280 >> 8 = 255. A v up to 255 would shift down to weight 0,
            // so that pixel is skipped.
            const int v = oddFactor * static_cast<int>(from[column] >> 24);
            if (v > 255)
                to[column] = blendColor(to[column], from[column], v >> 8);
        }
    }
    imageData->unlock();
    destination.imageData->unlock();
    return true;
}

bool ImageFrame::fillRect(uint32_t color, int x, int y, int width, int height)
{
    if (!containsBlock(x, y, width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!imageData->lock(kLockWrite))
        return false;
    for (int row = 0; row < height; ++row) {
        uint32_t* line = getPixel(x, y + row);
        for (int column = 0; column < width; ++column)
            line[column] = color;
    }
    imageData->unlock();
    return true;
}

bool ImageFrame::clearChannels(int x, int y, int width, int height, int channels)
{
    if (!containsBlock(x, y, width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    // Each chosen channel takes its byte out of keep: alpha and blue together leave 0x00FFFF00.
    uint32_t keep = 0xFFFFFFFFu;
    if (channels & kChannelAlpha)
        keep &= 0x00FFFFFFu;
    if (channels & kChannelRed)
        keep &= 0xFF00FFFFu;
    if (channels & kChannelGreen)
        keep &= 0xFFFF00FFu;
    if (channels & kChannelBlue)
        keep &= 0xFFFFFF00u;
    if (!imageData->lock(kLockWrite))
        return false;
    for (int row = 0; row < height; ++row) {
        uint32_t* line = getPixel(x, y + row);
        for (int column = 0; column < width; ++column)
            line[column] &= keep;
    }
    imageData->unlock();
    return true;
}

bool ImageFrame::applyMask(const MaskData* data, int maskX, int maskY, int width, int height, int x, int y)
{
    // The mask's rows are as wide as the mask: only an 8-bit mask that holds the whole block
    // can be read safely.
    if (!data || data->getBitsPerPixel() != 8 || !data->containsRect(maskX, maskY, width, height) ||
        !containsBlock(x, y, width, height))
        return false;
    if (height == 0)
        return true;
    if (!imageData->lock(kLockReadWrite))
        return false;
    const uint8_t* values = data->getData();
    for (int row = 0; row < height; ++row) {
        uint32_t* line = getPixel(x, y + row);
        // Mask rows follow each other without padding, one byte per value: in a 64 wide mask, row
        // 2 with maskX = 5 starts at 2 * 64 + 5 = 133.
        const uint8_t* maskRow = values + size_t(maskY + row) * size_t(data->getWidth()) + size_t(maskX);
        for (int column = 0; column < width; ++column) {
            const uint32_t a = line[column] >> 24;
            if (a == 0)
                continue;
            // The mask is subtracted, not multiplied: alpha 200 with mask value 155 loses 100 and
            // becomes 100, while alpha 50 would stop at 0. Mask value 255 changes nothing.
            const uint32_t cut = 255u - maskRow[column];
            const uint32_t alpha = a >= cut ? a - cut : 0u;
            line[column] = (line[column] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    imageData->unlock();

    // Everything outside the block becomes transparent.
    const int frameWidth = rect.width, frameHeight = rect.height;
    // Four strips surround the block without overlapping: top and bottom take the full frame
    // width, left and right only the block's rows. For a 40 x 20 block at (10, 5) of a 100 x 50
    // frame they are 100 x 5, 100 x 25, 10 x 20 and 50 x 20.
    if (y > 0)
        clearChannels(0, 0, frameWidth, y, kChannelAlpha);
    if (y + height < frameHeight)
        clearChannels(0, y + height, frameWidth, frameHeight - y - height, kChannelAlpha);
    if (x > 0)
        clearChannels(0, y, x, height, kChannelAlpha);
    if (x + width < frameWidth)
        clearChannels(x + width, y, frameWidth - x - width, height, kChannelAlpha);
    return true;
}

} // namespace VQ2
