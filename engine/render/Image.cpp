/*
 * Cuts a grid of frames out of one shared image data, or takes a ready list, and hands the frames
 * out by index. Locking, pixel access and drawing go to the first frame's image data, which each
 * call looks up afresh, so that frame must stay in place between a lock and its unlock. Pixels are
 * to be fetched after a successful lock.
 */
#include "render/Image.h"

#include "app/Application.h"
#include "core/Log.h"
#include "render/Graphics.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "render/iRenderTarget.h"

namespace VQ2 {

Image::Image(const std::shared_ptr<ImageData>& imageData, int frameCount, int columns)
{
    if (!imageData || frameCount <= 0 || columns <= 0)
        return;
    // Rounds up so that a partly filled last row counts: 10 frames in 4 columns give (10 + 3) / 4
    // = 3 rows. Pixels left over by the two divisions below belong to no frame.
    const int rows = (frameCount + columns - 1) / columns;
    const int frameWidth = imageData->width / columns;
    const int frameHeight = imageData->height / rows;
    frames.reserve(static_cast<size_t>(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        // Frame 6 in 4 columns sits at column 6 % 4 = 2 and row 6 / 4 = 1.
        const Rectangle_t<int> rect((i % columns) * frameWidth, (i / columns) * frameHeight, frameWidth, frameHeight);
        frames.push_back(std::make_shared<ImageFrame>(0.0f, 0.0f, rect, imageData));
    }
}

Image::Image(const std::vector<FramePtr>& frameList) : frames(frameList) {}

Image::~Image() = default;

Image::FramePtr Image::getFrame(int index) const
{
    if (index < 0 || index >= static_cast<int>(frames.size()))
        return nullptr;
    return frames[static_cast<size_t>(index)];
}

Image::FramePtr Image::getFirstFrame() const
{
    return getFrame(0);
}

std::shared_ptr<Graphics> Image::createGraphics()
{
    Application* app = getApplication();
    Renderer* renderer = app ? app->getRenderer() : nullptr;
    if (!renderer)
        return nullptr;
    std::shared_ptr<iRenderTarget> target;
    if (FramePtr frame = getFirstFrame())
        target = std::dynamic_pointer_cast<iRenderTarget>(frame->imageData);
    return std::make_shared<Graphics>(renderer, target);
}

ImageData* Image::firstImageData() const
{
    FramePtr frame = getFirstFrame();
    if (!frame || !frame->imageData) {
        logMessage("Assertion Failed", "Image: px != 0 (the image has no first frame)\n");
        return nullptr;
    }
    return frame->imageData.get();
}

bool Image::lock()
{
    ImageData* data = firstImageData();
    return data && data->lock(kLockWrite);
}

bool Image::unlock()
{
    ImageData* data = firstImageData();
    return data && data->unlock();
}

uint32_t* Image::getPixels()
{
    ImageData* data = firstImageData();
    return data ? data->getPixels() : nullptr;
}

} // namespace VQ2
