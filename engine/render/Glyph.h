#pragma once

#include <cstdint>
#include <unordered_map>

namespace VQ2 {

// One character of a bitmap font, in pixels of the atlas: where its image lies, how it stands
// against the pen and the line top, how far the pen moves on, and the kerning toward the
// characters that may follow it. A record made without values is all zero.
struct Glyph {
    // Atlas grid column and row: each counts twice a layer's padding left of or above the glyph.
    int ix = 0;
    int iy = 0;
    // Top-left of the image in the unpadded atlas.
    float sx = 0.0f;
    float sy = 0.0f;
    // Size of the image.
    float sw = 0.0f;
    float sh = 0.0f;
    // Offset of the image from the pen and from the line top.
    float bx = 0.0f;
    float by = 0.0f;
    // Advance of the pen.
    float width = 0.0f;
    // Extra advance when the keyed code point follows.
    std::unordered_map<uint32_t, float> kerning;
};

} // namespace VQ2
