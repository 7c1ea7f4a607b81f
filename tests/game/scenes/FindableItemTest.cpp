// Findable items: their kinds and texts from the property file, the alpha read as a percentage,
// the hit thresholds and the pixel test, copies, and the presses they report to the play scene.
#include "../SceneObjectFixture.h"

#include "render/Image.h"

#include <gtest/gtest.h>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Builds findable items from short XML texts and checks what loading makes of them, then how they
// answer hits and presses. Tests that need pixels go through itemOver, which gives the item its
// image before the attributes are read. The striped image has three alpha levels, so one row of
// pixels tells the thresholds of the kinds apart. The last tests put items into a scene, press at
// a point, and read the names the scene noted and the journal of what reached it.
class FindableItemTest : public SceneObjectFixture {
protected:
    // An item read from the XML attributes over an image made beforehand, as a location's blueprint
    // would give it.
    SmartPtr<FindableItem> itemOver(const std::shared_ptr<Image>& image, const std::string& attributes)
    {
        SmartPtr<FindableItem> item(new FindableItem());
        item->assignImage(image);
        // The fixture's list keeps the store, so its nodes outlive this call.
        stores.push_back(std::make_unique<PropertyStore>());
        EXPECT_TRUE(stores.back()->parse("<R><FindableItem id=\"n\" " + attributes + "/></R>"));
        item->loadFromProperties(stores.back()->getNode("n").get());
        return item;
    }
    // 10 x 10: columns 0-3 clear, 4-6 half transparent, 7-9 opaque.
    std::shared_ptr<Image> stripedImage()
    {
        // The alpha is the top byte: 0x80 is 128 of 255, about 0.50, which passes a threshold of
        // 0.01 and fails one of 0.75.
        return makeImage(1, 10, 10, [](int, int x, int) {
            return x < 4 ? 0x00FFFFFFu : x < 7 ? 0x80FFFFFFu : 0xFFFFFFFFu;
        });
    }
};

} // namespace

TEST_F(FindableItemTest, TheKindComesFromItsTextAndSetsTheHitThreshold)
{
    struct Case {
        const char* attribute; // the findableItemType attribute, or empty for none
        int kind;
        float threshold;
        bool visible;
    };
    // The texts are matched by exact case: "Sheep" is no known kind and falls back to pocket, as
    // an absent or unknown text does. "grouped" has no kind of its own and becomes kNormal.
    const Case cases[] = {
        {"", FindableItem::kPocket, 0.75f, true},
        {"normal", FindableItem::kNormal, 0.01f, true},
        {"grouped", FindableItem::kNormal, 0.01f, true},
        {"sheep", FindableItem::kSheep, 0.01f, false},
        {"terror", FindableItem::kTerror, 0.01f, true},
        {"pocket", FindableItem::kPocket, 0.75f, true},
        {"cover", FindableItem::kCover, 0.01f, true},
        {"animatingcover", FindableItem::kAnimatingCover, 0.01f, true},
        {"ambient", FindableItem::kAmbient, 0.75f, true},
        {"Sheep", FindableItem::kPocket, 0.75f, true},
        {"mystery", FindableItem::kPocket, 0.75f, true},
    };
    for (const Case& c : cases) {
        const std::string type = *c.attribute ? std::string("findableItemType=\"") + c.attribute + "\"" : "";
        // A threshold of the file is replaced by the kind's.
        SmartPtr<GameNode> node = fromXml("<FindableItem id=\"n\" hitmaskthreshold=\"0.3\" " + type + "/>");
        auto* item = dynamic_cast<FindableItem*>(node.get());
        ASSERT_NE(item, nullptr) << c.attribute;
        EXPECT_EQ(item->m_kind, c.kind) << c.attribute;
        EXPECT_EQ(item->m_kindText, c.attribute);
        EXPECT_FLOAT_EQ(item->getThreshold(), c.threshold) << c.attribute;
        EXPECT_EQ(item->isVisible(), c.visible) << c.attribute;
    }
}

TEST_F(FindableItemTest, AnAlphaAboveOneIsAPercentage)
{
    // Values up to 1 stand as they are and larger ones are divided by 100: 50 gives 0.5, while 1
    // stays fully opaque. 1e60 is beyond the range of a float and must end at 1, not at infinity.
    const std::pair<const char*, float> cases[] = {
        {"50", 0.5f}, {"1", 1.0f}, {"0.25", 0.25f}, {"100", 1.0f}, {"1e60", 1.0f}};
    for (const auto& c : cases) {
        SmartPtr<GameNode> node = fromXml(std::string("<FindableItem id=\"n\" alpha=\"") + c.first + "\"/>");
        auto* item = dynamic_cast<FindableItem*>(node.get());
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->getAlpha(), c.second) << c.first;
    }
}

TEST_F(FindableItemTest, TextsAndDifficultyAreReadAndACopyKnowsItIsOne)
{
    SmartPtr<FindableItem> item = itemOver(stripedImage(), "data1=\"sleeper3\" difficulty=\"#10\" nameID=\"ITEM_CUP\" "
                                                           "pluralID=\"ITEM_CUPS\" groupID=\"GROUP_DISHES\"");
    EXPECT_EQ(item->m_data1, "sleeper3");
    // "#10" is hexadecimal: 1 * 16 + 0 = 16.
    EXPECT_EQ(item->m_difficulty, 16);
    EXPECT_EQ(item->m_nameId, "ITEM_CUP");
    EXPECT_EQ(item->m_pluralId, "ITEM_CUPS");
    EXPECT_EQ(item->m_groupId, "GROUP_DISHES");
    EXPECT_EQ(item->m_hitImage, item->getImageRef());
    EXPECT_FALSE(item->m_isCopy);

    // Set before copying, to show that the copy takes the flag over along with the texts, while
    // m_isCopy differs between the two.
    item->m_found = true;
    SmartPtr<FindableItem> copy(new FindableItem(*item));
    EXPECT_TRUE(copy->m_isCopy);
    EXPECT_FALSE(item->m_isCopy);
    EXPECT_TRUE(copy->m_found);
    EXPECT_EQ(copy->m_kind, item->m_kind);
    EXPECT_EQ(copy->m_data1, "sleeper3");
    EXPECT_EQ(copy->m_difficulty, 16);
    EXPECT_EQ(copy->m_groupId, "GROUP_DISHES");
    EXPECT_FLOAT_EQ(copy->getThreshold(), 0.75f);
    EXPECT_EQ(copy->m_hitImage, copy->getImageRef());
    // The copy tests its pixels as the original does.
    for (float x : {1.0f, 5.0f, 8.0f})
        EXPECT_EQ(copy->isInside(x, 5.0f), item->isInside(x, 5.0f)) << x;

    SmartPtr<GameNode> bare = fromXml("<FindableItem id=\"n\"/>");
    EXPECT_EQ(dynamic_cast<FindableItem*>(bare.get())->m_difficulty, -1);
}

TEST_F(FindableItemTest, AnAnimatingCoverStandsOnItsFirstFrameAboveItsPlace)
{
    const std::shared_ptr<Image> frames = makeOpaqueImage(4, 30, 50);
    // The alpha, visibility and frame given here differ from what an animating cover must end
    // with, so the checks fail if loading lets one of them through. The y ends 100 above the place
    // in the file: 300 - 100 = 200.
    SmartPtr<FindableItem> cover = itemOver(
        frames, "findableItemType=\"animatingcover\" y=\"300\" alpha=\"0.2\" visible=\"false\" currentframe=\"2\"");
    EXPECT_FLOAT_EQ(cover->getY(), 200.0f);
    EXPECT_EQ(cover->getFrame(), 0);
    EXPECT_FLOAT_EQ(cover->getAlpha(), 1.0f);
    EXPECT_TRUE(cover->isVisible());
}

TEST_F(FindableItemTest, PixelsCountByTheThresholdOfTheKind)
{
    struct Case {
        const char* type;
        float x;
        bool hit;
    };
    // The item stands at (100, 200); the image's columns: 0-3 clear, 4-6 half, 7-9 opaque.
    const Case cases[] = {
        {"pocket", 108.5f, true},   {"pocket", 105.5f, false}, {"pocket", 101.5f, false},
        {"normal", 108.5f, true},   {"normal", 105.5f, true},  {"normal", 101.5f, false},
        {"ambient", 105.5f, false}, {"normal", 111.0f, false}, {"normal", 99.0f, false},
    };
    for (const Case& c : cases) {
        // The tested point is in scene coordinates: 108.5 - 100 = 8.5 falls in opaque column 8,
        // and 105.5 in half transparent column 5, which counts for normal but not for pocket or
        // ambient. 111 and 99 lie outside the 10 pixel wide quad.
        SmartPtr<FindableItem> item =
            itemOver(stripedImage(), std::string("x=\"100\" y=\"200\" findableItemType=\"") + c.type + "\"");
        EXPECT_EQ(item->isInside(c.x, 205.0f), c.hit) << c.type << " at " << c.x;
    }
    // Without an image there is no mask: the whole quad counts; a quad of no size never does.
    SmartPtr<GameNode> plain = fromXml("<FindableItem id=\"n\" x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>");
    EXPECT_TRUE(plain->isInside(25.0f, 25.0f));
    EXPECT_FALSE(plain->isInside(35.0f, 25.0f));
    SmartPtr<GameNode> empty = fromXml("<FindableItem id=\"n\" x=\"10\" y=\"10\"/>");
    EXPECT_FALSE(empty->isInside(10.0f, 10.0f));
}

TEST_F(FindableItemTest, APressReportsEveryVisibleItemUnderThePointerTopmostFirstAndGoesOn)
{
    // Items placed later lie above earlier ones. At (150, 150) the squares of BOTTOM (100 to 200),
    // MIDDLE (120 to 220) and TOP (140 to 240) overlap; ASIDE starts at x 400, and HIDDEN is under
    // the pointer but invisible.
    place<FindableItem>("<FindableItem id=\"n\" name=\"BOTTOM\" x=\"100\" y=\"100\" width=\"100\" height=\"100\"/>");
    place<FindableItem>("<FindableItem id=\"n\" name=\"HIDDEN\" x=\"100\" y=\"100\" width=\"100\" height=\"100\" "
                        "visible=\"false\"/>");
    place<FindableItem>("<FindableItem id=\"n\" name=\"MIDDLE\" x=\"120\" y=\"120\" width=\"100\" height=\"100\"/>");
    place<FindableItem>("<FindableItem id=\"n\" name=\"ASIDE\" x=\"400\" y=\"100\" width=\"100\" height=\"100\"/>");
    place<FindableItem>("<FindableItem id=\"n\" name=\"TOP\" x=\"140\" y=\"140\" width=\"100\" height=\"100\"/>");

    press(150.0f, 150.0f);
    EXPECT_EQ(scene->pressed, (std::vector<std::string>{"TOP", "MIDDLE", "BOTTOM"}));
    EXPECT_EQ(take(), (Journal{"press"})) << "the press goes on to the scene";
    release(150.0f, 150.0f);

    // Paused, or refusing clicks, the scene hears of no item.
    scene->pressed.clear();
    scene->takesPresses = false;
    press(150.0f, 150.0f);
    EXPECT_TRUE(scene->pressed.empty());
    EXPECT_EQ(take(), (Journal{"press"}));
}

TEST_F(FindableItemTest, APressOnAnItemOutsideThePlaySceneIsIgnored)
{
    NotingScene* other = addScene("OTHER");
    // A pending scene becomes current during a step, so a frame has to run before the press.
    manager->setPendingScene(other);
    step();
    ASSERT_EQ(manager->getCurrentScene(), other);
    SmartPtr<GameNode> node = fromXml("<FindableItem id=\"n\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>");
    GameNode::addChild(node.get(), other);
    // The point is inside the item's quad, so an empty list means the report was withheld, not
    // that the press missed.
    press(50.0f, 50.0f);
    EXPECT_TRUE(scene->pressed.empty());
}
