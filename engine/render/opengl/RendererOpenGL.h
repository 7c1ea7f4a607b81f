#pragma once

#include "render/Renderer.h"

#include <bitset>
#include <cstdint>
#include <memory>

namespace VQ2 {

namespace Platform {
class GLContext;
}
class ImageDataOpenGL;

// The OpenGL back-end: fixed-function pipeline (textured triangles through two small programs
// where the context has them), client-side vertex arrays and rectangle textures, 2-D with the
// origin at the top-left and y growing downward. OpenGL has no device loss, so the loss
// operations are constants.
class RendererOpenGL : public Renderer {
public:
    RendererOpenGL(ImageManager* imageManager, GameWindow* window);
    ~RendererOpenGL() override;

    // 0 on success; 3 without a native window, 1 when no GL context could be made.
    int createDevice() override;
    int resetDevice() override { return 0; }
    void setViewSize(float width, float height) override;
    void resetViewSize() override { m_ExplicitViewSize = false; }
    void beginFrame() override;
    bool endFrame() override;
    void present() override;
    void reset() override { resetDevice(); }
    bool isDeviceLost() override { return false; }
    void testDeviceLost() override {}
    void setDeviceLost() override {}
    void setBlendMode(int mode) override;
    void setBlending(bool on) override { m_Blending = on; }
    void setRenderTarget(const std::shared_ptr<iRenderTarget>& target) override;
    void setTexture(const std::shared_ptr<ImageData>& imageData) override;
    void clear(const Color& color, int flags) override;
    void drawBatch(const BatchEntry& entry) override;
    std::shared_ptr<ImageData> createImageData(const std::string& name, int width, int height, bool clear) override;
    std::shared_ptr<ImageData> createRenderTarget(const std::string& name, int width, int height, bool hasAlpha,
                                                  bool clear) override;
    // A copy of the window's back buffer as it stands (the frame drawn and not yet presented), top
    // row first, in main memory; null without a context.
    std::shared_ptr<ImageData> getBackBuffer() override;
    bool prepareTexture(ImageData& imageData, uint64_t& budget) override;
    bool keepsPresentedPicture() const override { return true; }
    void skipFrame() override;
    void updateCursor() override;
    void updateViewport() override { resetViewSize(); }

    // Device draw calls since the last reset, for measurements and tests.
    int getDrawCallCount() const { return m_DrawCalls; }
    void resetDrawCallCount() { m_DrawCalls = 0; }
    float getViewWidth() const { return m_ViewWidth; }
    float getViewHeight() const { return m_ViewHeight; }
    // Whether the device can draw into textures (render targets).
    bool supportsRenderTargets() const { return m_RenderTargets; }
    // Whether textured draws go through the renderer's programs; off, or where the context has
    // none, through the fixed-function texture environment. Both draw the same pixels.
    bool hasTexturePrograms() const { return m_ModulateProgram != 0; }
    void useTexturePrograms(bool on) { m_UsePrograms = on; }

protected:
    void doCommitVertices(const BatchEntry& entry) override;

private:
    // The client-side vertex: colour bytes in the order red, green, blue, alpha; u, v in texels.
    struct GLVertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };

    void bindTexture(const std::shared_ptr<ImageData>& imageData);
    // Counts the entry's drawing state, as bound, when it is drawn for the first time.
    void noteDrawState(const BatchEntry& entry);
    // Makes the picture's texture, bound, filled with the pixels given (none: left unfilled).
    void makeTexture(ImageDataOpenGL& image, const void* pixels);
    // Sends rows of the picture's pixels into its bound texture.
    void sendRows(ImageDataOpenGL& image, int firstRow, int rowCount);
    void setTexelScale(float x, float y);
    // Makes the programs of textured draws; leaves them 0 (fixed function) where shaders or
    // rectangle samplers are missing or a program does not build.
    void makePrograms();
    void deletePrograms();
    // Makes the program current (0: fixed function).
    void useProgram(unsigned program);
    void windowDrawableSize(float& width, float& height) const;

    float m_ViewWidth = 0.0f;
    float m_ViewHeight = 0.0f;
    bool m_ExplicitViewSize = false;
    float m_ExplicitWidth = 0.0f;
    float m_ExplicitHeight = 0.0f;
    unsigned m_TextureTarget;
    bool m_Blending = false;
    bool m_TextureBound = false;
    // Whether prepareTexture has sent or made anything since the last frame was shown.
    bool m_PreparedThisFrame = false;
    bool m_RenderTargets = false;
    // Without colour arrays in the order blue, green, red, alpha, the vertices are copied into
    // client arrays of their own; with them, OpenGL reads the vertex buffer itself, and the
    // texture matrix turns the coordinates into texels.
    bool m_DirectVertices = false;
    GLVertex* m_ClientVertices = nullptr;
    int m_ClientCapacity = 0;
    float m_TexelScaleX = 0.0f;
    float m_TexelScaleY = 0.0f;
    // The programs that draw textured triangles as the texture environment would: the texel
    // times the vertex colour, or for pictures that keep only their alpha (and masks) the vertex
    // colour with its alpha times the texel's. Fixed function interpolates and divides by a
    // fourth texture coordinate for every pixel; these take two coordinates as they are.
    unsigned m_ModulateProgram = 0;
    unsigned m_AlphaProgram = 0;
    unsigned m_CurrentProgram = 0;
    bool m_UsePrograms = true;
    std::unique_ptr<Platform::GLContext> m_Context;
    int m_DrawCalls = 0;
    // The drawing states drawn so far, by noteDrawState's key.
    std::bitset<4096> m_DrawStatesDrawn;
};

} // namespace VQ2
