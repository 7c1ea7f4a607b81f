#pragma once

#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "geometry/Color.h"

namespace VQ2 {

// One laid-out line of a text: its characters, its measured width, and where its padded area
// starts inside the text.
struct TextLine {
    UTF8String text;
    float width = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// A laid-out text as a font draws it: the lines, the colours that replace the layers' own
// (entry n for layer n; only red, green and blue count) and the spacing added between characters
// on top of the font's own. A label writes it.
struct TextBlock {
    VQVector<TextLine> lines;
    VQVector<Color> layerColors;
    float charSpacing = 0.0f;
};

} // namespace VQ2
