/*
 * Builds in-memory image frames with a chosen alpha for each pixel over one fixed colour.
 */
#include "support/ImageFrames.h"

#include "render/ImageFrame.h"

namespace VQ2Test {

std::shared_ptr<VQ2::ImageFrame> alphaFrame(int w, int h, const std::vector<uint8_t>& alpha)
{
    auto data = std::make_shared<VQ2::MemoryImageData>(nullptr, "alpha", w, h, w, h, true);
    data->lock(VQ2::kLockWrite);
    // alpha needs at least w * h entries: with w = 3, pixel (1, 2) reads entry 7, which becomes
    // the top byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data->getPixel(x, y) = (uint32_t(alpha[size_t(y * w + x)]) << 24) | 0x123456u;
    data->unlock();
    return std::make_shared<VQ2::ImageFrame>(0.0f, 0.0f, VQ2::Rectangle_t<int>(0, 0, w, h), data);
}

} // namespace VQ2Test
