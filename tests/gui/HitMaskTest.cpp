/*
 * Checks how a hit mask answers whether a point is solid: hit, miss, or no mask at all. The mask
 * is either set from outside or built on the first query that needs it, from an image frame and an
 * alpha threshold, and then kept. The first tests use a small mask class with hand-made alpha
 * values and no interface around it. The later ones run a real button on the GUI fixture, covering
 * the choice of frame and the loading of masks from Lua tables, native pointers and XML.
 */
#include "GuiTestSupport.h"

#include "core/PropertyStore.h"
#include "gui/Button.h"
#include "gui/iHitMask.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "support/ImageFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A hit mask whose image is one frame, counting how often it was asked for it.
class FrameMask : public iHitMask {
public:
    // A negative threshold means none is set, so by default no mask is built from the frame.
    explicit FrameMask(std::shared_ptr<ImageFrame> f = nullptr, float threshold = -1.0f) : frame(std::move(f))
    {
        m_Threshold = threshold;
    }
    std::shared_ptr<ImageFrame> getMaskImage() override
    {
        // The count lets a test tell a mask that was built once and kept from one built anew, and
        // a query answered without the image from one that needed it.
        ++asked;
        return frame;
    }
    std::shared_ptr<ImageFrame> frame;
    int asked = 0;
};

} // namespace

TEST(HitMaskTest, TruncatesTowardZeroAndNeverBuildsForPointsLeftOrAbove)
{
    // 3 x 4, only the pixel (0, 3) solid.
    std::vector<uint8_t> alpha(12, 0);
    // Rows are 3 wide, so (0, 3) is at index 3 * 3 + 0 = 9.
    alpha[9] = 255;
    FrameMask mask(alphaFrame(3, 4, alpha), 0.5f);
    // A point a whole pixel or more to the left or above is answered before the image is asked
    // for, so the count is still 0 after both queries.
    EXPECT_EQ(mask.testPoint(-1.0f, 5.0f), iHitMask::kMiss);
    EXPECT_EQ(mask.testPoint(5.0f, -2.0f), iHitMask::kMiss);
    EXPECT_EQ(mask.asked, 0);
    // Truncation turns -0.5 into column 0, which is solid in row 3; rounding down would give
    // column -1 and a miss.
    EXPECT_EQ(mask.testPoint(-0.5f, 3.0f), iHitMask::kHit);
    EXPECT_TRUE(mask.isHit(0.9f, 3.9f));
    EXPECT_EQ(mask.testPoint(1.0f, 3.0f), iHitMask::kMiss);
    // Right of or below the mask's pixels: outside, not "no mask".
    EXPECT_EQ(mask.testPoint(7.0f, 1.0f), iHitMask::kMiss);
    EXPECT_EQ(mask.testPoint(0.0f, 9.0f), iHitMask::kMiss);
    // Built once and kept.
    EXPECT_EQ(mask.asked, 1);
    ASSERT_TRUE(mask.getMask());
    EXPECT_EQ(mask.getMask()->getKind(), Mask::kBitMask);
}

TEST(HitMaskTest, TheThresholdSetsTheLevelOfASolidPixel)
{
    const std::vector<uint8_t> alpha = {0, 1, 127, 128, 254, 255};
    struct Case {
        float threshold;
        std::vector<bool> solid;
    };
    // At 0.5 the limit falls at 127.5 of 255, so 127 is empty and 128 solid. At 0 even a fully
    // transparent pixel counts as solid, and at 1 only 255 does.
    const Case cases[] = {
        {0.5f, {false, false, false, true, true, true}},
        {0.0f, {true, true, true, true, true, true}},
        {1.0f, {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        // A fresh mask for each case, since one that is already built would be kept.
        FrameMask mask(alphaFrame(6, 1, alpha), c.threshold);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.isHit(float(x), 0.0f), c.solid[size_t(x)]) << "threshold " << c.threshold << " x " << x;
    }
}

TEST(HitMaskTest, WithoutAUsableMaskTheAnswerIsNoMask)
{
    // The frame is fully opaque, yet without a threshold it is not even asked for.
    FrameMask none(alphaFrame(2, 2, {255, 255, 255, 255}));
    EXPECT_EQ(none.testPoint(1.0f, 1.0f), iHitMask::kNoMask);
    EXPECT_EQ(none.asked, 0);

    // Here the threshold is set and the frame is asked for, but its pixels cannot be read, so no
    // mask comes of it.
    FrameMask unreadable(
        std::make_shared<ImageFrame>(0.0f, 0.0f, Rectangle_t<int>(0, 0, 2, 2), std::make_shared<UnlockableImageData>()),
        0.5f);
    EXPECT_EQ(unreadable.testPoint(1.0f, 1.0f), iHitMask::kNoMask);
    EXPECT_FALSE(unreadable.getMask());

    // An alpha mask without a threshold, and a colour look-up mask.
    FrameMask alphaOnly;
    // The 0.5 given to the mask itself does not count: an alpha mask holds levels, and the hit
    // mask's own threshold has to say which of them are solid.
    alphaOnly.setMask(std::make_shared<Mask>(*alphaFrame(2, 2, {255, 255, 255, 255}), Mask::kAlphaMask, 0.5f));
    EXPECT_EQ(alphaOnly.testPoint(1.0f, 1.0f), iHitMask::kNoMask);
    FrameMask lookUp(nullptr, 0.5f);
    auto table = std::make_shared<Mask>(*alphaFrame(2, 2, {255, 255, 255, 255}), Mask::kAlphaMask, 0.5f);
    // The pixels are as opaque as before and a threshold is set, so it is the kind alone that
    // rules this mask out.
    table->setKind(Mask::kColorLUT);
    lookUp.setMask(table);
    EXPECT_EQ(lookUp.testPoint(1.0f, 1.0f), iHitMask::kNoMask);
}

TEST(HitMaskTest, ASharedAlphaMaskKeepsItsPixelsForEveryThreshold)
{
    // The levels are about 0.25 and 0.75 of full alpha: both reach the threshold 0.2 and neither
    // reaches 0.9.
    auto shared = std::make_shared<Mask>(*alphaFrame(2, 1, {64, 192}), Mask::kAlphaMask, 0.5f);
    FrameMask low(nullptr, 0.2f), high(nullptr, 0.9f);
    low.setMask(shared);
    high.setMask(shared);
    // The queries alternate between the two users, so if one converted the shared pixels to its
    // own threshold, the other's answers would change.
    EXPECT_TRUE(low.isHit(0.0f, 0.0f));
    EXPECT_FALSE(high.isHit(1.0f, 0.0f));
    EXPECT_TRUE(low.isHit(1.0f, 0.0f));
    EXPECT_FALSE(high.isHit(0.0f, 0.0f));
    EXPECT_EQ(shared->getKind(), Mask::kAlphaMask);
    EXPECT_EQ(shared->getMaskData()->getBitsPerPixel(), 8);
    EXPECT_FLOAT_EQ(shared->getThreshold(), 0.5f);
    // The user holds a mask of its own by now, which is how the shared one keeps its kind, its 8
    // bits per pixel and its threshold.
    EXPECT_NE(low.getMask(), shared);
}

TEST(HitMaskTest, WritesOnlyAThresholdThatIsSet)
{
    VQ2::LuaState lua;
    FrameMask mask;
    LuaVar table = lua.newTable();
    mask.writeProperties(table);
    EXPECT_TRUE(table.getField("hitMaskThreshold").isNil());
    // Zero is a real threshold, under which every pixel is solid, so it must be written; only a
    // negative value counts as unset.
    mask.setThreshold(0.0f);
    mask.writeProperties(table);
    EXPECT_EQ(table.getField("hitMaskThreshold").toNumber(), 0.0);
    mask.reset();
    EXPECT_LT(mask.getThreshold(), 0.0f);
}

using ButtonHitMaskTest = GuiFixture;

TEST_F(ButtonHitMaskTest, ABuiltMaskComesFromTheFirstFrameWhateverFrameIsShown)
{
    // Frame 0 is opaque on its left half only; frame 1 is opaque everywhere.
    auto image = makeImage(2, 20, 10, [](int frame, int x, int) { return frame == 1 || x < 10 ? 0xFF000000u : 0u; });
    SmartPtr<Button> button(new Button(100, 100, nullptr, Button::Callback(), image));
    // Frame 1 is opaque everywhere, so a mask taken from the shown frame would make the later miss
    // at (115, 105) a hit.
    button->setFrame(1);
    EXPECT_TRUE(button->isInside(115, 105)); // no mask yet: the quad alone
    button->set(eval("{hitMaskThreshold = 0.5}"));
    // The button's corner is at (100, 100), so these points fall on frame columns 5, opaque, and
    // 15, transparent.
    EXPECT_TRUE(button->isInside(105, 105));
    EXPECT_FALSE(button->isInside(115, 105));
    EXPECT_FALSE(button->isInside(125, 105)); // off the quad
}

TEST_F(ButtonHitMaskTest, MasksFromResourcesAndNativeObjects)
{
    // The fixture makes no resource manager, and masks given by name are looked up in its
    // sections.
    app->createResourceManager();
    auto section = std::make_shared<ResourceSection>();
    section->setName("masks");
    app->getResourceManager()->addSection(section);
    // Solid on the left column only.
    auto resource = std::make_shared<Mask>(*alphaFrame(2, 1, {255, 0}), Mask::kBitMask, 0.5f);
    section->addResource("left", resource);

    SmartPtr<Button> button(new Button());
    button->set(eval("{hitMask = 'left'}")); // no section: nothing
    EXPECT_FALSE(button->getMask());
    // The key works in both spellings, hitMask and hitmask. The button takes the resource itself,
    // not a copy.
    button->set(eval("{hitmask = 'left', section = 'masks'}"));
    EXPECT_EQ(button->getMask(), resource);

    LuaVar table = lua->newTable();
    auto other = std::make_shared<Mask>(*alphaFrame(1, 1, {255}), Mask::kBitMask, 0.5f);
    // A void pointer carries no type, so both objects are passed by the address of their Interface
    // base, from which the button can find out what it was given.
    table["hitMask"] = static_cast<const void*>(static_cast<Interface*>(other.get()));
    button->set(table);
    EXPECT_EQ(button->getMask(), other);
    // An object of another class clears the mask set before, rather than leaving it in place.
    table["hitMask"] = static_cast<const void*>(static_cast<Interface*>(button.get()));
    button->set(table);
    EXPECT_FALSE(button->getMask()); // not a mask

    PropertyStore store;
    ASSERT_TRUE(store.parse("<R><Button id='ok' hitmask='left' section='masks'/>"
                            "<Button id='bad' hitmask='left'/></R>"));
    // The button has no mask at this point, so finding the resource afterwards shows that the XML
    // attributes were read.
    button->loadFromProperties(store.getNode("ok").get());
    EXPECT_EQ(button->getMask(), resource);
    // Without its section the mask is a data error, reported; the mask stays as it was.
    button->loadFromProperties(store.getNode("bad").get());
    EXPECT_EQ(button->getMask(), resource);
}
