/*
 * Ties a pixel rectangle to shared image data and works out its texture coordinates once, at
 * construction; a later change of rect does not update them.
 */
#include "render/ImageFrame.h"

#include "core/Log.h"
#include "render/ImageData.h"

#include <cmath>

namespace VQ2 {

ImageFrame::ImageFrame(float offX, float offY, const Rectangle_t<int>& frameRect, std::shared_ptr<ImageData> data)
    : imageData(std::move(data)), rect(frameRect), offsetX(offX), offsetY(offY)
{
    if (!imageData) {
        logMessage("Assertion Failed", "ImageFrame: px != 0 (a frame needs its image data)\n");
        return;
    }
    const float tw = static_cast<float>(imageData->textureWidth);
    const float th = static_cast<float>(imageData->textureHeight);
    if (tw > 0.0f && th > 0.0f) {
        // A 64 wide frame at x = 32 in a 256 wide texture gets u = 0.125 and du = 0.25.
        u = static_cast<float>(rect.x) / tw;
        v = static_cast<float>(rect.y) / th;
        du = static_cast<float>(rect.width) / tw;
        dv = static_cast<float>(rect.height) / th;
    }
}

ImageFrame::~ImageFrame() = default;

uint32_t* ImageFrame::getPixel(int x, int y)
{
    return imageData ? imageData->getPixel(rect.x + x, rect.y + y) : nullptr;
}

bool ImageFrame::spansWholeTextureU() const
{
    // The tolerance absorbs float rounding; the frame must both start at the texture's left edge
    // and cover its full width.
    return std::fabs(u) <= 0.001f && std::fabs(du - 1.0f) <= 0.001f;
}

bool ImageFrame::spansWholeTextureV() const
{
    return std::fabs(v) <= 0.001f && std::fabs(dv - 1.0f) <= 0.001f;
}

} // namespace VQ2
