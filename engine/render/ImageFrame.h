#pragma once

#include "app/BaseObject.h"
#include "scene/Rectangle_t.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class ImageData;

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

    int getWidth() const { return rect.width; }
    int getHeight() const { return rect.height; }

    std::shared_ptr<ImageData> imageData;
    // Texture rectangle in texture units.
    float u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    Rectangle_t<int> rect;
    float offsetX = 0.0f, offsetY = 0.0f;
};

} // namespace VQ2
