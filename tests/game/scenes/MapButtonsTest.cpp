// The map's sleeper and bonus buttons and the play scene's monocle button: what each shows for
// the profile's state, how it moves the profile on, and what its clicks do.
#include "../SceneObjectFixture.h"

#include "gui/Label.h"
#include "render/GraphicsSettings.h"
#include "scenes/BonusButton.h"
#include "scenes/PortalButton.h"
#include "scenes/SleeperButton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Sets a sleeper's record or the monocle count in the profile, builds a map button from XML, and
// checks what the button shows and writes back. A button reads the profile as it is built and may
// move its record on at once, so the tests set the profile first. Records count from 0 and button
// names from 1: BTN_CHAR_3 belongs to m_sleepers[2]. Animation and blinking are followed by
// stepping through frames, and saving is seen in the stored states.
std::string frameChildren()
{
    return "<Button name=\"BTN_FRAME_BOTTOM\" width=\"80\" height=\"80\"/>"
           "<Button name=\"BTN_FRAME_CENTER\" width=\"80\" height=\"80\"/>"
           "<Button name=\"BTN_FRAME_TOP\" width=\"80\" height=\"80\"/>";
}

class MapButtonsTest : public SceneObjectFixture {
protected:
    // The banner and the blink start hidden, so finding one visible means the button turned it on.
    SleeperButton* sleeperButton(const std::string& name = "BTN_CHAR_3")
    {
        return place<SleeperButton>("<SleeperButton id=\"n\" name=\"" + name +
                                    "\" x=\"100\" y=\"100\" width=\"80\" height=\"80\"><Vector id=\"children\">"
                                    "<Sprite name=\"PORTRAIT_BTN\" width=\"80\" height=\"80\"/>"
                                    "<Sprite name=\"BANNER_COMPLETE\" visible=\"false\"/>"
                                    "<Sprite name=\"CHAR_BLINK\" visible=\"false\"/>" +
                                    frameChildren() + "</Vector></SleeperButton>");
    }
    // The XML has no BANNER_COMPLETE: the button adds one itself, which is why the tests look for
    // it as the last child.
    BonusButton* bonusButton(const std::string& name = "BTN_BONUS_3")
    {
        return place<BonusButton>("<BonusButton id=\"n\" name=\"" + name +
                                  "\" x=\"300\" y=\"100\" width=\"80\" height=\"80\"><Vector id=\"children\">"
                                  "<Sprite name=\"BONUS_BTN\" width=\"80\" height=\"80\"/>" +
                                  frameChildren() + "</Vector></BonusButton>");
    }
    // The button makes the label for the count itself and appends it as its last child.
    PortalButton* monocleButton()
    {
        return place<PortalButton>(
            "<PortalButton id=\"n\" name=\"BUTTON_MONOCLE\" x=\"500\" y=\"500\" width=\"90\" height=\"90\"/>");
    }
    static GraphicsSettings* settingsOf(GameNode* button, const char* child)
    {
        GameNode* node = button->findChild(child, false);
        return node ? node->getGraphicsSettings() : nullptr;
    }
    // The tint is about (0.149, 0.176, 0.302); a tolerance of 0.01 leaves room for two steps of
    // 1/255 in a channel.
    static bool isDark(GraphicsSettings* settings)
    {
        const Color& c = settings->getColor();
        return std::fabs(c.r - 0x26 / 255.0f) < 0.01f && std::fabs(c.g - 0x2D / 255.0f) < 0.01f &&
               std::fabs(c.b - 0x4D / 255.0f) < 0.01f;
    }
    static bool isWhite(GraphicsSettings* settings)
    {
        const Color& c = settings->getColor();
        return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
    }
    // Frames of ms each until the total.
    void advance(int total, int ms = 50)
    {
        // Whole frames are run, so a total that is not a multiple of ms is overshot: 120 at 50 ms
        // takes three frames, 150 ms.
        for (int done = 0; done < total; done += ms)
            step(ms);
    }
};

} // namespace

TEST_F(MapButtonsTest, ASleeperButtonShowsTheStateOfItsRecord)
{
    struct Case {
        int record;      // the profile's state before the button is built
        int shown;       // the button's state
        int recordAfter; // the profile's state after
        bool enabled, banner, hittable;
        int portraitFrame;
    };
    // Two records move on during building: 1 becomes 2 and 4 becomes 5. 9 is no known state, so
    // the button shows the locked state 0 while the record keeps its 9. From state 5 on the banner
    // is up and the button takes no hits, though it stays enabled.
    const Case cases[] = {
        {0, 0, 0, false, false, true, 1}, {2, 2, 2, true, false, true, 1},  {3, 3, 3, true, false, true, 1},
        {4, 5, 5, true, true, false, 0},  {5, 5, 5, true, true, false, 0},  {6, 6, 6, true, true, false, 0},
        {7, 7, 7, true, true, false, 0},  {9, 0, 9, false, false, true, 1}, {1, 2, 2, true, false, true, 1},
    };
    for (const Case& c : cases) {
        profile->m_sleepers[2].m_sleeperState = c.record;
        SleeperButton* button = sleeperButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_sleeperIndex, 3);
        EXPECT_EQ(button->m_sleeperName, "SLEEPER_3");
        EXPECT_EQ(button->m_internalName, "sleeper3");
        EXPECT_EQ(button->m_description, "DESC_3");
        EXPECT_EQ(button->m_startLevel, "Level3");
        EXPECT_EQ(button->m_state, c.shown) << c.record;
        EXPECT_EQ(profile->m_sleepers[2].m_sleeperState, c.recordAfter) << c.record;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.record;
        EXPECT_EQ(button->findChild("BANNER_COMPLETE", false)->isVisible(), c.banner) << c.record;
        EXPECT_EQ(button->isInside(140.0f, 140.0f), c.hittable) << c.record;
        auto* portrait = dynamic_cast<Sprite*>(button->findChild("PORTRAIT_BTN", false));
        EXPECT_EQ(portrait->getFrame(), c.portraitFrame) << c.record;
        // Record 1 is still dark although the button already shows state 2, because a newly
        // unlocked portrait brightens later, over time.
        EXPECT_EQ(isDark(portrait), c.record <= 1 || c.record > 7) << c.record;
        button->setRemoved(true);
        step();
    }
    // Only the completing state called the script, once, with its button.
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"completeSleeper BTN_CHAR_3"}));
    // The button moved the profile on without saving it.
    EXPECT_TRUE(storedStates().empty());
}

TEST_F(MapButtonsTest, AButtonOfNoSleeperIsLockedAndChangesNoRecord)
{
    // The names fail in different ways: 0 and 17 lie just outside 1 to 16, the next has no number,
    // x2 does not start with a digit, CHARACTER lacks the prefix, and the last number is too large
    // for a 32-bit int.
    for (const char* name :
         {"BTN_CHAR_0", "BTN_CHAR_17", "BTN_CHAR_", "BTN_CHAR_x2", "CHARACTER", "BTN_CHAR_99999999999"}) {
        // Taken before the button is built, because building alone can change a record.
        const std::vector<int> before = [&] {
            std::vector<int> s;
            for (const auto& sleeper : profile->m_sleepers)
                s.push_back(sleeper.m_sleeperState);
            return s;
        }();
        SleeperButton* button = sleeperButton(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_sleeperIndex < 1 || button->m_sleeperIndex > 16, true) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
        // For a real sleeper, 1 and 4 are the states that move the record on to 2 and 5; here they
        // must write nothing.
        button->setState(1);
        button->setState(4);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(profile->m_sleepers[i].m_sleeperState, before[i]) << name;
        // Swaps the nine characters of "BTN_CHAR_" for the bonus prefix, so BTN_CHAR_17 becomes
        // BTN_BONUS_17. CHARACTER has nine letters and is replaced whole, leaving the bare prefix.
        BonusButton* bonus = bonusButton(std::string(name).replace(0, 9, "BTN_BONUS_"));
        ASSERT_NE(bonus, nullptr);
        EXPECT_FALSE(bonus->isEnabled()) << name;
        bonus->handleEvent("buttonComplete", nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(profile->m_sleepers[i].m_sleeperState, before[i]) << name;
    }
}

TEST_F(MapButtonsTest, AnUnlockedCharacterGrowsShrinksAndBrightensOnItsTime)
{
    // Starting at 1 matters: the move to 2 leaves the portrait dark for the animation, whereas a
    // record already at 2 is not dark from the start.
    profile->m_sleepers[2].m_sleeperState = 1;
    SleeperButton* button = sleeperButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(profile->m_sleepers[2].m_sleeperState, 2);
    GraphicsSettings* portrait = settingsOf(button, "PORTRAIT_BTN");
    EXPECT_TRUE(isDark(portrait));
    advance(4950);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.0f) << "still waiting";
    advance(1050); // 6000
    EXPECT_NEAR(button->getScaleX(), 1.2f, 0.01f);
    EXPECT_NEAR(button->getScaleY(), 1.2f, 0.01f);
    EXPECT_TRUE(isDark(portrait)) << "the portrait brightens only once the button shrinks";
    // On the way down: the scale falls from 1.2 at 6000 to 1 at 8500, and the portrait is white by
    // 8000, before the shrinking ends.
    advance(1000); // 7000
    EXPECT_LT(button->getScaleX(), 1.2f);
    EXPECT_GT(button->getScaleX(), 1.0f);
    advance(1000); // 8000
    EXPECT_TRUE(isWhite(portrait));
    EXPECT_GT(button->getScaleX(), 1.0f);
    advance(500); // 8500
    EXPECT_NEAR(button->getScaleX(), 1.0f, 0.001f);
}

TEST_F(MapButtonsTest, ACompletedCharacterBlinksAtRandomIntervalsWhileItLives)
{
    profile->m_sleepers[2].m_sleeperState = 5;
    SleeperButton* button = sleeperButton();
    GameNode* blink = button->findChild("CHAR_BLINK", false);
    button->startBlink();
    // A character that is not completed does not blink.
    profile->m_sleepers[3].m_sleeperState = 2;
    SleeperButton* open = sleeperButton("BTN_CHAR_4");
    open->startBlink();
    GameNode* openBlink = open->findChild("CHAR_BLINK", false);
    // Visible runs, each of about 200 ms, after waits of 1 to 7 seconds.
    std::vector<int> shownAt, hiddenAt;
    bool wasShown = false;
    for (int t = 10; t <= 30000; t += 10) {
        step(10);
        // A change is filed by what was shown before: a sprite that was visible has just been
        // hidden.
        if (blink->isVisible() != wasShown)
            (wasShown ? hiddenAt : shownAt).push_back(t);
        wasShown = blink->isVisible();
        ASSERT_FALSE(openBlink->isVisible()) << t;
    }
    // Four blinks fit even with the longest waits: 4 * 7010 for the waits plus 3 * 210 for the
    // blinks between them is 28670 ms, under 30000.
    ASSERT_GE(shownAt.size(), 4u);
    int last = 0;
    // Runs over hiddenAt, which is one shorter than shownAt when the time ends in the middle of a
    // blink.
    for (size_t i = 0; i < hiddenAt.size(); ++i) {
        EXPECT_GE(shownAt[i] - last, 1000) << i;
        // A wait counts from the end of the blink before it, the first from 0. The extra 10 ms is
        // one frame, since a change is noticed only at a step.
        EXPECT_LE(shownAt[i] - last, 7010) << i;
        EXPECT_NEAR(hiddenAt[i] - shownAt[i], 200, 10) << i;
        last = hiddenAt[i];
    }
    // A removed button plans no further blink (its pending steps let go of it).
    button->setRemoved(true);
    // Eight seconds outlast the longest wait of seven, so a blink still pending at removal would
    // come due within this run.
    advance(8000, 10);
}

TEST_F(MapButtonsTest, TheFramePiecesFollowTheButtonsFlagsAndTakeNoInput)
{
    SleeperButton* sleeper = sleeperButton();
    BonusButton* bonus = bonusButton();
    // The list type is spelled out because the two pointers differ in type, and a plain braced
    // list could not deduce a common one.
    for (Button* button : std::initializer_list<Button*>{sleeper, bonus}) {
        button->setFlag(Button::kHover, true);
        for (const char* piece : {"BTN_FRAME_BOTTOM", "BTN_FRAME_CENTER", "BTN_FRAME_TOP"}) {
            auto* frame = dynamic_cast<Button*>(button->findChild(piece, false));
            ASSERT_NE(frame, nullptr) << piece;
            EXPECT_TRUE(frame->hasFlag(Button::kHover)) << piece;
            EXPECT_EQ(frame->isEnabled(), button->isEnabled()) << piece;
            // The pieces are as large as the button, so one that took input could keep the pointer
            // from it.
            EXPECT_FALSE(frame->selfInputActive) << piece;
        }
        button->setFlag(Button::kHover, false);
        EXPECT_FALSE(dynamic_cast<Button*>(button->findChild("BTN_FRAME_TOP", false))->hasFlag(Button::kHover));
    }
}

TEST_F(MapButtonsTest, ABonusButtonShowsItsRecordAndCompletionIsSaved)
{
    struct Case {
        int record;
        int shown;
        bool enabled, banner, hittable, dark;
    };
    // Of these records only 5 enables the button. Up to 4 it is locked and dark, even though 4
    // completes a sleeper button; from 6 on the banner is up and it takes no hits.
    const Case cases[] = {
        {0, 0, false, false, true, true},  {4, 4, false, false, true, true},  {5, 5, true, false, true, false},
        {6, 6, false, true, false, false}, {7, 7, false, true, false, false},
    };
    for (const Case& c : cases) {
        profile->m_sleepers[2].m_sleeperState = c.record;
        BonusButton* button = bonusButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_bonusIndex, 3);
        EXPECT_EQ(button->m_startLevel, "Level3");
        EXPECT_EQ(button->m_state, c.shown) << c.record;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.record;
        GameNode* banner = button->getLastChild();
        ASSERT_EQ(banner->getName(), "BANNER_COMPLETE");
        EXPECT_EQ(banner->getX(), 0.0f);
        EXPECT_EQ(banner->getY(), 46.0f);
        EXPECT_EQ(banner->isVisible(), c.banner) << c.record;
        EXPECT_EQ(button->isInside(340.0f, 140.0f), c.hittable) << c.record;
        EXPECT_EQ(isDark(settingsOf(button, "BONUS_BTN")), c.dark) << c.record;
        button->setRemoved(true);
        step();
    }
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"completeBonus BTN_BONUS_3"}));
    // This has to stop the test on failure, because storedStates()[4] is read further down.
    ASSERT_EQ(storedStates().size(), 16u) << "state 7 saved the player store";

    // The script's celebration ends in "buttonComplete": the record reaches 7 and is saved.
    profile->m_sleepers[4].m_sleeperState = 6;
    BonusButton* celebrating = bonusButton("BTN_BONUS_5");
    celebrating->handleEvent("somethingElse", nullptr);
    EXPECT_EQ(celebrating->m_state, 6);
    celebrating->handleEvent("buttonComplete", nullptr);
    EXPECT_EQ(celebrating->m_state, 7);
    EXPECT_TRUE(celebrating->getLastChild()->isVisible());
    EXPECT_FALSE(celebrating->isEnabled());
    EXPECT_EQ(profile->m_sleepers[4].m_sleeperState, 7);
    EXPECT_EQ(storedStates()[4], 7);
}

TEST_F(MapButtonsTest, TheMonocleButtonSpendsOneMonoclePerLevel)
{
    profile->m_dreamMonocles = 2;
    PortalButton* button = monocleButton();
    ASSERT_NE(button, nullptr);
    auto* label = dynamic_cast<Label*>(button->getLastChild());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getX(), 47.0f);
    EXPECT_EQ(label->getY(), 49.0f);
    EXPECT_EQ(label->getText().bytes(), "2");
    EXPECT_TRUE(button->isEnabled());

    // A press taken away from the button fires nothing.
    press(540.0f, 540.0f);
    release(700.0f, 700.0f);
    EXPECT_FALSE(button->hasFlag(Button::kPressed));
    EXPECT_EQ(profile->m_dreamMonocles, 2);

    click(540.0f, 540.0f);
    // The journal holds the event and no "press", so the button kept the press from the scene.
    EXPECT_EQ(take(), (Journal{"event BUTTON_MONOCLE"}));
    EXPECT_EQ(profile->m_dreamMonocles, 1);
    EXPECT_EQ(label->getText().bytes(), "1");
    // One monocle is still left, so it is the use and not the count that disables the button.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->hasFlag(Button::kPressed));
    EXPECT_FALSE(button->hasFlag(Button::kHover));
    EXPECT_FALSE(storedStates().empty()) << "the spent monocle is saved";

    // Disabled for the rest of the level, however many are left.
    click(540.0f, 540.0f);
    EXPECT_EQ(take(), (Journal{"press"})) << "a disabled button leaves the press to the scene";
    EXPECT_EQ(profile->m_dreamMonocles, 1);
    EXPECT_TRUE(button->hasFlag(Button::kHover)) << "a release over the disabled button only hovers";
}

TEST_F(MapButtonsTest, TheMonocleCountNeverShowsBelowZero)
{
    for (int count : {0, -3}) {
        profile->m_dreamMonocles = count;
        PortalButton* button = monocleButton();
        // A negative count is shown as 0 but not corrected in the profile, which still holds -3
        // after the click.
        EXPECT_EQ(dynamic_cast<Label*>(button->getLastChild())->getText().bytes(), "0") << count;
        EXPECT_FALSE(button->isEnabled()) << count;
        click(540.0f, 540.0f);
        EXPECT_EQ(take(), (Journal{"press"})) << count;
        EXPECT_EQ(profile->m_dreamMonocles, count);
        button->setRemoved(true);
        step();
    }
    profile->m_dreamMonocles = 4;
    PortalButton* button = monocleButton();
    profile->m_dreamMonocles = 0;
    // The button was built with 4 monocles in the profile; refreshCount reads the count anew and
    // disables it at 0.
    button->refreshCount();
    EXPECT_FALSE(button->isEnabled());
}
