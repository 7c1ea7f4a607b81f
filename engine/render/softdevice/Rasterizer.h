#pragma once

#include "render/softdevice/D3DTypes.h"

#include <cstdint>

namespace VQ2 {
namespace SoftDevice {

class IDirect3DSurface9;

// A vertex in target pixels after transformation: pixel centres lie on whole numbers.
struct RasterVertex {
    float x = 0.0f;
    float y = 0.0f;
    D3DCOLOR color = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};

// The device states that decide a pixel's colour: blending, texture stage 0 and sampler 0, and
// which triangles are culled.
struct PixelState {
    bool blend = false;
    int srcBlend = D3DBLEND_ONE;
    int destBlend = D3DBLEND_ZERO;
    int blendOp = D3DBLENDOP_ADD;
    bool separateAlpha = false;
    int srcBlendAlpha = D3DBLEND_ONE;
    int destBlendAlpha = D3DBLEND_ZERO;
    int blendOpAlpha = D3DBLENDOP_ADD;
    int colorOp = D3DTOP_MODULATE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    int alphaOp = D3DTOP_SELECTARG1;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    int magFilter = D3DTEXF_POINT;
    int minFilter = D3DTEXF_POINT;
    int cull = D3DCULL_CCW;
};

// Draws triangles and lines into a 32-bit surface on the CPU. Triangles follow the top-left
// fill rule on a grid of 1/256 pixel; vertex colours and texture coordinates are interpolated
// linearly; textures wrap and are sampled at texel centres, by point or bilinearly; stage 0
// combines the texture with the vertex colour and the result is blended into the target.
class Rasterizer {
public:
    // The target is drawn into within the clip rectangle (already inside the target); the
    // texture (level 0 of the bound texture) may be null.
    Rasterizer(IDirect3DSurface9& target, const RECT& clip, const IDirect3DSurface9* texture, const PixelState& state);

    void drawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    // Pixels from the first end up to, not including, the last one, so that line strips draw
    // each shared end once.
    void drawLine(const RasterVertex& a, const RasterVertex& b);

    // Positions further out than this many pixels are not drawn.
    static constexpr float kMaxCoordinate = 1048576.0f;

private:
    IDirect3DSurface9& m_Target;
    RECT m_Clip;
    const IDirect3DSurface9* m_Texture;
    const PixelState& m_State;
    int m_Combine;
    int m_Blend;
};

} // namespace SoftDevice
} // namespace VQ2
