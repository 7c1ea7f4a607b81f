/*
 * Tests the display driver, the Direct3D library, the adapters and finally textures, stopping at
 * the first failure. Each step builds on what the one before left in the members: the module
 * yields the entry point, that yields m_Direct3D, probeAdapter creates m_Device from it, and
 * testTextures works on that device. The probes only return numbers; run passes a failing one to
 * reportFailure, which makes the tag, the log line and the message.
 */
#include "render/direct3d/HardwareCheck.h"

#include "core/Log.h"
#include "platform/Platform.h"
#include "platform/WarningMessage.h"
#include "render/direct3d/RendererD3D.h"
#include "render/softdevice/IDirect3D9.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DSurface9.h"
#include "render/softdevice/IDirect3DTexture9.h"
#include "render/softdevice/IDirect3DVertexBuffer9.h"
#include "render/softdevice/SystemCalls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace VQ2::SoftDevice;

namespace {

constexpr UINT kTextureSide = 1024;
constexpr int kAttempts = 10;
constexpr uint32_t kAttemptPauseMs = 10;
constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The field order must follow kScreenVertexFVF: position with rhw, colour, one pair of texture
// coordinates. Such positions are already in target pixels and skip the transforms.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// Asks about the current display, not about the adapter being probed. A failed call marks the end
// of the mode list, and the limit of 1000 entries ends the loop if that never comes.
bool hasThirtyTwoBitMode()
{
    for (DWORD n = 0; n <= 999; ++n) {
        DEVMODEA mode{};
        mode.dmSize = sizeof(mode);
        if (!EnumDisplaySettingsA(nullptr, n, &mode))
            return false;
        if (mode.dmBitsPerPel == 32)
            return true;
    }
    return false;
}

// Made within a few attempts a little apart, as a driver may need a moment after a mode change.
template <typename Make> bool makeWithRetries(Make make)
{
    // Ten tries have nine pauses of 10 ms between them, so a lasting failure costs at least 90 ms.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            VQ2::Platform::sleepMilliseconds(kAttemptPauseMs);
        if (make())
            return true;
    }
    return false;
}

// The textures, surfaces and buffer of the texture tests, released whatever the outcome.
struct TestObjects {
    IDirect3DTexture9* renderTexture = nullptr;
    IDirect3DSurface9* renderSurface = nullptr;
    IDirect3DTexture9* systemTexture = nullptr;
    IDirect3DSurface9* systemSurface = nullptr;
    IDirect3DTexture9* managedTexture = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;

    // Runs at every return of testTextures, while the device still exists.
    ~TestObjects()
    {
        releaseAndClear(vertices);
        releaseAndClear(managedTexture);
        releaseAndClear(systemSurface);
        releaseAndClear(systemTexture);
        releaseAndClear(renderSurface);
        releaseAndClear(renderTexture);
    }
};

} // namespace

HardwareCheck::HardwareCheck(TextLookup strings) : m_Strings(std::move(strings)) {}

HardwareCheck::~HardwareCheck()
{
    // The device goes before the Direct3D object that made it, and the library last, because the
    // code of both lies in it.
    releaseAndClear(m_Device);
    releaseAndClear(m_Direct3D);
    if (m_Module)
        FreeLibrary(m_Module);
}

bool HardwareCheck::run(bool usingBuffering)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    // The generic frame-buffer driver shows the game, but nothing draws it with any speed.
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) ||
        std::strcmp(mode.dmDeviceName, "framebuf") == 0) {
        reportFailure("ND", "CTEXT_ERROR_NO_DRIVER", -1);
        return false;
    }
    if (!(m_Module = LoadLibraryA("d3d9.dll"))) {
        reportFailure("DX", "CTEXT_ERROR_WRONG_DIRECTX", -1);
        return false;
    }
    if (const int code = probeDevice()) {
        reportFailure("HS", "CTEXT_ERROR_NO_HARDWARESUPPORT", code);
        return false;
    }
    if (const int code = testTextures(usingBuffering)) {
        reportFailure("WD", "CTEXT_ERROR_WRONG_DRIVER", code);
        return false;
    }
    return true;
}

void HardwareCheck::reportFailure(const char* tag, const char* key, int code)
{
    // A code is appended, so HS with 9 becomes HS9; -1 leaves ND and DX as they are.
    m_FailureTag = code >= 0 ? tag + std::to_string(code) : std::string(tag);
    // Logged in any case, so that a failure without a text table still says why.
    VQ2::logFormat("Hardware check failed: %s (%s)\n", m_FailureTag.c_str(), key);
    if (!m_Strings)
        return;
    // Longer messages are cut to 1023 characters.
    char text[1024];
    std::snprintf(text, sizeof(text), "%s\n\n%s %s", m_Strings(key).c_str(), m_Strings("CTEXT_ERROR_HELP").c_str(),
                  m_FailureTag.c_str());
    VQ2::showWarningMessage(text, m_Strings("CTEXT_ERROR"));
}

// The steps are numbered by progress, so a higher result means that the adapter got further;
// probeDevice relies on this when it takes the maximum over the adapters.
int HardwareCheck::probeAdapter(UINT adapter)
{
    if (FAILED(m_Direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &m_Caps)))
        return 1;
    if (!hasThirtyTwoBitMode())
        return 2;
    if (m_Caps.MaxTextureWidth < kTextureSide || m_Caps.MaxTextureHeight < kTextureSide)
        return 3;
    D3DDISPLAYMODE desktop;
    if (FAILED(m_Direct3D->GetAdapterDisplayMode(adapter, &desktop)) || desktop.Format == D3DFMT_P8)
        return 4;
    D3DPRESENT_PARAMETERS parameters;
    // In windowed mode a size of 0 leaves the back buffer's size to the device, and the desktop
    // keeps its display mode during the probe.
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    parameters.BackBufferFormat = desktop.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = 1;
    parameters.hDeviceWindow = nullptr; // the desktop
    parameters.EnableAutoDepthStencil = 0;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // A device of an adapter probed before is not needed any more.
    releaseAndClear(m_Device);
    if (FAILED(m_Direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &parameters, &m_Device))) {
        // Cleared so that neither the next probe nor the destructor releases something a failed
        // call left here.
        m_Device = nullptr;
        return 5;
    }
    if (FAILED(m_Direct3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, desktop.Format, D3DUSAGE_RENDERTARGET,
                                             D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8)))
        return 6;
    return 7;
}

int HardwareCheck::probeDevice()
{
    auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(m_Module, "Direct3DCreate9"));
    if (!create)
        return 1;
    if (!(m_Direct3D = create(D3D_SDK_VERSION)))
        return 2;
    int progress = 0;
    const UINT count = m_Direct3D->GetAdapterCount();
    for (UINT adapter = 0; adapter < count; ++adapter) {
        const int stage = probeAdapter(adapter);
        progress = std::max(progress, stage);
        if (stage == 7) {
            m_Adapter = static_cast<int>(adapter);
            // Stopping here keeps m_Device that of the adapter that passed; another probe would
            // release it.
            break;
        }
    }
    if (progress != 7) {
        // By how far the best adapter got: none at all, then each step in turn.
        static const int codes[] = {3, 4, 5, 6, 7, 9, 8};
        // Progress 0 means that there was no adapter and gives 3. The last two codes are not in
        // step order: failing to create the device (5) gives 9, and failing the render-target
        // format check (6) gives 8.
        return codes[progress];
    }
    VQ2::RendererD3D::sendInitialStates(m_Device);
    if (m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0) != D3D_OK)
        return 10;
    m_Device->SetVertexShader(nullptr);
    return 0;
}

int HardwareCheck::testTextures(bool usingBuffering)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    D3DMATRIX identity{}, projection{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // Scales x and y so that 512 becomes 1, and maps z as z / 12 + 1 / 6, which takes -2 to 0 and
    // 10 to 1. The quad drawn below does not pass through these matrices.
    projection.m[0][0] = projection.m[1][1] = 2.0f / kTextureSide;
    projection.m[2][2] = 1.0f / 12.0f;
    projection.m[3][2] = 1.0f / 6.0f;
    projection.m[3][3] = 1.0f;
    m_Device->SetTransform(D3DTS_WORLD, &identity);
    m_Device->SetTransform(D3DTS_VIEW, &identity);
    m_Device->SetTransform(D3DTS_PROJECTION, &projection);

    TestObjects o;
    if (usingBuffering) {
        if (!makeWithRetries([&] {
                // A level count of 0 asks for the full mip chain, 11 levels from 1024 down to 1.
                // The system texture asks for the same, so that UpdateTexture can pair their
                // levels.
                return SUCCEEDED(m_Device->CreateTexture(kTextureSide, kTextureSide, 0, D3DUSAGE_RENDERTARGET,
                                                         D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &o.renderTexture));
            }))
            return 1;
        if (FAILED(o.renderTexture->GetSurfaceLevel(0, &o.renderSurface)))
            return 2;
    }
    if (!makeWithRetries([&] {
            // An earlier try may have made the texture but not got its surface; without this
            // release the next CreateTexture would overwrite the pointer and leak it.
            releaseAndClear(o.systemTexture);
            return SUCCEEDED(m_Device->CreateTexture(kTextureSide, kTextureSide, 0, 0, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, &o.systemTexture)) &&
                   SUCCEEDED(o.systemTexture->GetSurfaceLevel(0, &o.systemSurface));
        }))
        return 3;
    D3DLOCKED_RECT locked;
    // Only locking and unlocking are tested; no pixels are written, here or in the managed
    // texture.
    if (FAILED(o.systemTexture->LockRect(0, &locked, nullptr, 0)))
        return 5;
    if (FAILED(o.systemTexture->UnlockRect(0)))
        return 6;
    // UpdateTexture copies only what is marked dirty, and null marks the whole texture.
    o.systemTexture->AddDirtyRect(nullptr);
    if (usingBuffering && FAILED(m_Device->UpdateTexture(o.systemTexture, o.renderTexture)))
        return 7;
    if (FAILED(m_Device->CreateTexture(kTextureSide, kTextureSide, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &o.managedTexture)))
        return 8;
    if (FAILED(o.managedTexture->LockRect(0, &locked, nullptr, 0)))
        return 9;
    if (FAILED(o.managedTexture->UnlockRect(0)))
        return 10;
    // The render texture and its surface exist only with buffering, so nothing below may run
    // without it.
    if (!usingBuffering)
        return 0;

    // Draws the managed texture over the whole render target and reads the picture back.
    o.managedTexture->AddDirtyRect(nullptr);
    m_Device->SetFVF(kScreenVertexFVF);
    m_Device->SetRenderTarget(0, o.renderSurface);
    const float far = kTextureSide - 0.5f;
    // Direct3D 9 puts pixel centres at whole numbers, so edges at -0.5 and 1023.5 cover exactly
    // the pixels 0 to 1023 and texels fall on pixels one to one. The corners run top left, top
    // right, bottom left, bottom right, as a strip of two triangles needs them.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xAAFFFFFFu, 0, 0},
                                  {far, -0.5f, 0, 1, 0xAAFFFFFFu, 1, 0},
                                  {-0.5f, far, 0, 1, 0xAAFFFFFFu, 0, 1},
                                  {far, far, 0, 1, 0xAAFFFFFFu, 1, 1}};
    void* data = nullptr;
    // Without its vertex buffer the draw is left out; the read-back below still decides.
    if (SUCCEEDED(m_Device->CreateVertexBuffer(sizeof(quad),
                                               D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING,
                                               kScreenVertexFVF, D3DPOOL_DEFAULT, &o.vertices)) &&
        SUCCEEDED(o.vertices->Lock(0, 0, &data, D3DLOCK_DISCARD))) {
        std::memcpy(data, quad, sizeof(quad));
        o.vertices->Unlock();
        m_Device->BeginScene();
        m_Device->SetTexture(0, o.managedTexture);
        m_Device->SetStreamSource(0, o.vertices, 0, sizeof(ScreenVertex));
        m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        m_Device->EndScene();
        // Unbound so that the device does not hold on to the texture and buffer when TestObjects
        // releases them.
        m_Device->SetTexture(0, nullptr);
        m_Device->SetStreamSource(0, nullptr, 0, 0);
    }
    o.renderTexture->AddDirtyRect(nullptr);
    // Needs a system-memory surface of the same size and format, which is why both were made
    // alike. Only the success of the copy counts; the pixels are not compared.
    if (FAILED(m_Device->GetRenderTargetData(o.renderSurface, o.systemSurface)))
        return 11;
    return 0;
}
