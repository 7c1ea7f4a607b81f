#pragma once

#include "render/iRenderTarget.h"

#include <memory>

namespace VQ2 {

class Renderer;

// The window's back buffer as a render target.
class BufferOpenGL : public virtual iRenderTarget {
public:
    // Always held by a shared pointer: use create.
    static std::shared_ptr<BufferOpenGL> create(Renderer* renderer, int width, int height);
    ~BufferOpenGL() override;

    void beginDraw() override {}
    void endDraw() override {}
    void releaseSurface() override {}
    std::shared_ptr<Graphics> createGraphics() override;

    int originX = 0;
    int originY = 0;

protected:
    explicit BufferOpenGL(Renderer* renderer) : m_Renderer(renderer) {}

    std::weak_ptr<iRenderTarget> m_Self;
    Renderer* m_Renderer;
};

} // namespace VQ2
