#pragma once
// Image frames in memory for the tests of masks and hit tests.

#include "render/ImageData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ2 {
class ImageFrame;
}

namespace VQ2Test {

// A frame of w x h pixels whose alpha bytes are the given values, row after row.
std::shared_ptr<VQ2::ImageFrame> alphaFrame(int w, int h, const std::vector<uint8_t>& alpha);

// 2 x 2 image data whose pixels cannot be locked.
class UnlockableImageData : public VQ2::MemoryImageData {
public:
    UnlockableImageData() : VQ2::MemoryImageData(nullptr, "locked", 2, 2, 2, 2, true) {}
    bool doLock(int) override { return false; }
};

} // namespace VQ2Test
