// Fill rate of the software device at 800x600 on one core: every frame clears the back buffer
// and covers it three times over with alpha-blended, textured, vertex-coloured quads drawn the
// way the Direct3D back-end draws them (engine vertices, an orthographic projection, one indexed
// draw per frame). Three kinds of quad:
//   - 64x64 sprites shown 1:1 (texel centres on pixel centres: one texel per pixel);
//   - 100x75 quads of the same texture, scaled and therefore filtered bilinearly;
//   - whole-screen quads, magnified 12.5 times and tinted.
// Prints frames per second and millions of pixels per second for each, with the target beside.
// Needs no display.

#include "render/direct3d/RendererD3D.h"
#include "render/softdevice/IDirect3D9.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DIndexBuffer9.h"
#include "render/softdevice/IDirect3DTexture9.h"
#include "render/softdevice/IDirect3DVertexBuffer9.h"
#include "render/softdevice/IDirect3DVertexDeclaration9.h"
#include "render/softdevice/SystemDisplays.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace VQ2::SoftDevice;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCoverage = 3;
constexpr double kTargetFps = 60.0;

struct EngineVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

struct Bench {
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

void addQuad(std::vector<EngineVertex>& out, float x, float y, float w, float h, uint32_t color)
{
    // The drawing context's half-pixel shift.
    x -= 0.5f, y -= 0.5f;
    out.push_back({x, y, 0, color, 0, 0});
    out.push_back({x + w, y, 0, color, 1, 0});
    out.push_back({x + w, y + h, 0, color, 1, 1});
    out.push_back({x, y + h, 0, color, 0, 1});
}

// Quads of w x h tiling the screen kCoverage times, each layer shifted a little.
std::vector<EngineVertex> layers(float w, float h, uint32_t color)
{
    std::vector<EngineVertex> quads;
    for (int layer = 0; layer < kCoverage; ++layer) {
        const float shift = static_cast<float>(layer * 7);
        for (float y = -shift; y < kHeight; y += h)
            for (float x = -shift; x < kWidth; x += w)
                addQuad(quads, x, y, w, h, color);
    }
    return quads;
}

void run(Bench& bench, const char* name, const std::vector<EngineVertex>& quads, int frames)
{
    void* data = nullptr;
    bench.vertices->Lock(0, 0, &data, D3DLOCK_DISCARD);
    std::memcpy(data, quads.data(), quads.size() * sizeof(EngineVertex));
    bench.vertices->Unlock();
    const UINT quadCount = static_cast<UINT>(quads.size() / 4);
    double pixels = 0.0;
    for (size_t i = 0; i < quads.size(); i += 4) {
        // Only what lies on the screen is drawn.
        const double left = std::max(0.0, double(quads[i].x) + 0.5), top = std::max(0.0, double(quads[i].y) + 0.5);
        const double right = std::min(double(kWidth), double(quads[i + 2].x) + 0.5);
        const double bottom = std::min(double(kHeight), double(quads[i + 2].y) + 0.5);
        if (right > left && bottom > top)
            pixels += (right - left) * (bottom - top);
    }
    const int warmUp = 3;
    Clock::time_point start;
    for (int f = 0; f < warmUp + frames; ++f) {
        if (f == warmUp)
            start = Clock::now();
        bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        bench.device->BeginScene();
        bench.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, quadCount * 4, 0, quadCount * 2);
        bench.device->EndScene();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double fps = frames / seconds;
    std::printf("  %-34s %7.1f frames/s  (target >= %.0f: %s)  %6.1f Mpixels/s, %.2f screens per frame\n", name, fps,
                kTargetFps, fps >= kTargetFps ? "met" : "MISSED", pixels * fps / 1e6, pixels / (kWidth * kHeight));
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    // A machine of one adapter; the device draws into memory and presents nowhere.
    DisplaySetup setup;
    AdapterInfo adapter = SystemDisplays::softwareAdapter();
    adapter.desktop = D3DDISPLAYMODE{kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    adapter.modes = {adapter.desktop};
    setup.adapters.push_back(adapter);
    SystemDisplays::script(setup);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = 1;
    Bench bench;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                  &bench.device) != D3D_OK) {
        std::fprintf(stderr, "bench_softdevice_fillrate: no device\n");
        return 1;
    }
    IDirect3DDevice9* device = bench.device;

    // A 64x64 sprite: a checker of opaque and half-transparent colours.
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                ((x / 8 + y / 8) % 2) ? 0xFFE0A020u : 0x80204080u;
    texture->UnlockRect(0);

    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    const int maxVertices = 65536;
    device->CreateVertexBuffer(maxVertices * sizeof(EngineVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                               D3DPOOL_DEFAULT, &bench.vertices);
    device->CreateIndexBuffer(maxVertices / 4 * 6 * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                              D3DPOOL_DEFAULT, &bench.indices);
    void* data = nullptr;
    bench.indices->Lock(0, 0, &data, D3DLOCK_DISCARD);
    auto* index = static_cast<uint16_t*>(data);
    for (int q = 0; q < maxVertices / 4; ++q) {
        const uint16_t s = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {s, uint16_t(s + 1), uint16_t(s + 2), s, uint16_t(s + 2), uint16_t(s + 3)};
        std::memcpy(index + q * 6, quad, sizeof(quad));
    }
    bench.indices->Unlock();

    // The back-end's states for a textured, alpha-blended batch: its first states and its projection.
    const D3DMATRIX ortho = VQ2::RendererD3D::ortho(kWidth, kHeight, 0.0f, 0.0f);
    device->SetTransform(D3DTS_PROJECTION, &ortho);
    VQ2::RendererD3D::sendInitialStates(device);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, bench.vertices, 0, sizeof(EngineVertex));
    device->SetIndices(bench.indices);
    device->SetTexture(0, texture);

    std::printf("software device fill rate, %dx%d covered %d times, one core, %d frames:\n", kWidth, kHeight, kCoverage,
                frames);
    run(bench, "64x64 sprites 1:1", layers(64, 64, 0xFFFFFFFFu), frames);
    run(bench, "100x75 quads, bilinear", layers(100, 75, 0xFFFFFFFFu), frames);
    run(bench, "whole-screen quads, bilinear, tinted", layers(kWidth, kHeight, 0xC0FFC080u), frames);

    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    texture->Release();
    bench.vertices->Release();
    bench.indices->Release();
    device->Release();
    d3d->Release();
    SystemDisplays::unscript();
    return 0;
}
