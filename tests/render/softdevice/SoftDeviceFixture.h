/*
 * Sets up a small Direct3D 9 world for tests: a scripted machine with one adapter, a device
 * without a window, and helpers that draw into it and read pixels back. A test draws a list of
 * screen vertices, often built by the rectangle helper, then fetches the target through a lockable
 * system-memory copy and compares the pixels exactly or within a tolerance. Faults and the
 * scripted displays are state shared beyond the fixture object, so SetUp and TearDown both put
 * them in order around a test.
 */
#pragma once

#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3D9.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DSurface9.h"
#include "render/softdevice/IDirect3DTexture9.h"
#include "render/softdevice/IDirect3DVertexBuffer9.h"
#include "render/softdevice/SystemDisplays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace SoftDeviceTest {

using namespace VQ2::SoftDevice;

// A machine with one adapter showing a 1024 x 768 desktop, for tests that need no display.
inline DisplaySetup oneAdapterMachine()
{
    DisplaySetup setup;
    AdapterInfo adapter = SystemDisplays::softwareAdapter();
    adapter.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    // The desktop mode is also the one mode listed, so mode enumeration and the desktop agree.
    adapter.modes = {adapter.desktop};
    setup.adapters.push_back(adapter);
    setup.driverName = "test";
    setup.settingsBits = {32};
    return setup;
}

// A vertex already in target pixels, with colour and texture coordinates.
struct ScreenVertex {
    // The order of the fields is the layout kScreenVertexFVF announces: four position floats, the
    // packed colour, then one pair of texture coordinates. That makes 16 + 4 + 8 = 28 bytes, which
    // is also the stride passed to SetStreamSource. Change the struct and the format together.
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A scripted machine, and a windowless device with a back buffer of the given size.
class SoftDeviceFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        // Faults left by an earlier test would make the creation calls below fail, so they go
        // first. The machine is scripted before the Direct3D object is created.
        Faults::clear();
        SystemDisplays::script(oneAdapterMachine());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS parameters = windowedParameters(kSize, kSize);
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
    }
    void TearDown() override
    {
        // Goes from the most dependent object to the least. The vertex buffer is still null in a
        // test that never calls draw.
        releaseAndClear(vertices);
        releaseAndClear(device);
        releaseAndClear(d3d);
        SystemDisplays::unscript();
        Faults::clear();
    }

    static D3DPRESENT_PARAMETERS windowedParameters(UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.Windowed = 1;
        return parameters;
    }

    // The pixels of a render target, through a system-memory copy.
    std::vector<uint32_t> readTarget(IDirect3DSurface9* target)
    {
        // The copy takes the target's own size and format, because GetRenderTargetData refuses a
        // mismatch. The caller keeps its reference to the target.
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(static_cast<UINT>(target->width()),
                                                      static_cast<UINT>(target->height()), target->format(),
                                                      D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        std::vector<uint32_t> pixels = readSurface(copy);
        copy->Release();
        return pixels;
    }
    std::vector<uint32_t> readBackBuffer()
    {
        // Reads whatever is bound as render target 0, which is the back buffer until a test binds
        // another surface. GetRenderTarget hands out a reference, and one left unreleased would
        // make a later Reset fail.
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
        std::vector<uint32_t> pixels = readTarget(back);
        back->Release();
        return pixels;
    }
    static std::vector<uint32_t> readSurface(IDirect3DSurface9* surface)
    {
        // Handles 32-bit formats, giving the rows from top to bottom without padding. A refused
        // lock gives an empty vector, so a comparison with expected pixels fails instead of
        // reading bad memory.
        D3DLOCKED_RECT locked;
        std::vector<uint32_t> pixels;
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return pixels;
        for (int y = 0; y < surface->height(); ++y) {
            // Pitch counts bytes, so the row offset is added to a byte pointer before the cast to
            // pixels.
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + surface->width());
        }
        surface->UnlockRect();
        return pixels;
    }

    // A managed texture holding pixel(x, y).
    template <typename Pixel> IDirect3DTexture9* makeTexture(int w, int h, Pixel pixel)
    {
        // Creates a single level and fills it row by row. The caller owns the returned reference
        // and must release it.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = pixel(x, y);
        texture->UnlockRect(0);
        return texture;
    }

    // Draws screen vertices as the primitive type within one scene.
    void draw(D3DPRIMITIVETYPE type, const std::vector<ScreenVertex>& list, UINT primitives)
    {
        // The buffer of the previous draw is dropped here, and the new one stays in the member
        // until the next draw or TearDown. A failed ASSERT leaves this helper, not the calling
        // test.
        releaseAndClear(vertices);
        const UINT bytes = static_cast<UINT>(list.size() * sizeof(ScreenVertex));
        ASSERT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kScreenVertexFVF, D3DPOOL_MANAGED, &vertices),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, list.data(), bytes);
        vertices->Unlock();
        ASSERT_EQ(device->SetFVF(kScreenVertexFVF), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex)), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Expected rather than asserted, so that a refused draw still reaches EndScene and the
        // scene is not left open.
        EXPECT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    // A rectangle as a two-triangle list covering [x, x + w) x [y, y + h), with the corners' colours
    // in the order top-left, top-right, bottom-right, bottom-left and texture coordinates 0..1.
    static std::vector<ScreenVertex> rectangle(float x, float y, float w, float h, const uint32_t (&colors)[4])
    {
        // Pixel centres are on whole numbers: the edges lie half a pixel before them.
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        // With x = 2 and w = 3 the edges are 1.5 and 4.5, which takes in the centres 2, 3 and 4.
        // Both triangles share the diagonal from top-left to bottom-right and wind the same way,
        // so culling treats them alike. An rhw of 1 at all corners keeps interpolation free of
        // perspective.
        const ScreenVertex tl{l, t, 0, 1, colors[0], 0, 0}, tr{r, t, 0, 1, colors[1], 1, 0},
            br{r, b, 0, 1, colors[2], 1, 1}, bl{l, b, 0, 1, colors[3], 0, 1};
        return {tl, tr, br, tl, br, bl};
    }
    static std::vector<ScreenVertex> rectangle(float x, float y, float w, float h, uint32_t color)
    {
        return rectangle(x, y, w, h, {color, color, color, color});
    }

    void clearBackBuffer(D3DCOLOR color)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }

    // The fixture owns these three references; a test that takes further ones releases them
    // itself.
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vertices = nullptr;
};

inline int channelOf(uint32_t pixel, int shift)
{
    // The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. For 0x80402010 a shift of 16
    // gives 0x40.
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Whether two pixels differ by at most the tolerance in every channel.
inline ::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance = 1)
{
    for (int shift : {24, 16, 8, 0}) {
        // Signed, so that a darker and a brighter pixel are both measured. With the default
        // tolerance 0x10 against 0x11 passes and 0x10 against 0x12 fails.
        const int difference = channelOf(actual, shift) - channelOf(expected, shift);
        if (difference > tolerance || difference < -tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected
                                                 << " (within " << std::dec << tolerance << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace SoftDeviceTest
