/*
 * Checks how a text label is turned into one child sprite per visible character. Setting a text
 * only marks the letters as due; the next tick, or a direct rebuild call, makes them, so each test
 * sets up a label, ticks or rebuilds, and then reads the letters. Expected places come from laying
 * out the same string separately with the fixture's font and adding the label's own line, text and
 * anchor offsets.
 */
#include "FontFixture.h"

#include "gui/LabelLetters.h"
#include "render/GlyphLayout.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class LabelLettersTest : public FontFixture {
public:
    // The keys are pasted into the table text as they are, so they must be complete pairs such as
    // text = 'abc', separated by commas.
    LabelLetters* addTitle(const std::string& keys)
    {
        return add<LabelLetters>("{ class = 'LabelLetters', font = 'entry', section = 'fonts', " + keys + " }");
    }
    // One frame of the tick walk over the tree.
    void tickTree()
    {
        for (GameNode* node = root()->getFirstChild(); node; node = node->getSibling())
            node->tick(16);
    }
};

} // namespace

TEST_F(LabelLettersTest, OneSpritePerVisibleCharacterWhereTheLayoutPutsIt)
{
    LabelLetters* title = addTitle("text = 'ab c'");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isRebuildNeeded());
    // The drawing of the tree makes nothing: the letters come with the tick.
    std::shared_ptr<Graphics> graphics = renderer->getWindowGraphics();
    graphics->begin();
    title->draw(*graphics);
    graphics->end();
    EXPECT_TRUE(title->getLetters().empty());
    EXPECT_FALSE(title->getFirstChild());
    tickTree();
    ASSERT_EQ(title->getLetters().size(), 3) << "no letter for the space";
    GlyphLayout layout;
    font->layoutGlyphs(UTF8String("ab c"), layout, 0.0f, 0, -1);
    const TextLine& line = title->getTextBlock().lines[0];
    const float p = font->getPadding();
    // The layout keeps a box for the space but the letters skip it, so in "ab c" the c is letter 2
    // and box 3.
    Sprite* c = title->getLetters()[2].get();
    EXPECT_FLOAT_EQ(c->getX(), layout.boxes[3].x + line.x + title->getTextOffset().x - p);
    EXPECT_FLOAT_EQ(c->getY(), layout.boxes[3].y + line.y + title->getTextOffset().y - p);
    EXPECT_EQ(c->getParent(), title);
    EXPECT_EQ(c->getPivot().type, AnchorPoint::kCenter) << "each letter turns about its centre";
    ASSERT_TRUE(c->getImageRef());
    const Glyph& glyph = font->findGlyph('c');
    // The padding lies on both sides of the glyph and the sum is rounded up: a glyph 9.5 wide with
    // padding 2 gives 13.5, so a sprite 14 wide.
    EXPECT_FLOAT_EQ(c->getWidth(), std::ceil(glyph.sw + 2 * p));
    EXPECT_FLOAT_EQ(c->getHeight(), std::ceil(glyph.sh + 2 * p));
}

TEST_F(LabelLettersTest, TheSameTextAgainRebuildsButANewFontAloneDoesNot)
{
    LabelLetters* title = addTitle("text = 'abc'");
    ASSERT_TRUE(title);
    tickTree();
    ASSERT_EQ(title->getLetters().size(), 3);
    // Holding the old sprite keeps it alive past the rebuild, so it can still be asked whether it
    // was removed, and its address cannot be reused by a new letter.
    SmartPtr<Sprite> first = title->getLetters()[0];
    title->setText(UTF8String("abc"));
    tickTree();
    EXPECT_TRUE(first->isRemoved());
    ASSERT_EQ(title->getLetters().size(), 3);
    EXPECT_NE(title->getLetters()[0].get(), first.get());
    SmartPtr<Sprite> second = title->getLetters()[0];
    title->setFontRef(font);
    tickTree();
    EXPECT_EQ(title->getLetters()[0].get(), second.get());
    // Without a bitmap font: no letters.
    title->setFontRef(std::shared_ptr<Font>());
    // The text has to be set as well, because a font change alone leaves the old letters standing.
    title->setText(UTF8String("xyz"));
    tickTree();
    EXPECT_TRUE(title->getLetters().empty());
}

TEST_F(LabelLettersTest, LettersOfACentredLabelStandAroundItsAnchor)
{
    LabelLetters* title = addTitle("text = 'Hi', anchorPoint = 'center'");
    ASSERT_TRUE(title);
    title->rebuildLetters();
    ASSERT_EQ(title->getLetters().size(), 2);
    GlyphLayout layout;
    font->layoutGlyphs(UTF8String("Hi"), layout, 0.0f, 0, -1);
    const float p = font->getPadding();
    const TextLine& line = title->getTextBlock().lines[0];
    // With box, line and offset adding up to 12, an anchor at 20 and padding 2, the letter stands
    // at -10, left of the anchor.
    EXPECT_FLOAT_EQ(title->getLetters()[1]->getX(),
                    layout.boxes[1].x + line.x + title->getTextOffset().x - title->getAnchor().x - p);
    EXPECT_FLOAT_EQ(title->getLetters()[1]->getY(),
                    layout.boxes[1].y + line.y + title->getTextOffset().y - title->getAnchor().y - p);
}
