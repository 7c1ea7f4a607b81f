#pragma once

#include "render/iRenderTarget.h"

#include <memory>

namespace VQ2 {

class Renderer;

namespace SoftDevice {
class IDirect3DSurface9;
}

// A device surface that a drawing context draws into: the window's back buffer, and the base of
// the render-target images.
class BufferD3D : public virtual iRenderTarget {
public:
    // Takes a reference of its own on the surface. Always held by a shared pointer.
    static std::shared_ptr<BufferD3D> create(Renderer* renderer, SoftDevice::IDirect3DSurface9* surface, int width,
                                             int height);
    ~BufferD3D() override;

    void beginDraw() override {}
    void endDraw() override {}
    void releaseSurface() override;
    // Restores a missing surface first; whether there is one.
    bool isReady() override;
    std::shared_ptr<Graphics> createGraphics() override;

    SoftDevice::IDirect3DSurface9* getSurface() const { return m_Surface; }

    int originX = 0;
    int originY = 0;

protected:
    BufferD3D(Renderer* renderer, SoftDevice::IDirect3DSurface9* surface);
    // Replaces the surface, taking a reference of its own.
    void setSurface(SoftDevice::IDirect3DSurface9* surface);

    std::weak_ptr<iRenderTarget> m_Self;
    Renderer* m_Renderer;
    SoftDevice::IDirect3DSurface9* m_Surface = nullptr;
};

} // namespace VQ2
