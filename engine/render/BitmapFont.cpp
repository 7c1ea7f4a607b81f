/*
 * Builds a bitmap font from a property tree, then measures and draws text with it. The constructor
 * fills the glyph table, the kerning pairs and the fallback glyph, and layers are added
 * afterwards. walkGlyphs alone decides where glyphs go; layoutGlyphs keeps its boxes for draw,
 * while measureText keeps only the maxima, so measured and drawn text agree. Lookups go through
 * substituteChar, which swaps a character the font lacks for a look-alike or reports that there is
 * none.
 */
#include "render/BitmapFont.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/PropertyVector.h"
#include "core/UTF8String.h"
#include "geometry/Quad.h"
#include "render/FontLayer.h"
#include "render/GlyphLayout.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/TextBlock.h"

#include <cmath>
#include <cstdio>

namespace VQ2 {

namespace {

// Look-alikes, each group in its order of preference.
const std::vector<std::vector<uint32_t>>& substitutionGroups()
{
    static const std::vector<std::vector<uint32_t>> groups = {
        {0x0022, 0x00A8, 0x00BB, 0x201C, 0x201D, 0x2033, 0x275D, 0x275E, 0x301D, 0x301E},
        {0x0027, 0x0060, 0x00B4, 0x02BB, 0x02BC, 0x2018, 0x2019, 0x275B, 0x275C},
        {0x00BA, 0x00B0, 0x02DA, 0x030A, 0x2070, 0x2218},
        {0x002D, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0xFE58, 0xFE63, 0xFF0D},
    };
    return groups;
}

float fontFloat(const PropertyNode& node, const char* key)
{
    return stringToFloat(node.getString(key));
}

std::vector<uint32_t> fontCodePoints(const UTF8String& text)
{
    std::vector<uint32_t> out;
    for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it)
        out.push_back(it.codePoint);
    return out;
}

// The nodes of a vector, each with its index; elements that are not nodes are handed as null.
template <typename Visit> void forEachNode(const PropertyVector& vector, Visit&& visit)
{
    for (int32_t i = 0; i < vector.size(); ++i)
        visit(i, vector.getNodeAt(i).get());
}

// Kept at file scope because getColor returns a reference to it.
const Color kOpaqueBlack(1.0f, 0.0f, 0.0f, 0.0f);

} // namespace

BitmapFont::BitmapFont(const std::shared_ptr<PropertyNode>& definition, const std::shared_ptr<Image>& image)
    : m_Image(image), m_SubstitutionGroups(substitutionGroups()), m_Quad(std::make_shared<Quad>())
{
    // Without a definition the font keeps its member defaults, and no fallback glyph is worked
    // out.
    if (!definition)
        return;
    const PropertyNode& font = *definition;
    if (font.hasProperty("charspacing"))
        m_CharSpacing = fontFloat(font, "charspacing");
    if (font.hasProperty("spacewidth")) {
        const float w = fontFloat(font, "spacewidth");
        // The plain and the no-break space share one width. These entries are made before "chars"
        // is read, so a space listed there replaces them.
        for (uint32_t space : {0x20u, 0xA0u}) {
            m_Glyphs[space].sw = w;
            m_Glyphs[space].width = w;
        }
        m_Glyphs[0x2002].sw = w;
        // The en space moves the pen half as far: 4 for a space width of 8.
        m_Glyphs[0x2002].width = w * 0.5f;
    }
    if (font.hasProperty("lineheight"))
        m_LineHeight = fontFloat(font, "lineheight");
    if (font.hasProperty("baseline"))
        m_Baseline = fontFloat(font, "baseline");
    if (std::shared_ptr<PropertyVector> chars = font.getVector("chars")) {
        forEachNode(*chars, [this](int32_t, const PropertyNode* entry) {
            if (!entry)
                return;
            Glyph& glyph = m_Glyphs[readGlyphCode(*entry)];
            glyph.width = fontFloat(*entry, "width");
            glyph.sw = fontFloat(*entry, "sw");
            glyph.sh = fontFloat(*entry, "sh");
            glyph.bx = fontFloat(*entry, "bx");
            glyph.by = fontFloat(*entry, "by");
            // ix and sx each stand for their pair: iy and sy are read only when the partner is
            // there, which is why checkDefinition refuses a lone one.
            if (entry->hasProperty("ix")) {
                glyph.ix = stringToInt(entry->getString("ix"));
                glyph.iy = stringToInt(entry->getString("iy"));
            }
            if (entry->hasProperty("sx")) {
                glyph.sx = fontFloat(*entry, "sx");
                glyph.sy = fontFloat(*entry, "sy");
            }
            // The lowest edge of any listed glyph; draw uses it for the height of the box that
            // stands for a missing character.
            if (glyph.by + glyph.sh > m_GlyphBottom)
                m_GlyphBottom = glyph.by + glyph.sh;
        });
    }
    // A pair given in both lists takes the manual value.
    for (const char* list : {"newkerning", "manualkerning"}) {
        if (std::shared_ptr<PropertyVector> kerning = font.getVector(list))
            readKerning(*kerning);
    }
    // Worked out last, since the mean of bx runs over the whole finished table. The fallback is
    // twice as wide as a space: a space width of 8 gives 16.
    float sum = 0.0f;
    for (const auto& entry : m_Glyphs)
        sum += entry.second.bx;
    Glyph fallback;
    fallback.bx = m_Glyphs.empty() ? 0.0f : sum / static_cast<float>(m_Glyphs.size());
    fallback.width = fallback.sw = 2.0f * findGlyph(0x20).width;
    m_DefaultGlyph = fallback;
}

BitmapFont::~BitmapFont() = default;

// Checks a definition without building a font. The constructor does not repeat these tests, so a
// definition that fails here would still be read there as far as it goes.
bool BitmapFont::checkDefinition(const PropertyNode& font, std::string& error)
{
    error.clear();
    // Checking goes on after a failure, but only the first message is kept.
    auto fail = [&error](const std::string& text) {
        if (error.empty())
            error = text;
    };
    // A number must be present, finite and begin with readable decimal text.
    auto number = [](const PropertyNode& node, const char* key) {
        return node.hasProperty(key) && std::isfinite(stringToFloat(node.getString(key))) &&
               !decimalPrefix(node.getString(key)).empty();
    };
    for (const char* key : {"charspacing", "spacewidth", "lineheight", "baseline"}) {
        if (font.hasProperty(key) && !number(font, key))
            fail(formatString("\"%s\" is no number", key));
    }
    std::shared_ptr<PropertyVector> chars = font.getVector("chars");
    if (!chars)
        fail("no \"chars\" list");
    if (!font.getVector("layers"))
        fail("no \"layers\" list");
    if (chars) {
        forEachNode(*chars, [&](int32_t i, const PropertyNode* entry) {
            if (!entry) {
                fail(formatString("entry %d of \"chars\" is no node", i));
                return;
            }
            const std::string c = entry->getString("c");
            const std::string where = formatString("entry %d of \"chars\" (\"%s\")", i, c.c_str());
            if (c.empty())
                fail(formatString("entry %d of \"chars\" has no \"c\"", i));
            for (const char* key : {"width", "sw", "sh", "bx", "by"}) {
                if (!number(*entry, key))
                    fail(where + formatString(" has no number \"%s\"", key));
            }
            // Zero sizes are allowed.
            if (fontFloat(*entry, "sw") < 0.0f || fontFloat(*entry, "sh") < 0.0f)
                fail(where + " has a negative size");
            // Only the presence of both is tested here, whereas sx and sy must also be numbers.
            if (entry->hasProperty("ix") != entry->hasProperty("iy"))
                fail(where + " has only one of \"ix\" and \"iy\"");
            if (entry->hasProperty("sx") && !(number(*entry, "sx") && number(*entry, "sy")))
                fail(where + " has \"sx\" without a number \"sy\"");
            if (!entry->hasProperty("sx") && entry->hasProperty("sy"))
                fail(where + " has \"sy\" without \"sx\"");
        });
    }
    for (const char* list : {"newkerning", "manualkerning"}) {
        std::shared_ptr<PropertyVector> kerning = font.getVector(list);
        if (!kerning)
            continue;
        forEachNode(*kerning, [&](int32_t i, const PropertyNode* entry) {
            // A kerning entry may leave "width" out; readKerning then takes it as 0.
            if (!entry || !entry->hasProperty("chars"))
                fail(formatString("entry %d of \"%s\" has no \"chars\"", i, list));
            else if (entry->hasProperty("width") && !number(*entry, "width"))
                fail(formatString("entry %d of \"%s\" has a \"width\" that is no number", i, list));
        });
    }
    return error.empty();
}

uint32_t BitmapFont::readGlyphCode(const PropertyNode& character)
{
    const std::string text = character.getString("c");
    if (text.empty())
        return 0;
    // A leading # marks a code given as a number; the text is passed on with the # still in front.
    if (text[0] == '#')
        return static_cast<uint32_t>(stringToInt(text));
    // The first character, decoded from UTF-8; a broken sequence gives its first byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = bytes[0];
    int length = 1;
    uint32_t code = lead;
    // The lead byte gives the sequence length and the top bits of the code. Stray continuation
    // bytes and leads from 0xF8 up keep length 1 and are returned as they are.
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        code = lead & 0x07u;
    } else if (lead >= 0xE0) {
        length = lead < 0xF0 ? 3 : 1;
        code = lead < 0xF0 ? lead & 0x0Fu : lead;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    }
    if (length == 1 || text.size() < size_t(length))
        return lead;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0u) != 0x80u)
            return lead;
        // Each following byte adds six bits: E2 80 99 goes from 0x2 to 0x80 to 0x2019.
        code = (code << 6) | (bytes[i] & 0x3Fu);
    }
    return code;
}

// Characters that draw never paints and that substituteChar accepts without a glyph. One that has
// no entry in the table is measured with the fallback glyph.
bool BitmapFont::isSpaceLike(uint32_t c)
{
    return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// In each comma-separated piece the first character is the left one and every later character is a
// right one: "AVW" sets the same value for A before V and A before W. An unreadable left character
// drops its piece, an unreadable right one only itself.
void BitmapFont::readKerning(const PropertyVector& list)
{
    forEachNode(list, [this](int32_t, const PropertyNode* entry) {
        if (!entry)
            return;
        // A missing width stores 0, which lets a manual entry cancel a pair from "newkerning".
        const float value = entry->hasProperty("width") ? fontFloat(*entry, "width") : 0.0f;
        VQVector<UTF8String> pieces;
        UTF8String(entry->getString("chars")).split(pieces, ",", false);
        for (const UTF8String& text : pieces) {
            const std::vector<uint32_t> piece = fontCodePoints(text);
            if (piece.size() < 2)
                continue;
            size_t i = 0;
            uint32_t left = 0;
            if (!parseKerningChar(piece, i, left))
                continue;
            for (++i; i < piece.size(); ++i) {
                uint32_t right = 0;
                if (parseKerningChar(piece, i, right))
                    m_Glyphs[left].kerning[right] = value;
            }
        }
    });
}

// Reads one character at i, either plain or as #hex;, and leaves i on its last element so that the
// caller's ++i reaches the next. In "#2019;A" the digits give 0x2019 and i stops on the semicolon
// at 5. A missing semicolon takes the rest of the piece as digits, which ends the caller's loop.
bool BitmapFont::parseKerningChar(const std::vector<uint32_t>& piece, size_t& i, uint32_t& codePoint)
{
    if (piece[i] != '#') {
        codePoint = piece[i];
        return true;
    }
    ++i;
    std::string digits;
    while (i < piece.size() && piece[i] != ';') {
        // Only ASCII can be a digit; anything else ends what "%x" would read.
        digits += piece[i] < 0x80 ? static_cast<char>(piece[i]) : '\x01';
        ++i;
    }
    unsigned int value = 0;
    if (std::sscanf(digits.c_str(), "%x", &value) != 1)
        return false;
    codePoint = value;
    return true;
}

// The colour of the layer added last, which draw paints first, beneath the others.
const Color& BitmapFont::getColor() const
{
    return m_Layers.empty() ? kOpaqueBlack : m_Layers.back()->color;
}

void BitmapFont::addLayer(const std::shared_ptr<FontLayer>& layer)
{
    if (!layer)
        return;
    m_Layers.push_back(layer);
    // m_Padding only grows, so it is the widest padding among the layers unless it started out
    // larger.
    if (layer->padding > m_Padding)
        m_Padding = layer->padding;
}

// Gives the character whose glyph should be used, or 0 when the font can show neither it nor a
// look-alike. Printable ASCII comes back unchanged even without a glyph, so callers must not take
// a nonzero result as proof of one.
uint32_t BitmapFont::substituteChar(uint32_t c) const
{
    if (c >= 32 && c <= 126)
        return c;
    if (isSpaceOrHasGlyph(c))
        return c;
    for (const std::vector<uint32_t>& group : m_SubstitutionGroups) {
        bool member = false;
        for (uint32_t g : group)
            member = member || g == c;
        if (!member)
            continue;
        // The group's order decides, not closeness to c: for 0x2014 a font holding both 0x002D and
        // 0x2013 gives 0x002D.
        for (uint32_t g : group) {
            if (m_Glyphs.count(g))
                return g;
        }
    }
    return 0;
}

bool BitmapFont::isSpaceOrHasGlyph(uint32_t c) const
{
    return isSpaceLike(c) || m_Glyphs.count(c) != 0;
}

// Gives a valid reference whatever the character: the fallback glyph stands in when substitution
// fails or when an ASCII character has no entry.
const Glyph& BitmapFont::findGlyph(uint32_t c) const
{
    const uint32_t s = substituteChar(c);
    if (s == 0)
        return m_DefaultGlyph;
    auto found = m_Glyphs.find(s);
    return found == m_Glyphs.end() ? m_DefaultGlyph : found->second;
}

// The next character is looked up as given, without substitution.
float BitmapFont::getKerning(const Glyph& glyph, uint32_t next) const
{
    if (glyph.kerning.empty())
        return 0.0f;
    auto found = glyph.kerning.find(next);
    return found == glyph.kerning.end() ? 0.0f : found->second;
}

// Hands the sink one box per character of the range, in order. A negative first starts at 0, and a
// count that is negative or too large runs to the end: in a text of 5, first 3 with count 9 gives
// 2 boxes. The pen starts at the padding even for a range in mid-text, as if the range began the
// line.
template <typename Sink>
void BitmapFont::walkGlyphs(const UTF8String& text, float extraSpacing, int first, int count, Sink&& sink) const
{
    const int n = text.length();
    if (first < 0)
        first = 0;
    if (first >= n)
        return;
    if (count < 0 || first + count > n)
        count = n - first;
    if (count <= 0)
        return;
    const float pad = getPadding();
    const float spacing = m_CharSpacing + extraSpacing;
    float pen = pad, prevRight = 0.0f;
    UTF8String::Iterator it = text.iteratorAt(first);
    for (int k = first; k < first + count; ++k) {
        const uint32_t c = it.codePoint;
        ++it;
        // This looks at the whole text, not the range, so the last character of a range in
        // mid-text still counts as having a successor.
        const bool hasNext = !it.atEnd();
        const Glyph& g = findGlyph(c);
        GlyphBox box;
        float w = g.sw;
        // A space's own width is counted from the right edge of the glyph before it, not from the
        // pen. With the pen at 20, that edge at 18 and sw 5, w is 3 and, with no bearing, the
        // space ends at 23, which is 18 + 5.
        if (isSpaceLike(c))
            w = g.sw + (prevRight - pen);
        // The text's first character sits flush at the pen, and its bearing comes off the pen
        // instead. With padding 2, bx 3, width 10 and spacing 1 the box starts at 2 and the pen
        // goes to -1, then to 10.
        if (k == 0) {
            box.x = pen;
            pen -= g.bx;
        } else {
            box.x = pen + g.bx;
        }
        box.y = g.by + pad;
        box.advanceEnd = pen + g.width + spacing;
        box.right = box.x + w + pad;
        // The trailing padding counts only for the last character of the text.
        box.innerRight = hasNext ? box.right - pad : box.right;
        sink(box);
        pen += g.width + spacing;
        // Kerning is added after the box has been handed out, so it shifts the next glyph but is
        // never part of this one's advanceEnd.
        if (hasNext)
            pen += getKerning(g, it.codePoint);
        prevRight = box.x + g.sw;
    }
}

// Adds to out without clearing it, so a layout must start empty for its boxes to match the
// characters by index.
void BitmapFont::layoutGlyphs(const UTF8String& text, GlyphLayout& out, float extraSpacing, int first, int count)
{
    walkGlyphs(text, extraSpacing, first, count, [&out](const GlyphBox& box) {
        out.boxes.push_back(box);
        out.maxRight = std::max(out.maxRight, box.right);
        out.maxAdvanceEnd = std::max(out.maxAdvanceEnd, box.advanceEnd);
        out.maxInnerRight = std::max(out.maxInnerRight, box.innerRight);
    });
}

// The value of which picks one of the three maxima; any other value gives 0. The maxima start at
// 0, so a range lying wholly left of it also measures 0.
float BitmapFont::measureText(const UTF8String& text, float extraSpacing, int which, int first, int count)
{
    // The maxima alone: measuring keeps no boxes.
    float maxima[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    walkGlyphs(text, extraSpacing, first, count, [&](const GlyphBox& box) {
        any = true;
        maxima[kMaxRight] = std::max(maxima[kMaxRight], box.right);
        maxima[kMaxAdvanceEnd] = std::max(maxima[kMaxAdvanceEnd], box.advanceEnd);
        maxima[kMaxInnerRight] = std::max(maxima[kMaxInnerRight], box.innerRight);
    });
    // An empty range inside a text still has a pen position, the padding it would start from; an
    // empty text measures 0.
    if (!any)
        return !text.empty() && which == kMaxAdvanceEnd ? getPadding() : 0.0f;
    return which >= 0 && which < 3 ? maxima[which] : 0.0f;
}

// Sets the size and texture corners of one glyph in one layer. False means the layer has a
// position list without this character, and draw then leaves the glyph out of that layer.
// layerIndex must name an existing layer.
bool BitmapFont::setupGlyphQuad(Quad& quad, uint32_t codePoint, int layerIndex) const
{
    const FontLayer& layer = *m_Layers[layerIndex];
    const Glyph& g = findGlyph(codePoint);
    const float p = layer.padding;
    float x0, y0;
    if (!layer.positions.empty()) {
        const std::pair<float, float>* position = layer.findPosition(codePoint);
        if (!position)
            return false;
        x0 = position->first;
        y0 = position->second;
    } else {
        // Without a position list each earlier cell in the row or column has added padding on both
        // sides. With sx 30, ix 3 and padding 2 the cell starts at 30 + 3 * 4 = 42; with sw 10 it
        // ends at 56, so in an atlas 112 wide u runs from 0.375 to 0.5.
        x0 = static_cast<float>(g.ix) * 2.0f * p + g.sx;
        y0 = static_cast<float>(g.iy) * 2.0f * p + g.sy;
    }
    const float x1 = x0 + g.sw + 2.0f * p, y1 = y0 + g.sh + 2.0f * p;
    const Image* atlas = layer.image ? layer.image.get() : m_Image.get();
    const std::shared_ptr<ImageFrame> frame = atlas ? atlas->getFirstFrame() : nullptr;
    const float w = frame ? static_cast<float>(frame->getWidth()) : 0.0f;
    const float h = frame ? static_cast<float>(frame->getHeight()) : 0.0f;
    float uLeft = 0.0f, uRight = 0.0f, vTop = 0.0f, vBottom = 0.0f;
    // With no frame or an empty one the texture coordinates stay 0, which avoids dividing by zero;
    // the quad still gets its size.
    if (w != 0.0f && h != 0.0f) {
        uLeft = x0 / w;
        uRight = x1 / w;
        vTop = y0 / h;
        vBottom = y1 / h;
    }
    quad.bounds = RectangleF(0.0f, 0.0f, g.sw + 2.0f * p, g.sh + 2.0f * p);
    quad.rebuildFromBounds();
    // The corners run top left, top right, bottom right, bottom left.
    quad.vertex[0].u = uLeft, quad.vertex[0].v = vTop;
    quad.vertex[1].u = uRight, quad.vertex[1].v = vTop;
    quad.vertex[2].u = uRight, quad.vertex[2].v = vBottom;
    quad.vertex[3].u = uLeft, quad.vertex[3].v = vBottom;
    return true;
}

// Judged by the first layer's image, or the font's own when that layer has none; the other layers
// are not looked at.
bool BitmapFont::usesMaskImage() const
{
    const Image* image = !m_Layers.empty() && m_Layers[0]->image ? m_Layers[0]->image.get() : m_Image.get();
    const std::shared_ptr<ImageFrame> frame = image ? image->getFirstFrame() : nullptr;
    return frame && frame->imageData && frame->imageData->maskOnly;
}

void BitmapFont::draw(Graphics& graphics, const TextBlock& block)
{
    if (m_Layers.empty())
        return;
    // Positions do not depend on the layer, so each line is laid out once and shared by all of
    // them.
    std::vector<GlyphLayout> layouts(static_cast<size_t>(block.lines.size()));
    for (int32_t i = 0; i < block.lines.size(); ++i)
        layoutGlyphs(block.lines[i].text, layouts[static_cast<size_t>(i)], block.charSpacing, 0, -1);
    // Each glyph moves the drawing position to itself and the pivot back by as much, so that a
    // rotated or scaled label still turns about its own pivot.
    const AnchorPoint savedPivot = graphics.getPivot();
    const float originX = graphics.getX(), originY = graphics.getY();
    // Resizing keeps the flags of earlier draws, so a layer without an image is logged once and
    // not at every draw.
    m_ReportedLayers.resize(static_cast<size_t>(m_Layers.size()), false);
    // From the last layer to the first, so that layer 0 ends up on top.
    for (int layerIndex = m_Layers.size() - 1; layerIndex >= 0; --layerIndex) {
        const FontLayer& layer = *m_Layers[layerIndex];
        const std::shared_ptr<Image>& atlas = layer.image ? layer.image : m_Image;
        if (!atlas) {
            if (!m_ReportedLayers[static_cast<size_t>(layerIndex)])
                logFormat("Font layer %d has no image.\n", layerIndex);
            m_ReportedLayers[static_cast<size_t>(layerIndex)] = true;
            continue;
        }
        const std::shared_ptr<ImageFrame> frame = atlas->getFirstFrame();
        graphics.setImageFrame(frame);
        // A mask has no colours of its own and takes the block's colour for this layer, or the
        // layer's when the block has none. Other images are drawn with white so that their own
        // colours show.
        if (frame && frame->imageData && frame->imageData->maskOnly)
            graphics.setColorRGB(layerIndex < block.layerColors.size() ? block.layerColors[layerIndex] : layer.color);
        else
            graphics.setColorRGB(Color::white);
        const float p = layer.padding;
        for (int32_t lineIndex = 0; lineIndex < block.lines.size(); ++lineIndex) {
            const TextLine& line = block.lines[lineIndex];
            const GlyphLayout& layout = layouts[static_cast<size_t>(lineIndex)];
            int k = 0;
            // k must step for skipped characters too, since the layout holds a box for each
            // character, spaces included.
            for (UTF8String::Iterator it = line.text.iteratorAt(0); !it.atEnd(); ++it, ++k) {
                const uint32_t s = substituteChar(it.codePoint);
                if (isSpaceLike(s) || k >= layout.boxes.size())
                    continue;
                // The boxes include the font's padding, while a layer's quad includes only its
                // own. Taking p off lines the layers up: with padding 4, quads of padding 4 and 1
                // start at 0 and 3, and both glyphs begin at 4.
                const float gx = line.x - p + layout.boxes[k].x, gy = line.y - p + layout.boxes[k].y;
                if (s != 0 && !setupGlyphQuad(*m_Quad, s, layerIndex))
                    continue;
                // Position and pivot add up to the same point for each glyph: with a pivot at 50
                // and gx 30, the pivot becomes 20 and the position moves on by 30.
                graphics.setPivotXY(savedPivot.x - gx, savedPivot.y - gy);
                graphics.setPosition(originX + gx, originY + gy);
                if (s != 0) {
                    graphics.setQuad(m_Quad);
                    graphics.drawImage();
                } else {
                    // A box stands for a character the font cannot show.
                    graphics.fillRect(RectangleF(1.0f, 1.0f, m_DefaultGlyph.width + 2.0f * p - 1.0f,
                                                 m_GlyphBottom + 2.0f * p - 1.0f));
                }
            }
        }
    }
    // Position and pivot are put back for the caller; the colour and image frame stay as the last
    // drawn layer set them.
    graphics.setPosition(originX, originY);
    graphics.setPivotXY(savedPivot.x, savedPivot.y);
}

} // namespace VQ2
