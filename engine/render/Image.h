#pragma once

#include "core/BaseObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ2 {

class Graphics;
class ImageData;
class ImageFrame;

// A list of frames cut from one image data.
class Image : public BaseObject {
public:
    using FramePtr = std::shared_ptr<ImageFrame>;

    // Cuts frameCount frames in a grid of the given number of columns; no frames without data.
    Image(const std::shared_ptr<ImageData>& imageData, int frameCount, int columns);
    explicit Image(const std::vector<FramePtr>& frames);
    ~Image() override;

    FramePtr getFrame(int index) const;
    FramePtr getFirstFrame() const;
    int getFrameCount() const { return static_cast<int>(frames.size()); }

    // A context drawing into the first frame's image data when that is a render target; its
    // target is empty otherwise. Empty without an application renderer.
    std::shared_ptr<Graphics> createGraphics();

    // Write lock of the first frame's image data, its unlock and its pixels; an image without
    // frames is reported and answers false / null.
    bool lock();
    bool unlock();
    uint32_t* getPixels();

    std::vector<FramePtr> frames;

private:
    ImageData* firstImageData() const;
};

} // namespace VQ2
