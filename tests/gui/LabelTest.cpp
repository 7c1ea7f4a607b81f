// Labels made by class name from Lua tables and property files, their Lua methods, and their
// drawing in the generated test font.
#include "LabelFixtures.h"

#include "app/FrameTasks.h"
#include "core/PropertyStore.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "scene/GameTree.h"
#include "scene/ModifierTextDots.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

class LabelTest : public LabelFixture {
protected:
    // The label goes before the Lua state that holds its peer.
    void TearDown() override
    {
        made.reset();
        LabelFixture::TearDown();
    }
    // A label made by the class registry from a Lua table, published as the global `label`.
    Label* fromLua(const std::string& table)
    {
        made = registry()->createFromTable(eval(table));
        auto* label = dynamic_cast<Label*>(made.get());
        if (label)
            lua->getGlobal("label") = label->getLuaVar();
        return label;
    }
    // A label made from the first element of a property file.
    Label* fromXml(const std::string& element)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<root>" + element + "</root>"));
        made = registry()->createFromNode(dynamic_cast<PropertyNode*>(store.children()[0].get()));
        return dynamic_cast<Label*>(made.get());
    }

    SmartPtr<GameNode> made;
};

TEST_F(LabelTest, LuaTablesSetEveryKey)
{
    Label* label = fromLua("{class = 'Label', font = 'test', section = 'fonts', text = 'One\\\\ntwo',"
                           " color0 = {r = 1, g = 0, b = 0}, color1 = 0xFF00FF00, color3 = 0xFF0000FF,"
                           " wrapStyle = 'wordwrap', maxWidth = 200, maxHeight = 8, autoFitHeight = false,"
                           " align = 'center', padStyle = 'none', lineHeight = 18, charSpacing = 1.5,"
                           " anchor = 'bottomright'}");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontRef(), font());
    EXPECT_EQ(linesOf(*label), (std::vector<std::string>{"One", "two"}));
    const VQVector<Color>& colors = label->getTextBlock().layerColors;
    ASSERT_EQ(colors.size(), 2) << "color3 is not read past the missing color2";
    EXPECT_EQ(colors[0].packed, 0xFFFF0000u);
    EXPECT_EQ(colors[1].packed, 0xFF00FF00u);
    EXPECT_EQ(label->getWrapStyle(), Label::kWordWrap);
    EXPECT_FLOAT_EQ(label->getMaxWidth(), 200.0f);
    EXPECT_FALSE(label->isAutoFitHeight());
    EXPECT_FLOAT_EQ(label->getHeight(), 8.0f);
    EXPECT_EQ(label->getAlignH(), Label::kAlignCenter);
    EXPECT_EQ(label->getPadStyle(), Label::kPadNone);
    EXPECT_EQ(label->getTextOffset(), PointF(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(label->getTextBlock().lines[1].y, 18.0f);
    EXPECT_FLOAT_EQ(label->getCharSpacing(), 1.5f);
    EXPECT_TRUE(label->hasRenderFlag(kRoundPos));
    const std::string description = label->describe();
    EXPECT_EQ(description.substr(description.size() - 12), " \"One\ntwo\"; ") << description;

    // A text key takes the table's text (and wins over "text"); names outside the lists change
    // nothing; a font name may carry its section.
    label = fromLua("{class = 'Label', font = 'plain:fonts', textId = 'GREETING', text = 'ignored',"
                    " wrapStyle = 'sideways', align = 'middle'}");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontRef(), font("plain"));
    EXPECT_EQ(label->getText().bytes(), "Hello from the table");
    EXPECT_EQ(label->getWrapStyle(), Label::kAutoWidth);
    EXPECT_EQ(label->getAlignH(), Label::kAlignLeft);
    label = fromLua("{class = 'Label', font = 'nowhere', textID = 'MISSING'}");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getFontRef());
    EXPECT_EQ(label->getText().bytes(), "") << "the table gives an empty text for a missing key";
}

TEST_F(LabelTest, LuaMethodsAndProperties)
{
    ASSERT_NE(fromLua("{class = 'Label', font = 'test', section = 'fonts'}"), nullptr);
    auto* label = dynamic_cast<Label*>(made.get());
    lua->doString("label:setText('Hi'); label.maxWidth = 120; label:setWrapStyle(2); label.autoFitHeight = false");
    EXPECT_EQ(label->getText().bytes(), "Hi");
    EXPECT_FLOAT_EQ(label->getMaxWidth(), 120.0f);
    EXPECT_EQ(label->getWrapStyle(), Label::kTruncate);
    EXPECT_FALSE(label->isAutoFitHeight());
    EXPECT_EQ(eval("label.text").toString(), "Hi");
    EXPECT_EQ(eval("label:getMaxWidth()").toNumber(), 120.0);
    EXPECT_EQ(eval("label.wrapStyle").toNumber(), 2.0);
    EXPECT_FALSE(eval("label:isAutoFitHeight()").toBoolean());

    // The text table: only a key it has changes the text.
    lua->doString("label:setTextID('GREETING')");
    EXPECT_EQ(label->getText().bytes(), "Hello from the table");
    lua->doString("label.textID = 'MISSING'");
    EXPECT_EQ(label->getText().bytes(), "Hello from the table");

    // Fonts: a font object, a resource name, a non-font object (no font), another value (nothing).
    lua->doString("testFont = label:getFont(); label:setFont('plain:fonts')");
    EXPECT_EQ(label->getFontRef(), font("plain"));
    lua->doString("label.font = testFont");
    EXPECT_EQ(label->getFontRef(), font());
    lua->doString("label:setFont(42)");
    EXPECT_EQ(label->getFontRef(), font());
    lua->doString("label:setFont(label)");
    EXPECT_FALSE(label->getFontRef());
    EXPECT_TRUE(eval("label:getFont() == nil").toBoolean()) << eval("type(label:getFont())").toString();

    // Any whole number is stored as a wrap style; one outside the three lays out no lines.
    lua->doString("label:setFont(testFont); label:setWrapStyle(7)");
    EXPECT_EQ(label->getWrapStyle(), 7);
    EXPECT_TRUE(label->getTextBlock().lines.empty());

    // A self that is not a label changes nothing.
    SmartPtr<GameNode> sprite = registry()->createFromTable(eval("{class = 'Sprite'}"));
    lua->getGlobal("sprite") = sprite->getLuaVar();
    lua->doString("Label = getClass('Label'); Label.setWrapStyle(sprite, 1); Label.setTextID(sprite, 'GREETING')");
    EXPECT_TRUE(eval("getClass('Label').getFont(sprite) == nil").toBoolean());
}

TEST_F(LabelTest, PropertyFilesStoreTheirKeys)
{
    Label* label = fromXml("<Label x='10' y='20' width='150' height='30' font='test' section='fonts'"
                           " color0='#FFFF0000' color1='0xFF00FF00' color3='#FF0000FF' wrapstyle='wordwrap'"
                           " alignh='right' autofitheight='False' lineheight='16' charspacing='0.5'"
                           " textid='GREETING' text='ignored'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontRef(), font());
    EXPECT_FLOAT_EQ(label->getMaxWidth(), 150.0f) << "from the width";
    EXPECT_FLOAT_EQ(label->getMaxHeight(), 30.0f);
    ASSERT_EQ(label->getTextBlock().layerColors.size(), 2);
    EXPECT_EQ(label->getTextBlock().layerColors[1].packed, 0xFF00FF00u);
    EXPECT_EQ(label->getWrapStyle(), Label::kWordWrap);
    EXPECT_EQ(label->getAlignH(), Label::kAlignRight);
    EXPECT_TRUE(label->isAutoFitHeight()) << "only exactly \"false\" is false";
    EXPECT_FLOAT_EQ(label->getLineHeight(), 16.0f);
    EXPECT_FLOAT_EQ(label->getCharSpacing(), 0.5f);
    EXPECT_EQ(label->getText().bytes(), "Hello from the table");
    EXPECT_TRUE(label->hasRenderFlag(kRoundPos));
    EXPECT_GT(label->getTextBlock().lines.size(), 0) << "laid out with the stored values";

    // A font without a section is no font; misnamed values are stored as -1.
    label = fromXml("<Label font='test' wrapstyle='sideways' alignh='middle' padstyle='outside'"
                    " autofitheight='false' roundpos='false' text='Plain'/>");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getFontRef());
    EXPECT_EQ(label->getWrapStyle(), -1);
    EXPECT_EQ(label->getAlignH(), -1);
    EXPECT_EQ(label->getPadStyle(), -1);
    EXPECT_FALSE(label->isAutoFitHeight());
    EXPECT_FALSE(label->hasRenderFlag(kRoundPos));
    label->setFontRef(font());
    EXPECT_TRUE(label->getTextBlock().lines.empty()) << "the wrap style -1 lays out no lines";
}

TEST_F(LabelTest, DrawsEachLayerInItsColourWithTheLabelsAlphaOnce)
{
    SmartPtr<GameTree> tree(new GameTree());
    TaskRender render(tree, &renderer);
    Label* label = fromLua("{class = 'Label', font = 'test', section = 'fonts', x = 100, y = 50,"
                           " text = 'Ab', color0 = 0xFFFF0000, alpha = 0.5}");
    ASSERT_NE(label, nullptr);
    GameNode::addChild(label, tree.get());
    renderer.clearRecords();
    render.run(16);
    // The outline layer (1) first in its own colour, then the fill in the label's colour 0.
    ASSERT_EQ(renderer.draws.size(), 2u) << "one draw per layer";
    const RecordingRenderer::Draw& outline = renderer.draws[0];
    const RecordingRenderer::Draw& fill = renderer.draws[1];
    EXPECT_EQ(outline.texture, font()->getLayer(1)->image->getFirstFrame()->imageData);
    ASSERT_EQ(outline.vertices.size(), 8u) << "two glyphs";
    EXPECT_EQ(outline.vertices[0].color, 0x80102030u) << "the layer's colour, the label's alpha once";
    EXPECT_EQ(fill.vertices[0].color, 0x80FF0000u);
    // The text offset (-2, -2) cancels the padding of the first glyph's box (2): the outline's
    // padded quad starts 2 before the position.
    EXPECT_FLOAT_EQ(outline.vertices[0].x + 0.5f, 98.0f);
    EXPECT_FLOAT_EQ(fill.vertices[0].x + 0.5f, 99.0f) << "the fill pads by 1";

    // Without lines or a font nothing is drawn.
    renderer.clearRecords();
    label->setText(UTF8String());
    render.run(16);
    EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(LabelTest, TextDotsShowWaitingDotsOnTheLabel)
{
    SmartPtr<Label> label = makeLabel(Label::kAutoWidth, 0.0f);
    auto dots = ModifierTextDots::create(label.get(), "Loading");
    EXPECT_EQ(dots->lockClient(), label) << "a label is a text node";
    const float plain = width("Loading");
    for (const char* shown : {"Loading.", "Loading..", "Loading...", "Loading"}) {
        EXPECT_EQ(dots->tick(300), -1);
        EXPECT_EQ(label->getText().bytes(), shown);
    }
    dots->tick(300);
    EXPECT_GT(label->getWidth(), plain) << "laid out again with its dot";
    dots->finish();
    EXPECT_EQ(label->getText().bytes(), "Loading");
    EXPECT_FLOAT_EQ(label->getWidth(), plain);
}
