/*
 * Draws small shapes through a Direct3D 9 device into a kSize x kSize target and checks the 32-bit
 * ARGB pixels read back. The tests share one pattern: set stage and blend states, clear or repaint
 * the target, draw, read back, then compare with values worked out by hand or with a second
 * drawing that must come out the same. Device state persists between draws, so each helper changes
 * only the states it names and a test must undo what its next draw must not inherit. Textures and
 * targets are taken off the device before they are released.
 */
#include "SoftDeviceFixture.h"

#include "render/softdevice/IDirect3DVertexDeclaration9.h"

#include <algorithm>
#include <cmath>

using namespace SoftDeviceTest;

namespace {

class SoftDeviceDrawTest : public SoftDeviceFixture {
protected:
    // Pixels are stored row by row, so (x, y) is at y * kSize + x. There is no range check: x and
    // y must be from 0 to kSize - 1.
    uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
    // The bounding box of the pixels that are not the background.
    RECT coverage(const std::vector<uint32_t>& pixels, uint32_t background) const
    {
        // The box starts inside out, so the first differing pixel sets all four sides. If there is
        // none it stays at left kSize and right -1.
        RECT box{kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (at(pixels, x, y) != background) {
                    // Left and top are inclusive, right and bottom lie one past the last pixel:
                    // columns 5 to 8 give left 5 and right 9.
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    // Compares all 32 bits, alpha included, so a pixel one step off in a single channel is not
    // counted.
    int countOf(const std::vector<uint32_t>& pixels, uint32_t value) const
    {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), value));
    }
    // Leaves blending switched on, so a later opaque draw must clear D3DRS_ALPHABLENDENABLE
    // itself. The blend operations and the separate alpha switch are not touched.
    void setBlend(DWORD source, DWORD destination)
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, source);
        device->SetRenderState(D3DRS_DESTBLEND, destination);
    }
    // Stage 0 as the back-end sets it for untextured draws.
    void useVertexColour()
    {
        // SELECTARG1 ignores the second argument, so whatever useModulate left in COLORARG2 and
        // ALPHAARG2 does no harm.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Texture times vertex colour, both channels.
    void useModulate()
    {
        // Sets both operations and all four arguments, because useVertexColour and the mask set-up
        // change the first arguments as well as the operations.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    // A render target of the back buffer's size with alpha.
    IDirect3DTexture9* makeAlphaTarget()
    {
        IDirect3DTexture9* target = nullptr;
        // A googletest ASSERT cannot be used in a function that returns a value, so a failure is
        // only recorded here and the callers check for null. The caller releases the texture.
        EXPECT_EQ(
            device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
        return target;
    }
    // Whether two drawings have the same pixels; else the first that differs.
    static ::testing::AssertionResult samePixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        // The sizes must be compared first: the three-iterator std::mismatch reads as many
        // elements of b as a has.
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
        if (differ.first == a.end())
            return ::testing::AssertionSuccess();
        // The index is written before std::hex and so is decimal; divided by kSize it gives the
        // row, with the column as remainder.
        return ::testing::AssertionFailure() << "pixel " << (differ.first - a.begin()) << ": 0x" << std::hex
                                             << *differ.first << " and 0x" << *differ.second;
    }
    // Blending off, no texture, and the back buffer (whose reference is let go) the target again.
    void restoreBackBuffer(IDirect3DSurface9* back)
    {
        // back must carry the reference that GetRenderTarget added. It is made the target before
        // that reference is given up, so the surface is still held while the device switches to
        // it.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetTexture(0, nullptr);
        device->SetRenderTarget(0, back);
        back->Release();
    }
    // The seed's next number of a fixed pseudo-random sequence.
    static uint32_t nextRandom(uint32_t& seed)
    {
        // A linear congruential step; the unsigned product wraps modulo 2^32, which is well
        // defined. The seed is changed in place, so successive callers continue one sequence and a
        // run repeats exactly.
        seed = seed * 1664525u + 1013904223u;
        return seed;
    }
    // Texels in groups of gw x gh, all clear, all opaque or of mixed alpha in turn, of colours
    // from the seed's sequence.
    static std::vector<uint32_t> groupedTexels(int w, int h, int gw, int gh, uint32_t& seed)
    {
        std::vector<uint32_t> texels(static_cast<size_t>(w * h));
        for (int i = 0; i < w * h; ++i) {
            // Adding the group's column and row makes the three kinds run diagonally. With groups
            // of 4 x 1, row 0 starts clear, opaque, mixed, while row 1 starts opaque, mixed,
            // clear.
            const int group = (i % w) / gw + (i / w) / gh;
            // Mixed texels take two numbers from the sequence, the others one. The alpha uses the
            // top eight bits because the low bits of such a generator repeat after short periods.
            const uint32_t alpha = group % 3 == 0 ? 0u : group % 3 == 1 ? 255u : nextRandom(seed) >> 24;
            // Clear texels get a random colour too, so one that is wrongly let through shows up in
            // the pixels.
            texels[static_cast<size_t>(i)] = alpha << 24 | (nextRandom(seed) & 0xFFFFFFu);
        }
        return texels;
    }
};

} // namespace

TEST_F(SoftDeviceDrawTest, RectanglesCoverExactlyTheirPixelsAndSharedEdgesAreDrawnOnce)
{
    clearBackBuffer(0xFF000000u);
    useVertexColour();
    // Additive blending shows any pixel drawn twice along the shared diagonal.
    setBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    // The three rectangles each use a channel of their own, and the two single pixels sit in
    // opposite corners to test the limits of the target.
    draw(D3DPT_TRIANGLELIST, rectangle(10, 20, 5, 7, 0xFF400000u), 2);
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 1, 1, 0xFF004000u), 2);
    draw(D3DPT_TRIANGLELIST, rectangle(kSize - 1, kSize - 1, 1, 1, 0xFF000040u), 2);
    // A sliver between two pixel centres covers none.
    draw(D3DPT_TRIANGLELIST, rectangle(20.6f, 2.0f, 0.3f, 3.0f, 0xFFFFFFFFu), 2);
    const std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(coverage(pixels, 0xFF000000u).left, 0);
    // Exactly 35 pixels must hold the colour. One left out lowers the count, and one drawn twice
    // would be 0xFF800000 and lower it as well.
    EXPECT_EQ(countOf(pixels, 0xFF400000u), 5 * 7);
    EXPECT_EQ(at(pixels, 10, 20), 0xFF400000u);
    EXPECT_EQ(at(pixels, 14, 26), 0xFF400000u);
    // The four neighbours lie just outside the left, right, top and bottom edges, next to the
    // corner pixels checked above.
    for (auto [x, y] : {std::pair{9, 20}, {15, 26}, {10, 19}, {14, 27}})
        EXPECT_EQ(at(pixels, x, y), 0xFF000000u) << x << ", " << y;
    EXPECT_EQ(at(pixels, 0, 0), 0xFF004000u);
    EXPECT_EQ(at(pixels, kSize - 1, kSize - 1), 0xFF000040u);
    // The sliver spans 20.6 to 20.9, between the pixel centres at 20.5 and 21.5. White added to
    // black would be white, so a single covered pixel would be counted.
    EXPECT_EQ(countOf(pixels, 0xFFFFFFFFu), 0);

    // Two triangles of a fan around a centre share three edges.
    clearBackBuffer(0xFF000000u);
    // The centre lies exactly on a pixel centre where all four triangles meet, so the fill rule
    // must give that pixel to just one of them.
    const ScreenVertex c{16, 16, 0, 1, 0xFF202020u, 0, 0};
    // The last vertex repeats the first rim vertex, which closes the fan. The uneven rim
    // coordinates give its edges different slopes.
    std::vector<ScreenVertex> fan = {c,
                                     {4.3f, 4.7f, 0, 1, 0xFF202020u, 0, 0},
                                     {27.1f, 5.2f, 0, 1, 0xFF202020u, 0, 0},
                                     {26.6f, 28.9f, 0, 1, 0xFF202020u, 0, 0},
                                     {3.5f, 27.5f, 0, 1, 0xFF202020u, 0, 0},
                                     {4.3f, 4.7f, 0, 1, 0xFF202020u, 0, 0}};
    draw(D3DPT_TRIANGLEFAN, fan, 4);
    const std::vector<uint32_t> fanned = readBackBuffer();
    // Blending is still additive, so a pixel covered by two triangles would be 0x20 + 0x20 = 0x40
    // in each channel.
    EXPECT_EQ(countOf(fanned, 0xFF404040u), 0);
    // The fan's area is about 534 pixels. This loose lower bound keeps an empty drawing from
    // passing the check above.
    EXPECT_GT(countOf(fanned, 0xFF202020u), 400);
}

TEST_F(SoftDeviceDrawTest, CounterClockwiseTrianglesAreCulledUnlessCullingIsOff)
{
    useVertexColour();
    // From a right to b, then down and left to c: clockwise, since y grows downwards. Pixel (5, 5)
    // is well inside, as the long side runs along x + y = 22.
    const ScreenVertex a{2, 2, 0, 1, 0xFFFF0000u, 0, 0}, b{20, 2, 0, 1, 0xFFFF0000u, 0, 0},
        c{2, 20, 0, 1, 0xFFFF0000u, 0, 0};
    // D3DCULL_CCW and D3DCULL_CW name the winding that is thrown away, not the one that is kept.
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const Case& k : cases) {
        device->SetRenderState(D3DRS_CULLMODE, k.cull);
        clearBackBuffer(0xFF000000u);
        draw(D3DPT_TRIANGLELIST, {a, b, c}, 1); // clockwise on the screen
        EXPECT_EQ(readBackBuffer()[5 * kSize + 5] == 0xFFFF0000u, k.clockwiseDrawn) << "cull " << k.cull;
        clearBackBuffer(0xFF000000u);
        // Swapping b and c reverses the winding but covers the same area, so only culling can
        // change the result.
        draw(D3DPT_TRIANGLELIST, {a, c, b}, 1);
        EXPECT_EQ(readBackBuffer()[5 * kSize + 5] == 0xFFFF0000u, k.counterDrawn) << "cull " << k.cull;
    }
}

TEST_F(SoftDeviceDrawTest, VertexColoursAreInterpolatedAcrossTheTriangle)
{
    useVertexColour();
    clearBackBuffer(0xFF000000u);
    // Black on the left edge, white on the right: pixel centres x = 0 .. 31 of a rectangle from
    // -0.5 to 31.5 take x / 32 of the way.
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}), 2);
    const std::vector<uint32_t> pixels = readBackBuffer();
    for (int x = 0; x < kSize; ++x) {
        // The centre of pixel x lies (x + 0.5) / 32 of the way across: 255 * 0.5 / 32 gives 4 at x
        // = 0, and 255 * 31.5 / 32 gives 251 at x = 31.
        const int expected = static_cast<int>(std::lround(255.0 * (x + 0.5) / kSize));
        EXPECT_NEAR(channelOf(at(pixels, x, 7), 16), expected, 1) << x;
        EXPECT_EQ(at(pixels, x, 7), at(pixels, x, 29)) << x; // no change down the columns
    }
    // Alpha is interpolated like the colours.
    clearBackBuffer(0xFF000000u);
    setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // The four colours go round from the top left corner: top left, top right, bottom right,
    // bottom left. Alpha therefore rises from 0 at the top to 255 at the bottom.
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, {0x00FFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), 2);
    const std::vector<uint32_t> faded = readBackBuffer();
    EXPECT_LT(channelOf(at(faded, 4, 0), 16), 10);
    // At row 16 alpha is 255 * 16.5 / 32 = 131, and white over black at that alpha gives the same
    // value in red. Rows 0 and 31 give about 4 and 251.
    EXPECT_NEAR(channelOf(at(faded, 4, 16), 16), 131, 3);
    EXPECT_GT(channelOf(at(faded, 4, 31), 16), 245);
}

TEST_F(SoftDeviceDrawTest, TexturesAreSampledAtTexelCentresByPointOrBilinearly)
{
    // Red encodes the texel's column (0, 80, 160, 240) and green its row (0 or 200), so a wrong
    // pixel tells which texel was read.
    IDirect3DTexture9* texture = makeTexture(4, 2, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 80) << 16 | static_cast<uint32_t>(y * 200) << 8 | 5u;
    });
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    useModulate();
    // At one pixel per texel the samples fall on texel centres, where bilinear filtering gives all
    // the weight to one texel.
    for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        SCOPED_TRACE(filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        // One pixel per texel: both filters read exactly the texels.
        clearBackBuffer(0xFF000000u);
        draw(D3DPT_TRIANGLELIST, rectangle(3, 5, 4, 2, 0xFFFFFFFFu), 2);
        std::vector<uint32_t> pixels = readBackBuffer();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(at(pixels, 3 + x, 5 + y),
                          0xFF000000u | static_cast<uint32_t>(x * 80) << 16 | static_cast<uint32_t>(y * 200) << 8 | 5u);
        // The rectangle ends at column 6, so the next pixel must keep the background.
        EXPECT_EQ(at(pixels, 7, 5), 0xFF000000u);
        // The vertex colour scales the texels.
        clearBackBuffer(0xFF000000u);
        draw(D3DPT_TRIANGLELIST, rectangle(3, 5, 4, 2, 0x80808080u), 2);
        // Pixel (6, 6) shows texel (3, 1), which is (240, 200, 5). Times 128 / 255 this is (120,
        // 100, 3), or 0x786403. The halved alpha has no effect, as the back buffer reads as
        // opaque.
        EXPECT_TRUE(pixelNear(at(readBackBuffer(), 6, 6), 0xFF786403u));
    }
    // Twice the size: a bilinear sample between two texels takes both halves; point takes one.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    clearBackBuffer(0xFF000000u);
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 8, 4, 0xFFFFFFFFu), 2);
    std::vector<uint32_t> pixels = readBackBuffer();
    // Pixel (3, 1) samples at texel position (1.75, 0.75): 3/4 of texel 1 and 1/4 of texel 2
    // across, 3/4 of row 0 and 1/4 of row 1 down.
    EXPECT_TRUE(pixelNear(at(pixels, 3, 1), 0xFF000000u | 100u << 16 | 50u << 8 | 5u, 2));
    // Texture coordinates wrap: the left edge of texel 0 mixes in texel 3.
    EXPECT_TRUE(pixelNear(at(pixels, 0, 1), 0xFF000000u | 60u << 16 | 50u << 8 | 5u, 2));
    // D3DSAMP_MINFILTER is still linear from the loop, but the picture is enlarged, so the
    // magnification filter decides.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    clearBackBuffer(0xFF000000u);
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 8, 4, 0xFFFFFFFFu), 2);
    // Texel position (1.75, 0.75) lies inside texel 1 of row 0, hence red 80 and green 0.
    EXPECT_EQ(at(readBackBuffer(), 3, 1), 0xFF000000u | 80u << 16 | 5u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(SoftDeviceDrawTest, BlendStatesCombineSourceAndDestination)
{
    // Destination argb(153, 255, 51, 102) on a render target with alpha; source argb(128, 255, 128, 0).
    IDirect3DSurface9* back = nullptr;
    // GetRenderTarget adds a reference, which is kept so that the back buffer can be set again,
    // and released after that.
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target->level(0)), D3D_OK);
    useVertexColour();
    // Both are in the order alpha, red, green, blue, matching the parameters of argb.
    const int d[4] = {153, 255, 51, 102}, s[4] = {128, 255, 128, 0};
    const double sa = s[0] / 255.0;
    auto argb = [](double a, double r, double g, double b) {
        // Clamps before rounding because sums and differences saturate: 255 + 255 stays 255 and 51
        // - 128 becomes 0.
        auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
        return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
    };
    // Applies the same two factors to all four channels, alpha included. For "blend" the alpha is
    // 128 * 0.502 + 153 * 0.498 = 140 and the green 64.3 + 25.4 = 90.
    auto mix = [&](double fs, double fd) {
        return argb(s[0] * fs + d[0] * fd, s[1] * fs + d[1] * fd, s[2] * fs + d[2] * fd, s[3] * fs + d[3] * fd);
    };
    // The name only labels a failure; the factors and the operation decide the result. REVSUBTRACT
    // takes the source from the destination: 153 - 128 = 25, 255 - 255 = 0, 51 - 128 clamped to 0,
    // and 102 - 0 = 102.
    struct Case {
        const char* name;
        DWORD src, dest, op;
        bool separate;
        uint32_t expected;
    } cases[] = {
        {"blend", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, false, mix(sa, 1 - sa)},
        {"additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, false, mix(sa, 1)},
        {"multiply", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, false, mix(1, 1)},
        {"copy", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, false,
         argb(s[0] * d[0] / 255.0, s[1] * d[1] / 255.0, s[2] * d[2] / 255.0, s[3] * d[3] / 255.0)},
        {"copy colour", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, false, mix(1, 0)},
        // Colour blended by source alpha, alpha the larger of the two.
        {"max alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_MAX, true,
         argb(153, s[1] * sa + d[1] * (1 - sa), s[2] * sa + d[2] * (1 - sa), s[3] * sa + d[3] * (1 - sa))},
        {"subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, false, argb(25, 0, 0, 102)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination colour is laid down without blending, so what the previous case left in
        // the target cannot leak into this one.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, argb(d[0], d[1], d[2], d[3])), 2);
        setBlend(c.src, c.dest);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate ? 1 : 0);
        // With separate alpha only the alpha operation changes, and colour relies on D3DRS_BLENDOP
        // being ADD. MAX ignores the blend factors, so no separate alpha factors are set.
        device->SetRenderState(c.separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP, c.op);
        draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 4, 4, argb(s[0], s[1], s[2], s[3])), 2);
        // Both operations go back to ADD, since the next case sets only one of them.
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
        const std::vector<uint32_t> pixels = readTarget(target->level(0));
        EXPECT_TRUE(pixelNear(at(pixels, 1, 1), c.expected, 2));
        // Pixel (6, 6) is outside the 4 x 4 source and must hold the destination exactly.
        EXPECT_EQ(at(pixels, 6, 6), argb(d[0], d[1], d[2], d[3]));
    }
    // Without blending the source replaces the destination; a target without alpha keeps it opaque.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Target 0 cannot be removed, only replaced, so null must be refused.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(back->format(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 4, 4, 0x40112233u), 2);
    // The source alpha 0x40 is lost: the X8 format has no alpha and reads as 0xFF.
    EXPECT_EQ(at(readBackBuffer(), 2, 2), 0xFF112233u);
    target->Release();
}

TEST_F(SoftDeviceDrawTest, MaskTexturesGiveOnlyTheirAlphaToTheVertexColour)
{
    // The colours run against the alpha, black where opaque and white where clear, so a texel
    // colour used by mistake would turn pixel 0 black instead of green.
    IDirect3DTexture9* mask = makeTexture(2, 1, [](int x, int) { return x ? 0x00FFFFFFu : 0xFF000000u; });
    device->SetTexture(0, mask);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    clearBackBuffer(0xFF000000u);
    draw(D3DPT_TRIANGLELIST, rectangle(0, 0, 2, 1, 0xFF00FF00u), 2);
    const std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(at(pixels, 0, 0), 0xFF00FF00u);
    // Alpha 0 * 255 gives 0, so the blend leaves the background as it was.
    EXPECT_EQ(at(pixels, 1, 0), 0xFF000000u);
    device->SetTexture(0, nullptr);
    mask->Release();
}

TEST_F(SoftDeviceDrawTest, LineStripsDrawEachSharedEndOnce)
{
    useVertexColour();
    // With additive blending a corner drawn by two segments would become 0xFF006000.
    setBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    clearBackBuffer(0xFF000000u);
    // The outline of a 10 x 10 square through the centres of its border pixels.
    const uint32_t c = 0xFF003000u;
    draw(D3DPT_LINESTRIP,
         {{0, 0, 0, 1, c, 0, 0},
          {9, 0, 0, 1, c, 0, 0},
          {9, 9, 0, 1, c, 0, 0},
          {0, 9, 0, 1, c, 0, 0},
          {0, 0, 0, 1, c, 0, 0}},
         4);
    const std::vector<uint32_t> pixels = readBackBuffer();
    // Each of the four segments draws nine pixels and leaves its end to the next, 4 * 9 = 36. The
    // strip is closed, so the last end is the first segment's start.
    EXPECT_EQ(countOf(pixels, c), 36);
    EXPECT_EQ(countOf(pixels, 0xFF006000u), 0);
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {9, 9}, {0, 9}, {5, 0}, {9, 4}})
        EXPECT_EQ(at(pixels, x, y), c) << x << ", " << y;
    EXPECT_EQ(at(pixels, 5, 5), 0xFF000000u);
    // A steep line steps along y.
    clearBackBuffer(0xFF000000u);
    draw(D3DPT_LINELIST, {{20, 2, 0, 1, c, 0, 0}, {23, 14, 0, 1, c, 0, 0}}, 1);
    const std::vector<uint32_t> steep = readBackBuffer();
    // The line moves 12 down and 3 across, so it gets one pixel in each row from 2 to 13; the end
    // in row 14 is left out.
    EXPECT_EQ(countOf(steep, c), 12);
    EXPECT_EQ(at(steep, 20, 2), c);
    // In row 13 the line is at x = 20 + 3 * 11 / 12 = 22.75, which is nearest to column 23.
    EXPECT_EQ(at(steep, 23, 13), c);
}

TEST_F(SoftDeviceDrawTest, TransformedVerticesLandOnPixelCentresThroughTheProjection)
{
    // The engine's vertex and an orthographic projection of the back buffer (the back-end's way).
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    const D3DVERTEXELEMENT9 unknown[] = {{0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                         D3DDECL_END()};
    IDirect3DVertexDeclaration9* refused = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(unknown, &refused), D3DERR_INVALIDCALL);

    // Row vectors are multiplied from the left, so the translation is in row 3. x = 4.5 becomes 2
    // * 4.5 / 32 - 1 = -0.71875, which the viewport turns back into 4.5; y is negated because clip
    // space points up.
    D3DMATRIX ortho{};
    ortho.m[0][0] = 2.0f / kSize;
    ortho.m[1][1] = -2.0f / kSize;
    ortho.m[2][2] = 1.0f;
    ortho.m[3][0] = -1.0f;
    ortho.m[3][1] = 1.0f;
    ortho.m[3][3] = 1.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &ortho), D3D_OK);
    struct EngineVertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    // A 4 x 3 rectangle at (5, 6), with the half-pixel shift the drawing context applies.
    const EngineVertex quad[6] = {{4.5f, 5.5f, 0, 0xFF0000FFu, 0, 0}, {8.5f, 5.5f, 0, 0xFF0000FFu, 1, 0},
                                  {8.5f, 8.5f, 0, 0xFF0000FFu, 1, 1}, {4.5f, 5.5f, 0, 0xFF0000FFu, 0, 0},
                                  {8.5f, 8.5f, 0, 0xFF0000FFu, 1, 1}, {4.5f, 8.5f, 0, 0xFF0000FFu, 0, 1}};
    // The vertex format argument is 0 because the declaration describes the layout.
    ASSERT_EQ(
        device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vertices),
        D3D_OK);
    void* data = nullptr;
    // Offset and size 0 lock the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    vertices->Unlock();
    useVertexColour();
    clearBackBuffer(0xFF000000u);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(EngineVertex)), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = readBackBuffer();
    // Pixel centres are at whole coordinates, so 4.5 to 8.5 covers columns 5 to 8 and 5.5 to 8.5
    // covers rows 6 to 8: 4 * 3 pixels.
    EXPECT_EQ(countOf(pixels, 0xFF0000FFu), 12);
    EXPECT_EQ(coverage(pixels, 0xFF000000u).left, 5);
    EXPECT_EQ(coverage(pixels, 0xFF000000u).top, 6);
    EXPECT_EQ(coverage(pixels, 0xFF000000u).right, 9);
    EXPECT_EQ(coverage(pixels, 0xFF000000u).bottom, 9);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
}

TEST_F(SoftDeviceDrawTest, PicturesDrawnUprightMatchTheirMirrorImagesPixelForPixel)
{
    // Pictures drawn one texel a pixel take whole rows of texels at once; drawn mirrored they go
    // pixel by pixel. Both must give the same pixels, with groups of texels all clear, all opaque
    // and mixed, odd widths, clipped edges, over a target with and without alpha.
    constexpr int kWidth = 23, kHeight = 3;
    uint32_t seed = 12345u;
    // Groups four wide and one high give every row all three kinds, starting with a different one,
    // and the odd width of 23 leaves a partial group at the end.
    const std::vector<uint32_t> texels = groupedTexels(kWidth, kHeight, 4, 1, seed);
    IDirect3DTexture9* upright =
        makeTexture(kWidth, kHeight, [&](int x, int y) { return texels[static_cast<size_t>(y * kWidth + x)]; });
    // The columns are stored in reverse, and drawPicture flips u for this texture. The two
    // reversals cancel, so each pixel shows the same texel as the upright picture.
    IDirect3DTexture9* mirrored = makeTexture(
        kWidth, kHeight, [&](int x, int y) { return texels[static_cast<size_t>(y * kWidth + kWidth - 1 - x)]; });
    IDirect3DTexture9* background = makeTexture(kSize, kSize, [&](int, int) { return nextRandom(seed); });
    IDirect3DTexture9* alphaTarget = makeAlphaTarget();
    ASSERT_NE(alphaTarget, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);

    // Sets every state it depends on and repaints the target first. This matters because C++ does
    // not fix the order in which the two calls inside samePixels are evaluated.
    auto drawPicture = [&](IDirect3DSurface9* target, bool mirror, float x, uint32_t color, bool mask, bool blend) {
        device->SetRenderTarget(0, target);
        // Without blending, the white modulated background is copied texel for texel, so an alpha
        // target also starts with varied alpha.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetTexture(0, background);
        useModulate();
        draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, 0xFFFFFFFFu), 2);
        device->SetTexture(0, mirror ? mirrored : upright);
        // Only the colour stage is replaced; alpha is still texture times vertex colour.
        // useModulate undoes this at the next call.
        if (mask) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        }
        if (blend)
            setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // At x = -3 the left three columns are cut off; at x = 14 the picture would reach column
        // 37, so the right five are.
        std::vector<ScreenVertex> quad = rectangle(x, 4, kWidth, kHeight, color);
        if (mirror)
            for (ScreenVertex& vertex : quad)
                vertex.u = 1.0f - vertex.u;
        draw(D3DPT_TRIANGLELIST, quad, 2);
        return readTarget(target);
    };
    for (IDirect3DSurface9* target : {back, alphaTarget->level(0)})
        for (float x : {5.0f, 2.0f, -3.0f, 14.0f})
            for (uint32_t color : {0xFFFFFFFFu, 0xC0A08060u})
                for (bool mask : {false, true})
                    for (bool blend : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "alpha target " << (target != back) << ", x " << x << ", colour " << std::hex
                                     << color << ", mask " << mask << ", blend " << blend);
                        // Upright, then mirrored.
                        EXPECT_TRUE(samePixels(drawPicture(target, false, x, color, mask, blend),
                                               drawPicture(target, true, x, color, mask, blend)));
                    }

    // A colour over a row drawn as a rectangle (whole runs) and as a line (pixel by pixel).
    device->SetRenderTarget(0, alphaTarget->level(0));
    device->SetTexture(0, nullptr);
    for (uint32_t color : {0xFF336699u, 0x00336699u, 0x80336699u, 0x01FFFFFFu, 0xFE000000u})
        for (bool blend : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << color << ", blend " << blend);
            // Index 0 holds the target with the rectangle, index 1 the one with the line. The
            // colours include alpha 0, 1, 0x80, 0xFE and 0xFF, the ends of the range and the
            // values beside them.
            std::vector<uint32_t> rows[2];
            for (int line = 0; line < 2; ++line) {
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
                device->SetTexture(0, background);
                useModulate();
                draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, 0xFFFFFFFFu), 2);
                device->SetTexture(0, nullptr);
                useVertexColour();
                if (blend)
                    setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
                // The end point is not drawn, so the line from 3 to 26 fills columns 3 to 25, the
                // same 23 pixels as the rectangle.
                if (line)
                    draw(D3DPT_LINELIST, {{3, 7, 0, 1, color, 0, 0}, {26, 7, 0, 1, color, 0, 0}}, 1);
                else
                    draw(D3DPT_TRIANGLELIST, rectangle(3, 7, 23, 1, color), 2);
                rows[line] = readTarget(alphaTarget->level(0));
            }
            // The whole targets are compared, so a pixel written outside the row counts as a
            // difference too.
            EXPECT_TRUE(rows[0] == rows[1]);
        }
    // Comes before the releases because alphaTarget is still the current render target.
    restoreBackBuffer(back);
    alphaTarget->Release();
    background->Release();
    mirrored->Release();
    upright->Release();
}

TEST_F(SoftDeviceDrawTest, BilinearSamplesInsideTheTextureMatchTheSameSamplesWrappedPixelForPixel)
{
    // A picture drawn enlarged reads four texels a pixel. Where all four lie inside the texture
    // they are read side by side (and four all clear or all opaque short-cut the blend); the same
    // coordinates one whole texture further on are wrapped texel by texel. Both must give the same
    // pixels, with groups of texels all clear, all opaque and mixed, the colour constant or not,
    // over a target with and without alpha.
    constexpr int kTexels = 16;
    uint32_t seed = 777u;
    // With groups of 3 x 3, some 2 x 2 samples fall inside a group of one kind and others straddle
    // two or more kinds.
    const std::vector<uint32_t> texels = groupedTexels(kTexels, kTexels, 3, 3, seed);
    IDirect3DTexture9* picture =
        makeTexture(kTexels, kTexels, [&](int x, int y) { return texels[static_cast<size_t>(y * kTexels + x)]; });
    IDirect3DTexture9* background = makeTexture(kSize, kSize, [&](int, int) { return nextRandom(seed); });
    IDirect3DTexture9* alphaTarget = makeAlphaTarget();
    ASSERT_NE(alphaTarget, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    // The background also goes through the linear filter, but at one texel per pixel its samples
    // hit texel centres, so it is still copied exactly.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    // shift counts whole textures. Taking the colours as a reference to an array of four keeps the
    // length in the type, as rectangle gets one colour per corner.
    auto drawPicture = [&](IDirect3DSurface9* target, float shift, const uint32_t(&colors)[4], bool blend) {
        device->SetRenderTarget(0, target);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetTexture(0, background);
        useModulate();
        draw(D3DPT_TRIANGLELIST, rectangle(0, 0, kSize, kSize, 0xFFFFFFFFu), 2);
        device->SetTexture(0, picture);
        if (blend)
            setBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // Texels 1 to 15 over 32 x 28 pixels: whole binary fractions of a texel a pixel, so the
        // shifted coordinates step exactly as the others.
        std::vector<ScreenVertex> quad = rectangle(0, 2, kSize, 28, colors);
        for (ScreenVertex& vertex : quad) {
            // Maps u from 0 and 1 to 1/16 and 15/16. The first sample is at 1 + 0.4375 / 2 = 1.22
            // texels and reads texels 0 and 1, the last at 14.78 reads 14 and 15, so without the
            // shift none of them wraps.
            vertex.u = shift + (vertex.u > 0.5f ? 15.0f : 1.0f) / kTexels;
            vertex.v = shift + (vertex.v > 0.5f ? 15.0f : 1.0f) / kTexels;
        }
        draw(D3DPT_TRIANGLELIST, quad, 2);
        return readTarget(target);
    };
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t tinted[4] = {0xFFA08060u, 0xFFA08060u, 0xFFA08060u, 0xFFA08060u};
    const uint32_t faded[4] = {0xC0A08060u, 0xC0A08060u, 0xC0A08060u, 0xC0A08060u};
    // The corners differ in colour and alpha, so both change from pixel to pixel, unlike in the
    // three constant sets above.
    const uint32_t shaded[4] = {0xFFFFFFFFu, 0x00FF8040u, 0xFF2080FFu, 0x80FFFFFFu};
    for (IDirect3DSurface9* target : {back, alphaTarget->level(0)})
        for (const uint32_t(*colors)[4] : {&white, &tinted, &faded, &shaded})
            for (bool blend : {false, true}) {
                // The second corner names the set because it differs in all four; the first is
                // white in two of them.
                SCOPED_TRACE(testing::Message() << "alpha target " << (target != back) << ", colour " << std::hex
                                                << (*colors)[1] << ", blend " << blend);
                // Inside, then wrapped.
                EXPECT_TRUE(
                    samePixels(drawPicture(target, 0.0f, *colors, blend), drawPicture(target, 1.0f, *colors, blend)));
            }
    restoreBackBuffer(back);
    alphaTarget->Release();
    background->Release();
    picture->Release();
}
