#include "render/softdevice/Rasterizer.h"

#include "render/softdevice/IDirect3DSurface9.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VQ2 {
namespace SoftDevice {

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

// std::llround without the library call: halves away from zero.
[[gnu::always_inline]] inline int64_t roundToInt(double value)
{
    if (!(std::fabs(value) < 4503599627370496.0)) // 2^52: whole already, or out of range
        return std::llround(value);
    const double whole = static_cast<double>(static_cast<int64_t>(value));
    const double rest = value - whole;
    return static_cast<int64_t>(whole) + (rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0);
}

// Sub-pixel steps per pixel of the vertex grid.
constexpr int64_t kSub = 256;
constexpr int32_t kFixedOne = 65536;

// How stage 0 makes a pixel's colour before blending.
enum Combine {
    kCombineTexture,  // the texel
    kCombineModulate, // texel times vertex colour
    kCombineDiffuse,  // the vertex colour
    kCombineMask,     // vertex colour with texel alpha times vertex alpha
    kCombineGeneric,  // any other stage setting, worked out per pixel
    kCombineCount
};
enum Filter { kFilterPoint, kFilterLinear, kFilterCount };
enum BlendKind { kBlendCopy, kBlendAlpha, kBlendAdd, kBlendGeneric, kBlendCount };

struct Context {
    const uint32_t* texels = nullptr;
    int texPitch = 0;
    int texWidth = 1;
    int texHeight = 1;
    // Ored into texels and into target pixels of formats without alpha: they read as opaque.
    uint32_t texAlphaOr = 0;
    uint32_t dstAlphaOr = 0;
    const PixelState* state = nullptr;
    // The colour of triangles whose vertices share one.
    uint32_t ca = 0, cr = 0, cg = 0, cb = 0;
};

// One row of pixels to draw, with the colour (16.16) and texel position (16.16) of its first
// pixel and their steps.
struct Span {
    uint32_t* dst = nullptr;
    int count = 0;
    int32_t a = 0, r = 0, g = 0, b = 0;
    int32_t da = 0, dr = 0, dg = 0, db = 0;
    int64_t u = 0, v = 0, du = 0, dv = 0;
};

using SpanFunction = void (*)(const Context&, Span&);

// x * y / 255, rounded.
[[gnu::always_inline]] inline uint32_t mul8(uint32_t x, uint32_t y)
{
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

[[gnu::always_inline]] inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

[[gnu::always_inline]] inline uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

[[gnu::always_inline]] inline int wrap(int64_t i, int n)
{
    if (static_cast<uint64_t>(i) < static_cast<uint64_t>(n))
        return static_cast<int>(i);
    const int64_t m = i % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

// Weights 256 - f and f on two pixels, two channels per multiply.
[[gnu::always_inline]] inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & 0xFF00FFu) * g + (q & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((p >> 8) & 0xFF00FFu) * g + ((q >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

// Texel indices: wrapped, or used as they are when the caller knows they lie inside.
template <bool Wrap> [[gnu::always_inline]] inline int texelIndex(int64_t i, int n)
{
    if constexpr (Wrap)
        return wrap(i, n);
    else
        return static_cast<int>(i);
}

// The four texels around a bilinear sample and the sample's weights (0..255) across and down.
struct Footprint {
    const uint32_t* row0;
    const uint32_t* row1;
    int x0, x1;
    uint32_t fx, fy;
};

template <bool Wrap> [[gnu::always_inline]] inline Footprint footprint(const Context& c, int64_t u, int64_t v)
{
    const int64_t x = u >> 16, y = v >> 16;
    Footprint t;
    t.fx = static_cast<uint32_t>(u >> 8) & 0xFF;
    t.fy = static_cast<uint32_t>(v >> 8) & 0xFF;
    t.x0 = texelIndex<Wrap>(x, c.texWidth);
    t.x1 = texelIndex<Wrap>(x + 1, c.texWidth);
    t.row0 = c.texels + static_cast<size_t>(texelIndex<Wrap>(y, c.texHeight)) * c.texPitch;
    t.row1 = c.texels + static_cast<size_t>(texelIndex<Wrap>(y + 1, c.texHeight)) * c.texPitch;
    return t;
}

template <int F, bool Wrap = true> [[gnu::always_inline]] inline uint32_t sample(const Context& c, int64_t u, int64_t v)
{
    if constexpr (F == kFilterPoint) {
        return c.texels[static_cast<size_t>(texelIndex<Wrap>(v >> 16, c.texHeight)) * c.texPitch +
                        texelIndex<Wrap>(u >> 16, c.texWidth)] |
               c.texAlphaOr;
    } else {
        const Footprint t = footprint<Wrap>(c, u, v);
        const uint32_t top = lerp(t.row0[t.x0] | c.texAlphaOr, t.row0[t.x1] | c.texAlphaOr, t.fx);
        const uint32_t bottom = lerp(t.row1[t.x0] | c.texAlphaOr, t.row1[t.x1] | c.texAlphaOr, t.fx);
        return lerp(top, bottom, t.fy);
    }
}

// The pixels [first, last] of the span whose samples read texels inside the texture along one
// axis: value + step * i lies in [0, limit). Empty when first > last.
void insideRange(int64_t value, int64_t step, int64_t limit, int count, int64_t& first, int64_t& last)
{
    if (step == 0) {
        if (value < 0 || value >= limit)
            first = 1, last = 0;
        return;
    }
    int64_t from, to;
    if (step == 65536) {
        // A texel a pixel: the divisions are shifts.
        from = -(value >> 16);
        to = (limit - 1 - value) >> 16;
    } else if (step > 0) {
        from = ceilDiv(-value, step);
        to = floorDiv(limit - 1 - value, step);
    } else {
        from = ceilDiv(limit - 1 - value, step);
        to = floorDiv(-value, step);
    }
    first = std::max(first, from);
    last = std::min(last, std::min<int64_t>(to, count - 1));
}

inline uint32_t stageArgument(DWORD argument, uint32_t diffuse, uint32_t texel)
{
    // At stage 0 the current colour is the diffuse colour.
    return (argument & 0xF) == D3DTA_TEXTURE ? texel : diffuse;
}

inline uint32_t stageChannel(int op, DWORD arg1, DWORD arg2, uint32_t diffuse, uint32_t texel, int shift)
{
    const uint32_t first = channel(stageArgument(arg1, diffuse, texel), shift);
    const uint32_t second = channel(stageArgument(arg2, diffuse, texel), shift);
    switch (op) {
    case D3DTOP_DISABLE:
        return channel(diffuse, shift);
    case D3DTOP_SELECTARG2:
        return second;
    case D3DTOP_MODULATE:
        return mul8(first, second);
    default:
        return first;
    }
}

uint32_t combineGeneric(const PixelState& s, uint32_t diffuse, uint32_t texel)
{
    return pack(stageChannel(s.alphaOp, s.alphaArg1, s.alphaArg2, diffuse, texel, 24),
                stageChannel(s.colorOp, s.colorArg1, s.colorArg2, diffuse, texel, 16),
                stageChannel(s.colorOp, s.colorArg1, s.colorArg2, diffuse, texel, 8),
                stageChannel(s.colorOp, s.colorArg1, s.colorArg2, diffuse, texel, 0));
}

inline uint32_t blendFactor(int factor, uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_SRCCOLOR:
        return s;
    case D3DBLEND_INVSRCCOLOR:
        return 255 - s;
    case D3DBLEND_SRCALPHA:
        return sa;
    case D3DBLEND_INVSRCALPHA:
        return 255 - sa;
    case D3DBLEND_DESTALPHA:
        return da;
    case D3DBLEND_INVDESTALPHA:
        return 255 - da;
    case D3DBLEND_DESTCOLOR:
        return d;
    case D3DBLEND_INVDESTCOLOR:
        return 255 - d;
    default:
        return 255;
    }
}

inline uint32_t blendChannel(int op, int srcFactor, int destFactor, uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    const int x = static_cast<int>(mul8(s, blendFactor(srcFactor, s, d, sa, da)));
    const int y = static_cast<int>(mul8(d, blendFactor(destFactor, s, d, sa, da)));
    int result;
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        result = x - y;
        break;
    case D3DBLENDOP_REVSUBTRACT:
        result = y - x;
        break;
    case D3DBLENDOP_MIN:
        result = static_cast<int>(std::min(s, d));
        break;
    case D3DBLENDOP_MAX:
        result = static_cast<int>(std::max(s, d));
        break;
    default:
        result = x + y;
        break;
    }
    return static_cast<uint32_t>(std::clamp(result, 0, 255));
}

uint32_t blendGeneric(const PixelState& st, uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24, da = dst >> 24;
    const int alphaOp = st.separateAlpha ? st.blendOpAlpha : st.blendOp;
    const int alphaSrc = st.separateAlpha ? st.srcBlendAlpha : st.srcBlend;
    const int alphaDest = st.separateAlpha ? st.destBlendAlpha : st.destBlend;
    return pack(blendChannel(alphaOp, alphaSrc, alphaDest, sa, da, sa, da),
                blendChannel(st.blendOp, st.srcBlend, st.destBlend, channel(src, 16), channel(dst, 16), sa, da),
                blendChannel(st.blendOp, st.srcBlend, st.destBlend, channel(src, 8), channel(dst, 8), sa, da),
                blendChannel(st.blendOp, st.srcBlend, st.destBlend, channel(src, 0), channel(dst, 0), sa, da));
}

// Source alpha over the destination: the colour and the alpha channel both.
[[gnu::always_inline]] inline uint32_t blendAlpha(uint32_t s, uint32_t d)
{
    uint32_t a = s >> 24;
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    a += a >> 7;
    const uint32_t ia = 256 - a;
    const uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * ia) & 0xFF00FF00u;
    return rb | ag;
}

// Source times its alpha added to the destination, each channel saturating.
[[gnu::always_inline]] inline uint32_t blendAdd(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    auto add = [a, s, d](int shift) { return std::min(255u, mul8(channel(s, shift), a) + channel(d, shift)); };
    return pack(add(24), add(16), add(8), add(0));
}

#if defined(__SSE2__)
// The sprite pipeline (texel, times the vertex colour, over the target) with each pixel in
// four 16-bit lanes (blue, green, red, alpha). Same arithmetic as the scalar code, same results.
constexpr bool kLanes = true;

[[gnu::always_inline]] inline __m128i widen(uint32_t pixel)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
}

[[gnu::always_inline]] inline uint32_t narrow(__m128i lanes)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// Two pixels, one in lanes 0-3 and one in lanes 4-7.
[[gnu::always_inline]] inline __m128i widenPair(uint32_t low, uint32_t high)
{
    const __m128i both =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(low)), _mm_cvtsi32_si128(static_cast<int>(high)));
    return _mm_unpacklo_epi8(both, _mm_setzero_si128());
}

// Weights 256 - f on lanes 0-3 and f on lanes 4-7, summed into lanes 0-3.
[[gnu::always_inline]] inline __m128i lerpHalves(__m128i pair, int f)
{
    const short g = static_cast<short>(256 - f), h = static_cast<short>(f);
    const __m128i weighted = _mm_mullo_epi16(pair, _mm_set_epi16(h, h, h, h, g, g, g, g));
    return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
}

// x * y / 255, rounded, lane by lane.
[[gnu::always_inline]] inline __m128i mulLanes(__m128i x, __m128i y)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Weights 256 - f on lanes 0-3 and f on lanes 4-7.
[[gnu::always_inline]] inline __m128i halvesWeights(int f)
{
    // 256 - f is 257 + ~f in 16 bits.
    const __m128i low = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
    return _mm_add_epi16(_mm_xor_si128(_mm_set1_epi16(static_cast<short>(f)), low),
                         _mm_and_si128(_mm_set1_epi16(257), low));
}

// A bilinear sample whose four texels lie inside the texture, so side by side in two rows.
// Returns the sample and whether the four texels' alpha is all 0 (the sample's is then 0) or all
// 255 (then 255).
struct InsideSample {
    __m128i lanes;
    bool transparent, opaque;
};

[[gnu::always_inline]] inline InsideSample sampleInside(const Context& c, int64_t u, int64_t v)
{
    const uint32_t* row0 = c.texels + static_cast<size_t>(v >> 16) * c.texPitch + (u >> 16);
    const uint32_t* row1 = row0 + c.texPitch;
    // Texels (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    const __m128i texels = _mm_or_si128(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)),
                                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1))),
                                        _mm_set1_epi32(static_cast<int>(c.texAlphaOr)));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alphas = _mm_and_si128(texels, alphaBits);
    InsideSample out;
    out.transparent = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xFFFF;
    out.opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF;
    // Left texels (x0 of both rows) and right ones, as widenPair makes them.
    const __m128i columns = _mm_shuffle_epi32(texels, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i left = _mm_unpacklo_epi8(columns, _mm_setzero_si128());
    const __m128i right = _mm_unpackhi_epi8(columns, _mm_setzero_si128());
    const int fx = static_cast<int>((u >> 8) & 0xFF), fy = static_cast<int>((v >> 8) & 0xFF);
    const __m128i h = _mm_set1_epi16(static_cast<short>(fx));
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), h);
    const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, g), _mm_mullo_epi16(right, h)), 8);
    const __m128i weighted = _mm_mullo_epi16(rows, halvesWeights(fy));
    out.lanes = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
    return out;
}

template <int F, bool Wrap> [[gnu::always_inline]] inline __m128i sampleLanes(const Context& c, int64_t u, int64_t v)
{
    if constexpr (F == kFilterPoint) {
        return widen(sample<F, Wrap>(c, u, v));
    } else {
        const Footprint t = footprint<Wrap>(c, u, v);
        // Across first (both rows at once), then down, as the scalar filter does.
        const __m128i left = widenPair(t.row0[t.x0] | c.texAlphaOr, t.row1[t.x0] | c.texAlphaOr);
        const __m128i right = widenPair(t.row0[t.x1] | c.texAlphaOr, t.row1[t.x1] | c.texAlphaOr);
        const short g = static_cast<short>(256 - t.fx), h = static_cast<short>(t.fx);
        const __m128i rows = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(g)), _mm_mullo_epi16(right, _mm_set1_epi16(h))), 8);
        return lerpHalves(rows, static_cast<int>(t.fy));
    }
}

template <int C, int F, int B, bool ConstColor, bool Wrap> void drawPixelsInLanes(const Context& c, Span& s, int count)
{
    uint32_t* dst = s.dst;
    const __m128i constant = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(c.ca), static_cast<short>(c.cr),
                                           static_cast<short>(c.cg), static_cast<short>(c.cb));
    for (int i = 0; i < count; ++i) {
        __m128i src;
        if constexpr (F == kFilterLinear && !Wrap) {
            const InsideSample inside = sampleInside(c, s.u, s.v);
            src = inside.lanes;
            if constexpr (B == kBlendAlpha) {
                // Alpha 0 stays 0 times any colour and leaves the target as it is; alpha 255
                // (times a colour of alpha 255) replaces it.
                const bool opaque = inside.opaque && (C == kCombineTexture || (ConstColor && c.ca == 255));
                if (inside.transparent || opaque) {
                    if constexpr (C == kCombineModulate) {
                        if (opaque) {
                            if constexpr (ConstColor)
                                src = mulLanes(src, constant);
                            else
                                src = mulLanes(src, _mm_set_epi16(0, 0, 0, 0, static_cast<short>(s.a >> 16),
                                                                  static_cast<short>(s.r >> 16),
                                                                  static_cast<short>(s.g >> 16),
                                                                  static_cast<short>(s.b >> 16)));
                        }
                    }
                    dst[i] = (inside.transparent ? dst[i] : narrow(src)) | c.dstAlphaOr;
                    if constexpr (!ConstColor) {
                        s.a += s.da, s.r += s.dr, s.g += s.dg, s.b += s.db;
                    }
                    s.u += s.du;
                    s.v += s.dv;
                    continue;
                }
            }
        } else {
            src = sampleLanes<F, Wrap>(c, s.u, s.v);
        }
        if constexpr (C == kCombineModulate) {
            if constexpr (ConstColor)
                src = mulLanes(src, constant);
            else
                src = mulLanes(src,
                               _mm_set_epi16(0, 0, 0, 0, static_cast<short>(s.a >> 16), static_cast<short>(s.r >> 16),
                                             static_cast<short>(s.g >> 16), static_cast<short>(s.b >> 16)));
        }
        uint32_t out;
        if constexpr (B == kBlendAlpha) {
            // Source alpha 0..255 scaled to 0..256.
            __m128i alpha = _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3));
            alpha = _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 7));
            const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
            const __m128i d = widen(dst[i] | c.dstAlphaOr);
            out = narrow(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(d, inverse)), 8));
        } else {
            out = narrow(src);
        }
        dst[i] = out | c.dstAlphaOr;
        if constexpr (!ConstColor) {
            s.a += s.da, s.r += s.dr, s.g += s.dg, s.b += s.db;
        }
        s.u += s.du;
        s.v += s.dv;
    }
    s.dst += count;
}

// Runs: four pixels at a time where the texels lie side by side along a row of the texture (a
// picture drawn 1:1, not turned) or where there is no texture, with the arithmetic of the pixel
// loops, so with their results.

[[gnu::always_inline]] inline __m128i load4(const uint32_t* pixels)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}

[[gnu::always_inline]] inline void store4(uint32_t* pixels, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), value);
}

// Source over destination, two pixels in 16-bit lanes: blendAlpha's arithmetic.
[[gnu::always_inline]] inline __m128i overLanes(__m128i src, __m128i dst)
{
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 7));
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, inverse)), 8);
}

// The triangle's colour for two pixels in 16-bit lanes: all of it, its alpha alone and the rest.
struct RunColor {
    explicit RunColor(const Context& c)
        : all(_mm_set_epi16(static_cast<short>(c.ca), static_cast<short>(c.cr), static_cast<short>(c.cg),
                            static_cast<short>(c.cb), static_cast<short>(c.ca), static_cast<short>(c.cr),
                            static_cast<short>(c.cg), static_cast<short>(c.cb))),
          alpha(_mm_set_epi16(static_cast<short>(c.ca), 0, 0, 0, static_cast<short>(c.ca), 0, 0, 0)),
          rgb(_mm_set_epi16(0, static_cast<short>(c.cr), static_cast<short>(c.cg), static_cast<short>(c.cb), 0,
                            static_cast<short>(c.cr), static_cast<short>(c.cg), static_cast<short>(c.cb)))
    {
    }
    __m128i all, alpha, rgb;
};

template <int C> [[gnu::always_inline]] inline __m128i combineLanes(__m128i texel, const RunColor& color)
{
    if constexpr (C == kCombineTexture)
        return texel;
    else if constexpr (C == kCombineModulate)
        return mulLanes(texel, color.all);
    else // the mask: the texel's alpha times the colour's, the colour's red, green and blue
        return _mm_or_si128(mulLanes(texel, color.alpha), color.rgb);
}

// Draws the whole groups of four of `count` pixels from texels side by side; returns how many.
template <int C, int B> int drawTexelRun(const Context& c, uint32_t* dst, const uint32_t* texels, int count)
{
    const RunColor color(c);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i texOr = _mm_set1_epi32(static_cast<int>(c.texAlphaOr));
    const __m128i dstOr = _mm_set1_epi32(static_cast<int>(c.dstAlphaOr));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_or_si128(load4(texels + i), texOr);
        __m128i out;
        if constexpr (B == kBlendCopy) {
            if constexpr (C == kCombineTexture)
                out = t;
            else
                out = _mm_packus_epi16(combineLanes<C>(_mm_unpacklo_epi8(t, zero), color),
                                       combineLanes<C>(_mm_unpackhi_epi8(t, zero), color));
        } else {
            // Texels of alpha 0 leave the target as it is (times any alpha, they stay 0); opaque
            // ones drawn as they are replace it.
            const __m128i alphas = _mm_and_si128(t, alphaBits);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) {
                if (c.dstAlphaOr)
                    store4(dst + i, _mm_or_si128(load4(dst + i), dstOr));
                continue;
            }
            if (C == kCombineTexture && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits)) == 0xFFFF) {
                out = t;
            } else {
                const __m128i d = _mm_or_si128(load4(dst + i), dstOr);
                out = _mm_packus_epi16(
                    overLanes(combineLanes<C>(_mm_unpacklo_epi8(t, zero), color), _mm_unpacklo_epi8(d, zero)),
                    overLanes(combineLanes<C>(_mm_unpackhi_epi8(t, zero), color), _mm_unpackhi_epi8(d, zero)));
            }
        }
        store4(dst + i, _mm_or_si128(out, dstOr));
    }
    return i;
}

// Draws the whole groups of four of `count` pixels in the triangle's one colour; returns how many.
template <int B> int drawColorRun(const Context& c, uint32_t* dst, int count)
{
    const __m128i dstOr = _mm_set1_epi32(static_cast<int>(c.dstAlphaOr));
    const uint32_t a = c.ca;
    int i = 0;
    if (B == kBlendCopy || a == 255) {
        const __m128i src = _mm_set1_epi32(static_cast<int>(pack(c.ca, c.cr, c.cg, c.cb) | c.dstAlphaOr));
        for (; i + 4 <= count; i += 4)
            store4(dst + i, src);
    } else if (a == 0) {
        for (; i + 4 <= count; i += 4)
            store4(dst + i, _mm_or_si128(load4(dst + i), dstOr));
    } else {
        // The source's share is the same for every pixel.
        const RunColor color(c);
        const short weight = static_cast<short>(a + (a >> 7));
        const __m128i share = _mm_mullo_epi16(color.all, _mm_set1_epi16(weight));
        const __m128i inverse = _mm_set1_epi16(static_cast<short>(256 - weight));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= count; i += 4) {
            const __m128i d = _mm_or_si128(load4(dst + i), dstOr);
            const __m128i lo =
                _mm_srli_epi16(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)), 8);
            const __m128i hi =
                _mm_srli_epi16(_mm_add_epi16(share, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)), 8);
            store4(dst + i, _mm_or_si128(_mm_packus_epi16(lo, hi), dstOr));
        }
    }
    return i;
}
#else
constexpr bool kLanes = false;
template <int C, int F, int B, bool ConstColor, bool Wrap> void drawPixelsInLanes(const Context&, Span&, int) {}
template <int C, int B> int drawTexelRun(const Context&, uint32_t*, const uint32_t*, int)
{
    return 0;
}
template <int B> int drawColorRun(const Context&, uint32_t*, int)
{
    return 0;
}
#endif

// Draws `count` pixels of the span from where it stands and moves it on past them.
template <int C, int F, int B, bool ConstColor, bool Wrap> void drawPixels(const Context& c, Span& s, int count)
{
    if constexpr (kLanes && ConstColor && (B == kBlendCopy || B == kBlendAlpha)) {
        int done = 0;
        if constexpr (C == kCombineDiffuse) {
            done = drawColorRun<B>(c, s.dst, count);
        } else if constexpr (!Wrap && F == kFilterPoint && C != kCombineGeneric) {
            if (s.du == kFixedOne && s.dv == 0)
                done = drawTexelRun<C, B>(c, s.dst, c.texels + (s.v >> 16) * c.texPitch + (s.u >> 16), count);
            s.u += int64_t(done) * kFixedOne;
        }
        s.dst += done;
        count -= done;
    }
    if constexpr (kLanes && (C == kCombineTexture || C == kCombineModulate) && (B == kBlendCopy || B == kBlendAlpha)) {
        drawPixelsInLanes<C, F, B, ConstColor, Wrap>(c, s, count);
        return;
    }
    uint32_t* dst = s.dst;
    for (int i = 0; i < count; ++i) {
        uint32_t a, r, g, b;
        if constexpr (ConstColor) {
            a = c.ca, r = c.cr, g = c.cg, b = c.cb;
        } else {
            a = static_cast<uint32_t>(s.a >> 16), r = static_cast<uint32_t>(s.r >> 16);
            g = static_cast<uint32_t>(s.g >> 16), b = static_cast<uint32_t>(s.b >> 16);
        }
        uint32_t src;
        if constexpr (C == kCombineDiffuse) {
            src = pack(a, r, g, b);
        } else if constexpr (C == kCombineGeneric) {
            const uint32_t texel = c.texels ? sample<F, Wrap>(c, s.u, s.v) : 0xFFFFFFFFu;
            src = combineGeneric(*c.state, pack(a, r, g, b), texel);
        } else {
            const uint32_t texel = sample<F, Wrap>(c, s.u, s.v);
            if constexpr (C == kCombineTexture)
                src = texel;
            else if constexpr (C == kCombineModulate)
                src = pack(mul8(texel >> 24, a), mul8(channel(texel, 16), r), mul8(channel(texel, 8), g),
                           mul8(texel & 0xFF, b));
            else
                src = pack(mul8(texel >> 24, a), r, g, b);
        }
        uint32_t out;
        if constexpr (B == kBlendCopy)
            out = src;
        else if constexpr (B == kBlendAlpha)
            out = blendAlpha(src, dst[i] | c.dstAlphaOr);
        else if constexpr (B == kBlendAdd)
            out = blendAdd(src, dst[i] | c.dstAlphaOr);
        else
            out = blendGeneric(*c.state, src, dst[i] | c.dstAlphaOr);
        dst[i] = out | c.dstAlphaOr;
        if constexpr (!ConstColor) {
            s.a += s.da, s.r += s.dr, s.g += s.dg, s.b += s.db;
        }
        if constexpr (C != kCombineDiffuse) {
            s.u += s.du;
            s.v += s.dv;
        }
    }
    s.dst += count;
}

// Pixels whose samples need no wrapping are drawn by the faster loop; only those near the
// texture's edges wrap.
template <int C, int F, int B, bool ConstColor> void drawSpan(const Context& c, Span& s)
{
    if constexpr (C != kCombineDiffuse) {
        if (c.texels) {
            const int64_t reach = F == kFilterLinear ? 1 : 0;
            int64_t first = 0, last = s.count - 1;
            insideRange(s.u, s.du, (c.texWidth - reach) * int64_t(65536), s.count, first, last);
            insideRange(s.v, s.dv, (c.texHeight - reach) * int64_t(65536), s.count, first, last);
            if (first <= last) {
                drawPixels<C, F, B, ConstColor, true>(c, s, static_cast<int>(first));
                drawPixels<C, F, B, ConstColor, false>(c, s, static_cast<int>(last - first + 1));
                drawPixels<C, F, B, ConstColor, true>(c, s, static_cast<int>(s.count - 1 - last));
                return;
            }
        }
    }
    drawPixels<C, F, B, ConstColor, true>(c, s, s.count);
}

template <size_t I> constexpr SpanFunction spanEntry()
{
    constexpr int constColor = I % 2;
    constexpr int blend = (I / 2) % kBlendCount;
    constexpr int filter = (I / 2 / kBlendCount) % kFilterCount;
    constexpr int combine = I / 2 / kBlendCount / kFilterCount;
    return &drawSpan<combine, filter, blend, constColor != 0>;
}

template <size_t... I> constexpr std::array<SpanFunction, sizeof...(I)> spanTable(std::index_sequence<I...>)
{
    return {{spanEntry<I>()...}};
}

SpanFunction selectSpan(int combine, int filter, int blend, bool constColor)
{
    static constexpr auto table = spanTable(std::make_index_sequence<kCombineCount * kFilterCount * kBlendCount * 2>());
    return table[static_cast<size_t>(((combine * kFilterCount + filter) * kBlendCount + blend) * 2 +
                                     (constColor ? 1 : 0))];
}

// How stage 0 uses the texture and the vertex colour for one part (colour or alpha): 0 the
// vertex colour, 1 the texel, 2 their product, -1 something else.
int stageUse(int op, DWORD arg1, DWORD arg2)
{
    const bool texture1 = (arg1 & 0xF) == D3DTA_TEXTURE, texture2 = (arg2 & 0xF) == D3DTA_TEXTURE;
    switch (op) {
    case D3DTOP_DISABLE:
        return 0;
    case D3DTOP_SELECTARG1:
        return texture1 ? 1 : 0;
    case D3DTOP_SELECTARG2:
        return texture2 ? 1 : 0;
    case D3DTOP_MODULATE:
        return texture1 != texture2 ? 2 : -1;
    default:
        return -1;
    }
}

int classifyCombine(const PixelState& s, bool hasTexture)
{
    const int color = stageUse(s.colorOp, s.colorArg1, s.colorArg2);
    const int alpha = stageUse(s.alphaOp, s.alphaArg1, s.alphaArg2);
    if (color == 0 && alpha == 0)
        return kCombineDiffuse;
    if (!hasTexture)
        return kCombineGeneric;
    if (color == 2 && alpha == 2)
        return kCombineModulate;
    if (color == 1 && alpha == 1)
        return kCombineTexture;
    if (color == 0 && alpha == 2)
        return kCombineMask;
    return kCombineGeneric;
}

int classifyBlend(const PixelState& s)
{
    if (!s.blend)
        return kBlendCopy;
    if (s.separateAlpha &&
        (s.srcBlendAlpha != s.srcBlend || s.destBlendAlpha != s.destBlend || s.blendOpAlpha != s.blendOp))
        return kBlendGeneric;
    if (s.blendOp != D3DBLENDOP_ADD)
        return kBlendGeneric;
    if (s.srcBlend == D3DBLEND_ONE && s.destBlend == D3DBLEND_ZERO)
        return kBlendCopy;
    if (s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA)
        return kBlendAlpha;
    if (s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_ONE)
        return kBlendAdd;
    return kBlendGeneric;
}

bool usable(float value)
{
    return std::isfinite(value) && std::fabs(value) <= Rasterizer::kMaxCoordinate;
}

bool nearWhole(double value)
{
    return std::fabs(value - std::nearbyint(value)) < 1e-3;
}

int32_t toFixedColor(double value)
{
    return static_cast<int32_t>(std::clamp(value * kFixedOne, 0.0, 255.0 * kFixedOne + (kFixedOne - 1)));
}

// An attribute over the triangle's plane: its value at (x0, y0) and its steps.
struct Plane {
    double at = 0.0, dx = 0.0, dy = 0.0;
    double value(double x, double y, double x0, double y0) const { return at + dx * (x - x0) + dy * (y - y0); }
};

void fillSpanColor(Span& span, const Plane* color, double xStart, double xEnd, double y, double x0, double y0)
{
    int32_t* starts[4] = {&span.a, &span.r, &span.g, &span.b};
    int32_t* steps[4] = {&span.da, &span.dr, &span.dg, &span.db};
    for (int k = 0; k < 4; ++k) {
        // Both ends are clamped: the steps then keep every pixel in range.
        const int32_t first = toFixedColor(color[k].value(xStart, y, x0, y0));
        const int32_t last = toFixedColor(color[k].value(xEnd, y, x0, y0));
        *starts[k] = first;
        *steps[k] = span.count > 1 ? (last - first) / (span.count - 1) : 0;
    }
}

Context makeContext(const IDirect3DSurface9& target, const IDirect3DSurface9* texture, const PixelState& state,
                    int combine)
{
    Context context;
    context.state = &state;
    context.dstAlphaOr = target.hasAlpha() ? 0u : 0xFF000000u;
    if (combine != kCombineDiffuse && texture) {
        context.texels = texture->pixels();
        context.texPitch = texture->pitch();
        context.texWidth = texture->width();
        context.texHeight = texture->height();
        context.texAlphaOr = texture->hasAlpha() ? 0u : 0xFF000000u;
    }
    return context;
}

} // namespace

Rasterizer::Rasterizer(IDirect3DSurface9& target, const RECT& clip, const IDirect3DSurface9* texture,
                       const PixelState& state)
    : m_Target(target), m_Clip(clip), m_Texture(texture && texture->pixels() ? texture : nullptr), m_State(state),
      m_Combine(classifyCombine(state, m_Texture != nullptr)), m_Blend(classifyBlend(state))
{
}

void Rasterizer::drawTriangle(const RasterVertex& va, const RasterVertex& vb, const RasterVertex& vc)
{
    const RasterVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        if (!usable(v[i]->x) || !usable(v[i]->y))
            return;
        X[i] = std::llround(static_cast<double>(v[i]->x) * kSub);
        Y[i] = std::llround(static_cast<double>(v[i]->y) * kSub);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // Positive area is clockwise on the screen (y grows downward).
    if ((m_State.cull == D3DCULL_CCW && area < 0) || (m_State.cull == D3DCULL_CW && area > 0))
        return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int yFirst = static_cast<int>(std::max<int64_t>(m_Clip.top, ceilDiv(minY, kSub)));
    const int yLast = static_cast<int>(std::min<int64_t>(m_Clip.bottom - 1, floorDiv(maxY, kSub)));
    if (yFirst > yLast || m_Clip.left >= m_Clip.right)
        return;

    // Edge a->b: E(P) = dx (Py - ay) - dy (Px - ax) is positive inside. Pixels exactly on an
    // edge belong to the triangle for top and left edges only.
    struct Edge {
        int64_t dx, dy, ax, ay, bias;
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        Edge& e = edges[i];
        e.dx = X[j] - X[i];
        e.dy = Y[j] - Y[i];
        e.ax = X[i];
        e.ay = Y[i];
        const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        e.bias = topLeft ? 0 : -1;
    }

    // Attribute planes from the snapped positions.
    const double x0 = static_cast<double>(X[0]) / kSub, y0 = static_cast<double>(Y[0]) / kSub;
    const double x1 = static_cast<double>(X[1]) / kSub, y1 = static_cast<double>(Y[1]) / kSub;
    const double x2 = static_cast<double>(X[2]) / kSub, y2 = static_cast<double>(Y[2]) / kSub;
    const double det = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    auto plane = [&](double a0, double a1, double a2) {
        Plane p;
        p.at = a0;
        p.dx = ((a1 - a0) * (y2 - y0) - (a2 - a0) * (y1 - y0)) / det;
        p.dy = ((a2 - a0) * (x1 - x0) - (a1 - a0) * (x2 - x0)) / det;
        return p;
    };

    Context context = makeContext(m_Target, m_Texture, m_State, m_Combine);
    const bool constColor = v[0]->color == v[1]->color && v[0]->color == v[2]->color;
    Plane color[4];
    if (constColor) {
        const uint32_t c = v[0]->color;
        context.ca = c >> 24, context.cr = channel(c, 16), context.cg = channel(c, 8), context.cb = c & 0xFF;
    } else {
        const int shifts[4] = {24, 16, 8, 0};
        for (int k = 0; k < 4; ++k)
            color[k] = plane(channel(v[0]->color, shifts[k]), channel(v[1]->color, shifts[k]),
                             channel(v[2]->color, shifts[k]));
    }

    int combine = m_Combine;
    int filter = kFilterPoint;
    Plane texU, texV;
    double texOffset = 0.0;
    if (context.texels) {
        const double w = context.texWidth, h = context.texHeight;
        texU = plane(v[0]->u * w, v[1]->u * w, v[2]->u * w);
        texV = plane(v[0]->v * h, v[1]->v * h, v[2]->v * h);
        const bool minifying = std::fabs(texU.dx * texV.dy - texU.dy * texV.dx) > 1.0;
        const int wanted = minifying ? m_State.minFilter : m_State.magFilter;
        if (wanted != D3DTEXF_POINT && wanted != D3DTEXF_NONE) {
            // Samples that land on texel centres read one texel, filtered or not.
            const bool onCentres = nearWhole(texU.dx) && nearWhole(texU.dy) && nearWhole(texV.dx) &&
                                   nearWhole(texV.dy) && nearWhole(texU.value(0, 0, x0, y0) - 0.5) &&
                                   nearWhole(texV.value(0, 0, x0, y0) - 0.5);
            if (!onCentres) {
                filter = kFilterLinear;
                texOffset = 0.5;
            }
        }
    }
    if (combine == kCombineModulate && constColor && v[0]->color == 0xFFFFFFFFu)
        combine = kCombineTexture;
    const SpanFunction draw = selectSpan(combine, filter, m_Blend, constColor);
    const bool textured = context.texels != nullptr;
    const int64_t du = textured ? roundToInt(texU.dx * kFixedOne) : 0;
    const int64_t dv = textured ? roundToInt(texV.dx * kFixedOne) : 0;

    // Each edge's E(P) along the row's pixel centres at y is c(y) = dx (y kSub - ay) + dy ax + bias,
    // which grows by dx kSub a row. A slanted edge bounds the row at floor(c / (|dy| kSub)) (the
    // last pixel inside on the right, minus the first one on the left), kept from row to row as
    // quotient and remainder.
    struct EdgeWalk {
        int64_t c, cStep;
        int64_t divisor, quotient, remainder, quotientStep, remainderStep;
        int side; // -1 bounds the left, 1 the right, 0 a flat edge
        void start(const Edge& e, int y)
        {
            c = e.dx * (static_cast<int64_t>(y) * kSub - e.ay) + e.dy * e.ax + e.bias;
            cStep = e.dx * kSub;
            side = e.dy < 0 ? -1 : e.dy > 0 ? 1 : 0;
            // A flat edge bounds no row: its quotient stays 0, but next() still steps it.
            divisor = 1;
            quotient = remainder = quotientStep = remainderStep = 0;
            if (side == 0)
                return;
            divisor = (e.dy < 0 ? -e.dy : e.dy) * kSub;
            quotient = floorDiv(c, divisor);
            remainder = c - quotient * divisor;
            quotientStep = floorDiv(cStep, divisor);
            remainderStep = cStep - quotientStep * divisor;
        }
        void next()
        {
            c += cStep;
            quotient += quotientStep;
            remainder += remainderStep;
            if (remainder >= divisor) {
                remainder -= divisor;
                ++quotient;
            }
        }
    } walks[3];
    for (int i = 0; i < 3; ++i)
        walks[i].start(edges[i], yFirst);

    uint32_t* pixels = m_Target.pixels();
    const int pitch = m_Target.pitch();
    for (int y = yFirst; y <= yLast; ++y) {
        int64_t left = m_Clip.left, right = m_Clip.right - 1;
        for (EdgeWalk& w : walks) {
            if (w.side < 0)
                left = std::max(left, -w.quotient);
            else if (w.side > 0)
                right = std::min(right, w.quotient);
            else if (w.c < 0)
                right = left - 1;
            w.next();
        }
        if (left > right)
            continue;
        Span span;
        span.dst = pixels + static_cast<size_t>(y) * pitch + left;
        span.count = static_cast<int>(right - left + 1);
        const double xs = static_cast<double>(left), ys = static_cast<double>(y);
        if (!constColor)
            fillSpanColor(span, color, xs, static_cast<double>(right), ys, x0, y0);
        if (textured) {
            span.u = roundToInt((texU.value(xs, ys, x0, y0) - texOffset) * kFixedOne);
            span.v = roundToInt((texV.value(xs, ys, x0, y0) - texOffset) * kFixedOne);
            span.du = du;
            span.dv = dv;
        }
        draw(context, span);
    }
}

void Rasterizer::drawLine(const RasterVertex& a, const RasterVertex& b)
{
    if (!usable(a.x) || !usable(a.y) || !usable(b.x) || !usable(b.y))
        return;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    if (dx == 0.0 && dy == 0.0)
        return;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y, delta = xMajor ? dx : dy;
    const int64_t first = static_cast<int64_t>(std::floor(from + 0.5));
    const int64_t last = static_cast<int64_t>(std::floor(to + 0.5));
    const int64_t step = last > first ? 1 : -1;

    const Context context = makeContext(m_Target, m_Texture, m_State, m_Combine);
    const SpanFunction draw = selectSpan(m_Combine, kFilterPoint, m_Blend, false);
    auto lerpChannel = [](uint32_t p, uint32_t q, int shift, double t) {
        return toFixedColor(channel(p, shift) + (static_cast<double>(channel(q, shift)) - channel(p, shift)) * t);
    };
    uint32_t* pixels = m_Target.pixels();
    for (int64_t i = first; i != last; i += step) {
        const double t = std::clamp((static_cast<double>(i) - from) / delta, 0.0, 1.0);
        const int64_t minor = static_cast<int64_t>(std::floor((xMajor ? a.y + dy * t : a.x + dx * t) + 0.5));
        const int64_t x = xMajor ? i : minor, y = xMajor ? minor : i;
        if (x < m_Clip.left || x >= m_Clip.right || y < m_Clip.top || y >= m_Clip.bottom)
            continue;
        Span span;
        span.dst = pixels + static_cast<size_t>(y) * m_Target.pitch() + x;
        span.count = 1;
        span.a = lerpChannel(a.color, b.color, 24, t);
        span.r = lerpChannel(a.color, b.color, 16, t);
        span.g = lerpChannel(a.color, b.color, 8, t);
        span.b = lerpChannel(a.color, b.color, 0, t);
        if (context.texels) {
            span.u = std::llround((a.u + (b.u - a.u) * t) * context.texWidth * kFixedOne);
            span.v = std::llround((a.v + (b.v - a.v) * t) * context.texHeight * kFixedOne);
        }
        draw(context, span);
    }
}

} // namespace SoftDevice
} // namespace VQ2
