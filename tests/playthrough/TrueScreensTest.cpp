// What the screens around and in a level show, on the generated data and through the window's own
// events: every dreamer's own portrait; the longest list a level asks for inside its pane; tips
// whose words are so (the monocle's, the bonus modes', the help's, a level's run-out clock) and
// point where they say; pictures and effects that leave the ribbons, labels and cards of others
// alone (the level's end, the map's name ribbon, the last find's tip, a bonus find's name, the
// summary's places, the dialogs' clouds); and the waits the player sees move (the loading sky, the
// map's panel until its level comes in). Pictures go to build/playthrough/true-screens/.
#include "ScreenPixels.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace TrueScreensTest {
namespace {

constexpr int kTrueScreensFrameMs = 40;

// The node's screen bounds, whole pixels around them.
PixelBox boxOf(const NodeView& node)
{
    return {int(std::floor(node.x)), int(std::floor(node.y)), int(std::ceil(node.x + node.width)),
            int(std::ceil(node.y + node.height))};
}

std::string trueScreensPicture(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "playthrough" / "true-screens";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

// The mean colour of the picture within the area.
std::array<double, 3> meanColour(const ScreenPicture& picture, const PixelBox& area)
{
    std::array<double, 3> sum{0, 0, 0};
    long count = 0;
    for (int y = std::max(0, area.top); y < std::min(picture.height, area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(picture.width, area.right); ++x) {
            const uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += (p >> (16 - 8 * c)) & 0xff;
            ++count;
        }
    for (double& channel : sum)
        channel /= std::max(1L, count);
    return sum;
}

double colourDistance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A run from a player at a point of the game and the start hook's request (empty for the game's
// own start): every frame goes to the step with the game time since the first frame, until the
// step answers false or the time is up. Only the frames the step asks for are drawn.
class TrueScreensRun : public GameDriver {
public:
    using Step = std::function<bool(GameView&, int ms)>;
    TrueScreensRun(Step step, int limitMs) : m_Step(std::move(step)), m_LimitMs(limitMs) {}
    bool onFrame(GameView& view, int frame) override
    {
        const int ms = frame * kTrueScreensFrameMs;
        if (ms > m_LimitMs) {
            timedOut = true;
            return false;
        }
        return m_Step(view, ms);
    }
    bool drawsFrame(int frame) const override { return frame % 10 == 0; }
    bool timedOut = false;

private:
    Step m_Step;
    int m_LimitMs;
};

class TrueScreens : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kTrueScreensFrameMs));
    }

    // Plays from a player at the point (none for a first start), opened by the start hook's
    // request, until the step ends the run; the run must end before the limit.
    void playFrom(const std::string& point, const std::string& start, const TrueScreensRun::Step& step, int limitMs)
    {
        if (!point.empty())
            seedPlayer(point);
        environment.set("FARWANDER_START", start);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        TrueScreensRun run(step, limitMs);
        runGame(run);
        EXPECT_FALSE(run.timedOut) << "the run did not come to its end";
    }
};

// The scene stands: no transition plays into it and nothing is pending.
bool standing(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    VQ2::SceneManager* manager = view.application().getSceneManager();
    return scene && scene->getState() == VQ2::Scene::kActive && manager && !manager->getPendingScene() &&
           !manager->getTransition();
}

} // namespace

// Every dreamer on the map has a portrait of their own: of any two, the faces (the head with its
// hair) or the shirts differ plainly in colour.
TEST_F(TrueScreens, EveryDreamerOnTheMapHasTheirOwnFaceOrShirt)
{
    int since = -1;
    playFrom(
        "end", "scene:SCENE_MAP",
        [&](GameView& view, int ms) {
            if (view.currentSceneName() != "SCENE_MAP" || !standing(view))
                return true;
            if (since < 0)
                since = ms;
            if (ms - since < 4000)
                return true;
            // The portraits whole: without the ribbons across their feet and the blinking lids.
            std::vector<VQ2::GameNode*> over;
            for (int n = 1; n <= 16; ++n)
                if (VQ2::GameNode* button = view.find("BTN_CHAR_" + std::to_string(n)))
                    for (const char* part : {"BANNER_COMPLETE", "CHAR_BLINK"})
                        if (VQ2::GameNode* node = button->findChild(part, true))
                            over.push_back(node);
            ScreenPicture picture;
            EXPECT_TRUE(view.capture(picture, over));
            view.screenshot(trueScreensPicture("map-portraits"));
            struct Looks {
                std::string name;
                std::array<double, 3> face, shirt;
            };
            std::vector<Looks> looks;
            for (int n = 1; n <= 16; ++n) {
                VQ2::GameNode* button = view.find("BTN_CHAR_" + std::to_string(n));
                VQ2::GameNode* portrait = button ? button->findChild("PORTRAIT_BTN", true) : nullptr;
                if (!portrait) {
                    ADD_FAILURE() << "no portrait on BTN_CHAR_" << n;
                    continue;
                }
                const PixelBox at = boxOf(view.describe(portrait));
                const int w = at.width(), h = at.height(), cx = at.left + w / 2, cy = at.top + h * 42 / 100;
                const int r = w * 26 / 100;
                looks.push_back({"BTN_CHAR_" + std::to_string(n),
                                 meanColour(picture, {cx - r, cy - r * 6 / 5, cx + r, cy + r * 11 / 10}),
                                 meanColour(picture, {cx - w / 4, at.top + h * 84 / 100, cx + w / 4,
                                                      at.top + h * 95 / 100})});
            }
            for (size_t a = 0; a < looks.size(); ++a)
                for (size_t b = a + 1; b < looks.size(); ++b) {
                    const double face = colourDistance(looks[a].face, looks[b].face);
                    const double shirt = colourDistance(looks[a].shirt, looks[b].shirt);
                    EXPECT_TRUE(face >= 50.0 || shirt >= 50.0)
                        << looks[a].name << " and " << looks[b].name << " look alike: faces " << face
                        << " apart, shirts " << shirt;
                }
            return false;
        },
        60000);
}

// The longest list the data ask for (sixteen names: a story level once four dreamers are awake)
// stands inside its pane: every name's letters, outline and shadow between the pane's frame lines,
// none over another.
TEST_F(TrueScreens, TheLongestListStandsInsideItsPane)
{
    int since = -1;
    playFrom(
        "story:Snow:4", "level:Snow:story",
        [&](GameView& view, int ms) {
            auto* game = dynamic_cast<SceneGame*>(view.currentScene());
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            if (!game || !standing(view) || !hud || view.describe(hud).alpha < 0.99f)
                return true;
            if (since < 0)
                since = ms;
            if (ms - since < 1000)
                return true;
            ScreenPicture screen;
            EXPECT_TRUE(view.capture(screen));
            view.screenshot(trueScreensPicture("longest-list"));
            const PixelBox face = faceOf(view, view.find("LIST_PANE"));
            EXPECT_FALSE(face.empty()) << "the list's pane draws nothing";
            std::vector<PixelMask> names;
            for (int k = 1; k <= 16; ++k) {
                VQ2::GameNode* label = view.find("LIST_ITEMS_" + std::to_string(k));
                const NodeView seen = label ? view.describe(label) : NodeView();
                if (!seen.visible || seen.text.empty())
                    continue;
                const PixelMask ink = inkOf(view, label, screen);
                EXPECT_TRUE(ink.box.within(face)) << "\"" << seen.text << "\" " << ink.box.text()
                                                  << " runs out of the pane's face " << face.text();
                for (const PixelMask& other : names) {
                    int shared = 0;
                    for (int y = ink.box.top; y < ink.box.bottom; ++y)
                        for (int x = ink.box.left; x < ink.box.right; ++x)
                            shared += ink.at(x, y) && other.at(x, y) ? 1 : 0;
                    EXPECT_LE(shared, 4) << "\"" << seen.text << "\" runs into another name";
                }
                names.push_back(ink);
            }
            EXPECT_EQ(names.size(), 16u) << "the list of a level once four dreamers are awake";
            return false;
        },
        60000);
}

namespace {

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool says(const std::string& text, const std::string& words)
{
    return lowered(text).find(words) != std::string::npos;
}

// The tip's message as the player reads it.
std::string messageOf(GameView& view, const std::string& dialog)
{
    VQ2::GameNode* tip = view.find(dialog);
    VQ2::GameNode* message = tip ? tip->findChild("MESSAGE", true) : nullptr;
    return message ? view.describe(message).text : std::string();
}

// The tip stands: it is on top, faded in, and has stood a second.
bool tipStands(GameView& view, const std::string& dialog, int ms, int& since)
{
    VQ2::GameNode* tip = view.find(dialog);
    if (!tip || ScriptedPlayer::topName(view) != dialog || view.describe(tip).alpha < 0.99f) {
        since = -1;
        return false;
    }
    if (since < 0)
        since = ms;
    return ms - since >= 1000;
}

} // namespace

// The monocle's tip, which a level's end brings once three dreamers are awake, says what is so
// of a monocle that the player has already spent (its badge reads 0 and it takes no click): not
// that it is ready, but how another is won; and its arrow points up at the monocle.
TEST_F(TrueScreens, TheMonoclesTipPointsAtTheMonocleAndSaysHowOneIsWon)
{
    seedPlayer("story:Junk:3");
    environment.set("FARWANDER_START", "level:Junk:story");
    ScriptedPlayer::Options options = runOptions("true-screens-monocle-tip", kTrueScreensFrameMs, 5 * 60 * 1000);
    options.actionGapMs = 100;
    int since = -1;
    bool checked = false;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        if (!tipStands(view, "DIALOG_MONOCLE2", self.nowMs(), since))
            return false;
        checked = true;
        view.screenshot(trueScreensPicture("monocle-tip"));
        VQ2::GameNode* monocle = view.find("BUTTON_MONOCLE");
        VQ2::GameNode* arrow = view.find("TUTORIAL_ARROW_INGAME");
        EXPECT_TRUE(monocle && monocle->getLastChild());
        if (!monocle || !monocle->getLastChild())
            return true;
        const std::string badge = view.describe(monocle->getLastChild()).text;
        EXPECT_EQ(badge, "0") << "the monocle was spent in this level";
        const std::string text = messageOf(view, "DIALOG_MONOCLE2");
        EXPECT_FALSE(badge == "0" && says(text, "ready")) << "the tip calls a spent monocle ready: " << text;
        EXPECT_TRUE(says(text, "bonus dream")) << "the tip does not say how a monocle is won: " << text;
        // The arrow, pointing up (its picture unturned), stands under the monocle.
        const NodeView pointer = arrow ? view.describe(arrow) : NodeView();
        const PixelBox lens = boxOf(view.describe(monocle)), at = boxOf(pointer);
        EXPECT_TRUE(pointer.visible) << "the tip shows no arrow";
        const VQ2::GraphicsSettings* look = arrow ? arrow->getGraphicsSettings() : nullptr;
        EXPECT_TRUE(look && !look->isFlipVertical()) << "the arrow points down";
        EXPECT_TRUE(at.left < (lens.left + lens.right) / 2 && at.right > (lens.left + lens.right) / 2)
            << "the arrow " << at.text() << " stands beside the monocle " << lens.text();
        EXPECT_TRUE(at.top >= lens.bottom && at.top <= lens.bottom + 60)
            << "the arrow " << at.text() << " is not just under the monocle " << lens.text();
        return true;
    });
    // The monocle is spent first, as a player tries it (a second click puts it away); then the
    // level's list is found.
    auto spent = std::make_shared<int>(0);
    player.addTactic([spent](GameView& view, ScriptedPlayer&) {
        auto* button = dynamic_cast<VQ2::Button*>(view.find("BUTTON_MONOCLE"));
        if (*spent >= 2 || !button || !view.openDialogs().empty() || !standing(view))
            return false;
        if (*spent == 0 && !button->isEnabled())
            return false;
        ++*spent;
        return *spent == 1 ? view.clickNode("BUTTON_MONOCLE") : view.click(512, 300);
    });
    player.addTactic(findItemsOnTheList(std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER)));
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(checked) << "the monocle's tip did not stand";
}

// The map's tip that bonus mode is open says where the button to it stands, as it stands, and its
// arrow points at that button.
TEST_F(TrueScreens, TheBonusTipsWordsAndArrowFindTheBonusModeButton)
{
    int since = -1;
    playFrom(
        "completed:4", "scene:SCENE_MAP",
        [&](GameView& view, int ms) {
            if (!tipStands(view, "DIALOG_TUTORIAL_SWITCHTOBONUSMODE", ms, since))
                return true;
            view.screenshot(trueScreensPicture("bonus-tip"));
            const PixelBox tip = boxOf(view.describe(view.find("DIALOG_TUTORIAL_SWITCHTOBONUSMODE")));
            const PixelBox button = boxOf(view.describe(view.find("BUTTON_BONUS_MODE")));
            const std::string text = messageOf(view, "DIALOG_TUTORIAL_SWITCHTOBONUSMODE");
            EXPECT_FALSE(says(text, "below") && button.top < tip.bottom)
                << "the tip says the button is below, where it stands at " << button.text() << ": " << text;
            EXPECT_FALSE(says(text, "above") && button.bottom > tip.top)
                << "the tip says the button is above, where it stands at " << button.text() << ": " << text;
            // The map's arrow points down in its picture: turned, it points up at what is above it.
            VQ2::GameNode* arrow = view.find("TUTORIAL_ARROW_SELECTIONSCREEN");
            const NodeView pointer = arrow ? view.describe(arrow) : NodeView();
            const VQ2::GraphicsSettings* look = arrow ? arrow->getGraphicsSettings() : nullptr;
            const bool up = look && look->isFlipVertical();
            const PixelBox at = boxOf(pointer);
            const int middle = (at.left + at.right) / 2;
            EXPECT_TRUE(pointer.visible && middle > button.left && middle < button.right &&
                        (up ? at.top >= button.bottom : at.bottom <= button.top))
                << "the arrow " << at.text() << (up ? " pointing up" : " pointing down")
                << " does not point at the button " << button.text();
            return false;
        },
        60000);
}

// How to play: the page on the power-ups says what fills the pies, as a level fills them: the time
// going by, and faster the dream sheep caught.
TEST_F(TrueScreens, TheHelpSaysThePiesFillWithTimeAndSheep)
{
    int step = 0, at = 0;
    std::string page;
    playFrom(
        "completed:1", "scene:SCENE_SELECTION",
        [&](GameView& view, int ms) {
            if (!standing(view) || ms - at < 1500)
                return true;
            at = ms;
            switch (step++) {
            case 0:
                view.clickNode("BUTTON_HOWTOPLAY");
                return true;
            case 1:
            case 2:
                view.clickNode("BUTTON_NEXT");
                return true;
            default:
                break;
            }
            view.screenshot(trueScreensPicture("help-page-3"));
            VQ2::GameNode* third = view.find("PAGE_3");
            EXPECT_TRUE(third && view.describe(third).alpha > 0.99f) << "the third page is not shown";
            for (const NodeView& node : third ? view.describeTree(third) : std::vector<NodeView>())
                if (node.visible)
                    page += node.text;
            return false;
        },
        60000);
    EXPECT_TRUE(says(page, "time") && says(page, "sheep") && !says(page, "as you find"))
        << "the page says: " << page;
}

// A story level whose clock runs out: the clock shows 0:00 whole, and the question that follows
// says that the time ran out.
TEST_F(TrueScreens, ALevelsClockRunOutShowsZeroAndTheQuestionSaysSo)
{
    environment.set("VQ2_FIXED_FRAME_MS", "100");
    int since = -1, ticks = 0;
    bool closed = false;
    playFrom(
        "story:Cottage", "level:Cottage:story",
        [&](GameView& view, int) {
            const int ms = ++ticks * 100;
            // The first level's tip is closed, and the player waits.
            if (!closed && ScriptedPlayer::topName(view) == "DIALOG_TUTORIAL_FIRSTSCENE_START" &&
                view.describe(view.find("DIALOG_TUTORIAL_FIRSTSCENE_START")).alpha > 0.99f) {
                closed = view.clickNode("BUTTON_TUTORIAL");
                return true;
            }
            if (!tipStands(view, "DIALOG_REPLAY", ms, since))
                return true;
            view.screenshot(trueScreensPicture("clock-run-out"));
            ScreenPicture screen;
            EXPECT_TRUE(view.capture(screen));
            for (const char* digit : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"}) {
                VQ2::GameNode* label = view.find(digit);
                const NodeView seen = label ? view.describe(label) : NodeView();
                EXPECT_EQ(seen.text, "0") << digit;
                EXPECT_GT(inkOf(view, label, screen, 8).count, 20) << digit << " does not show";
            }
            const std::string text = messageOf(view, "DIALOG_REPLAY");
            EXPECT_TRUE(says(text, "time ran out")) << "the question does not say the time ran out: " << text;
            return false;
        },
        5 * 60 * 1000);
}

} // namespace TrueScreensTest
