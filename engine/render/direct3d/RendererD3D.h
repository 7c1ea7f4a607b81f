#pragma once

#include "render/Renderer.h"
#include "render/direct3d/DisplayModeRecord.h"
#include "render/softdevice/D3DTypes.h"

#include <memory>

namespace VQ2 {

class MessageSender;
class VertexDeclarationD3D;

namespace SoftDevice {
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DTexture9;
} // namespace SoftDevice

// The Direct3D 9 back-end, on the software device: it loads the device library, picks an adapter
// and a full-screen mode that suits the game's size, centres, stretches or letterboxes the game
// inside that mode, draws the batches through one dynamic vertex buffer and one dynamic index
// buffer, sends render and texture-stage states only when they change, and recovers from a lost
// device by giving up its default-pool objects and resetting.
class RendererD3D : public Renderer {
public:
    RendererD3D(GameWindow* window, ImageManager* imageManager, MessageSender* messageSender);
    ~RendererD3D() override;

    // 0, or the code of the first step that failed (texts in Renderer::errorText).
    int createDevice() override;
    int resetDevice() override;
    void setViewSize(float width, float height) override;
    void resetViewSize() override;
    void beginFrame() override;
    // False when the device turned out lost (it is then reset).
    bool endFrame() override;
    void present() override;
    void reset() override { resetDevice(); }
    bool isDeviceLost() override { return m_DeviceLost; }
    void testDeviceLost() override;
    void setDeviceLost() override { m_DeviceLost = true; }
    void setBlendMode(int mode) override;
    void setBlending(bool on) override;
    void setRenderTarget(const std::shared_ptr<iRenderTarget>& target) override;
    void setTexture(const std::shared_ptr<ImageData>& imageData) override;
    void clear(const Color& color, int flags) override;
    void drawBatch(const BatchEntry& entry) override;
    std::shared_ptr<ImageData> createImageData(const std::string& name, int width, int height, bool clear) override;
    std::shared_ptr<ImageData> createRenderTarget(const std::string& name, int width, int height, bool hasAlpha,
                                                  bool clear) override;
    std::shared_ptr<ImageData> getBackBuffer() override;
    void evictManagedResources() override;
    void updateCursor() override;
    void updateViewport() override;

    SoftDevice::IDirect3DDevice9* getDevice() const { return m_Device; }
    const DisplayModeRecord& getFullscreenMode() const { return m_FullscreenMode; }
    float getOffsetX() const { return m_OffsetX; }
    float getOffsetY() const { return m_OffsetY; }
    float getScaleX() const { return m_ScaleX; }
    float getScaleY() const { return m_ScaleY; }
    const SoftDevice::D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_PresentParams; }
    // The states every device of this back-end starts with (the hardware check's probe too).
    static void sendInitialStates(SoftDevice::IDirect3DDevice9* device);
    // The projection of a w x h view whose origin lies at (ox, oy): engine point (x, y) goes to
    // clip x = 2 (x + ox) / w - 1, clip y = 1 - 2 (y + oy) / h.
    static SoftDevice::D3DMATRIX ortho(float w, float h, float ox, float oy);

private:
    // The texture stage's use of the batch's texture: mask alpha only, texture times colour,
    // or no texture.
    enum StageMode { kStageMask = 0, kStageTexture = 1, kStageUntextured = 2 };

    bool isFullscreenPresentation() const;
    int searchDisplayMode();
    void placeGame();
    int buildPresentParameters();
    void setInitialStates();
    // What follows a new or reset device: states, projection, buffers and cursor.
    void prepareDevice();
    void createDeviceBuffers();
    void releaseDeviceBuffers();
    void setStageMode(int mode);
    void fillBlackBars();
    void setProjection(float width, float height, float offsetX, float offsetY);
    void setRenderState(SoftDevice::D3DRENDERSTATETYPE state, SoftDevice::DWORD value);
    void setStageState(SoftDevice::D3DTEXTURESTAGESTATETYPE state, SoftDevice::DWORD value);

    MessageSender* m_MessageSender;
    SoftDevice::HMODULE m_Module = nullptr;
    SoftDevice::IDirect3D9* m_Direct3D = nullptr;
    SoftDevice::IDirect3DDevice9* m_Device = nullptr;
    SoftDevice::D3DPRESENT_PARAMETERS m_PresentParams;
    SoftDevice::D3DCAPS9 m_Caps;
    DisplayModeRecord m_FullscreenMode;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    SoftDevice::D3DMATRIX m_Projection{};
    SoftDevice::D3DMATRIX m_Identity{};
    bool m_DeviceLost = false;
    // The device texture last bound (no reference of its own).
    SoftDevice::IDirect3DTexture9* m_BoundTexture = nullptr;
    std::unique_ptr<VertexDeclarationD3D> m_VertexDeclaration;
    // What the device was last told; states are sent only when they differ.
    SoftDevice::DWORD m_SrcBlend = SoftDevice::D3DBLEND_SRCALPHA;
    SoftDevice::DWORD m_DestBlend = SoftDevice::D3DBLEND_INVSRCALPHA;
    SoftDevice::DWORD m_AlphaBlendOp = SoftDevice::D3DBLENDOP_MAX;
    bool m_SeparateAlphaEnabled = false;
    int m_StageMode = kStageTexture;
    bool m_AlphaBlendEnabled = true;
};

} // namespace VQ2
