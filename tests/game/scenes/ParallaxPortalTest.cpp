// Parallax layers (their depth, distances, transition id and slide from the property file, the
// depth in Lua, the hit test) and portal covers.
#include "../SceneObjectFixture.h"

#include "render/Image.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"

#include <gtest/gtest.h>

using namespace VQ2;
using namespace VQ2Test;

namespace {

using ParallaxTest = SceneObjectFixture;

SmartPtr<Parallax> asLayer(SmartPtr<GameNode> node)
{
    return SmartPtr<Parallax>(dynamic_cast<Parallax*>(node.get()));
}

} // namespace

TEST_F(ParallaxTest, ALayerReadsItsValuesAndKeepsTheDefaultsOfMissingOnes)
{
    struct Case {
        const char* attributes;
        int z, react, fade, triggerStart, triggerStop;
        const char* transition;
        bool slide;
    };
    const Case cases[] = {
        {"", 0, 40, 8, 0, 0, "99", true},
        {"data1=\"120\" reactDistance=\"#20\" fadeDistance=\"3\" triggerStart=\"5\" triggerStop=\"9\"", 120, 32, 3, 5,
         9, "99", true},
        {"data2=\"Snow\"", 0, 40, 8, 0, 0, "Snow", true},
        {"data2=\"Snow\" transitionID=\"\"", 0, 40, 8, 0, 0, "", true},
        {"data2=\"\" transitionID=\"Candy\"", 0, 40, 8, 0, 0, "Candy", true},
        {"slide=\"false\"", 0, 40, 8, 0, 0, "99", false},
        {"slide=\"\"", 0, 40, 8, 0, 0, "99", false},
        {"slide=\"no\"", 0, 40, 8, 0, 0, "99", true},
        {"data1=\"deep\"", 0, 40, 8, 0, 0, "99", true},
    };
    for (const Case& c : cases) {
        SmartPtr<Parallax> layer =
            asLayer(fromXml(std::string("<Parallax id=\"n\" hitmaskthreshold=\"0.1\" ") + c.attributes + "/>"));
        ASSERT_TRUE(layer) << c.attributes;
        EXPECT_EQ(layer->m_z, c.z) << c.attributes;
        EXPECT_EQ(layer->m_reactDistance, c.react) << c.attributes;
        EXPECT_EQ(layer->m_fadeDistance, c.fade) << c.attributes;
        EXPECT_EQ(layer->m_triggerStart, c.triggerStart) << c.attributes;
        EXPECT_EQ(layer->m_triggerStop, c.triggerStop) << c.attributes;
        EXPECT_EQ(layer->m_transitionId, c.transition) << c.attributes;
        EXPECT_EQ(layer->m_slide, c.slide) << c.attributes;
        EXPECT_FLOAT_EQ(layer->getThreshold(), 0.75f) << c.attributes;
        EXPECT_FALSE(layer->acceptsInput());
    }
}

TEST_F(ParallaxTest, ScriptsReadAndSetTheDepthAsZ)
{
    SmartPtr<Parallax> layer = asLayer(fromXml("<Parallax id=\"n\" data1=\"7\"/>"));
    ASSERT_TRUE(layer);
    setGlobal("layer", layer->getLuaVar());
    EXPECT_EQ(eval("layer.z").toNumber(), 7.0);
    EXPECT_EQ(eval("layer:getZ()").toNumber(), 7.0);
    run("layer.z = 120");
    EXPECT_EQ(layer->getZ(), 120);
    run("layer:setZ(-4)");
    EXPECT_EQ(layer->getZ(), -4);
    EXPECT_EQ(eval("layer.z").toNumber(), -4.0);
    run("layer:setZ(120)");
    EXPECT_EQ(eval("layer:getZ()").toNumber(), 120.0);
    EXPECT_TRUE(eval("getClass('Parallax').__base == getClass('Sprite')").toBoolean());
}

TEST_F(ParallaxTest, ALayerIsHitOnlyOnItsSolidPixels)
{
    SmartPtr<Parallax> layer(new Parallax());
    // Columns 0-4 half transparent, 5-9 opaque.
    layer->assignImage(makeImage(1, 10, 10, [](int, int x, int) { return x < 5 ? 0x80000000u : 0xFF000000u; }));
    stores.push_back(std::make_unique<PropertyStore>());
    ASSERT_TRUE(stores.back()->parse("<R><Parallax id=\"n\" x=\"50\" y=\"50\"/></R>"));
    layer->loadFromProperties(stores.back()->getNode("n").get());
    EXPECT_TRUE(layer->isInside(57.0f, 55.0f));
    EXPECT_FALSE(layer->isInside(52.0f, 55.0f));
    EXPECT_FALSE(layer->isInside(61.0f, 55.0f));
    SmartPtr<Parallax> empty = asLayer(fromXml("<Parallax id=\"n\"/>"));
    EXPECT_FALSE(empty->isInside(0.0f, 0.0f));
}

TEST_F(ParallaxTest, APortalNamesTheLocationBehindItUnlessItsDataIsEmpty)
{
    for (const auto& c :
         {std::make_pair("data1=\"Snow\"", "Snow"), std::make_pair("data1=\"\"", ""), std::make_pair("", "")}) {
        SmartPtr<GameNode> node = fromXml(std::string("<Portal id=\"n\" ") + c.first + "/>");
        auto* portal = dynamic_cast<Portal*>(node.get());
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(portal->getData(), c.second) << c.first;
    }
    // A Lua table makes a portal with nothing read.
    SmartPtr<GameNode> fromTable = fromLua("{ class = 'Portal', data1 = 'Snow', x = 40 }");
    auto* portal = dynamic_cast<Portal*>(fromTable.get());
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->getData(), "");
    EXPECT_EQ(portal->getX(), 0.0f);
}
