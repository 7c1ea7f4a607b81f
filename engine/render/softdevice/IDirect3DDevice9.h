#pragma once

#include "render/softdevice/D3DTypes.h"
#include "render/softdevice/Rasterizer.h"
#include "render/softdevice/RefCountedObject.h"
#include "render/softdevice/SystemDisplays.h"
#include "render/softdevice/VertexLayout.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace VQ2 {
namespace SoftDevice {

class IDirect3DIndexBuffer9;
class IDirect3DSurface9;
class IDirect3DTexture9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
struct ResourceRegistry;

// A device that draws on the CPU into its back buffer and shows it in its window. It keeps the
// render, texture-stage and sampler states, the transforms, the vertex input, the bound
// texture and render target, makes textures, surfaces and buffers in their pools, and can be
// lost: a lost device draws nothing until it is reset, and a reset fails while resources of
// the default pool are still alive. Every call takes the device's lock, so textures may be made
// from another thread.
class IDirect3DDevice9 : public RefCountedObject {
public:
    // Made by IDirect3D9::CreateDevice for an adapter.
    static HRESULT create(const AdapterInfo& adapter, HWND focusWindow, DWORD behaviour,
                          D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

    // D3D_OK while usable; D3DERR_DEVICELOST while lost; D3DERR_DEVICENOTRESET once it can be
    // reset.
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
    // Shows the back buffer in the device window; the rectangles and the override window are
    // not taken.
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow, const void* dirtyRegion);
    HRESULT BeginScene();
    HRESULT EndScene();
    // Clears the rectangles (all of the viewport without any) of the render target.
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    // Only the fixed pipeline exists: the shader must be null.
    HRESULT SetVertexShader(const void* shader);

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    HRESULT SetFVF(DWORD fvf);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer);
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture);
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface);

    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
    // Copies a render target into a system-memory surface of its size and format.
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
    // Copies a whole system-memory surface into a default-pool surface of its size and format.
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const POINT* destPoint);
    // Copies the levels of a system-memory texture into a default-pool texture.
    HRESULT UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* destination);
    // Fills a rectangle (all of it without one) of a default-pool surface.
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color);
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount);

    // The mouse cursor becomes the surface's pixels (32-bit with alpha).
    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* surface);
    // Whether the cursor was shown before.
    BOOL ShowCursor(BOOL show);
    // Managed textures have a single copy here: nothing is dropped.
    HRESULT EvictManagedResources();

    // Tests: the device becomes lost (as when the display was taken away), and later ready to
    // be reset.
    void simulateDeviceLoss();
    void simulateDeviceReturn();

    // State calls (render, texture-stage and sampler) and draw calls received so far, and the
    // state calls that set the value already in effect.
    long stateCallCount() const { return m_StateCalls; }
    long repeatedStateCallCount() const { return m_RepeatedStateCalls; }
    long drawCallCount() const { return m_DrawCalls; }
    // Live resources of the default pool that a reset would refuse.
    int liveDefaultPoolResources() const;
    const D3DPRESENT_PARAMETERS& presentParameters() const { return m_Parameters; }
    bool isCursorShown() const { return m_CursorShown; }
    // The cursor's pixels as SetCursorProperties took them.
    const std::vector<uint32_t>& cursorPixels() const { return m_CursorPixels; }

private:
    enum class State { Ready, Lost, NotReset };
    static constexpr int kStages = 8;

    IDirect3DDevice9(const AdapterInfo& adapter, HWND focusWindow);
    ~IDirect3DDevice9() override;

    HRESULT applyParameters(D3DPRESENT_PARAMETERS* parameters);
    void setDefaultStates();
    void releaseBindings();
    bool owns(const IDirect3DSurface9* surface) const;
    void resetViewport();
    HRESULT checkDraw();
    // Transforms the vertices [first, first + count) of stream 0; false when any lies outside
    // the buffer.
    bool fetchVertices(int64_t first, int64_t count);
    void drawPrimitives(D3DPRIMITIVETYPE type, const std::vector<uint32_t>& order, UINT primitiveCount);
    void updateCombinedTransform();

    mutable std::recursive_mutex m_Mutex;
    std::shared_ptr<ResourceRegistry> m_Registry;
    AdapterInfo m_Adapter;
    HWND m_FocusWindow;
    D3DPRESENT_PARAMETERS m_Parameters;
    State m_State = State::Ready;
    bool m_InScene = false;

    IDirect3DSurface9* m_BackBuffer = nullptr;
    IDirect3DSurface9* m_RenderTarget = nullptr;
    IDirect3DTexture9* m_Textures[kStages] = {};
    IDirect3DVertexBuffer9* m_Stream = nullptr;
    UINT m_StreamOffset = 0;
    UINT m_StreamStride = 0;
    IDirect3DIndexBuffer9* m_Indices = nullptr;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    VertexLayout m_Layout;
    RECT m_Viewport{0, 0, 0, 0};

    DWORD m_RenderStates[D3DRS_COUNT] = {};
    DWORD m_StageStates[kStages][D3DTSS_COUNT] = {};
    DWORD m_SamplerStates[kStages][D3DSAMP_COUNT] = {};
    D3DMATRIX m_World{};
    D3DMATRIX m_View{};
    D3DMATRIX m_Projection{};
    D3DMATRIX m_Combined{};

    // Stream vertices after transformation, by vertex number from the first fetched.
    std::vector<RasterVertex> m_Transformed;
    int64_t m_FirstTransformed = 0;

    std::vector<uint32_t> m_CursorPixels;
    bool m_CursorShown = false;
    long m_StateCalls = 0;
    long m_RepeatedStateCalls = 0;
    long m_DrawCalls = 0;
};

} // namespace SoftDevice
} // namespace VQ2
