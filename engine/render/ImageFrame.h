#pragma once

#include "core/BaseObject.h"
#include "geometry/Rectangle_t.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class ImageData;
class MaskData;

// A rectangle of an image data with its texture coordinates and drawing offset.
class ImageFrame : public BaseObject {
public:
    // The image data must be present; without it the frame is reported and keeps zero texture
    // coordinates.
    ImageFrame(float offsetX, float offsetY, const Rectangle_t<int>& rect, std::shared_ptr<ImageData> imageData);
    ~ImageFrame() override;

    // Pixel (rect.x + x, rect.y + y) of the locked image data.
    uint32_t* getPixel(int x, int y);

    bool spansWholeTextureU() const;
    bool spansWholeTextureV() const;

    // Pixel operations on 0xAARRGGBB frames. Each locks what it reads or writes and unlocks it
    // before returning. False when a lock fails, or when a block or mask does not lie inside the
    // frames and their pixels (nothing is read or written then); true otherwise, also for an
    // empty block.

    // Copies the width x height block at this frame's origin to the destination's origin.
    bool copyTo(ImageFrame& destination, int width, int height);
    // Raises the destination alpha of the block at (x, y) of the destination to this frame's
    // alpha (block at this frame's origin) where that is larger; the destination colour stays.
    bool mergeAlphaTo(ImageFrame& destination, int x, int y, int width, int height);
    // Blends this frame's colour over the block at (x, y) of the destination by source alpha x
    // factor (0 to 1); the destination alpha stays. A factor of 0 does nothing.
    bool blendTo(ImageFrame& destination, int x, int y, int width, int height, float factor);
    bool fillRect(uint32_t color, int x, int y, int width, int height);
    // Zeroes the chosen bytes of every pixel of the block.
    bool clearChannels(int x, int y, int width, int height, int channels);
    // Cuts the alpha of the block at (x, y) with the 8-bit mask values from (maskX, maskY) and
    // makes the rest of the frame transparent. Without mask data nothing changes.
    bool applyMask(const MaskData* mask, int maskX, int maskY, int width, int height, int x, int y);

    // Whether the block lies inside the frame and its pixels.
    bool containsBlock(int x, int y, int width, int height) const;

    // Channel flags of clearChannels.
    enum Channel { kChannelBlue = 1, kChannelGreen = 2, kChannelRed = 4, kChannelAlpha = 8 };

    int getWidth() const { return rect.width; }
    int getHeight() const { return rect.height; }

    std::shared_ptr<ImageData> imageData;
    // Texture rectangle in texture units.
    float u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    Rectangle_t<int> rect;
    float offsetX = 0.0f, offsetY = 0.0f;
};

} // namespace VQ2
