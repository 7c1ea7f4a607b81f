#pragma once

#include "core/BaseObject.h"

#include <cstdint>

namespace VQ2 {

class Color;
class Graphics;
class UTF8String;
struct GlyphLayout;
struct TextBlock;

// What text widgets know of a font: drawing a laid-out block, measuring and laying out runs of
// characters, and the font's metrics. The bitmap font is its one kind.
class Font : public BaseObject {
public:
    // Extents that measureText answers.
    enum Extent { kMaxRight = 0, kMaxAdvanceEnd = 1, kMaxInnerRight = 2 };

    ~Font() override = default;

    // Draws every line of the block, layer by layer, into the context.
    virtual void draw(Graphics& graphics, const TextBlock& block) = 0;
    // Lays out count characters from first (a negative count: to the end) and answers the extent
    // of the layout that `which` chooses.
    virtual float measureText(const UTF8String& text, float extraSpacing, int which, int first, int count) = 0;
    // Appends one box per character of the range and raises the layout's maxima.
    virtual void layoutGlyphs(const UTF8String& text, GlyphLayout& out, float extraSpacing, int first, int count) = 0;
    virtual bool hasChar(uint32_t codePoint) = 0;
    virtual bool getPrimaryFlag() const = 0;
    virtual void setPrimaryFlag(bool on) = 0;
    virtual bool getSecondaryFlag() const = 0;
    // Height of one line of glyph images, the padding above and below included.
    virtual float getHeight() const = 0;
    virtual float getBaseline() const = 0;
    virtual float getCharSpacing() const = 0;
    // Distance between line tops.
    virtual float getLineHeight() const = 0;
    // The colour of the last layer; opaque black without layers.
    virtual const Color& getColor() const = 0;
    // Whether the glyph images carry their own colours (else they are masks tinted per layer).
    virtual bool hasOwnColors() const = 0;
    virtual int getLayerCount() const = 0;
    // The largest padding of the layers.
    virtual float getPadding() const = 0;
};

} // namespace VQ2
