#pragma once

#include "render/softdevice/D3DTypes.h"

namespace VQ2 {
namespace SoftDevice {

// Where the device finds the parts of a vertex in stream 0: its position (in model space, or
// already in screen pixels with a reciprocal w), its colour and its texture coordinates.
// An offset of -1 means the part is missing.
struct VertexLayout {
    int positionOffset = -1;
    bool pretransformed = false;
    int colorOffset = -1;
    int texCoordOffset = -1;
    // Bytes that one vertex needs at least.
    int size = 0;

    bool isValid() const { return positionOffset >= 0; }

    // From vertex format flags; invalid for flags the device does not read.
    static VertexLayout fromFVF(DWORD fvf);
    // From declaration elements up to D3DDECL_END; invalid for elements the device does not
    // read or a declaration without an end within 64 elements.
    static VertexLayout fromElements(const D3DVERTEXELEMENT9* elements);
};

} // namespace SoftDevice
} // namespace VQ2
