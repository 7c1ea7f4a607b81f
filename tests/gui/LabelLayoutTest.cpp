// The label's layout in a generated font: lines by wrap style, their places, the text size and
// offset, and the label's size. Maximum widths are taken from the font's own measures, so that
// each case sits just where the text stops fitting.
#include "LabelFixtures.h"

#include "core/UTF8String.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A label that counts its layouts.
class CountingLabel : public Label {
public:
    using Label::Label;
    void updateLayout() override
    {
        ++layouts;
        Label::updateLayout();
    }
    int layouts = 0;
};

const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kNoBreakSpace = "\xC2\xA0";

using Lines = std::vector<std::string>;

} // namespace

class LabelLayoutTest : public LabelFixture {};

TEST_F(LabelLayoutTest, AutoWidthKeepsLineBreaksAndSizesToTheText)
{
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\n\nb", {"a", "", "b"}}, {"a\\nb", {"a", "b"}}, // a backslash and an n, as data files write a break
        {"ends\n", {"ends"}},       {"\nstarts", {"", "starts"}},
        {"x\ry", {"x\ry"}},         {"a long first line, no wrapping\nb", {"a long first line, no wrapping", "b"}},
    };
    for (const Case& c : cases) {
        SmartPtr<Label> label = makeLabel(Label::kAutoWidth, 5.0f);
        label->setText(UTF8String(c.text));
        EXPECT_EQ(linesOf(*label), c.lines) << c.text;
    }

    SmartPtr<CountingLabel> label(new CountingLabel(0.0f, 0.0f, 0.0f, 0.0f, Label::kAutoWidth, font()));
    label->setText(UTF8String("Wide line\nnarrow"));
    EXPECT_EQ(label->layouts, 1);
    const float wide = width("Wide line");
    EXPECT_FLOAT_EQ(label->getTextWidth(), wide);
    EXPECT_FLOAT_EQ(label->getTextHeight(), font()->getHeight() + font()->getLineHeight());
    EXPECT_FLOAT_EQ(label->getWidth(), std::ceil(wide));
    EXPECT_FLOAT_EQ(label->getHeight(), std::ceil(label->getTextHeight()));
    label->setText(UTF8String("Wide line\\nnarrow"));
    EXPECT_EQ(label->layouts, 1) << "the same text after the break is made: no layout";
    // An empty text lays out nothing and keeps the size.
    label->setText(UTF8String());
    EXPECT_TRUE(label->getTextBlock().lines.empty());
    EXPECT_FLOAT_EQ(label->getWidth(), std::ceil(wide));
}

TEST_F(LabelLayoutTest, WordWrapBreaksBeforeSpacesAndAfterDashes)
{
    struct Case {
        std::string text;
        std::string fitsUpTo; // the maximum width lies just below this text's width
        Lines lines;
    };
    const Case cases[] = {
        // The seventh character no longer fits: the break comes before the space, which goes.
        {"Hello world", "Hello w", {"Hello", "world"}},
        // No break opportunity: cut where it stops fitting, the last character alone.
        {"abcdefgh", "abcdefgh", {"abcdefg", "h"}},
        // A no-break space is no break.
        {"Hello" + kNoBreakSpace + "world", "Hello" + kNoBreakSpace + "w", {"Hello" + kNoBreakSpace, "world"}},
        {"well-known", "well-kn", {"well-", "known"}},
        // A dash before a digit is a minus sign: the earlier space is the last break.
        {"a 10-20", "a 10-20", {"a", "10-20"}},
        {"a b-5", "a b-5", {"a", "b-5"}},
        {"a b-c", "a b-c", {"a b-", "c"}},
        // Every piece wraps on its own; short pieces stay whole; blank starts go.
        {"one two three\nfour", "one two t", {"one two", "three", "four"}},
        {"ab    cd", "ab ", {"ab", "cd"}},
        {"x\t\t yy zz", "x\t\t yy z", {"x\t\t yy", "zz"}},
    };
    for (const Case& c : cases) {
        SmartPtr<Label> label = makeLabel(Label::kWordWrap, width(c.fitsUpTo) - 0.25f);
        label->setText(UTF8String(c.text));
        EXPECT_EQ(linesOf(*label), c.lines) << c.text << " wrapped below the width of " << c.fitsUpTo;
    }
    // A character wider than the maximum width gets a line of its own.
    SmartPtr<Label> narrow = makeLabel(Label::kWordWrap, 1.0f);
    narrow->setText(UTF8String("WW W"));
    EXPECT_EQ(linesOf(*narrow), (Lines{"W", "W", "W"}));
}

TEST_F(LabelLayoutTest, TruncationEndsTheLastFittingCutWithAnEllipsis)
{
    struct Case {
        std::string font;
        std::string text;
        std::string fits; // the maximum width is this text's width
        Lines lines;
    };
    const Case cases[] = {
        {"test", "Hello world", "Hello w" + kEllipsis, {"Hello w" + kEllipsis}},
        // Six characters would fit, but no cut ends in a space.
        {"test", "Hello world", "Hello" + kEllipsis, {"Hello" + kEllipsis}},
        {"plain", "Hello world", "Hello w...", {"Hello w..."}}, // no U+2026 in the font
        {"test", "Hello world", "H", {""}},                     // not even one character fits
        // Each piece on its own: short ones stay whole.
        {"test", "Hello world\nHello\n\nHi", "Hello w" + kEllipsis, {"Hello w" + kEllipsis, "Hello", "", "Hi"}},
    };
    for (const Case& c : cases) {
        SmartPtr<Label> label = makeLabel(Label::kTruncate, width(c.fits, c.font), c.font);
        label->setText(UTF8String(c.text));
        EXPECT_EQ(linesOf(*label), c.lines) << c.text << " cut to " << c.fits;
    }
}

TEST_F(LabelLayoutTest, LinesArePlacedByLineHeightAndAlignment)
{
    SmartPtr<Label> label = makeLabel(Label::kAutoWidth, 0.0f);
    label->setText(UTF8String("Wide line\nnarrow\n"));
    const float wide = width("Wide line"), narrow = width("narrow");
    struct Case {
        int align;
        float x;
    };
    const Case cases[] = {{Label::kAlignLeft, 0.0f},
                          {Label::kAlignCenter, std::floor((wide - narrow) * 0.5f)},
                          {Label::kAlignRight, std::floor(wide - narrow)},
                          {-1, 0.0f}};
    for (const Case& c : cases) {
        label->setAlignH(c.align);
        ASSERT_EQ(label->getTextBlock().lines.size(), 2);
        EXPECT_FLOAT_EQ(label->getTextBlock().lines[0].x, 0.0f);
        EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].x, c.x) << "alignment " << c.align;
        EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].width, narrow);
    }
    // Explicit line heights, 0 included; a negative one is the font's.
    label->setLineHeight(20.5f);
    EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].y, 20.0f) << "rounded down with the anchor";
    EXPECT_FLOAT_EQ(label->getTextHeight(), font()->getHeight() + 20.5f);
    label->setLineHeight(0.0f);
    EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].y, 0.0f);
    label->setLineHeight(-1.0f);
    EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].y, std::floor(font()->getLineHeight()));
    // Extra spacing measures wider only from the next layout on.
    label->setCharSpacing(3.0f);
    EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].width, narrow);
    label->setAlignH(Label::kAlignLeft);
    EXPECT_GT(label->getTextBlock().lines[1].width, narrow + 14.0f);
}

TEST_F(LabelLayoutTest, TheTextOffsetFollowsTheAnchorAndPadStyle)
{
    SmartPtr<Label> label = makeLabel(Label::kAutoWidth, 0.0f);
    label->setText(UTF8String("Anchored"));
    const float p = font()->getPadding();
    ASSERT_FLOAT_EQ(p, 2.0f) << "the outline of width 1 pads by 2";
    struct Case {
        int anchor;
        float x, y;
    };
    const Case cases[] = {{AnchorPoint::kTopLeft, -p, -p},    {AnchorPoint::kTop, 0.0f, -p},
                          {AnchorPoint::kCenter, 0.0f, 0.0f}, {AnchorPoint::kRight, p, 0.0f},
                          {AnchorPoint::kBottomRight, p, p},  {AnchorPoint::kBottomLeft, -p, p}};
    label->setX(100.0f);
    for (const Case& c : cases) {
        label->setAnchorKind(c.anchor);
        EXPECT_EQ(label->getTextOffset(), PointF(c.x, c.y)) << "anchor " << c.anchor;
        EXPECT_FLOAT_EQ(label->getTransformX(), 100.0f + c.x) << "the offset moves the drawn text";
    }
    label->setAnchorXY(3.0f, 4.0f);
    EXPECT_EQ(label->getTextOffset(), PointF(0.0f, 0.0f)) << "an explicit anchor";
    label->setAnchorKind(AnchorPoint::kBottomRight);
    label->setPadStyle(Label::kPadNone);
    EXPECT_EQ(label->getTextOffset(), PointF(0.0f, 0.0f));
    label->setPadStyle(-1);
    EXPECT_EQ(label->getTextOffset(), PointF(0.0f, 0.0f)) << "an unknown pad style works as none";
}

TEST_F(LabelLayoutTest, TheSizeFollowsTheTextWithinItsLimits)
{
    const std::string text = "Words that wrap onto three or more lines";
    SmartPtr<Label> wrapped = makeLabel(Label::kWordWrap, 80.0f);
    wrapped->setText(UTF8String(text));
    ASSERT_GE(wrapped->getTextBlock().lines.size(), 3);
    EXPECT_LE(wrapped->getWidth(), 80.0f);
    EXPECT_FLOAT_EQ(wrapped->getWidth(), std::ceil(wrapped->getTextWidth()));
    EXPECT_FLOAT_EQ(wrapped->getHeight(), std::ceil(wrapped->getTextHeight()));
    // Without auto-fit the height stops at the maximum height.
    wrapped->setMaxHeight(20.0f);
    wrapped->setAutoFitHeight(false);
    EXPECT_FLOAT_EQ(wrapped->getHeight(), 20.0f);
    // A truncated line wider than the maximum (only an ellipsis-less piece can be) is capped.
    SmartPtr<Label> capped = makeLabel(Label::kTruncate, width("Hello") + 0.5f);
    capped->setText(UTF8String("Hello"));
    EXPECT_FLOAT_EQ(capped->getWidth(), std::ceil(width("Hello")));

    // A wrapped label without room is laid out but keeps its size.
    SmartPtr<Label> roomless = makeLabel(Label::kWordWrap, 0.0f);
    roomless->setSize(30.0f, 12.0f);
    roomless->setText(UTF8String("ab cd"));
    EXPECT_EQ(linesOf(*roomless), (Lines{"a", "b", "c", "d"}));
    EXPECT_FLOAT_EQ(roomless->getWidth(), 30.0f);
    EXPECT_FLOAT_EQ(roomless->getHeight(), 12.0f);
    // A wrap style the data misnamed lays out no lines.
    roomless->setWrapStyleValue(-1);
    EXPECT_TRUE(roomless->getTextBlock().lines.empty());

    // Without a font nothing is laid out and the size stays.
    SmartPtr<Label> fontless(new Label(5.0f, 5.0f, 40.0f, 10.0f, Label::kAutoWidth, nullptr));
    fontless->setAnchorKind(AnchorPoint::kBottomRight);
    fontless->setText(UTF8String("No font"));
    EXPECT_TRUE(fontless->getTextBlock().lines.empty());
    EXPECT_EQ(fontless->getTextOffset(), PointF(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(fontless->getWidth(), 40.0f);
    EXPECT_FLOAT_EQ(fontless->getEffectiveLineHeight(), -1.0f);
    EXPECT_FLOAT_EQ(fontless->measureText(UTF8String("No font"), Font::kMaxRight, -1), 0.0f);
    // Giving it a font lays it out at once.
    fontless->setFontRef(font());
    EXPECT_EQ(linesOf(*fontless), (Lines{"No font"}));
    EXPECT_FLOAT_EQ(fontless->getWidth(), std::ceil(width("No font")));
}

TEST_F(LabelLayoutTest, LayerColoursFillTheListWithOpaqueBlack)
{
    SmartPtr<CountingLabel> label(new CountingLabel(0.0f, 0.0f, 0.0f, 0.0f, Label::kAutoWidth, font()));
    label->setLayerColor(Color(0.5f, 0.2f, 0.4f, 0.6f), 3);
    const VQVector<Color>& colors = label->getTextBlock().layerColors;
    ASSERT_EQ(colors.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i], Color(1.0f, 0.0f, 0.0f, 0.0f)) << i;
    EXPECT_EQ(colors[3], Color(1.0f, 0.2f, 0.4f, 0.6f)) << "red, green and blue only";
    EXPECT_EQ(label->layouts, 1);
    label->setLayerColor(Color(1.0f, 0.2f, 0.4f, 0.6f), 3);
    EXPECT_EQ(label->layouts, 1) << "the same colour again";
    label->setLayerColor(Color::white, -1);
    EXPECT_EQ(colors.size(), 4) << "a negative layer changes nothing";
}
