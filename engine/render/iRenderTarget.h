#pragma once

#include <memory>

namespace VQ2 {

class Graphics;

// What a drawing context draws into: the window's back buffer or a render-target image.
class iRenderTarget {
public:
    virtual ~iRenderTarget() = default;

    virtual void beginDraw() = 0;
    virtual void endDraw() = 0;
    virtual void releaseSurface() = 0;
    virtual void restoreSurface() {}
    virtual bool isReady() { return true; }
    virtual std::shared_ptr<Graphics> createGraphics() = 0;

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Size of the drawing surface: the window's for the window target, the texture size for a
    // render-target image.
    int width = 0;
    int height = 0;
};

} // namespace VQ2
