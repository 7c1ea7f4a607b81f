/*
 * Turns two descriptions of a vertex, format flags or a list of elements, into the same record of
 * byte offsets. Both builders give a layout without a position, which isValid rejects, as soon as
 * they meet something they do not know. Flags imply a fixed order of parts, while elements carry
 * their own offsets.
 */
#include "render/softdevice/VertexLayout.h"

#include <algorithm>

namespace VQ2 {
namespace SoftDevice {

namespace {

constexpr int kMaxElements = 64;

int typeSize(uint8_t type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT2:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    case D3DDECLTYPE_D3DCOLOR:
        return 4;
    default:
        return 0;
    }
}

} // namespace

VertexLayout VertexLayout::fromFVF(DWORD fvf)
{
    VertexLayout layout;
    const DWORD known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    const DWORD position = fvf & (D3DFVF_XYZ | D3DFVF_XYZRHW);
    // Exactly one kind of position must be set: both flags together match neither comparison.
    if ((fvf & ~known) != 0 || (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW))
        return layout;
    int offset = 0;
    layout.positionOffset = 0;
    layout.pretransformed = position == D3DFVF_XYZRHW;
    offset += layout.pretransformed ? 16 : 12;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.colorOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_TEX1) {
        layout.texCoordOffset = offset;
        offset += 8;
    }
    // With XYZRHW, DIFFUSE and TEX1 the position is at 0, the colour at 16, the coordinates at 20,
    // and the size is 28.
    layout.size = offset;
    return layout;
}

VertexLayout VertexLayout::fromElements(const D3DVERTEXELEMENT9* elements)
{
    VertexLayout layout;
    VertexLayout invalid;
    if (!elements)
        return invalid;
    for (int i = 0; i < kMaxElements; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF)
            return layout.isValid() ? layout : invalid;
        if (e.Stream != 0 || e.Method != D3DDECLMETHOD_DEFAULT || e.UsageIndex != 0)
            return invalid;
        const int offset = e.Offset;
        if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT3) {
            layout.positionOffset = offset;
            layout.pretransformed = false;
        } else if (e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4) {
            layout.positionOffset = offset;
            layout.pretransformed = true;
        } else if (e.Usage == D3DDECLUSAGE_COLOR && e.Type == D3DDECLTYPE_D3DCOLOR) {
            layout.colorOffset = offset;
        } else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.Type == D3DDECLTYPE_FLOAT2) {
            layout.texCoordOffset = offset;
        } else {
            return invalid;
        }
        // Elements may come in any order and leave gaps, so the furthest end counts: FLOAT3 at 0
        // and a colour at 16 need 20 bytes.
        layout.size = std::max(layout.size, offset + typeSize(e.Type));
    }
    return invalid;
}

} // namespace SoftDevice
} // namespace VQ2
