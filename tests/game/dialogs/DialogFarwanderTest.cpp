// The game's dialog base: the drifting cloud rows and where they stand, the size classes, the
// twinkling stars, the cover, the fades with their input lock, the delayed sounds and the closed
// handler.
#include "../DialogTestSupport.h"

#include "render/Fans_t.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A dialog blueprint "D" of that class and width, with the given components; the default ones are
// three cloud templates (100 x 40, the second at horizontal scale 2) and the stars 1 to 3, the
// first two with a shimmer.
std::string blueprint(const std::string& kind, int width, const std::string& attributes = std::string(),
                      const std::string& components = std::string(), int height = 420)
{
    // The heights 200, 250 and 300 let a test tell the rows apart as 200 + 50 * r. An empty
    // components argument selects this set, so an empty string can't be used to ask for a dialog
    // without components.
    const std::string decoration =
        "<Sprite name=\"CLOUD_1\" x=\"5\" y=\"200\" width=\"100\" height=\"40\" alpha=\"0.75\"/>"
        "<Sprite name=\"CLOUD_2\" x=\"5\" y=\"250\" width=\"100\" height=\"40\" scalex=\"2\"/>"
        "<Sprite name=\"CLOUD_3\" x=\"5\" y=\"300\" width=\"100\" height=\"40\"/>"
        "<Sprite name=\"STAR1\"><Vector id=\"children\"><Sprite name=\"STAR_SHIMMER\"/></Vector></Sprite>"
        "<Sprite name=\"STAR2\"><Vector id=\"children\"><Sprite name=\"STAR_SHIMMER\"/></Vector></Sprite>"
        "<Sprite name=\"STAR3\"/>";
    return "<Node id=\"dialogs\"><" + kind + " id=\"D\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" " +
           attributes + "><Vector id=\"components\">" + (components.empty() ? decoration : components) +
           "</Vector></" + kind + "></Node>";
}

// Adds to the dialog fixture a way to read the drawing order, which the clouds' empty names would
// otherwise hide.
class DialogFarwanderTest : public GameDialogFixture {
protected:
    // The names of the nodes after "STAR1" among its siblings, clouds (which have none) as
    // "cloud r.i" by their place in the rows.
    std::vector<std::string> drawnAfterFirstStar(DialogFarwander& dialog)
    {
        std::vector<std::string> order;
        GameNode* star = dialog.findChild("STAR1", true);
        // Without a first star the walk never starts and the list stays empty.
        for (GameNode* node = star ? star->getSibling() : nullptr; node; node = node->getSibling()) {
            std::string name = node->getName();
            // Clouds are recognised by pointer. The label counts rows from 1 and places from 0, so
            // "cloud 2.0" is the first cloud of the second row.
            for (int r = 0; r < DialogFarwander::kCloudRows; ++r)
                for (size_t i = 0; i < dialog.m_cloudRows[r].size(); ++i)
                    if (dialog.m_cloudRows[r][i].get() == node)
                        name = "cloud " + std::to_string(r + 1) + "." + std::to_string(i);
            order.push_back(name);
        }
        return order;
    }
};

} // namespace

// Checks in one go all that showing sets up: hidden templates, sibling order, cloud positions and
// clipping, the script calls, the star list and the cover.
TEST_F(DialogFarwanderTest, ShowingLaysTheCloudRowsOutAfterTheFirstStarAndStartsTheirDrift)
{
    loadDataXml(blueprint("NotingDialog", 537, "dodarkenbackground=\"true\" movable=\"true\""));
    DialogFarwander* dialog = open("D");
    ASSERT_NE(dialog, nullptr);

    for (const char* name : {"CLOUD_1", "CLOUD_2", "CLOUD_3"})
        EXPECT_FALSE(dialog->findChild(name, true)->isVisible()) << name << ": a template is not drawn";
    // The thirty clouds stand as one block between STAR1 and STAR2, row after row, so the first
    // star comes before them and the others after.
    std::vector<std::string> expectedOrder;
    for (int r = 1; r <= 3; ++r)
        for (int i = 0; i < 10; ++i)
            expectedOrder.push_back("cloud " + std::to_string(r) + "." + std::to_string(i));
    expectedOrder.push_back("STAR2");
    expectedOrder.push_back("STAR3");
    EXPECT_EQ(drawnAfterFirstStar(*dialog), expectedOrder);

    // Each row starts 20 units past the right edge and runs leftwards, every cloud overlapping
    // the one before it by 20 units; the clouds copy their template.
    const float widths[3] = {100.0f, 200.0f, 100.0f};
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(dialog->m_cloudRows[r].size(), 10u);
        // Row 1 starts at 537 - 100 + 20 = 457 and steps by -80, so its tenth cloud is at -263.
        // Row 2 is twice as wide: it starts at 357 and steps by -180 down to -1263.
        float x = 537.0f - widths[r] + 20.0f;
        for (const SmartPtr<Sprite>& cloud : dialog->m_cloudRows[r]) {
            EXPECT_FLOAT_EQ(cloud->getX(), x) << "row " << r + 1;
            EXPECT_FLOAT_EQ(cloud->getY(), 200.0f + 50.0f * r);
            EXPECT_TRUE(cloud->isVisible());
            // With no name of their own, the clouds can't be mistaken for their template in a
            // lookup by name.
            EXPECT_EQ(cloud->getName(), "");
            // The clip shape and its rectangle are both pointers, so they have to be checked
            // before the next line dereferences them.
            ASSERT_TRUE(cloud->getClipShape() && cloud->getClipShape()->rect);
            EXPECT_EQ(*cloud->getClipShape()->rect, RectangleF(52.5f, 179.0f, 432.0f, 332.0f));
            x += -widths[r] + 20.0f;
        }
    }
    EXPECT_FLOAT_EQ(dialog->m_cloudRows[0][0]->getAlpha(), 0.75f);
    // The template sets only scalex, so a vertical scale of 2 shows that the one value is used for
    // both directions.
    EXPECT_FLOAT_EQ(dialog->m_cloudRows[1][0]->getScaleY(), 2.0f) << "the horizontal scale, uniformly";

    // Which star twinkles first is random, so those calls are taken out before the rest is
    // compared exactly. rfind with position 0 matches only at the start of the string.
    std::vector<std::string> calls = takeScriptCalls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& call) { return call.rfind("twinkle", 0) == 0; }),
                calls.end());
    std::vector<std::string> expectedCalls;
    // There is one call for each place in the rows, not for each cloud: it passes the clouds of
    // all three rows at that place, then the width and the place counted from 1.
    for (int i = 1; i <= 10; ++i)
        expectedCalls.push_back("float c c c 537 " + std::to_string(i));
    EXPECT_EQ(calls, expectedCalls);

    // The stars by number, empty where the dialog has none.
    ASSERT_EQ(dialog->m_stars.size(), 15u);
    // STARn is kept at index n - 1, and the list always has 15 entries here, so a null entry means
    // that the star is absent.
    EXPECT_EQ(dialog->m_stars[0].get(), dialog->findChild("STAR1", true));
    EXPECT_EQ(dialog->m_stars[2].get(), dialog->findChild("STAR3", true));
    EXPECT_EQ(dialog->m_stars[3].get(), nullptr);

    // The screen behind is darkened by half, and the dialog stays put.
    EXPECT_EQ(dialog->getCoverColor(), Color(0.5f, 0.0f, 0.0f, 0.0f));
    // The blueprint asks for movable="true", so this shows that the dialog overrides the
    // attribute.
    EXPECT_FALSE(dialog->isMovable());
}

// The clip height for this width is 332, which from y = 179 reaches down to 511. A 570 high dialog
// goes beyond that, so the clip grows to its bottom edge; the 420 high one in the test above keeps
// 332.
TEST_F(DialogFarwanderTest, ATallerCardKeepsItsCloudsWholeDownToItsBottom)
{
    loadDataXml(blueprint("NotingDialog", 537, std::string(), std::string(), 570));
    DialogFarwander* dialog = open("D");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_cloudRows[2].size(), 10u);
    const SmartPtr<Sprite>& cloud = dialog->m_cloudRows[2][0];
    ASSERT_TRUE(cloud->getClipShape() && cloud->getClipShape()->rect);
    // 570 - 179 gives a height of 391, while left edge, top and width stay those of the size
    // class.
    EXPECT_EQ(*cloud->getClipShape()->rect, RectangleF(52.5f, 179.0f, 432.0f, 570.0f - 179.0f));
}

TEST_F(DialogFarwanderTest, TheQuadWidthSelectsTheCloudsClipRectangle)
{
    struct Case {
        float width;
        int sizeClass;
        RectangleF clip;
    };
    // Widths are matched exactly, not by range: 537 is class 1, but 538 already falls to class 0
    // with its empty rectangle.
    const Case cases[] = {
        {537, 1, {52.5f, 179, 432, 332}}, {625, 2, {51.5f, 179, 522, 330}}, {875, 3, {51.5f, 179, 772, 493}},
        {1024, 4, {0, 0, 1024, 768}},  {273, 5, {376, 250, 246, 502}}, {800, 0, {0, 0, 0, 0}},
        {538, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogFarwander::sizeClassForWidth(c.width), c.sizeClass) << c.width;
        EXPECT_EQ(DialogFarwander::cloudClipRect(c.sizeClass), c.clip) << c.width;
    }
    // A dialog of no known width clips its clouds away entirely.
    loadDataXml(blueprint("NotingDialog", 800));
    DialogFarwander* dialog = open("D");
    ASSERT_NE(dialog, nullptr);
    // The last cloud of the last row stands for all of them. Its clip shape must exist and be
    // empty; a null pointer would not state that nothing is to be drawn.
    const std::shared_ptr<Fans_t>& clip = dialog->m_cloudRows[2][9]->getClipShape();
    ASSERT_TRUE(clip && clip->rect);
    EXPECT_EQ(*clip->rect, RectangleF(0, 0, 0, 0));
    EXPECT_TRUE(clip->isEmpty());
}

TEST_F(DialogFarwanderTest, ABlueprintWithoutATemplateOrTheFirstStarShowsWithoutThoseClouds)
{
    // No second template: that row stays empty and its place in the script calls is nil.
    loadDataXml(blueprint("NotingDialog", 537, "",
                          "<Sprite name=\"CLOUD_1\" width=\"100\"/><Sprite name=\"CLOUD_3\" width=\"100\"/>"
                          "<Sprite name=\"STAR1\"/>"));
    DialogFarwander* dialog = open("D");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_cloudRows[0].size(), 10u);
    EXPECT_TRUE(dialog->m_cloudRows[1].empty());
    EXPECT_EQ(dialog->m_cloudRows[2].size(), 10u);
    // The nil holds the second row's place among the arguments, so the third row's cloud is still
    // passed third.
    EXPECT_EQ(takeScriptCalls().front(), "float c nil c 537 1");
    // Lets the dialog tick with an empty row, where code that takes the first or last cloud of
    // each row would fail.
    advance(50);

    // No first star: no cloud is drawn at all; the dialog still shows and ticks.
    loadDataXml(blueprint("NotingDialog", 537, "",
                          "<Sprite name=\"CLOUD_1\" width=\"100\"/><Sprite name=\"STAR2\"/>"));
    dialog = open("D");
    ASSERT_NE(dialog, nullptr);
    // Clouds are placed after STAR1, so without it they have no position in the tree and remain
    // without a parent.
    for (const SmartPtr<Sprite>& cloud : dialog->m_cloudRows[0])
        EXPECT_EQ(cloud->getParent(), nullptr);
    for (const std::string& call : takeScriptCalls())
        EXPECT_EQ(call.rfind("float", 0), std::string::npos) << call;
    advance(50);
}

// Clouds drift to the right, and one that reaches the dialog's width is put behind the cloud
// before it in its row. The row works as a ring, so index 0 takes its place from the last cloud.
TEST_F(DialogFarwanderTest, ACloudThatLeftOnTheRightJoinsItsRowAgainAtTheLeftEnd)
{
    loadDataXml(blueprint("NotingDialog", 537));
    DialogFarwander* dialog = open("D");
    ASSERT_NE(dialog, nullptr);
    // Taking the calls also empties the record, so the later comparison sees only what the tick
    // caused.
    takeScriptCalls();
    std::vector<SmartPtr<Sprite>>& row2 = dialog->m_cloudRows[1];
    // Index 3 follows index 2; index 0 follows index 9, the leftmost.
    row2[3]->setX(537.0f);
    row2[0]->setX(600.0f);
    advance(10);
    // Clouds of this row are 200 wide and overlap by 20. Index 2 is at -3, so index 3 goes to
    // -183; index 9 is at -1263, so index 0 goes to -1443.
    EXPECT_FLOAT_EQ(row2[3]->getX(), row2[2]->getX() - 200.0f + 20.0f);
    EXPECT_FLOAT_EQ(row2[0]->getX(), row2[9]->getX() - 200.0f + 20.0f);
    // The calls for index 3 and index 0 read the same, so they don't carry the cloud's place in
    // its row.
    EXPECT_EQ(takeScriptCalls(), (std::vector<std::string>{"cloud 537 2", "cloud 537 2"}));
    // A cloud just short of the edge stays.
    const float before = row2[5]->getX();
    // The limit includes the width itself: 537 sent a cloud back above, while 536.5 leaves it
    // where it is.
    row2[5]->setX(536.5f);
    advance(10);
    EXPECT_FLOAT_EQ(row2[5]->getX(), 536.5f);
    EXPECT_NE(before, 536.5f);
    EXPECT_TRUE(takeScriptCalls().empty());
}

TEST_F(DialogFarwanderTest, AStarTwinklesEveryTenToTwentySeconds)
{
    // All fifteen stars are present so that each draw finds one. A draw of a missing star makes no
    // call and would stretch the gaps beyond 20 seconds.
    std::string stars;
    for (int n = 1; n <= 15; ++n)
        stars += "<Sprite name=\"STAR" + std::to_string(n) + "\"><Vector id=\"children\">"
                 "<Sprite name=\"STAR_SHIMMER\"/></Vector></Sprite>";
    loadDataXml(blueprint("NotingDialog", 537, "", stars));
    ASSERT_NE(open("D"), nullptr);
    // The first twinkle comes with the showing; then one every 10 to 20 seconds.
    std::vector<int> at;
    // Calls are collected before time moves on, so the one made while opening is noted at 0 and
    // later ones at the end of the 100 ms step they fell in.
    for (int t = 0; t <= 120000; t += 100) {
        for (const std::string& call : takeScriptCalls()) {
            EXPECT_EQ(call.rfind("twinkle STAR", 0), 0u) << call;
            EXPECT_NE(call.find(" STAR_SHIMMER"), std::string::npos) << call;
            at.push_back(t);
        }
        advance(100);
    }
    // In 120 seconds, gaps of 20 seconds give twinkles at 0, 20, ... 120, which is 7; gaps of 10
    // seconds give 13.
    ASSERT_GE(at.size(), 7u);
    ASSERT_LE(at.size(), 13u);
    EXPECT_EQ(at[0], 0);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 10000);
        EXPECT_LE(at[i] - at[i - 1], 20000);
    }
}

// A draw that hits no star must still schedule the next one. If it didn't, the first miss would
// end the twinkling for good.
TEST_F(DialogFarwanderTest, WithOnlyTheFirstStarTheMissedDrawsKeepTheTwinklesComing)
{
    loadDataXml(blueprint("NotingDialog", 537, "", "<Sprite name=\"STAR1\"/>"));
    ASSERT_NE(open("D"), nullptr);
    int twinkles = 0;
    for (int t = 0; t < 40 * 60000; t += 1000) {
        for (const std::string& call : takeScriptCalls()) {
            // This STAR1 has no shimmer child, so the script gets nil in its place.
            EXPECT_EQ(call, "twinkle STAR1 nil");
            ++twinkles;
        }
        advance(1000);
    }
    // About 160 draws in 40 minutes, one in fifteen hitting the star.
    EXPECT_GE(twinkles, 3);
    // 160 draws at one in fifteen make about 11 twinkles. The bounds are wide because the draws
    // are random.
    EXPECT_LE(twinkles, 30);
}

TEST_F(DialogFarwanderTest, FadesLastTheWholeMillisecondsOfTheFadeTimeWithoutInputMeanwhile)
{
    struct Case {
        const char* fadeTime;
        int ms;
    };
    // Fractions are cut off, so 250.7 becomes 250. Negative values, nil and text that is no number
    // all give 0 and so no fade.
    const Case cases[] = {{"250.7", 250}, {"40", 40}, {"0", 0}, {"-30", 0}, {"nil", 0}, {"'soon'", 0}};
    for (const Case& c : cases) {
        // The global is set before the dialog opens, since the fade time is read from Lua and each
        // case needs its own.
        run(std::string("DIALOG_FADE_TIME = ") + c.fadeTime);
        EXPECT_EQ(DialogFarwander::fadeTime(), c.ms) << c.fadeTime;
        loadDataXml(blueprint("NotingDialog", 537));
        DialogFarwander* dialog = open("D");
        ASSERT_NE(dialog, nullptr);
        dialog->showWithFade();
        EXPECT_FLOAT_EQ(dialog->getAlpha(), 0.0f) << c.fadeTime;
        EXPECT_FALSE(dialog->selfInputActive);
        EXPECT_FALSE(dialog->childrenInputActive);
        // The longer fades are checked 10 ms before their end and again at the end: 250 splits
        // into 240 + 10, and 40 into 30 + 10.
        if (c.ms > 10) {
            advance(c.ms - 10);
            EXPECT_LT(dialog->getAlpha(), 1.0f) << c.fadeTime;
            EXPECT_FALSE(dialog->selfInputActive);
            EXPECT_FALSE(dialog->childrenInputActive);
            advance(10);
        } else {
            // A fade of 0 ms still needs a tick to finish, so time advances by at least 1 ms.
            advance(std::max(c.ms, 1));
        }
        EXPECT_FLOAT_EQ(dialog->getAlpha(), 1.0f) << c.fadeTime;
        EXPECT_TRUE(dialog->selfInputActive) << c.fadeTime;
        EXPECT_TRUE(dialog->childrenInputActive) << c.fadeTime;

        // Closing fades out as long, then the dialog leaves the scene and the handler runs.
        std::vector<BaseObject*> handled;
        // The handler is set before closing and notes its target, which lets the end of the case
        // check that it ran exactly once and for this dialog.
        dialog->m_Callback = [&](BaseObject* target, BaseObject*) { handled.push_back(target); };
        dialog->close(nullptr, nullptr);
        EXPECT_FALSE(dialog->selfInputActive);
        EXPECT_FALSE(dialog->childrenInputActive);
        // Once the fade ends, the scene lets go of the dialog. This reference keeps it alive for
        // the checks on its alpha and parent below.
        const SmartPtr<DialogFarwander> hold(dialog);
        if (c.ms > 10) {
            advance(c.ms - 10);
            EXPECT_FALSE(dialog->isRemoved()) << c.fadeTime;
            // While fading out, the dialog is still in the scene and found by name; removal and
            // handler come only at the end.
            EXPECT_EQ(scene->getDialog("D"), dialog);
            EXPECT_TRUE(handled.empty());
            advance(10);
        } else {
            advance(std::max(c.ms, 1));
        }
        EXPECT_FLOAT_EQ(dialog->getAlpha(), 0.0f) << c.fadeTime;
        EXPECT_EQ(dialog->getParent(), nullptr) << c.fadeTime << ": gone from the tree";
        EXPECT_EQ(scene->getDialog("D"), nullptr) << c.fadeTime;
        EXPECT_EQ(handled, std::vector<BaseObject*>{dialog}) << c.fadeTime;
        advance(10);
    }
}

TEST_F(DialogFarwanderTest, TheShowAndHideSoundsStartATenthOfASecondLaterUnlessSwitchedOff)
{
    struct Case {
        const char* attribute;
        std::vector<std::string> sounds;
    };
    // No attribute and "true" give the same result, so the sounds are on by default.
    const Case cases[] = {
        {"", {"SOUND_DIALOG_SHOW@100", "SOUND_DIALOG_HIDE@1100"}},
        {"playshowhidesound=\"true\"", {"SOUND_DIALOG_SHOW@100", "SOUND_DIALOG_HIDE@1100"}},
        {"playshowhidesound=\"false\"", {}},
    };
    for (const Case& c : cases) {
        // The record and the clock are shared by all dialogs, so both start afresh in each case
        // and the times count from 0.
        DialogSounds::played().clear();
        DialogSounds::clock() = 0;
        loadDataXml(blueprint("NotingDialog", 537, c.attribute));
        DialogFarwander* dialog = open("D");
        ASSERT_NE(dialog, nullptr);
        // At 90 ms the sound, due at 100, must not have started. The next 910 ms bring the clock
        // to 1000, so hiding there puts the second sound at 1100.
        advance(90);
        EXPECT_TRUE(DialogSounds::played().empty()) << c.attribute;
        advance(910);
        dialog->hideWithFade();
        advance(500);
        EXPECT_EQ(DialogSounds::played(), c.sounds) << c.attribute;
        EXPECT_EQ(scene->getDialog("D"), nullptr) << "closed without a handler";
    }
}

TEST_F(DialogFarwanderTest, TheLuaTableGivesTheTwoSwitchesUnderEitherKey)
{
    struct Case {
        const char* table;
        bool darken, sound;
    };
    // Only real booleans count: 'yes' and 0 leave the defaults in place, which are no darkening
    // and sounds on.
    const Case cases[] = {
        {"{}", false, true},
        {"{dodarkenbackground = true, playshowhidesound = false}", true, false},
        {"{doDarkenBackground = true, playShowHideSound = false}", true, false},
        {"{doDarkenBackground = 'yes', playShowHideSound = 0}", false, true},
    };
    for (const Case& c : cases) {
        // The dialog is filled straight from a Lua table, without a blueprint or a scene, so only
        // the reading of the keys is tested.
        SmartPtr<DialogFarwander> dialog(new DialogFarwander());
        dialog->set(eval(c.table));
        EXPECT_EQ(dialog->m_doDarkenBackground, c.darken) << c.table;
        EXPECT_EQ(dialog->m_playShowHideSound, c.sound) << c.table;
    }
}
