#pragma once

#include "core/VQVector.h"

namespace VQ2 {

// Where one laid-out character stands, relative to the top-left of its line: the left and top
// of its image, the right edge of its image plus the font padding, the pen after its advance and
// spacing (before kerning), and the right edge without the padding when another character
// follows in the text (else equal to right).
struct GlyphBox {
    float x = 0.0f;
    float y = 0.0f;
    float right = 0.0f;
    float advanceEnd = 0.0f;
    float innerRight = 0.0f;
};

// The boxes of a laid-out run of characters, in text order, with the largest right, advanceEnd
// and innerRight of all boxes appended so far (the caller starts them at 0).
struct GlyphLayout {
    VQVector<GlyphBox> boxes;
    float maxRight = 0.0f;
    float maxAdvanceEnd = 0.0f;
    float maxInnerRight = 0.0f;
};

} // namespace VQ2
