// Styled labels: the square-bracket markup and its tags, the layout of words and images, the
// loops that must end on any input, escaping outside text, drawing, and making them by name.
#include "ImageFixtures.h"
#include "LabelFixtures.h"

#include "app/FrameTasks.h"
#include "core/PropertyStore.h"
#include "gui/LabelStyle.h"
#include "gui/StyleFormat.h"
#include "gui/StyleParser.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/iRenderTarget.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

using WordLines = std::vector<std::vector<std::string>>;

class LabelStyleTest : public LabelFixture {
protected:
    // Pictures "pic" (30 x 40) and "wide" (400 x 20) in the section "pics", and the font "flat"
    // whose glyphs and lines have no height.
    std::string moreSections() const override
    {
        return "<Section name='pics'><Image id='pic' file='pic.png'/><Image id='wide' file='wide.png'/>"
               "<Font id='flat' file='flat.xml'/></Section>";
    }
    void SetUp() override
    {
        dir.write("pic.png", ImageFixtures::writeRgbaPng(30, 40, std::vector<uint32_t>(30 * 40, 0xFF336699u)));
        dir.write("wide.png", ImageFixtures::writeRgbaPng(400, 20, std::vector<uint32_t>(400 * 20, 0xFF996633u)));
        dir.write("flat.xml", "<R><Node id='font' spacewidth='4'><Vector id='chars'>"
                              "<Node c='A' width='6' sw='5' sh='0' bx='0' by='0'/></Vector>"
                              "<Vector id='layers'><Node color='#FFFFFFFF' padding='0'/></Vector></Node></R>");
        LabelFixture::SetUp();
        appRenderer = new RecordingRenderer();
        ASSERT_EQ(appRenderer->createDevice(), 0);
        app->installRenderer(appRenderer);
    }
    void TearDown() override
    {
        made.reset();
        LabelFixture::TearDown();
    }

    // A styled label in the test font at (0, 0), width x 10, of the wrap style, showing the text.
    SmartPtr<LabelStyle> styled(const std::string& text, float width = 600.0f, int wrapStyle = Label::kAutoWidth)
    {
        SmartPtr<LabelStyle> label(new LabelStyle(font(), 0.0f, 0.0f, width, 10.0f, wrapStyle));
        label->setText(UTF8String(text));
        return label;
    }
    static WordLines wordsOf(const LabelStyle& label)
    {
        WordLines lines;
        for (const auto& line : label.getLines()) {
            lines.emplace_back();
            for (const SmartPtr<Label>& word : *line)
                lines.back().push_back(word->getText().bytes());
        }
        return lines;
    }
    // The first word of that text in the label; null when there is none.
    static Label* word(const LabelStyle& label, const std::string& text)
    {
        for (const auto& line : label.getLines())
            for (const SmartPtr<Label>& w : *line)
                if (w->getText().bytes() == text)
                    return w.get();
        return nullptr;
    }
    // What a word label of the text is wide: its text's width rounded up.
    float wordWidth(const std::string& text, const std::string& fontName = "test")
    {
        return std::ceil(width(text, fontName));
    }
    // What a space moves the pen by in the test font.
    float space()
    {
        return font()->measureText(UTF8String(" "), 0.0f, Font::kMaxAdvanceEnd, 0, INT_MAX) -
               2.0f * font()->getPadding();
    }
    float lineHeight() { return font()->getLineHeight(); }
    LabelStyle* fromLua(const std::string& table)
    {
        made = registry()->createFromTable(eval(table));
        return dynamic_cast<LabelStyle*>(made.get());
    }
    LabelStyle* fromXml(const std::string& element)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<root>" + element + "</root>"));
        made = registry()->createFromNode(dynamic_cast<PropertyNode*>(store.children()[0].get()));
        return dynamic_cast<LabelStyle*>(made.get());
    }

    RecordingRenderer* appRenderer = nullptr;
    SmartPtr<GameNode> made;
};

} // namespace

TEST_F(LabelStyleTest, ParserAnswersEveryTagNameExactlyAndNothingElse)
{
    StyleParser parser;
    std::vector<std::string> names;
    for (const auto& format : parser.getFormats())
        for (const std::string& name : format->getNames())
            names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"br", "color", "/color", "font", "/font", "image", "wrapstyle", "/wrapstyle",
                                        "alignv", "/alignv", "alignh", "/alignh", "tabs", "tab", "width"}));
    SmartPtr<LabelStyle> label = styled("");
    for (const std::string& name : names)
        EXPECT_TRUE(parser.handleTag(name, "", *label)) << name;
    // Names are compared byte for byte: no other case, no trimming, no prefixes.
    const size_t lines = label->getLines().size();
    for (const char* other : {"BR", " br", "br ", "colour", "col", "", "/", "tab s", "image="})
        EXPECT_FALSE(parser.handleTag(other, "1", *label)) << other;
    EXPECT_EQ(label->getLines().size(), lines);
}

TEST_F(LabelStyleTest, WordsStandOneSpaceApartAndLinesBreakAtEveryBreak)
{
    SmartPtr<LabelStyle> label = styled(" Hello  world");
    ASSERT_EQ(wordsOf(*label), (WordLines{{"Hello", "world"}}));
    EXPECT_FLOAT_EQ(word(*label, "Hello")->getX(), 0.0f) << "a leading space takes no room";
    EXPECT_FLOAT_EQ(word(*label, "world")->getX(), wordWidth("Hello") + 2.0f * space()) << "two spaces, two widths";
    EXPECT_EQ(word(*label, "Hello")->getFontRef(), font());

    // The tag, the line breaks, and a backslash and n written in the text all end a line.
    for (const char* text : {"one[br]two", "one\ntwo", "one\\ntwo", "one\rtwo", "one\u2028two", "one\u2029two"}) {
        label = styled(text);
        EXPECT_EQ(wordsOf(*label), (WordLines{{"one"}, {"two"}})) << text;
        EXPECT_FLOAT_EQ(word(*label, "two")->getY(), lineHeight()) << text;
    }
    // A break first leaves an empty line of the font's height; two after a word an empty line of
    // the word's height.
    label = styled("\nx");
    EXPECT_EQ(wordsOf(*label), (WordLines{{}, {"x"}}));
    EXPECT_FLOAT_EQ(word(*label, "x")->getY(), lineHeight());
    label = styled("[font=plain,fonts]x\n\ny");
    EXPECT_FLOAT_EQ(word(*label, "y")->getY(), 2.0f * font("plain")->getLineHeight());
}

TEST_F(LabelStyleTest, MalformedMarkupIsReadWithoutFailing)
{
    struct Case {
        const char* text;
        WordLines lines;
    };
    const Case cases[] = {
        {"a\\[b]c", {{"a[b]c"}}},              // an escaped bracket is text, the backslash goes
        {"\\[[br]x", {{"["}, {"x"}}},          // and what follows it is read as usual
        {"\\[\\[x", {{"[[x"}}},                // two escaped brackets
        {"\\\\[x]", {{"\\[x]"}}},              // the first backslash stays
        {"x[unknown=1,2]y", {{"x", "y"}}},     // an unknown tag is not shown
        {"x[BR]y", {{"x", "y"}}},              // tag names keep their case
        {"x[br", {{"x"}, {}}},                 // never closed: applied, the rest consumed
        {"x[br]", {{"x"}, {}}},                // the same closed
        {"x[color=#ff0000 and more", {{"x"}}}, // never closed with a value
        {"x]y=z", {{"x]y=z"}}},                // "]" and "=" outside a tag are text
        {"[", {{}}},
        {"[]", {{}}},
        {"[=]", {{}}},
        {"[[br]]x", {{"]x"}}}, // the name "[br" is unknown; the "]" after it is text
        {"x[/color][/font][/wrapstyle][/alignv][/alignh]y", {{"x", "y"}}}, // closing unopened tags
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(c.text);
        EXPECT_EQ(wordsOf(*label), c.lines) << c.text;
    }
    // The stored text keeps its escapes: the same text again is the same text, and a layout of
    // it again gives the same words.
    SmartPtr<LabelStyle> label = styled("a\\[b]c");
    EXPECT_EQ(label->getText().bytes(), "a\\[b]c");
    label->updateLayout();
    EXPECT_EQ(wordsOf(*label), (WordLines{{"a[b]c"}}));
}

TEST_F(LabelStyleTest, ColourTagsColourTheirLayerWhileOnTop)
{
    const uint32_t white = font()->getLayer(0)->color.packed;
    struct Case {
        const char* text;
        std::vector<uint32_t> colors; // the layer colours of the word "x"
    };
    const Case cases[] = {
        {"[color=#ff0000]x", {0xFFFF0000u}},
        {"[color=ffff0000]x", {0xFFFF0000u}},
        {"[color=0x40ff0000]x", {0xFFFF0000u}}, // the alpha of a layer colour is never used
        {"[color=#ff0000,1]x", {white, 0xFFFF0000u}},
        {"[color=#ffff0000][color=#ff0000ff,1]x", {white, 0xFF0000FFu}},
        {"[color=#ff0000][/color]x", {}},
        {"[color=zz]x", {0xFF000000u}}, // no number: black
        {"[color=,1]x", {white, 0xFF000000u}},
        {"[color=#ff0000,junk]x", {0xFFFF0000u}}, // no layer number: layer 0
        {"[color=#ff0000,2]x", {}},               // the test font has two layers
        {"[color=#ff0000,2000000000]x", {}},
        {"[color=#ff0000,-1]x", {}},
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(c.text);
        Label* x = word(*label, "x");
        ASSERT_NE(x, nullptr) << c.text;
        std::vector<uint32_t> colors;
        for (const Color& color : x->getTextBlock().layerColors)
            colors.push_back(color.packed);
        EXPECT_EQ(colors, c.colors) << c.text;
    }
    // Entries below the top have no effect until it is popped.
    SmartPtr<LabelStyle> label = styled("[color=#ff0000]a [color=#00ff00]b[/color] c");
    EXPECT_EQ(word(*label, "a")->getTextBlock().layerColors[0].packed, 0xFFFF0000u);
    EXPECT_EQ(word(*label, "b")->getTextBlock().layerColors[0].packed, 0xFF00FF00u);
    EXPECT_EQ(word(*label, "c")->getTextBlock().layerColors[0].packed, 0xFFFF0000u);
}

TEST_F(LabelStyleTest, FontTagsNestAndWhatATextLeavesOpenStartsTheNext)
{
    SmartPtr<LabelStyle> label =
        styled("[font=plain,fonts]x [font=test,fonts]y[/font] z[/font] w[/font][/font] v[font=plain]u");
    EXPECT_EQ(word(*label, "x")->getFontRef(), font("plain"));
    EXPECT_EQ(word(*label, "y")->getFontRef(), font());
    EXPECT_EQ(word(*label, "z")->getFontRef(), font("plain"));
    EXPECT_EQ(word(*label, "w")->getFontRef(), font());
    EXPECT_EQ(word(*label, "v")->getFontRef(), font()) << "closing more than was opened changes nothing";
    EXPECT_FALSE(word(*label, "u")->getFontRef()) << "a font without section is none";
    EXPECT_EQ(label->getFontStackDepth(), 1);

    // The next text starts where this one ended: without a font, so its spaces take no room.
    label->setText(UTF8String("a b[/font]c"));
    EXPECT_FALSE(word(*label, "a")->getFontRef());
    EXPECT_FLOAT_EQ(word(*label, "b")->getX(), 0.0f);
    EXPECT_EQ(word(*label, "c")->getFontRef(), font());

    // An unclosed tag at the end of a text is applied too.
    label = styled("q[font=plain,fonts");
    label->setText(UTF8String("r"));
    EXPECT_EQ(word(*label, "r")->getFontRef(), font("plain"));
}

TEST_F(LabelStyleTest, WrapStyleAndAlignmentTagsPushAndPop)
{
    struct Case {
        const char* text;
        int wrap, alignV, alignH;
    };
    const Case cases[] = {
        {"[wrapstyle=truncate][alignv=bottom][alignh=right]", Label::kTruncate, LabelStyle::kAlignBottom,
         Label::kAlignRight},
        {"[wrapstyle=wordwrap][wrapstyle=truncate][/wrapstyle]", Label::kWordWrap, 0, 0},
        {"[wrapstyle=bogus]", Label::kAutoWidth, 0, 0},
        {"[wrapstyle=wordwrap][wrapstyle=bogus][/wrapstyle]", Label::kWordWrap, 0, 0},
        {"[wrapstyle=wordwrap][/wrapstyle][/wrapstyle]", Label::kAutoWidth, 0, 0},
        {"[alignv=baseline][alignv=middle][/alignv]", 0, LabelStyle::kAlignBaseline, 0},
        {"[alignh=center][alignh=Right][/alignh]", 0, 0, Label::kAlignCenter},
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(c.text);
        EXPECT_EQ(label->getWrapStyle(), c.wrap) << c.text;
        EXPECT_EQ(label->getAlignV(), c.alignV) << c.text;
        EXPECT_EQ(label->getAlignH(), c.alignH) << c.text;
    }
    // A bogus style changes nothing before, inside or after it.
    SmartPtr<LabelStyle> label = styled("a [wrapstyle=bogus]b [/wrapstyle]c", wordWidth("a") + 2.0f);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"a", "b", "c"}})) << "still autowidth: nothing wraps";
}

TEST_F(LabelStyleTest, TabsMoveThePenToTheirStops)
{
    struct Case {
        const char* tags;
        float x;
    };
    const Case cases[] = {
        {"[tabs=100,200][tab]", 100.0f},
        {"[tabs=150][tab][tabs=100,200][tab]", 200.0f},
        {"[tabs=250][tab][tabs=100,200][tab]", 250.0f},   // past the last stop: stays
        {"[tabs=300][tab][tabs=100,200][tab=2]", 200.0f}, // back to stop 2
        {"[tabs=300][tab][tabs=100,200][tab=3]", 300.0f},
        {"[tabs=300][tab][tabs=100,200][tab=0]", 300.0f},
        {"[tabs=100,,abc,0x20][tab=2]", 32.0f}, // pieces that are no number set no stop
        {"[tabs=40][tab=abc]", 0.0f},
        {"[tab][tab=1]", 0.0f}, // no stops
        {"[tabs=40]", 0.0f},
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(std::string(c.tags) + "x");
        ASSERT_NE(word(*label, "x"), nullptr) << c.tags;
        EXPECT_FLOAT_EQ(word(*label, "x")->getX(), c.x) << c.tags;
    }
    // The stops outlive the text.
    SmartPtr<LabelStyle> label = styled("[tabs=100,200]");
    label->setText(UTF8String("a[tab]b"));
    EXPECT_FLOAT_EQ(word(*label, "b")->getX(), 100.0f);
}

TEST_F(LabelStyleTest, WidthTagSetsTheLabelsWidth)
{
    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"[width=300]", 300.0f}, {"[width=0x40]", 64.0f}, {"[width=abc]", 600.0f}, {"[width=-5]", 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(styled(c.text)->getWidth(), c.width) << c.text;
    // The width wraps the words that follow.
    const int narrow = static_cast<int>(wordWidth("ab") + space() + wordWidth("cd")) - 1;
    SmartPtr<LabelStyle> label = styled("ab [width=" + std::to_string(narrow) + "]cd", 600.0f, Label::kWordWrap);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"ab"}, {"cd"}}));
}

TEST_F(LabelStyleTest, HugeWidthsAndTabStopsStopAtTheLargestExactPixel)
{
    // Past 2^24 a float no longer holds every whole number; INT_MAX would become 2^31, which has
    // no int to turn back into when the label sizes its image.
    const float limit = 16777216.0f;
    struct Case {
        const char* text;
        bool autoFit;
        float width, x;
    };
    const Case cases[] = {
        {"[width=2147483647]x", false, limit, 0.0f},
        {"[width=2147483648]x", false, limit, 0.0f},
        {"[width=99999999999999999999]x", false, limit, 0.0f},
        {"[width=16777217]x", false, limit, 0.0f},
        // Fitted to its line, the label is as wide as the pen went.
        {"[tabs=2147483647][tab]x", true, limit + wordWidth("x"), limit},
        {"[tabs=-2147483649][tab=1]x", true, 1.0f, -limit},
    };
    for (const Case& c : cases) {
        lua->getGlobal("markup") = c.text;
        lua->getGlobal("fit") = c.autoFit;
        LabelStyle* label = fromLua("{class = 'LabelStyle', font = 'test', section = 'fonts', autoFitHeight = fit,"
                                    " text = markup}");
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_FLOAT_EQ(label->getWidth(), c.width) << c.text;
        ASSERT_NE(word(*label, "x"), nullptr) << c.text;
        EXPECT_FLOAT_EQ(word(*label, "x")->getX(), c.x) << c.text;
        EXPECT_EQ(label->getImageRef() != nullptr, c.width <= 1024.0f) << c.text << ": too wide for an image";
    }
}

TEST_F(LabelStyleTest, WordWrapMovesWordsThatDoNotFitAndDropsThoseWiderThanTheLabel)
{
    const float width = wordWidth("Hello") + space() + wordWidth("world") - 1.0f;
    ASSERT_GT(wordWidth("Extraordinarily"), width);
    SmartPtr<LabelStyle> label = styled("Hello world Extraordinarily so", width, Label::kWordWrap);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"Hello"}, {"world", "so"}}));
    EXPECT_FLOAT_EQ(word(*label, "world")->getX(), 0.0f);
    EXPECT_FLOAT_EQ(word(*label, "world")->getY(), lineHeight());
    EXPECT_FLOAT_EQ(label->getWidth(), std::floor(width)) << "the buffer image cuts the width to whole pixels";
    // With auto-fit height off the label still grows to its text (down to below its last line),
    // never shrinks.
    EXPECT_FLOAT_EQ(label->getHeight(), std::floor(2.0f * lineHeight() + font()->getHeight()));
    label = styled("short");
    label->setHeight(300.0f);
    label->setText(UTF8String("x"));
    EXPECT_FLOAT_EQ(label->getHeight(), 300.0f);
    EXPECT_FLOAT_EQ(label->getWidth(), 600.0f);
}

TEST_F(LabelStyleTest, TruncationShortensTheFirstWordThatDoesNotFitAndDropsTheRest)
{
    const float fits = wordWidth("Hello") + space() + wordWidth("w...") + 1.0f;
    SmartPtr<LabelStyle> label = styled("Hello world again[br]next", fits, Label::kTruncate);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"Hello", "w..."}, {"next"}}));
    // Not even the first letter fits: the word before gives up its end instead.
    label = styled("Hello world again", wordWidth("Hello") + space() + 2.0f, Label::kTruncate);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"He..."}}));
}

TEST_F(LabelStyleTest, LinesAlignInTheRoomThatImagesLeave)
{
    SmartPtr<LabelStyle> label = styled("[alignh=center]ab[br][alignh=right]ab[br][alignh=left]ab", 200.0f);
    const auto& lines = label->getLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FLOAT_EQ((*lines[0])[0]->getX(), std::floor((200.0f - wordWidth("ab")) * 0.5f));
    EXPECT_FLOAT_EQ((*lines[1])[0]->getX(), 200.0f - wordWidth("ab"));
    EXPECT_FLOAT_EQ((*lines[2])[0]->getX(), 0.0f);
    // A picture at the right edge beside the line takes its width off the room.
    label = styled("[alignh=right][image=pic,pics,right]ab", 200.0f);
    EXPECT_FLOAT_EQ(word(*label, "ab")->getX(), 200.0f - 30.0f - wordWidth("ab"));
}

TEST_F(LabelStyleTest, ImagesArePlacedAndTheWordsMakeRoomForThem)
{
    const float lh = lineHeight();
    struct Case {
        const char* text;
        float imageX, imageY;
        const char* word;
        float wordX, wordY;
    };
    const Case cases[] = {
        {"[image=pic,pics,left]x", 0.0f, 0.0f, "x", 31.0f, 0.0f},
        {"[image=pic,pics,center]x", 85.0f, 0.0f, "x", 0.0f, 0.0f},
        {"[image=pic,pics,right]x", 170.0f, 0.0f, "x", 0.0f, 0.0f},
        {"[tabs=20][tab][image=pic,pics,inline]x", 20.0f, 0.0f, "x", 51.0f, 0.0f},
        {"[tabs=20][tab][image=pic,pics]x", 20.0f, 0.0f, "x", 51.0f, 0.0f},
        {"[image=pic,pics,left,single]a[br]x", 0.0f, 0.0f, "x", 0.0f, 40.0f}, // the line is as tall
        {"[image=pic,pics,left,multi]a[br]x", 0.0f, 0.0f, "x", 31.0f, lh},    // the text flows beside it
        {"a[image=pic,pics,right,none]x", 170.0f, lh, "x", 0.0f, lh + 40.0f}, // below it, on a new line
        {"[image=pic,pics,left,none]x", 0.0f, 0.0f, "x", 0.0f, 40.0f},
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(c.text, 200.0f);
        ASSERT_EQ(label->getImages().size(), 1) << c.text;
        const Sprite& image = *label->getImages()[0];
        EXPECT_FLOAT_EQ(image.getX(), c.imageX) << c.text;
        EXPECT_FLOAT_EQ(image.getY(), c.imageY) << c.text;
        ASSERT_NE(word(*label, c.word), nullptr) << c.text;
        EXPECT_FLOAT_EQ(word(*label, c.word)->getX(), c.wordX) << c.text;
        EXPECT_FLOAT_EQ(word(*label, c.word)->getY(), c.wordY) << c.text;
    }
    // A missing image, or a resource of another kind, is a sprite without an image.
    for (const char* text : {"[image=nothing,pics]x", "[image=flat,pics]x", "[image=]x"}) {
        SmartPtr<LabelStyle> label = styled(text, 200.0f);
        ASSERT_EQ(label->getImages().size(), 1) << text;
        EXPECT_FALSE(label->getImages()[0]->getImageRef()) << text;
        EXPECT_FLOAT_EQ(word(*label, "x")->getX(), 0.0f) << text;
    }
    // An image taller than the label makes it taller; a new text takes the images away, the same
    // text again keeps them.
    SmartPtr<LabelStyle> label = styled("[image=pic,pics]", 200.0f);
    EXPECT_GE(label->getHeight(), 40.0f);
    label->setText(UTF8String("[image=pic,pics]"));
    EXPECT_EQ(label->getImages().size(), 1);
    label->setText(UTF8String("none"));
    EXPECT_TRUE(label->getImages().empty());
}

TEST_F(LabelStyleTest, LayoutLoopsEndForWordsAndImagesThatCannotFit)
{
    // Each of these would wrap, avoid or count room for ever if the loops did not end: a picture
    // wider than the label; lines without height beside a picture (the flat font); a picture so
    // far right that one pixel more is lost in the number; a picture over the end of the line
    // that takes all the room; pictures of no size.
    struct Case {
        const char* text;
        float width;
        int wrapStyle;
    };
    const Case cases[] = {
        {"[image=wide,pics,left,multi]one two three", 100.0f, Label::kWordWrap},
        {"[image=wide,pics,left,multi]one two three", 100.0f, Label::kAutoWidth},
        {"[image=wide,pics,left,multi]one two three", 100.0f, Label::kTruncate},
        {"[image=pic,pics,left][br][font=flat,pics]AAAA AAAA", 40.0f, Label::kWordWrap},
        {"[font=flat,pics][image=pic,pics,left]AAAA[br]AAAA", 40.0f, Label::kWordWrap},
        {"[tabs=100000000][tab][image=pic,pics,inline]x y", 200.0f, Label::kAutoWidth},
        {"[tabs=100000000][tab][image=pic,pics,inline]x y", 200.0f, Label::kWordWrap},
        {"abc[image=pic,pics,left][alignh=right][br]x", 200.0f, Label::kAutoWidth},
        {"[image=nothing,pics,left][image=nothing,pics,inline]x[br]y", 200.0f, Label::kWordWrap},
        {"Extraordinarily[image=pic,pics,left]", 10.0f, Label::kWordWrap},
    };
    for (const Case& c : cases) {
        SmartPtr<LabelStyle> label = styled(c.text, c.width, c.wrapStyle);
        EXPECT_TRUE(std::isfinite(label->getHeight())) << c.text;
        for (const auto& line : label->getLines())
            for (const SmartPtr<Label>& w : *line)
                EXPECT_FALSE(w->getText().empty()) << c.text;
    }
    // Words that could not pass the wide picture went below it.
    SmartPtr<LabelStyle> label = styled("[image=wide,pics,left,multi]one two", 100.0f, Label::kWordWrap);
    ASSERT_NE(word(*label, "one"), nullptr);
    EXPECT_GE(word(*label, "one")->getY(), 20.0f);
    // Lines without height never get past the picture: the word is dropped.
    label = styled("[image=pic,pics,left][br][font=flat,pics]AAAA", 40.0f, Label::kWordWrap);
    EXPECT_EQ(word(*label, "AAAA"), nullptr);
    // The picture over the line's end takes the room once: right alignment moves nothing.
    label = styled("abc[image=pic,pics,left][alignh=right][br]", 200.0f);
    EXPECT_FLOAT_EQ(word(*label, "abc")->getX(), std::floor(200.0f - wordWidth("abc") - 30.0f));
}

TEST_F(LabelStyleTest, ArbitraryMarkupAlwaysLaysOut)
{
    // Texts pieced together at random from tags, broken tags, escapes and words; every layout
    // ends and leaves a label of a usable size.
    const char* const pieces[] = {
        "[br]",
        "[color=#ff00ff]",
        "[color=zz,9]",
        "[/color]",
        "[font=plain,fonts]",
        "[font=flat,pics]",
        "[font=gone,x]",
        "[/font]",
        "[image=pic,pics,left]",
        "[image=wide,pics,right,none]",
        "[image=pic,pics,inline,single]",
        "[image=pic,pics,center,multi]",
        "[wrapstyle=wordwrap]",
        "[wrapstyle=truncate]",
        "[/wrapstyle]",
        "[alignh=center]",
        "[alignh=right]",
        "[/alignh]",
        "[alignv=bottom]",
        "[tabs=10,90,0x30]",
        "[tab]",
        "[tab=2]",
        "[width=120]",
        "[width=3]",
        "[",
        "]",
        "=",
        "\\",
        "\\[",
        "\n",
        " ",
        "  ",
        "\t",
        "Hello",
        "world-wide",
        "Extraordinarily",
        "a",
        "\xC3\xA9t\xC3\xA9",
        "\xFF\xFE",
        "\u2014",
        "[br",
        "[color=",
        "[tab=",
    };
    std::mt19937 random(40);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1), length(0, 40);
    for (int round = 0; round < 150; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        SmartPtr<LabelStyle> label = styled(text, 150.0f, round % 3);
        EXPECT_GE(label->getWidth(), 1.0f) << text;
        EXPECT_GE(label->getHeight(), 1.0f) << text;
        EXPECT_TRUE(std::isfinite(label->getWidth()) && std::isfinite(label->getHeight())) << text;
    }
}

TEST_F(LabelStyleTest, EscapedTextIsShownAsItIsAndLeavesTheMarkupAroundIt)
{
    struct Case {
        const char* text;
        const char* escaped;
        const char* shown = nullptr; // null: the text itself
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"[b]", "\\[b]"},
        {"[color=#ff0000]Mallory", "\\[color=#ff0000]Mallory"},
        {"a[", "a\\["},
        {"[[", "\\[\\["},
        {"\\[x]", "\\\\[x]"},
        {"x\\", "x\\\u200B"},     // a last backslash would escape the markup after it
        {"a\\nb", "a\\\u200Bnb"}, // and a backslash before n would break the line
        {"caf\xC3\xA9]=", "caf\xC3\xA9]="},
        // A broken sequence would swallow the backslash before the bracket: it is replaced.
        {"\xE2\x80[br]x", "\xEF\xBF\xBD\\[br]x", "\xEF\xBF\xBD[br]x"},
        {"\xF0[image=pic,pics]", "\xEF\xBF\xBD\\[image=pic,pics]", "\xEF\xBF\xBD[image=pic,pics]"},
    };
    for (const Case& c : cases) {
        const std::string escaped = escapeMarkup(UTF8String(c.text)).bytes();
        EXPECT_EQ(escaped, c.escaped) << c.text;
        // Followed by a tag: the text shows as it was given, and the tag after it still works.
        SmartPtr<LabelStyle> label = styled("<" + escaped + "[br]>");
        const WordLines lines = wordsOf(*label);
        ASSERT_EQ(lines.size(), 2u) << c.text;
        std::string shown;
        for (const std::string& w : lines[0])
            shown += w;
        EXPECT_EQ(shown, "<" + std::string(c.shown ? c.shown : c.text)) << c.text;
        EXPECT_TRUE(label->getImages().empty()) << c.text;
        EXPECT_EQ(lines[1], (std::vector<std::string>{">"})) << c.text;
    }
    // Scripts have it as vqx.escapeMarkup.
    EXPECT_EQ(eval("vqx.escapeMarkup('[br]')").toString(), "\\[br]");
}

TEST_F(LabelStyleTest, DrawsItsWordsAndImagesInItsColourAndPlace)
{
    SmartPtr<GameTree> tree(new GameTree());
    TaskRender render(tree, &renderer);
    SmartPtr<LabelStyle> label = styled("Ab [color=#ff0000]cd[image=pic,pics,right]", 200.0f);
    label->setLocation(100.0f, 50.0f);
    label->setAlpha(0.5f);
    GameNode::addChild(label.get(), tree.get());
    renderer.clearRecords();
    render.run(16);
    // Two words in two layers each, then the picture.
    ASSERT_EQ(renderer.draws.size(), 5u);
    const RecordingRenderer::Draw& outline = renderer.draws[0];
    EXPECT_EQ(outline.texture, font()->getLayer(1)->image->getFirstFrame()->imageData);
    EXPECT_EQ(outline.vertices[0].color, 0x80102030u) << "the layer's own colour at the label's alpha";
    EXPECT_EQ(renderer.draws[3].vertices[0].color, 0x80FF0000u) << "the word's colour for the fill";
    // As a label's, the word's outline starts 2 pixels before its place; the picture is flush
    // right.
    EXPECT_FLOAT_EQ(outline.vertices[0].x + 0.5f, 98.0f);
    const RecordingRenderer::Draw& picture = renderer.draws[4];
    EXPECT_FLOAT_EQ(picture.vertices[0].x + 0.5f, 100.0f + 170.0f);
    EXPECT_FLOAT_EQ(picture.vertices[0].y + 0.5f, 50.0f);
}

TEST_F(LabelStyleTest, EachLayoutRendersTheLabelIntoAnImageOfItsSize)
{
    appRenderer->clearRecords();
    SmartPtr<LabelStyle> label = styled("Ab [color=#ff0000]cd", 120.5f);
    const std::shared_ptr<Image>& image = label->getImageRef();
    ASSERT_TRUE(image);
    const std::shared_ptr<ImageFrame> frame = image->getFirstFrame();
    EXPECT_EQ(frame->getWidth(), 120);
    EXPECT_EQ(frame->getHeight(), static_cast<int>(lineHeight() + font()->getHeight())) << "one line and below";
    // A clear, the fills around the two words, then their glyphs over them, all into the image.
    ASSERT_FALSE(appRenderer->draws.empty());
    int glyphDraws = 0;
    for (const RecordingRenderer::Draw& draw : appRenderer->draws) {
        EXPECT_EQ(draw.target, std::dynamic_pointer_cast<iRenderTarget>(frame->imageData));
        if (draw.texture) {
            ++glyphDraws;
            EXPECT_EQ(draw.blendMode, 6);
        }
    }
    EXPECT_EQ(glyphDraws, 4);
    EXPECT_EQ(word(*label, "Ab")->getBlendMode(), kBlendNormal) << "the words keep their own blend mode";
    // A label too large for an image keeps its size without one.
    label->setText(UTF8String("[width=5000]x"));
    EXPECT_FALSE(label->getImageRef());
    EXPECT_FLOAT_EQ(label->getWidth(), 5000.0f);
}

TEST_F(LabelStyleTest, MadeByNameFromLuaTablesAndPropertyFiles)
{
    LabelStyle* label = fromLua("{class = 'LabelStyle', font = 'plain', section = 'fonts', width = 200,"
                                " wrapStyle = 'wordwrap', alignH = 'center', autoFitHeight = true,"
                                " text = 'one\\\\ntwo', textId = 'GREETING'}");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCurrentFont(), font("plain"));
    EXPECT_EQ(label->getWrapStyle(), Label::kWordWrap);
    EXPECT_EQ(label->getAlignH(), Label::kAlignCenter);
    EXPECT_TRUE(label->isAutoFitHeight());
    EXPECT_EQ(wordsOf(*label), (WordLines{{"one"}, {"two"}})) << "text wins over textId";
    EXPECT_TRUE(eval("getClass('LabelStyle') ~= nil").toBoolean());

    // A font object serves; a name without section, and names outside the lists, change nothing.
    lua->getGlobal("plainFont") = static_cast<const void*>(static_cast<Interface*>(font("plain").get()));
    EXPECT_EQ(fromLua("{class = 'LabelStyle', font = plainFont}")->getCurrentFont(), font("plain"));
    label = fromLua("{class = 'LabelStyle', font = 'plain', wrapStyle = 'sideways', align = 'middle',"
                    " textId = 'GREETING'}");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getCurrentFont());
    EXPECT_EQ(label->getWrapStyle(), Label::kAutoWidth);
    EXPECT_EQ(label->getAlignH(), Label::kAlignLeft);
    EXPECT_EQ(label->getText().bytes(), "Hello from the table");

    label = fromXml("<LabelStyle x='5' width='300' height='20' font='test' section='fonts' wrapstyle='truncate'"
                    " alignh='right' autofitheight='False' textid='GREETING'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCurrentFont(), font());
    EXPECT_EQ(label->getWrapStyle(), Label::kTruncate);
    EXPECT_EQ(label->getAlignH(), Label::kAlignRight);
    EXPECT_TRUE(label->isAutoFitHeight()) << "only exactly \"false\" is false";
    EXPECT_EQ(wordsOf(*label), (WordLines{{"Hello", "from", "the", "table"}}));
    // Unknown names are stored as -1 and laid out as autowidth and left.
    label = fromXml("<LabelStyle width='50' font='test' section='fonts' wrapstyle='sideways' alignh='middle'"
                    " text='one two three'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getWrapStyle(), -1);
    EXPECT_EQ(label->getAlignH(), -1);
    EXPECT_EQ(wordsOf(*label), (WordLines{{"one", "two", "three"}}));
    EXPECT_FLOAT_EQ(word(*label, "one")->getX(), 0.0f);
}
