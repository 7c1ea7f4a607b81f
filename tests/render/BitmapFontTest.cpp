#include "render/BitmapFont.h"
#include "core/PropertyStore.h"
#include "core/UTF8String.h"
#include "geometry/Quad.h"
#include "render/FontLayer.h"
#include "render/GlyphLayout.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/TextBlock.h"
#include "render/recording/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace VQ2;

namespace {

// A font of round numbers: padding comes from the layers the tests add. "A" kerns toward "B"
// by -2 in the generated list and -3 in the manual one; the left double quote kerns toward
// "B"; a kerning pair gives "é" a record of its own.
const char* kDefinition = R"(<root><Font id="font" spacewidth="4" charspacing="1" lineheight="0" baseline="9">
  <Vector id="chars">
    <Char c="A" width="10" sw="8" sh="12" bx="1" by="2" ix="0" iy="0" sx="0" sy="0"/>
    <Char c="B" width="9" sw="7" sh="12" bx="2" by="2" ix="1" iy="0" sx="9" sy="0"/>
    <Char c="j" width="5" sw="4" sh="15" bx="-1" by="4" ix="2" iy="0" sx="17" sy="0"/>
    <Char c="-" width="6" sw="5" sh="2" bx="0" by="8" ix="3" iy="0" sx="22" sy="0"/>
    <Char c="#201C" width="6" sw="6" sh="4" bx="0" by="1" ix="4" iy="0" sx="28" sy="0"/>
  </Vector>
  <Vector id="newkerning">
    <Pair width="-2" chars="AB,BA#2c;"/>
    <Pair width="5" chars="#201c;B"/>
    <Pair chars="#zz;AB,A#q;B"/>
  </Vector>
  <Vector id="manualkerning">
    <Pair width="-3" chars="AB"/>
    <Pair width="7" chars="A-"/>
    <Pair width="-1" chars="#e9;q"/>
  </Vector>
  <Vector id="layers"/>
</Font></root>)";

std::shared_ptr<BitmapFont> makeFont(const std::string& xml = kDefinition,
                                     const std::shared_ptr<Image>& image = std::shared_ptr<Image>())
{
    PropertyStore store;
    EXPECT_TRUE(store.parse(xml));
    return std::make_shared<BitmapFont>(store.getNode("font"), image);
}

std::shared_ptr<FontLayer> layer(float padding, uint32_t argb, const std::shared_ptr<Image>& image = nullptr)
{
    Color color;
    color.setARGB(argb);
    return std::make_shared<FontLayer>(color, padding, image);
}

GlyphLayout layOut(BitmapFont& font, const char* text, int first = 0, int count = -1, float extra = 0.0f)
{
    GlyphLayout layout;
    font.layoutGlyphs(UTF8String(text), layout, extra, first, count);
    return layout;
}

} // namespace

TEST(BitmapFontDefinition, RecordsMetricsAndDefaultGlyph)
{
    std::shared_ptr<BitmapFont> font = makeFont();
    const Glyph& a = font->findGlyph('A');
    EXPECT_FLOAT_EQ(a.width, 10.0f);
    EXPECT_FLOAT_EQ(a.sw, 8.0f);
    EXPECT_FLOAT_EQ(a.by, 2.0f);
    EXPECT_EQ(font->findGlyph('B').ix, 1);
    EXPECT_FLOAT_EQ(font->findGlyph('B').sx, 9.0f);
    // The spaces come from "spacewidth"; the en space advances by half of it.
    EXPECT_FLOAT_EQ(font->findGlyph(0x20).width, 4.0f);
    EXPECT_FLOAT_EQ(font->findGlyph(0xA0).sw, 4.0f);
    EXPECT_FLOAT_EQ(font->findGlyph(0x2002).sw, 4.0f);
    EXPECT_FLOAT_EQ(font->findGlyph(0x2002).width, 2.0f);
    EXPECT_FLOAT_EQ(font->getGlyphBottom(), 19.0f) << "j: by 4 + sh 15";
    EXPECT_FLOAT_EQ(font->getCharSpacing(), 1.0f);
    EXPECT_FLOAT_EQ(font->getBaseline(), 9.0f);
    // Without layers: no padding, line height 0 means the height.
    EXPECT_FLOAT_EQ(font->getHeight(), 19.0f);
    EXPECT_FLOAT_EQ(font->getLineHeight(), 19.0f);
    EXPECT_EQ(font->getColor(), Color(1.0f, 0.0f, 0.0f, 0.0f)) << "opaque black without layers";

    // The default glyph: the mean bearing of all eight records (A, B, j, -, the quote, the three
    // spaces and the é a kerning pair made), twice the space's advance.
    const Glyph& fallback = font->getDefaultGlyph();
    EXPECT_FLOAT_EQ(fallback.bx, (1.0f + 2.0f - 1.0f) / 9.0f);
    EXPECT_FLOAT_EQ(fallback.sw, 8.0f);
    EXPECT_FLOAT_EQ(fallback.width, 8.0f);
    EXPECT_EQ(&font->findGlyph(0x4E00), &fallback);
    EXPECT_EQ(&font->findGlyph('Q'), &fallback) << "printable ASCII without a record";

    // A "chars" entry for the space replaces what "spacewidth" gave it.
    std::shared_ptr<BitmapFont> spaced = makeFont(R"(<root><Font id="font" spacewidth="4"><Vector id="chars">
                 <Char c="#20" width="6" sw="3" sh="0" bx="0" by="0"/></Vector><Vector id="layers"/></Font></root>)");
    EXPECT_FLOAT_EQ(spaced->findGlyph(0x20).width, 6.0f);
    EXPECT_FLOAT_EQ(spaced->getLineHeight(), 0.0f) << "an empty font is 0 high";
}

TEST(BitmapFontDefinition, KerningPairsAndSubstitutes)
{
    std::shared_ptr<BitmapFont> font = makeFont();
    struct Pair {
        uint32_t left, right;
        float value;
    };
    const Pair pairs[] = {
        {'A', 'B', -3.0f},                      // the manual list overrides the generated one
        {'B', 'A', -2.0f},   {'B', ',', -2.0f}, // "#2c;" is a comma
        {0x201C, 'B', 5.0f}, {'A', '-', 7.0f},
        {0xE9, 'q', -1.0f},  {'A', 'q', 0.0f}, // "#q;" reads no digits: skipped, and the piece goes on
        {'B', 'B', 0.0f},
    };
    for (const Pair& p : pairs)
        EXPECT_FLOAT_EQ(font->getKerning(font->findGlyph(p.left), p.right), p.value) << p.left << "-" << p.right;

    struct Substitute {
        uint32_t asked, drawn;
    };
    const Substitute substitutes[] = {
        {'Q', 'Q'},                                                  // printable ASCII is always itself
        {0x3000, 0x3000},                                            // so is a space-like character
        {0xE9, 0xE9},                                                // the kerning pair made a record
        {0x201D, 0x201C},                                            // the first quote of the group that has a record
        {0x00BB, 0x201C}, {0x2013, '-'}, {0xFF0D, '-'}, {0x2019, 0}, // no single quote has a record
        {0x4E00, 0},
    };
    for (const Substitute& s : substitutes) {
        EXPECT_EQ(font->substituteChar(s.asked), s.drawn) << std::hex << s.asked;
        EXPECT_EQ(font->hasChar(s.asked), s.drawn != 0) << std::hex << s.asked;
    }
    EXPECT_FALSE(font->isSpaceOrHasGlyph('Q'));
    EXPECT_TRUE(font->isSpaceOrHasGlyph(0x202F));
}

TEST(BitmapFontLayout, BoxesFollowPenBearingSpacingAndKerning)
{
    std::shared_ptr<BitmapFont> font = makeFont();
    font->addLayer(layer(1.0f, 0xFF000000u));
    font->addLayer(layer(2.0f, 0xFF000000u));
    ASSERT_FLOAT_EQ(font->getPadding(), 2.0f) << "the largest layer padding";

    // "AB": the pen starts at the padding; the first glyph's bearing is cancelled; A kerns to B.
    GlyphLayout ab = layOut(*font, "AB");
    ASSERT_EQ(ab.boxes.size(), 2);
    EXPECT_FLOAT_EQ(ab.boxes[0].x, 2.0f);
    EXPECT_FLOAT_EQ(ab.boxes[0].y, 4.0f);
    EXPECT_FLOAT_EQ(ab.boxes[0].advanceEnd, 12.0f);
    EXPECT_FLOAT_EQ(ab.boxes[0].right, 12.0f);
    EXPECT_FLOAT_EQ(ab.boxes[0].innerRight, 10.0f) << "another character follows";
    EXPECT_FLOAT_EQ(ab.boxes[1].x, 11.0f) << "pen 1 + 10 + 1 - 3, bearing 2";
    EXPECT_FLOAT_EQ(ab.boxes[1].right, 20.0f);
    EXPECT_FLOAT_EQ(ab.boxes[1].innerRight, 20.0f) << "the last character";
    EXPECT_FLOAT_EQ(ab.maxAdvanceEnd, 19.0f);

    // A range that starts later keeps the bearing; its innerRight still looks at the whole text.
    GlyphLayout b = layOut(*font, "AB", 1, 5);
    ASSERT_EQ(b.boxes.size(), 1);
    EXPECT_FLOAT_EQ(b.boxes[0].x, 4.0f);
    EXPECT_FLOAT_EQ(layOut(*font, "AB", 0, 1).maxInnerRight, 10.0f);

    // A space advances but its box reaches back to the previous glyph's right edge.
    GlyphLayout spaced = layOut(*font, "A B");
    ASSERT_EQ(spaced.boxes.size(), 3);
    EXPECT_FLOAT_EQ(spaced.boxes[1].x, 12.0f);
    EXPECT_FLOAT_EQ(spaced.boxes[1].right, 16.0f) << "4 + (10 - 12) wide, plus the padding";
    EXPECT_FLOAT_EQ(spaced.boxes[2].x, 19.0f);
    // The en space moves the pen by half the space width.
    EXPECT_FLOAT_EQ(layOut(*font, "A\xE2\x80\x82"
                                  "B")
                        .boxes[2]
                        .x,
                    17.0f);
    // Kerning: from the substitute's record, toward the next character as written.
    EXPECT_FLOAT_EQ(layOut(*font, "\xE2\x80\x9D"
                                  "B")
                        .boxes[1]
                        .x,
                    2.0f + 6.0f + 1.0f + 5.0f + 2.0f);
    EXPECT_FLOAT_EQ(layOut(*font, "A\xE2\x80\x93").boxes[1].x, 1.0f + 10.0f + 1.0f) << "no A-to-en-dash pair";
    // Extra spacing adds to the font's own.
    EXPECT_FLOAT_EQ(layOut(*font, "AB", 0, -1, 2.5f).boxes[1].x, 13.5f);
}

TEST(BitmapFontLayout, MeasuresRangesAndExtents)
{
    std::shared_ptr<BitmapFont> font = makeFont();
    font->addLayer(layer(2.0f, 0xFF000000u));
    struct Case {
        const char* text;
        int which, first, count;
        float expected;
    };
    const Case cases[] = {
        {"AB", Font::kMaxRight, 0, -1, 20.0f},
        {"AB", Font::kMaxAdvanceEnd, 0, -1, 19.0f},
        {"AB", Font::kMaxInnerRight, 0, -1, 20.0f},
        {"AB", Font::kMaxRight, 0, 1, 12.0f},
        {"AB", Font::kMaxInnerRight, 0, 1, 10.0f},
        {"AB", Font::kMaxRight, -4, 1, 12.0f}, // a negative first counts from 0
        {"AB", Font::kMaxRight, 1, 99, 13.0f}, // a count past the end stops there
        {"", Font::kMaxRight, 0, -1, 0.0f},    // an empty text measures 0 every way
        {"", Font::kMaxAdvanceEnd, 0, -1, 0.0f},
        {"AB", Font::kMaxAdvanceEnd, 2, -1, 2.0f}, // an empty range: the padding for extent 1
        {"AB", Font::kMaxRight, 2, -1, 0.0f},
        {"AB", Font::kMaxRight, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(font->measureText(UTF8String(c.text), 0.0f, c.which, c.first, c.count), c.expected)
            << c.text << " which " << c.which << " from " << c.first << " count " << c.count;
}

TEST(BitmapFontDrawing, GlyphQuadsTakeTheirPlaceInTheLayerAtlas)
{
    RecordingRenderer renderer;
    ASSERT_EQ(renderer.createDevice(), 0);
    std::shared_ptr<BitmapFont> font = makeFont();
    font->addLayer(layer(2.0f, 0xFF000000u, renderer.createImage("atlas", 48, 32, false)));
    std::shared_ptr<FontLayer> listed = layer(1.0f, 0xFF000000u, renderer.createImage("listed", 40, 40, false));
    listed->positions['B'] = {30.0f, 5.0f};
    font->addLayer(listed);

    // The grid: column 1 lies after the first glyph's padded cell (2 x padding).
    Quad quad;
    ASSERT_TRUE(font->setupGlyphQuad(quad, 'B', 0));
    EXPECT_FLOAT_EQ(quad.getBounds().width, 11.0f);
    EXPECT_FLOAT_EQ(quad.getBounds().height, 16.0f);
    EXPECT_FLOAT_EQ(quad.vertex[0].u, 13.0f / 48.0f);
    EXPECT_FLOAT_EQ(quad.vertex[2].u, 24.0f / 48.0f);
    EXPECT_FLOAT_EQ(quad.vertex[0].v, 0.0f);
    EXPECT_FLOAT_EQ(quad.vertex[2].v, 0.5f);
    // A layer with its own positions; a character it does not list is not drawn in it.
    ASSERT_TRUE(font->setupGlyphQuad(quad, 'B', 1));
    EXPECT_FLOAT_EQ(quad.vertex[0].u, 30.0f / 40.0f);
    EXPECT_FLOAT_EQ(quad.vertex[3].v, (5.0f + 12.0f + 2.0f) / 40.0f);
    EXPECT_FALSE(font->setupGlyphQuad(quad, 'A', 1));
}

namespace {

// Three mask layers of different paddings and colours, drawn into the recording renderer.
class BitmapFontDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        graphics = renderer.getWindowGraphics();
        font = makeFont();
        const uint32_t colors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<Image> atlas = renderer.createImage("layer" + std::to_string(i), 64, 32, false);
            atlas->getFirstFrame()->imageData->maskOnly = true;
            atlases[i] = atlas->getFirstFrame()->imageData.get();
            font->addLayer(layer(static_cast<float>(i + 1), colors[i], atlas));
        }
    }
    void draw(const TextBlock& block, float x, float y)
    {
        graphics->begin();
        graphics->reset();
        graphics->setPosition(x, y);
        font->draw(*graphics, block);
        graphics->end();
    }
    static TextBlock blockOf(const char* text)
    {
        TextBlock block;
        TextLine line;
        line.text = UTF8String(text);
        block.lines.push_back(line);
        return block;
    }

    RecordingRenderer renderer;
    std::shared_ptr<Graphics> graphics;
    std::shared_ptr<BitmapFont> font;
    ImageData* atlases[3] = {};
};

} // namespace

TEST_F(BitmapFontDrawTest, LayersDrawFromTheLastUpInTheirOwnOrTheBlocksColours)
{
    TextBlock block = blockOf("A B");
    Color white;
    Color yellow(1.0f, 1.0f, 1.0f, 0.0f);
    block.layerColors.push_back(white);
    block.layerColors.push_back(yellow);
    draw(block, 100.0f, 50.0f);
    // One draw per layer (the space draws nothing), layer 2 first, layer 0 on top.
    ASSERT_EQ(renderer.draws.size(), 3u);
    const uint32_t expected[3] = {0xFF0000FFu, 0xFFFFFF00u, 0xFFFFFFFFu};
    for (int i = 0; i < 3; ++i) {
        const RecordingRenderer::Draw& d = renderer.draws[static_cast<size_t>(i)];
        EXPECT_EQ(d.texture.get(), atlases[2 - i]);
        ASSERT_EQ(d.vertices.size(), 8u) << "two glyphs";
        EXPECT_EQ(d.vertices[0].color, expected[i]) << "layer " << 2 - i;
    }
    // Each layer's quad starts its padding before the glyph image: A's image is at x 3 (the
    // font padding), so layer 2 (padding 3) starts at 100 and layer 0 (padding 1) at 102.
    EXPECT_FLOAT_EQ(renderer.draws[0].vertices[0].x + 0.5f, 100.0f);
    EXPECT_FLOAT_EQ(renderer.draws[2].vertices[0].x + 0.5f, 102.0f);
    EXPECT_FLOAT_EQ(renderer.draws[2].vertices[0].y + 0.5f, 50.0f + 2.0f + 3.0f - 1.0f);
}

TEST_F(BitmapFontDrawTest, MissingCharactersBecomeBoxesAndTurningKeepsThePivot)
{
    // A character without a record or a substitute: a box in the layer colour.
    draw(blockOf("\xE4\xB8\x80"), 0.0f, 0.0f);
    ASSERT_EQ(renderer.draws.size(), 1u) << "three untextured boxes merge";
    EXPECT_EQ(renderer.draws[0].texture, nullptr);
    EXPECT_EQ(renderer.draws[0].vertices.size(), 12u);

    // Turned half a circle about the pivot (10, 0): every glyph turns about it, not about itself.
    renderer.clearRecords();
    graphics->begin();
    graphics->reset();
    graphics->setPosition(50.0f, 100.0f);
    graphics->setPivotXY(10.0f, 0.0f);
    graphics->setRotation(3.14159265f);
    font->draw(*graphics, blockOf("A"));
    graphics->end();
    ASSERT_FALSE(renderer.draws.empty());
    // Layer 2's quad spans x 0 to 14 from the position unturned; turned about x 10, 56 to 70.
    float left = 1e9f, right = -1e9f;
    for (int i = 0; i < 4; ++i) {
        left = std::min(left, renderer.draws[0].vertices[static_cast<size_t>(i)].x + 0.5f);
        right = std::max(right, renderer.draws[0].vertices[static_cast<size_t>(i)].x + 0.5f);
    }
    EXPECT_NEAR(left, 56.0f, 0.01f);
    EXPECT_NEAR(right, 70.0f, 0.01f);
    EXPECT_EQ(graphics->getPivot().x, 10.0f) << "the pivot is restored";
}

TEST(BitmapFontDrawing, FontsWithoutLayersOrImagesDrawNothing)
{
    RecordingRenderer renderer;
    ASSERT_EQ(renderer.createDevice(), 0);
    std::shared_ptr<Graphics> graphics = renderer.getWindowGraphics();
    TextBlock block;
    TextLine line;
    line.text = UTF8String("AB");
    block.lines.push_back(line);
    std::shared_ptr<BitmapFont> bare = makeFont();
    std::shared_ptr<BitmapFont> imageless = makeFont();
    imageless->addLayer(layer(1.0f, 0xFF000000u));
    for (BitmapFont* font : {bare.get(), imageless.get()}) {
        graphics->begin();
        font->draw(*graphics, block);
        graphics->end();
    }
    EXPECT_TRUE(renderer.draws.empty());
    EXPECT_FALSE(imageless->usesMaskImage());
    EXPECT_TRUE(imageless->hasOwnColors());

    // A layer without an image draws from the font's own image, tinted when that is a mask.
    std::shared_ptr<Image> own = renderer.createImage("own", 32, 32, false);
    own->getFirstFrame()->imageData->maskOnly = true;
    std::shared_ptr<BitmapFont> shared = makeFont(kDefinition, own);
    shared->addLayer(layer(1.0f, 0xFF112233u));
    EXPECT_TRUE(shared->usesMaskImage());
    EXPECT_EQ(shared->getColor().packed, 0xFF112233u);
    graphics->begin();
    shared->draw(*graphics, block);
    graphics->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].vertices[0].color, 0xFF112233u);
}

TEST(BitmapFontDefinition, MalformedDefinitionsAreNamed)
{
    struct Case {
        const char* inner;
        const char* fault;
    };
    const char* glyph = R"(<Char c="A" width="1" sw="1" sh="1" bx="0" by="0"/>)";
    const Case cases[] = {
        {R"(<Vector id="layers"/>)", "no \"chars\" list"},
        {R"(<Vector id="chars"/>)", "no \"layers\" list"},
        {R"(<Vector id="chars"><Char width="1" sw="1" sh="1" bx="0" by="0"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" has no \"c\""},
        {R"(<Vector id="chars"><Char c="A" width="1" sw="1" bx="0" by="0"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has no number \"sh\""},
        {R"(<Vector id="chars"><Char c="A" width="x" sw="1" sh="1" bx="0" by="0"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has no number \"width\""},
        {R"(<Vector id="chars"><Char c="A" width="1" sw="-1" sh="1" bx="0" by="0"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has a negative size"},
        {R"(<Vector id="chars"><Char c="A" width="1e99" sw="1" sh="1" bx="0" by="0"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has no number \"width\""},
        {R"(<Vector id="chars"><Char c="A" width="1" sw="1" sh="1" bx="0" by="0" ix="2"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has only one of \"ix\" and \"iy\""},
        {R"(<Vector id="chars"><Char c="A" width="1" sw="1" sh="1" bx="0" by="0" sx="2"/></Vector><Vector id="layers"/>)",
         "entry 0 of \"chars\" (\"A\") has \"sx\" without a number \"sy\""},
        {R"(<Vector id="chars"/><Vector id="layers"/><Vector id="manualkerning"><Pair width="1"/></Vector>)",
         "entry 0 of \"manualkerning\" has no \"chars\""},
        {R"(<Vector id="chars"/><Vector id="layers"/>)", ""},
    };
    for (const Case& c : cases) {
        PropertyStore store;
        ASSERT_TRUE(store.parse(std::string("<root><Font id=\"font\">") + c.inner + "</Font></root>"));
        std::string fault;
        EXPECT_EQ(BitmapFont::checkDefinition(*store.getNode("font"), fault), *c.fault == '\0') << c.inner;
        EXPECT_EQ(fault, c.fault);
    }
    PropertyStore store;
    ASSERT_TRUE(store.parse(std::string("<root><Font id=\"font\"><Vector id=\"chars\">") + glyph +
                            "</Vector><Vector id=\"layers\"/></Font></root>"));
    std::string fault;
    EXPECT_TRUE(BitmapFont::checkDefinition(*store.getNode("font"), fault)) << fault;
}
