/*
 * Runs the engine's drawing on a Direct3D 9 device, from finding an adapter and display mode to
 * presenting frames. createDevice settles the mode and the game's placement in it, then makes the
 * device, its states and its buffers; resetDevice goes through the mode, placement and buffers
 * again after a loss. Between beginFrame and endFrame, batches become draw calls, and blend, stage
 * and texture changes are sent only when they differ from cached copies. Those caches must agree
 * with the device, so setInitialStates and resetDevice set them anew.
 */
#include "render/direct3d/RendererD3D.h"

#include "app/GameWindow.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "render/BatchEntry.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/direct3d/BufferD3D.h"
#include "render/direct3d/ImageDataBufferD3D.h"
#include "render/direct3d/ImageDataD3D.h"
#include "render/direct3d/IndexBufferD3D.h"
#include "render/direct3d/VertexBufferD3D.h"
#include "render/direct3d/VertexDeclarationD3D.h"
#include "render/softdevice/IDirect3D9.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DSurface9.h"
#include "render/softdevice/IDirect3DVertexDeclaration9.h"
#include "render/softdevice/SystemCalls.h"
#include "resources/ImageManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VQ2 {

using namespace SoftDevice;

namespace {

// 16-bit indices address at most this many vertices.
constexpr int kMaxD3DVertexCount = 65536;
// Adapters whose largest texture is narrower or lower than this are passed over in
// searchDisplayMode.
constexpr int kMinimumTextureSide = 1024;
// A game this close to the mode's size in either direction is shown 1:1.
constexpr float kFitsShare = 0.95f;

// The engine vertex as it lies in the vertex buffer.
const D3DVERTEXELEMENT9 kVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

D3DMATRIX identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

} // namespace

// Maps coordinates with y pointing down to clip space, with (ox, oy) as the place of the origin
// inside a w by h area. For w = 960 and ox = 80, x = 0 lands at 160/960 - 1 = -0.83 and x = 800 at
// +0.83, leaving equal margins. The translation sits in the last row because Direct3D multiplies
// row vectors from the left.
D3DMATRIX RendererD3D::ortho(float w, float h, float ox, float oy)
{
    D3DMATRIX m{};
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = -2.0f / h;
    m.m[2][2] = 1.0f;
    m.m[3][0] = 2.0f * ox / w - 1.0f;
    m.m[3][1] = 1.0f - 2.0f * oy / h;
    m.m[3][3] = 1.0f;
    return m;
}

RendererD3D::RendererD3D(GameWindow* gameWindow, ImageManager* manager, MessageSender* messageSender)
    : Renderer(manager, gameWindow), m_MessageSender(messageSender), m_Identity(identity())
{
}

RendererD3D::~RendererD3D()
{
    // The order matters: buffers, images and other resources go while the device still exists, the
    // device before the Direct3D object that made it, and the library last, since the code of
    // these objects lives in it.
    releaseDeviceBuffers();
    if (imageManager)
        imageManager->releaseAll();
    releaseResources();
    releaseAndClear(m_Device);
    releaseAndClear(m_Direct3D);
    if (m_Module)
        FreeLibrary(m_Module);
}

// A minimized fullscreen window counts as windowed, so placement, present parameters and viewport
// then use the window's size and no bars are drawn.
bool RendererD3D::isFullscreenPresentation() const
{
    return window && window->isFullscreen() && !window->isMinimized();
}

// ---- device creation ----

int RendererD3D::createDevice()
{
    // Each step that can fail has its own number: 2 for the library, 4 for its entry point, 6 for
    // the Direct3D object. Codes from searchDisplayMode and buildPresentParameters are passed on
    // unchanged. A library loaded by an earlier call is used again.
    if (!m_Module && !(m_Module = LoadLibraryA("d3d9.dll")))
        return 2;
    auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(m_Module, "Direct3DCreate9"));
    if (!create)
        return 4;
    releaseAndClear(m_Direct3D);
    if (!(m_Direct3D = create(D3D_SDK_VERSION)))
        return 6;
    if (const int code = searchDisplayMode())
        return code;
    D3DADAPTER_IDENTIFIER9 identifier;
    const UINT adapter = static_cast<UINT>(m_FullscreenMode.adapter);
    if (FAILED(m_Direct3D->GetAdapterIdentifier(adapter, 0, &identifier)))
        return 12;
    if (FAILED(m_Direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &m_Caps)))
        return 11;
    maxTextureWidth = static_cast<int>(m_Caps.MaxTextureWidth);
    maxTextureHeight = static_cast<int>(m_Caps.MaxTextureHeight);
    if (const int code = buildPresentParameters())
        return code;
    powerOfTwoTextures = (m_Caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    squareTextures = (m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    separateAlphaBlend = (m_Caps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;
    const bool hardware = (m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // Vertex processing falls back to software when the adapter lacks hardware transform and
    // lighting. createDeviceBuffers reads the same capability for the vertex buffer, so the two
    // choices must stay in step.
    const DWORD behaviour = (hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
                            D3DCREATE_MULTITHREADED;
    releaseAndClear(m_Device);
    if (FAILED(m_Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, m_PresentParams.hDeviceWindow, behaviour,
                                        &m_PresentParams, &m_Device))) {
        m_Device = nullptr;
        return 13;
    }
    // The limit has to be applied before prepareDevice, which sizes the vertex and index buffers
    // from this count. At least 4 vertices leave room for one quad; more than 65536 could not be
    // reached by 16-bit indices.
    vertexCount = std::max(4, std::min(vertexCount, kMaxD3DVertexCount));
    prepareDevice();
    deviceReady = true;
    return 0;
}

// Picks the adapter and mode closest to the game's size in two rounds: the best mode of each
// usable adapter, then the best among those. Returns 0 after storing the mode and placing the
// game, or an error code that tells how far the search came.
int RendererD3D::searchDisplayMode()
{
    void* handle = window ? window->nativeWindow() : nullptr;
    const UINT count = m_Direct3D->GetAdapterCount();
    const HMONITOR monitor = MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST);
    // Adapter 0 stands in when no adapter reports the window's monitor.
    int windowAdapter = 0;
    for (UINT a = 0; a < count; ++a) {
        if (m_Direct3D->GetAdapterMonitor(a) == monitor) {
            windowAdapter = static_cast<int>(a);
            break;
        }
    }
    // A later search (a reset) stays on the adapter chosen first.
    UINT first = 0, last = count;
    if (m_FullscreenMode.adapter >= 0) {
        windowAdapter = m_FullscreenMode.adapter;
        first = static_cast<UINT>(m_FullscreenMode.adapter);
        // If the adapter chosen earlier no longer exists, the range is empty: adapter 1 with a
        // count of 1 gives first = 1 and last = 1. The search then fails with code 7.
        last = std::min(count, first + 1);
    }
    const DisplayModeRecord target(getWindowWidth(), getWindowHeight(), -1, windowAdapter);

    // The furthest stage that an adapter reached: 0 none looked at, 1 no desktop mode, 2 no
    // capabilities, 3 textures too small, 4 modes examined. It serves as the index into the error
    // codes, so the best adapter decides what is reported.
    int progress = 0;
    std::vector<DisplayModeRecord> adapterChoices;
    for (UINT a = first; a < last; ++a) {
        D3DDISPLAYMODE desktopMode;
        if (FAILED(m_Direct3D->GetAdapterDisplayMode(a, &desktopMode))) {
            progress = std::max(progress, 1);
            continue;
        }
        D3DCAPS9 caps;
        if (FAILED(m_Direct3D->GetDeviceCaps(a, D3DDEVTYPE_HAL, &caps))) {
            progress = std::max(progress, 2);
            continue;
        }
        if (caps.MaxTextureWidth < kMinimumTextureSide || caps.MaxTextureHeight < kMinimumTextureSide) {
            progress = std::max(progress, 3);
            continue;
        }
        const int adapterIndex = static_cast<int>(a);
        const DisplayModeRecord desktop(static_cast<int>(desktopMode.Width), static_cast<int>(desktopMode.Height),
                                        desktopMode.Format, adapterIndex);
        std::vector<DisplayModeRecord> modes;
        // Modes are listed in the desktop's own format only, the same format
        // buildPresentParameters gives the back buffer.
        const UINT modeCount = m_Direct3D->GetAdapterModeCount(a, desktopMode.Format);
        for (UINT m = 0; m < modeCount; ++m) {
            D3DDISPLAYMODE mode;
            if (FAILED(m_Direct3D->EnumAdapterModes(a, desktopMode.Format, m, &mode)))
                continue;
            const DisplayModeRecord record(static_cast<int>(mode.Width), static_cast<int>(mode.Height), mode.Format,
                                           adapterIndex);
            // Refresh rates are not told apart.
            const bool known = std::any_of(modes.begin(), modes.end(), [&record](const DisplayModeRecord& other) {
                return other.sameSize(record) && other.format == record.format;
            });
            if (!known)
                modes.push_back(record);
        }
        if (std::optional<DisplayModeRecord> best = DisplayModeRecord::chooseBest(modes, target, &desktop))
            adapterChoices.push_back(*best);
        progress = std::max(progress, 4);
    }
    std::optional<DisplayModeRecord> chosen = DisplayModeRecord::chooseBest(adapterChoices, target, nullptr);
    if (!chosen) {
        // Indexed by progress: for example, if the only adapter has textures that are too small,
        // progress is 3 and the result is 10.
        static const int codes[] = {7, 8, 9, 10, 11};
        return codes[progress];
    }
    m_FullscreenMode = *chosen;
    // A frame size set on the window overrides the mode just found. The record is rebuilt from the
    // target, whose shape class is replaced only when the frame has a class of its own; 255 means
    // it has none.
    if (window && window->getFullscreenFrameWidth() > 0 && window->getFullscreenFrameHeight() > 0) {
        const int w = window->getFullscreenFrameWidth(), h = window->getFullscreenFrameHeight();
        m_FullscreenMode = target;
        m_FullscreenMode.width = w;
        m_FullscreenMode.height = h;
        const int frameClass = DisplayModeRecord::aspectClassOf(w, h);
        if (frameClass != 255)
            m_FullscreenMode.aspectClass = frameClass;
    }
    placeGame();
    return 0;
}

void RendererD3D::placeGame()
{
    m_OffsetX = m_OffsetY = 0.0f;
    m_ScaleX = m_ScaleY = 1.0f;
    if (isFullscreenPresentation() && m_FullscreenMode.width > 0 && m_FullscreenMode.height > 0) {
        const float gameW = static_cast<float>(getWindowWidth()), gameH = static_cast<float>(getWindowHeight());
        const float modeW = static_cast<float>(m_FullscreenMode.width);
        const float modeH = static_cast<float>(m_FullscreenMode.height);
        m_OffsetX = std::fabs(modeW - gameW) / 2.0f;
        m_OffsetY = std::fabs(modeH - gameH) / 2.0f;
        // One direction near enough to the mode is sufficient for 1:1, provided that the game
        // exceeds the mode in neither. A 1000x740 game in a 1024x768 mode has a width share of
        // 0.98 and keeps scale 1 with margins of 12 and 14.
        const bool fits = gameW / modeW >= kFitsShare || gameH / modeH >= kFitsShare;
        const bool overflows = modeW < gameW || modeH < gameH;
        if (!fits || overflows) {
            // The larger ratio is the one that lets the whole game fit. For 800x600 in 1920x1200
            // the ratios are 0.417 and 0.5; with proportions kept, both become 0.5 and the picture
            // covers 1600x1200 pixels.
            float sx = gameW / modeW, sy = gameH / modeH;
            const DisplayModeRecord game(getWindowWidth(), getWindowHeight(), -1, -1);
            // A game and a mode of the same ordinary shape are stretched; otherwise the game keeps
            // its proportions between black bars.
            if (game.portrait != m_FullscreenMode.portrait || game.aspectClass != 0 ||
                m_FullscreenMode.aspectClass != 0)
                sx = sy = std::max(sx, sy);
            m_ScaleX = sx;
            m_ScaleY = sy;
            // The mode's size in game units less the game's, halved. In the 1920x1200 example this
            // is (1920 * 0.5 - 800) / 2 = 80 across and 0 down. Stretching leaves both margins at
            // 0.
            m_OffsetX = (modeW * sx - gameW) / 2.0f;
            m_OffsetY = (modeH * sy - gameH) / 2.0f;
        }
    }
    if (window) {
        window->setOffset(m_OffsetX, m_OffsetY);
        window->setScale(m_ScaleX, m_ScaleY);
    }
}

// Needs the adapter that searchDisplayMode stored, so it must run after it. Returns 8 without a
// desktop mode and 3 without a native window; the handle check also guarantees that window is not
// null further down.
int RendererD3D::buildPresentParameters()
{
    D3DDISPLAYMODE desktop;
    if (FAILED(m_Direct3D->GetAdapterDisplayMode(static_cast<UINT>(m_FullscreenMode.adapter), &desktop)))
        return 8;
    void* handle = window ? window->nativeWindow() : nullptr;
    if (!handle)
        return 3;
    const bool fullscreen = isFullscreenPresentation();
    const bool forcedFrame = window->getFullscreenFrameWidth() > 0 && window->getFullscreenFrameHeight() > 0;
    m_PresentParams = D3DPRESENT_PARAMETERS();
    m_PresentParams.BackBufferWidth = static_cast<UINT>(fullscreen ? m_FullscreenMode.width : getWindowWidth());
    m_PresentParams.BackBufferHeight = static_cast<UINT>(fullscreen ? m_FullscreenMode.height : getWindowHeight());
    m_PresentParams.BackBufferFormat = desktop.Format;
    m_PresentParams.BackBufferCount = 1;
    m_PresentParams.MultiSampleType = 0;
    m_PresentParams.MultiSampleQuality = 0;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
    m_PresentParams.hDeviceWindow = handle;
    // With a frame size set on the window, even fullscreen presentation uses a windowed device,
    // though the back buffer still takes the frame's size.
    m_PresentParams.Windowed = (!fullscreen || forcedFrame) ? 1 : 0;
    m_PresentParams.EnableAutoDepthStencil = depthBuffer ? 1 : 0;
    m_PresentParams.AutoDepthStencilFormat = D3DFMT_D16;
    m_PresentParams.Flags = 0;
    m_PresentParams.FullScreen_RefreshRateInHz = 0;
    m_PresentParams.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    return 0;
}

// Shared by device creation and reset, since a reset also puts device states back to their
// defaults and needs the default-pool buffers made again. The viewport relies on the offsets and
// scale that placeGame has already set.
void RendererD3D::prepareDevice()
{
    setInitialStates();
    updateViewport();
    createDeviceBuffers();
    updateCursor();
}

// Only states that differ from what the engine wants are sent. The colour operation and the first
// arguments are left at Direct3D's defaults for stage 0, modulating the texture, which is what
// kStageTexture stands for.
void RendererD3D::sendInitialStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void RendererD3D::setInitialStates()
{
    // These members mirror the device so that the setters can skip repeated calls. They must match
    // what sendInitialStates sends; a value cached but not sent would suppress a change that is
    // needed.
    m_SrcBlend = D3DBLEND_SRCALPHA;
    m_DestBlend = D3DBLEND_INVSRCALPHA;
    m_AlphaBlendOp = D3DBLENDOP_MAX;
    m_SeparateAlphaEnabled = false;
    m_StageMode = kStageTexture;
    m_AlphaBlendEnabled = true;
    sendInitialStates(m_Device);
    clear(Color(1.0f, 0.0f, 0.0f, 0.0f), 3);
    // The separate-alpha state is not sent at start, so its cached values are read back from the
    // device instead of assumed.
    DWORD value = 0;
    m_Device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &value);
    m_SeparateAlphaEnabled = value == 1 && separateAlphaBlend;
    m_Device->GetRenderState(D3DRS_BLENDOPALPHA, &value);
    m_AlphaBlendOp = value;
    // Without a vertex shader the fixed-function pipeline is used, which is what makes the
    // matrices given to SetTransform take effect.
    m_Device->SetVertexShader(nullptr);
}

// Wraps the back buffer as the window target, then makes the vertex and index buffers and binds
// them with the vertex layout. Drawing does not bind them again, so a newly made buffer must be
// bound here.
void RendererD3D::createDeviceBuffers()
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &surface))) {
        setWindowTarget(nullptr);
    } else {
        auto target = BufferD3D::create(this, surface, static_cast<int>(m_PresentParams.BackBufferWidth),
                                        static_cast<int>(m_PresentParams.BackBufferHeight));
        if (isFullscreenPresentation() && !widescreenContent) {
            // The rounded margins tell the target where the game's picture begins. They stay out
            // of windowed presentation and of widescreen content.
            target->originX = static_cast<int>(std::lround(m_OffsetX));
            target->originY = static_cast<int>(std::lround(m_OffsetY));
        }
        setWindowTarget(target);
        // GetRenderTarget added a reference for the caller, and one left over on the back buffer
        // would make a later Reset fail.
        surface->Release();
    }
    const bool hardware = (m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    auto vertices = std::make_shared<VertexBufferD3D>(this, m_Device, vertexCount, hardware);
    // Six indices for four vertices, as two triangles per quad need: 4 vertices give 6 indices,
    // and 65536 give 98304.
    auto indices = std::make_shared<IndexBufferD3D>(m_Device, vertexCount * 3 / 2);
    vertexBuffer = vertices;
    indexBuffer = indices;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    m_Device->CreateVertexDeclaration(kVertexElements, &declaration);
    m_VertexDeclaration = std::make_unique<VertexDeclarationD3D>(declaration);
    m_Device->SetVertexDeclaration(declaration);
    // The stride must agree with kVertexElements, whose last element starts at byte 16 and is 8
    // bytes long.
    m_Device->SetStreamSource(0, vertices->getDeviceBuffer(), 0, sizeof(Vertex));
    m_Device->SetIndices(indices->getDeviceBuffer());
}

// Lets go of the default-pool objects, which have to be gone before Reset can succeed. Each one is
// released explicitly before its shared pointer is dropped, because another holder could keep the
// object itself alive.
void RendererD3D::releaseDeviceBuffers()
{
    if (windowTarget)
        windowTarget->releaseSurface();
    if (vertexBuffer)
        vertexBuffer->releaseDeviceBuffer();
    if (indexBuffer)
        indexBuffer->releaseDeviceBuffer();
    m_VertexDeclaration.reset();
    setWindowTarget(nullptr);
    vertexBuffer.reset();
    indexBuffer.reset();
}

// Returns 0 once the device works again, 14 without a device, 5 while it is still lost or refuses
// the reset, or the code of a failed mode search. Images are released first, since render targets
// lie in the default pool and would block the reset.
int RendererD3D::resetDevice()
{
    if (imageManager)
        imageManager->releaseAll();
    releaseDeviceBuffers();
    if (!m_Device)
        return 14;
    // Until the reset succeeds the renderer counts as lost, so that every frame tries again.
    m_DeviceLost = true;
    // A device in this state cannot be reset yet. The buffer objects are made again so that the
    // members are set until the next attempt; other results go on to the reset.
    if (m_Device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        createDeviceBuffers();
        return 5;
    }
    if (const int code = searchDisplayMode())
        return code;
    if (const int code = buildPresentParameters())
        return code;
    // A reset unbinds the device's texture and target: the caches that skip repeated binds
    // start again.
    texture.reset();
    renderTarget.reset();
    m_BoundTexture = nullptr;
    if (FAILED(m_Device->Reset(&m_PresentParams)))
        return 5;
    prepareDevice();
    m_DeviceLost = false;
    return 0;
}

void RendererD3D::testDeviceLost()
{
    // Both the lost state and the state ready for a reset are negative results. The flag is only
    // raised here; a successful resetDevice lowers it.
    if (!m_DeviceLost && m_Device)
        m_DeviceLost = m_Device->TestCooperativeLevel() < 0;
}

// ---- frames ----

void RendererD3D::setProjection(float width, float height, float offsetX, float offsetY)
{
    m_Projection = ortho(width, height, offsetX, offsetY);
}

// Replaces the projection on the device but not m_Projection, so resetViewSize can bring the
// normal view back.
void RendererD3D::setViewSize(float width, float height)
{
    if (!m_Device)
        return;
    const D3DMATRIX view = ortho(width, height, 0.0f, 0.0f);
    m_Device->SetTransform(D3DTS_PROJECTION, &view);
}

void RendererD3D::resetViewSize()
{
    if (!m_Device)
        return;
    m_Device->SetTransform(D3DTS_WORLD, &m_Identity);
    m_Device->SetTransform(D3DTS_VIEW, &m_Identity);
    m_Device->SetTransform(D3DTS_PROJECTION, &m_Projection);
}

void RendererD3D::updateViewport()
{
    const bool fullscreen = isFullscreenPresentation();
    const float w = static_cast<float>(fullscreen ? m_FullscreenMode.width : getWindowWidth());
    const float h = static_cast<float>(fullscreen ? m_FullscreenMode.height : getWindowHeight());
    // The screen size is turned into game units, matching the offsets. With 1920x1200, scale 0.5
    // and a margin of 80, the projection spans 960x600 units and game x = 0 falls on pixel 160.
    setProjection(m_ScaleX * w, m_ScaleY * h, m_OffsetX, m_OffsetY);
    resetViewSize();
}

void RendererD3D::beginFrame()
{
    if (!m_Device)
        return;
    // Flag 2 asks for the depth buffer alone, so nothing is cleared when there is none. The colour
    // is cleared by kBatchClear entries.
    clear(Color(1.0f, 0.0f, 0.0f, 0.0f), 2);
    m_Device->BeginScene();
}

// Paints the margins around the game directly on the bound target, working in screen pixels and
// not in game units.
void RendererD3D::fillBlackBars()
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &surface)))
        return;
    const int w = m_FullscreenMode.width, h = m_FullscreenMode.height;
    // Dividing by the scale turns game units into pixels: a margin of 80 at scale 0.5 is 160
    // pixels. Rounding up covers a pixel that the margin fills only in part, so 12.5 becomes 13.
    const int bx = std::max(0, static_cast<int>(std::ceil(m_OffsetX / m_ScaleX)));
    if (bx > 0 && h > 0) {
        const RECT left{0, 0, bx, h}, right{w - bx, 0, w, h};
        m_Device->ColorFill(surface, &left, 0);
        m_Device->ColorFill(surface, &right, 0);
    }
    const int by = static_cast<int>(std::ceil(m_OffsetY / m_ScaleY));
    if (by > 0 && w - bx > 0) {
        // The top and bottom bars run between the side bars, whose full height already covers the
        // corners.
        const RECT top{bx, 0, w - bx, by}, bottom{bx, h - by, w - bx, h};
        m_Device->ColorFill(surface, &top, 0);
        m_Device->ColorFill(surface, &bottom, 0);
    }
    surface->Release();
}

bool RendererD3D::endFrame()
{
    if (!m_Device)
        return false;
    // Bars and cursor belong to the window, so they are left out while another target is bound.
    if (renderTarget && renderTarget == windowTarget) {
        if (isFullscreenPresentation() && (m_OffsetX > 0.0f || m_OffsetY > 0.0f))
            fillBlackBars();
        if (window && window->hasCustomCursor())
            m_Device->ShowCursor(1);
    }
    m_Device->EndScene();
    testDeviceLost();
    if (m_DeviceLost) {
        // The result is false even if this reset succeeds, because the picture just drawn does not
        // survive it.
        resetDevice();
        return false;
    }
    return true;
}

void RendererD3D::present()
{
    if (!m_Device)
        return;
    // The result is not examined: a loss is noticed by testDeviceLost at the end of the next
    // frame, and the message goes out either way.
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    if (m_MessageSender)
        m_MessageSender->send(Message(MSG_FRAME_PRESENTED));
}

// Bit 1 stands for colour and bit 2 for depth. Depth is dropped when there is no depth buffer,
// since Direct3D would then refuse the whole call and leave the colour uncleared too.
void RendererD3D::clear(const Color& color, int flags)
{
    DWORD clearFlags = 0;
    if (flags & 1)
        clearFlags |= D3DCLEAR_TARGET;
    if ((flags & 2) && depthBuffer)
        clearFlags |= D3DCLEAR_ZBUFFER;
    if (clearFlags && m_Device)
        m_Device->Clear(0, nullptr, clearFlags, color.packed, 1.0f, 0);
}

// ---- states ----

void RendererD3D::setRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    m_Device->SetRenderState(state, value);
}

void RendererD3D::setStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    m_Device->SetTextureStageState(0, state, value);
}

void RendererD3D::setBlendMode(int mode)
{
    if (!m_Device)
        return;
    // Starting from the cached values lets a mode without a case keep both blend factors. Separate
    // alpha is wanted by mode 6 alone, so the others turn it off.
    DWORD source = m_SrcBlend, destination = m_DestBlend, alphaOp = m_AlphaBlendOp;
    bool separate = false;
    switch (mode) {
    case 0:
        source = D3DBLEND_SRCALPHA, destination = D3DBLEND_INVSRCALPHA;
        break;
    case 1:
        source = D3DBLEND_SRCALPHA, destination = D3DBLEND_ONE;
        break;
    case 2:
        source = D3DBLEND_ONE, destination = D3DBLEND_ONE;
        break;
    case 3:
        // Source times destination with nothing added, so white leaves the target unchanged and
        // black darkens it fully.
        source = D3DBLEND_DESTCOLOR, destination = D3DBLEND_ZERO;
        break;
    case 4:
    case 5:
        source = D3DBLEND_ONE, destination = D3DBLEND_ZERO;
        break;
    case 6:
        source = D3DBLEND_SRCALPHA, destination = D3DBLEND_INVSRCALPHA;
        // Colours blend as in mode 0, but the target keeps the greater alpha. Drawing alpha 0.5
        // over 1.0 gives 0.5 * 0.5 + 1.0 * 0.5 = 0.75 in mode 0 and stays 1.0 here. Without
        // support in the device it equals mode 0.
        separate = separateAlphaBlend;
        alphaOp = D3DBLENDOP_MAX;
        break;
    default:
        // Other modes keep the states in effect.
        break;
    }
    if (source != m_SrcBlend) {
        setRenderState(D3DRS_SRCBLEND, source);
        m_SrcBlend = source;
    }
    if (destination != m_DestBlend) {
        setRenderState(D3DRS_DESTBLEND, destination);
        m_DestBlend = destination;
    }
    if (separate != m_SeparateAlphaEnabled) {
        setRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separate ? 1 : 0);
        m_SeparateAlphaEnabled = separate;
    }
    // The alpha operation has no effect while separate alpha is off, so it is neither sent nor
    // cached until then.
    if (m_SeparateAlphaEnabled && alphaOp != m_AlphaBlendOp) {
        setRenderState(D3DRS_BLENDOPALPHA, alphaOp);
        m_AlphaBlendOp = alphaOp;
    }
}

void RendererD3D::setBlending(bool on)
{
    if (m_Device && on != m_AlphaBlendEnabled) {
        setRenderState(D3DRS_ALPHABLENDENABLE, on ? 1 : 0);
        m_AlphaBlendEnabled = on;
    }
}

// kStageTexture multiplies texture and vertex colour in both colour and alpha, kStageMask takes
// colour from the vertex and only alpha from the product, and kStageUntextured uses the vertex
// alone. Only the part that changes is sent: going from mask to untextured touches the alpha
// states but not the colour ones.
void RendererD3D::setStageMode(int mode)
{
    if (mode == m_StageMode || !m_Device)
        return;
    const int from = m_StageMode;
    m_StageMode = mode;
    // The second arguments stay the vertex colour throughout.
    if (mode == kStageTexture) {
        setStageState(D3DTSS_COLOROP, D3DTOP_MODULATE);
        setStageState(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    } else if (from == kStageTexture) {
        setStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        setStageState(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    }
    if (mode == kStageUntextured) {
        setStageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        setStageState(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    } else if (from == kStageUntextured) {
        setStageState(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        setStageState(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
}

void RendererD3D::setRenderTarget(const std::shared_ptr<iRenderTarget>& target)
{
    if (target == renderTarget)
        return;
    if (m_Device) {
        if (auto* buffer = dynamic_cast<BufferD3D*>(target.get())) {
            // A surface given up by a reset or an idle release is made again before binding. If
            // that fails, the device keeps its former target.
            if (!buffer->getSurface())
                buffer->restoreSurface();
            if (buffer->getSurface())
                m_Device->SetRenderTarget(0, buffer->getSurface());
        }
    }
    Renderer::setRenderTarget(target);
}

void RendererD3D::setTexture(const std::shared_ptr<ImageData>& imageData)
{
    // Every bind is a use, so that a texture drawn frame after frame is never idle.
    if (imageData && imageManager)
        imageData->lastUse = imageManager->getCurrentTime();
    auto* direct = dynamic_cast<ImageDataD3D*>(imageData.get());
    // This can make a released render target's texture again, so it must come before the
    // comparison with m_BoundTexture. Image data of another kind, or none, binds no texture.
    IDirect3DTexture9* deviceTexture = direct ? direct->getTexture() : nullptr;
    // A render target released and made again has a new device texture under the same image data.
    if (imageData == texture && deviceTexture == m_BoundTexture)
        return;
    if (m_Device)
        m_Device->SetTexture(0, deviceTexture);
    m_BoundTexture = deviceTexture;
    Renderer::setTexture(imageData);
}

// ---- drawing ----

void RendererD3D::drawBatch(const BatchEntry& entry)
{
    // Batches are dropped while the device is lost; endFrame tries to bring it back.
    if (m_DeviceLost || !m_Device)
        return;
    if (entry.kind == kBatchClear) {
        clear(entry.color, 1);
        return;
    }
    setBlendMode(entry.blendMode);
    setBlending(entry.blending);
    setStageMode(!entry.texture ? kStageUntextured : entry.texture->maskOnly ? kStageMask : kStageTexture);
    const UINT start = static_cast<UINT>(entry.vertexStart), count = static_cast<UINT>(entry.vertexCount);
    if (entry.kind == kBatchTriangles) {
        // A texture that is still locked cannot be drawn with, so the batch is skipped.
        if (entry.texture && entry.texture->getLockCount() > 0)
            return;
        setTexture(entry.texture);
        switch (entry.primitive) {
        case kPrimitiveList:
            // Indices count from the start of the vertex buffer, as the base vertex is 0; start
            // and count only tell the range used. Leftover indices are ignored, so 7 of them draw
            // 2 triangles.
            if (entry.indexCount >= 3)
                m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, start, count, static_cast<UINT>(entry.indexStart),
                                               static_cast<UINT>(entry.indexCount / 3));
            break;
        case kPrimitiveStrip:
            // Strips and fans use the vertices in order without indices. Each vertex after the
            // second adds a triangle, so 4 vertices draw 2; fewer than 3 must be caught because
            // the unsigned subtraction would wrap.
            if (count >= 3)
                m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, start, count - 2);
            break;
        case kPrimitiveFan:
            if (count >= 3)
                m_Device->DrawPrimitive(D3DPT_TRIANGLEFAN, start, count - 2);
            break;
        default:
            break;
        }
    } else if (entry.kind == kBatchLines) {
        // A list pairs its vertices, so 5 give 2 lines, while a strip joins neighbours, so 5 give
        // 4. Fans draw nothing here.
        if (entry.primitive == kPrimitiveList && count >= 2)
            m_Device->DrawPrimitive(D3DPT_LINELIST, start, count / 2);
        else if (entry.primitive == kPrimitiveStrip && count >= 2)
            m_Device->DrawPrimitive(D3DPT_LINESTRIP, start, count - 1);
    }
}

// ---- image data ----

std::shared_ptr<ImageData> RendererD3D::createImageData(const std::string& name, int width, int height, bool clear)
{
    int textureWidth, textureHeight;
    if (!m_Device || !textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    std::shared_ptr<ImageDataD3D> image =
        ImageDataD3D::create(m_Device, imageManager, name, width, height, textureWidth, textureHeight);
    if (!image)
        return nullptr;
    if (clear)
        image->clearTransparent();
    if (imageManager)
        imageManager->registerImageData(image, true);
    return image;
}

std::shared_ptr<ImageData> RendererD3D::createRenderTarget(const std::string& name, int width, int height,
                                                           bool hasAlpha, bool clear)
{
    int textureWidth, textureHeight;
    if (!m_Device || !textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    std::shared_ptr<ImageDataBufferD3D> target =
        ImageDataBufferD3D::create(this, m_Device, imageManager, name, width, height, textureWidth, textureHeight,
                                   hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    if (!target)
        return nullptr;
    target->hasAlpha = hasAlpha;
    // Clearing comes after hasAlpha is set and before the target is registered with the manager.
    if (clear)
        target->clearTransparent();
    if (imageManager)
        imageManager->registerImageData(target, false);
    return target;
}

// Copies the render target now bound on the device into system memory, where its pixels can be
// locked. Returns null without a window target or when the surface for the copy cannot be made.
std::shared_ptr<ImageData> RendererD3D::getBackBuffer()
{
    if (!m_Device || !windowTarget)
        return nullptr;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(m_Device->GetRenderTarget(0, &back)))
        return nullptr;
    const int w = windowTarget->width, h = windowTarget->height;
    IDirect3DSurface9* system = nullptr;
    std::shared_ptr<ImageDataBufferD3D> copy;
    // GetRenderTargetData copies without converting or scaling, so the system surface takes its
    // format from the source.
    if (SUCCEEDED(m_Device->CreateOffscreenPlainSurface(static_cast<UINT>(w), static_cast<UINT>(h), back->format(),
                                                        D3DPOOL_SYSTEMMEM, &system))) {
        copy = ImageDataBufferD3D::wrap(this, m_Device, imageManager, "BackBuffer", w, h, w, h, back->format(), nullptr,
                                        back, system);
        // Filling the surface after wrapping it works because the wrapper refers to this same
        // surface. The local references can then be dropped, as the wrapper has its own.
        m_Device->GetRenderTargetData(back, system);
        system->Release();
    }
    back->Release();
    if (copy && imageManager)
        imageManager->registerImageData(copy, false);
    return copy;
}

void RendererD3D::evictManagedResources()
{
    // Managed textures have a copy in system memory, so Direct3D uploads them again when they are
    // next drawn.
    if (m_Device)
        m_Device->EvictManagedResources();
}

// Copies the current frame of the window's custom cursor into a surface of its own and hands that
// to the device. It leaves the cursor as it was when there is no usable frame.
void RendererD3D::updateCursor()
{
    if (!m_Device || !window || !window->hasCustomCursor())
        return;
    std::shared_ptr<CustomCursor> cursor = window->currentCustomCursor();
    std::shared_ptr<Image> image = cursor ? std::dynamic_pointer_cast<Image>(cursor->image) : nullptr;
    std::shared_ptr<ImageFrame> frame = image ? image->getFrame(cursor->currentFrame()) : nullptr;
    if (!frame || !dynamic_cast<ImageDataD3D*>(frame->imageData.get()) || frame->rect.width <= 0 ||
        frame->rect.height <= 0)
        return;
    // The cursor is the frame alone, not the whole texture it was cut from.
    const int w = frame->rect.width, h = frame->rect.height;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_Device->CreateOffscreenPlainSurface(static_cast<UINT>(w), static_cast<UINT>(h), D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, &surface)))
        return;
    D3DLOCKED_RECT locked;
    ImageData& data = *frame->imageData;
    // The bounds are checked before locking, so a lock is taken only on the path that also undoes
    // it.
    if (frame->containsBlock(0, 0, w, h) && data.lock(kLockRead)) {
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
            // Rows are copied one at a time because the surface's pitch can be larger than the 4 *
            // w bytes of a row.
            for (int y = 0; y < h; ++y)
                std::copy(frame->getPixel(0, y), frame->getPixel(0, y) + w,
                          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch));
            surface->UnlockRect();
            // The hot spot is held inside the frame: in a frame 32 pixels wide, 40 becomes 31 and
            // -3 becomes 0.
            m_Device->SetCursorProperties(static_cast<UINT>(std::clamp(cursor->hotSpotX, 0, w - 1)),
                                          static_cast<UINT>(std::clamp(cursor->hotSpotY, 0, h - 1)), surface);
        }
        data.unlock();
    }
    surface->Release();
}

} // namespace VQ2
