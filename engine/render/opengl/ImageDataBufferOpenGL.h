#pragma once

#include "render/opengl/BufferOpenGL.h"
#include "render/opengl/ImageDataOpenGL.h"

namespace VQ2 {

// A texture that a drawing context can draw into, through a framebuffer object attached to it.
// The picture stays in the texture between passes (whatever the window's size) and is top row
// first like every other texture. Main memory follows the texture when the pixels are locked.
class ImageDataBufferOpenGL : public BufferOpenGL, public ImageDataOpenGL {
public:
    static std::shared_ptr<ImageDataBufferOpenGL> create(Renderer* renderer, ImageManager* manager,
                                                         const std::string& name, int width, int height,
                                                         int textureWidth, int textureHeight);
    ~ImageDataBufferOpenGL() override;

    // Binds the framebuffer (made on first use) after uploading pixels a lock changed.
    void beginDraw() override;
    // Reads the picture back when the pass started from locked pixels; restores the binding.
    void endDraw() override;
    void releaseSurface() override {}
    void restoreSurface() override { restore(); }

    // Brings main memory up to date with a picture drawn since, so locks see what was drawn.
    bool doLock(int mode) override;
    bool doUnlock() override;

    // Makes the texture (from main memory) and its framebuffer when missing; false when the
    // device cannot draw into textures. Main thread only.
    bool prepareSurface();

    // Set by unlocks: main memory may be newer than the texture.
    bool pixelsPending = false;
    // The texture holds a picture newer than main memory.
    bool textureNewer = false;
    int savedViewport[4] = {0, 0, 0, 0};

protected:
    bool keepsPixels() const override { return true; }

private:
    ImageDataBufferOpenGL(Renderer* renderer, ImageManager* manager, const std::string& name, int width, int height,
                          int textureWidth, int textureHeight);
    void uploadPixels();
    void readBackPixels();

    std::shared_ptr<GLName> m_Framebuffer;
    int m_SavedFramebuffer = 0;
    bool m_ReadBackAfterDraw = false;
};

} // namespace VQ2
