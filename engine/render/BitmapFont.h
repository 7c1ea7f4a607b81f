#pragma once

#include "core/VQVector.h"
#include "geometry/Color.h"
#include "render/Font.h"
#include "render/Glyph.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VQ2 {

class FontLayer;
class Image;
class PropertyNode;
class PropertyVector;
class Quad;
struct GlyphBox;

// A font of glyph images cut from atlases: glyph records with kerning, line metrics, and one or
// more layers (fill, outline, shadow) drawn on top of one another, layer 0 last. Characters the
// font lacks take a look-alike from four substitution groups, failing that a default glyph. The
// font resource builds it from a definition file and appends its layers; labels draw with it.
class BitmapFont : public Font {
public:
    // The "font" node of a definition and the font's own atlas (may be empty). Missing values
    // read as 0: check the definition first (checkDefinition) to refuse a malformed one.
    BitmapFont(const std::shared_ptr<PropertyNode>& definition, const std::shared_ptr<Image>& image);
    ~BitmapFont() override;

    // Whether a definition has what the font needs: "chars" and "layers" vectors; every
    // character with a non-empty "c" and numbers for width, sw, sh, bx and by (sizes not
    // negative), "iy" beside "ix" and "sy" beside "sx"; every kerning entry with its "chars".
    // False with the first fault described in `error`.
    static bool checkDefinition(const PropertyNode& definition, std::string& error);

    // The code of a character entry's "c": a text starting with "#" is read as a number ("#"
    // and hexadecimal digits; no digits give 0), any other gives its first (UTF-8) character.
    static uint32_t readGlyphCode(const PropertyNode& character);
    // The space-like characters: laid out, never drawn, always present.
    static bool isSpaceLike(uint32_t codePoint);

    // Font.
    void draw(Graphics& graphics, const TextBlock& block) override;
    float measureText(const UTF8String& text, float extraSpacing, int which, int first, int count) override;
    void layoutGlyphs(const UTF8String& text, GlyphLayout& out, float extraSpacing, int first, int count) override;
    bool hasChar(uint32_t codePoint) override { return substituteChar(codePoint) != 0; }
    bool getPrimaryFlag() const override { return m_PrimaryFlag; }
    void setPrimaryFlag(bool on) override { m_PrimaryFlag = on; }
    bool getSecondaryFlag() const override { return m_SecondaryFlag; }
    float getHeight() const override { return 2.0f * m_Padding + m_GlyphBottom; }
    float getBaseline() const override { return m_Baseline; }
    float getCharSpacing() const override { return m_CharSpacing; }
    float getLineHeight() const override { return m_LineHeight > 0.0f ? m_LineHeight : getHeight(); }
    const Color& getColor() const override;
    bool hasOwnColors() const override { return !usesMaskImage(); }
    int getLayerCount() const override { return m_Layers.size(); }
    float getPadding() const override { return m_Padding; }

    // Appends a layer and raises the padding to its padding.
    void addLayer(const std::shared_ptr<FontLayer>& layer);
    // The caller keeps the index below getLayerCount.
    const std::shared_ptr<FontLayer>& getLayer(int index) const { return m_Layers[index]; }
    const std::shared_ptr<Image>& getImage() const { return m_Image; }

    // The record that draws a character: that of its substitute, else the default glyph.
    const Glyph& findGlyph(uint32_t codePoint) const;
    // The character itself when the font can show it (printable ASCII and space-like characters
    // always count), else the first look-alike of its group that has a record, else 0.
    uint32_t substituteChar(uint32_t codePoint) const;
    bool isSpaceOrHasGlyph(uint32_t codePoint) const;
    float getKerning(const Glyph& glyph, uint32_t next) const;
    const Glyph& getDefaultGlyph() const { return m_DefaultGlyph; }
    float getGlyphBottom() const { return m_GlyphBottom; }
    // Makes the quad one glyph of one layer: its padded image at (0, 0) with the texture
    // coordinates of that image in the layer's atlas. False (quad untouched) when the layer
    // lists its own positions and not this character's.
    bool setupGlyphQuad(Quad& quad, uint32_t codePoint, int layer) const;
    // Whether the glyph images are masks: those of layer 0, else the font's own.
    bool usesMaskImage() const;

private:
    // Lays out the range of characters, handing each box to `sink`; the shared walk of
    // layoutGlyphs and measureText.
    template <typename Sink>
    void walkGlyphs(const UTF8String& text, float extraSpacing, int first, int count, Sink&& sink) const;
    void readKerning(const PropertyVector& list);
    // One character of a kerning piece at `i`: itself, or "#" and hexadecimal digits up to ";"
    // (i is left on the ";"). False when the digits read nothing.
    static bool parseKerningChar(const std::vector<uint32_t>& piece, size_t& i, uint32_t& codePoint);

    std::shared_ptr<Image> m_Image;
    VQVector<std::shared_ptr<FontLayer>> m_Layers;
    std::unordered_map<uint32_t, Glyph> m_Glyphs;
    float m_CharSpacing = 0.0f;
    float m_LineHeight = 0.0f;
    float m_GlyphBottom = 0.0f;
    float m_Baseline = 0.0f;
    bool m_SecondaryFlag = false;
    bool m_PrimaryFlag = true;
    float m_Padding = 0.0f;
    Glyph m_DefaultGlyph;
    std::vector<std::vector<uint32_t>> m_SubstitutionGroups;
    std::shared_ptr<Quad> m_Quad;
    // Layers already reported as having no image, so a missing atlas is logged once.
    std::vector<bool> m_ReportedLayers;
};

} // namespace VQ2
