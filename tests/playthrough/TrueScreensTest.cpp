// What the screens around and in a level show, on the generated data and through the window's own
// events: every dreamer's own portrait; the longest list a level asks for inside its pane; tips
// whose words are so (the monocle's, the bonus modes', the help's, a level's run-out clock) and
// point where they say; pictures and effects that leave the ribbons, labels and cards of others
// alone (the level's end, the map's name ribbon, the last find's tip, a bonus find's name, the
// summary's places, the dialogs' clouds); and the waits the player sees move (the loading sky, the
// map's panel until its level comes in). Pictures go to build/playthrough/true-screens/.
#include "ScreenFits.h"
#include "ScreenPixels.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "dialogs/DialogScoring.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "render/Fans_t.h"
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

    // Plays the level ("level:<Location>:<mode>") for a player at the point, with the tactics,
    // until the goal (which looks at what it came for); the run must go well and reach it.
    void playLevelUntil(const std::string& point, const std::string& level, const std::string& run,
                        const ScriptedPlayer::Goal& goal, const std::function<void(ScriptedPlayer&)>& tactics)
    {
        seedPlayer(point);
        environment.set("FARWANDER_START", level);
        ScriptedPlayer::Options options = runOptions(run, kTrueScreensFrameMs, 5 * 60 * 1000);
        options.actionGapMs = 100;
        ScriptedPlayer player(options, goal);
        tactics(player);
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal()) << run << " did not come to what it looks at";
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

namespace {

// How many pixels the two nodes' letters share on the screen.
int sharedInk(GameView& view, VQ2::GameNode* a, VQ2::GameNode* b, const ScreenPicture& screen)
{
    const PixelMask first = inkOf(view, a, screen), second = inkOf(view, b, screen);
    int shared = 0;
    for (size_t at = 0; at < first.set.size() && at < second.set.size(); ++at)
        shared += first.set[at] && second.set[at] ? 1 : 0;
    return shared;
}

// The dialog's drifting clouds: the unnamed sprites clipped to the strip they drift through.
std::vector<VQ2::GameNode*> cloudsOf(VQ2::GameNode* dialog)
{
    std::vector<VQ2::GameNode*> clouds;
    VQ2::GameNode* star = dialog ? dialog->findChild("STAR1", true) : nullptr;
    for (VQ2::GameNode* child = star && star->getParent() ? star->getParent()->getFirstChild() : nullptr; child;
         child = child->getSibling())
        if (child->getName().empty() && child->getClipShape())
            clouds.push_back(child);
    return clouds;
}

// The dialog's clouds drift through a strip in the middle of its card: the strip they show in (their
// clip) as far from the card's left edge as from its right, and clear of its rim.
void expectCloudsInTheMiddle(GameView& view, VQ2::GameNode* dialog)
{
    const std::vector<VQ2::GameNode*> clouds = cloudsOf(dialog);
    ASSERT_FALSE(clouds.empty()) << dialog->getName() << " has no clouds";
    const std::shared_ptr<VQ2::Fans_t>& clip = clouds.front()->getClipShape();
    ASSERT_TRUE(clip && clip->rect);
    const PixelBox card = boxOf(view.describe(dialog));
    const int left = int(std::lround(clip->rect->x)), right = card.width() - int(std::lround(clip->rect->x + clip->rect->width));
    EXPECT_LE(std::abs(left - right), 2) << dialog->getName() << "'s clouds show " << left
                                         << " from its card's left edge and " << right << " from its right";
    EXPECT_GE(std::min(left, right), 12) << dialog->getName() << "'s clouds reach its card's rim";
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
    int since = -1;
    const auto tipLooked = [&](GameView& view, ScriptedPlayer& self) {
        if (!tipStands(view, "DIALOG_MONOCLE2", self.nowMs(), since))
            return false;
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
    };
    playLevelUntil("story:Junk:3", "level:Junk:story", "true-screens-monocle-tip", tipLooked, [](ScriptedPlayer& player) {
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
    });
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
// going by, and faster the dream sheep caught. Its clouds drift in the middle of its card.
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
            expectCloudsInTheMiddle(view, view.find("DIALOG_HELP"));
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


// A story level's end: the words on their ribbon and the line on what to do next stand over the
// place and its opening wormholes; no rune or swirl draws over them.
TEST_F(TrueScreens, TheLevelsEndRibbonStandsOverItsWormholes)
{
    int fullAt = -1;
    const auto endLooked = [&](GameView& view, ScriptedPlayer& self) {
        // Its words stand for two seconds; the wormholes open 700 ms after they begin to.
        VQ2::GameNode* ribbon = view.find("LEVEL_COMPLETE");
        if (!ribbon || !view.describe(ribbon).visible || view.describe(ribbon).alpha < 0.99f)
            return false;
        if (fullAt < 0)
            fullAt = self.nowMs();
        if (self.nowMs() - fullAt < 1500)
            return false;
        view.screenshot(trueScreensPicture("level-end"));
        const PixelBox cloud = boxOf(view.describe(view.find("LEVEL_COMPLETE_CLOUD")));
        bool under = false;
        for (int k = 1; k <= 4; ++k) {
            VQ2::GameNode* rune = view.find("RUNE_" + std::to_string(k));
            const NodeView seen = rune ? view.describe(rune) : NodeView();
            const PixelBox at = boxOf(seen);
            under = under || (seen.visible && seen.alpha > 0.2f && std::min(at.right, cloud.right) > std::max(at.left, cloud.left) &&
                              std::min(at.bottom, cloud.bottom) > std::max(at.top, cloud.top));
        }
        EXPECT_TRUE(under) << "no wormhole of this level opens under its end's words";
        ScreenPicture screen;
        EXPECT_TRUE(view.capture(screen));
        for (const char* part : {"LEVEL_COMPLETE", "LEVEL_COMPLETE_TEXT", "CLICK_PORTAL", "CLICK_PORTAL_TEXT"})
            EXPECT_EQ(drawnOverNames(view, view.find(part), screen), "") << part << " is drawn over";
        return true;
    };
    playLevelUntil("story:Aquatic:1", "level:Aquatic:story", "true-screens-level-end", endLooked, [](ScriptedPlayer& player) {
        player.addTactic(findItemsOnTheList(std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER)));
    });
}

// The map's ribbon holds the chosen dreamer's name on one line inside its frame: the dreamer of
// the story under way, and every other dreamer's name in the same label.
TEST_F(TrueScreens, EveryDreamersNameStandsInsideTheMapsRibbon)
{
    int since = -1;
    playFrom(
        "story:Clock:7", "scene:SCENE_MAP",
        [&](GameView& view, int ms) {
            auto* label = dynamic_cast<VQ2::Label*>(view.find("BANNER_LABEL"));
            if (view.currentSceneName() != "SCENE_MAP" || !standing(view) || !label || label->getText().empty())
                return true;
            if (since < 0)
                since = ms;
            if (ms - since < 1000)
                return true;
            view.screenshot(trueScreensPicture("map-ribbon"));
            const PixelBox face = faceOf(view, view.find("CHAR_BANNER"));
            EXPECT_FALSE(face.empty());
            std::vector<std::string> names = {label->getText().bytes()};
            const auto& texts = view.application().getBasicProperties();
            for (int n = 1; n <= 16 && texts; ++n)
                names.push_back(texts->getString("SLEEPER_" + std::to_string(n) + "_NAME"));
            for (const std::string& name : names) {
                label->setText(VQ2::UTF8String(name));
                ScreenPicture screen;
                EXPECT_TRUE(view.capture(screen));
                const PixelBox ink = inkOf(view, label, screen).box;
                EXPECT_TRUE(ink.within(face)) << "\"" << name << "\" " << ink.text()
                                              << " leaves the ribbon's face " << face.text();
            }
            return false;
        },
        60000);
}

// A bonus dream's find shows the answer's name, and the riddle it answers stays readable: no
// letter of the one over the other.
TEST_F(TrueScreens, ABonusFindsNameStandsClearOfItsRiddle)
{
    // Every find is looked at; one of them answers a riddle of three lines, which fills the
    // console.
    std::string lastName;
    int finds = 0, tallest = 0;
    const auto everyFind = [&](GameView& view, ScriptedPlayer&) {
        if (view.find("DIALOG_MONOCLE"))
            return true;
        VQ2::GameNode* name = view.find("ITEM_NAME");
        VQ2::GameNode* riddle = view.find("ATTRIBUTE_1");
        const NodeView seen = name ? view.describe(name) : NodeView();
        if (!riddle || !seen.visible || seen.text.empty() || seen.text == lastName)
            return false;
        lastName = seen.text;
        ++finds;
        ScreenPicture screen;
        EXPECT_TRUE(view.capture(screen));
        const PixelMask riddleInk = inkOf(view, riddle, screen);
        if (riddleInk.box.height() > tallest) {
            tallest = riddleInk.box.height();
            view.screenshot(trueScreensPicture("bonus-find"));
        }
        EXPECT_LE(sharedInk(view, name, riddle, screen), 4)
            << "\"" << seen.text << "\" is written over the riddle \"" << view.describe(riddle).text << "\"";
        const PixelBox ink = inkOf(view, name, screen).box;
        EXPECT_TRUE(ink.within({0, 0, screen.width, screen.height})) << ink.text();
        return false;
    };
    playLevelUntil("bonus", "level:Snow:bonus", "true-screens-bonus-find", everyFind, [](ScriptedPlayer& player) {
        player.addTactic(confirmDialogs());
        player.addTactic(answerRiddles(std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER),
                                       std::make_shared<const RiddleBook>(VQ2_GAME_DATA_FOLDER)));
    });
    EXPECT_EQ(finds, 6) << "the six riddles' finds";
    EXPECT_GT(tallest, 60) << "no riddle of three lines was answered";
}

// The summary of a dream (opened by the developers' key): each place's card holds its dreamer's
// portrait, its frame and its ribbon inside the card's face; the clouds drift in the middle of the
// summary's card.
TEST_F(TrueScreens, TheSummarysPlacesHoldTheirPortraitsInsideTheirCards)
{
    environment.set(SceneGame::kDeveloperKeysSwitch, "1");
    int step = 0, at = 0;
    playFrom(
        "story:Junk:3", "level:Junk:story",
        [&](GameView& view, int ms) {
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            if (!standing(view) || !hud || view.describe(hud).alpha < 0.99f || ms - at < 1000)
                return true;
            at = ms;
            auto* dialog = dynamic_cast<DialogScoring*>(view.find("DIALOG_SCORING"));
            if (step == 0) {
                ++step;
                view.pressKey("F11");
                return true;
            }
            if (!dialog)
                return true;
            if (!dialog->isSequenceDone()) {
                view.click(512, 200);
                return true;
            }
            view.screenshot(trueScreensPicture("summary"));
            ScreenPicture screen;
            EXPECT_TRUE(view.capture(screen));
            EXPECT_FALSE(dialog->getPanels().empty());
            for (const auto& panel : dialog->getPanels()) {
                const PixelBox face = faceOf(view, panel.get());
                for (const char* part : {"CHAR_CEL", "CHAR_IMAGE", "CHAR_BANNER_NEW"}) {
                    VQ2::GameNode* node = panel->findChild(part, true);
                    if (!node || !view.describe(node).visible)
                        continue;
                    const PixelBox ink = inkOf(view, node, screen).box;
                    EXPECT_TRUE(ink.empty() || (ink.bottom <= face.bottom && ink.left >= face.left &&
                                                ink.right <= face.right))
                        << panel->getName() << "'s " << part << " " << ink.text() << " runs over its card's edge "
                        << face.text();
                }
            }
            expectCloudsInTheMiddle(view, dialog);
            return false;
        },
        120000);
}

// The loading scene's wait shows that the game is at work: its sky scrolls on, plainly, in every
// second of the wait, and the wait cursor shows over the window.
TEST_F(TrueScreens, TheLoadingSkyMovesInEverySecondOfTheWait)
{
    float lastX = 0.0f;
    int lastAt = -1, seconds = 0;
    playFrom(
        "", "",
        [&](GameView& view, int ms) {
            view.moveMouse(512, 600);
            if (view.currentSceneName() == "SCENE_SELECTION")
                return false;
            VQ2::GameNode* sky = view.currentSceneName() == "SCENE_LOAD" ? view.find("SKY") : nullptr;
            if (!sky || !standing(view))
                return true;
            const float x = view.describe(sky).x;
            if (lastAt < 0) {
                lastAt = ms;
                lastX = x;
                return true;
            }
            if (ms - lastAt < 1000)
                return true;
            ++seconds;
            EXPECT_GE(std::fabs(x - lastX), 10.0f) << "the sky moved " << std::fabs(x - lastX) << " pixels in second "
                                                   << seconds << " of the wait";
            const VQ2::GameWindow* window = view.application().getGameWindow();
            EXPECT_TRUE(window && window->pickCursorId() == 4) << "no wait cursor";
            lastAt = ms;
            lastX = x;
            return true;
        },
        60000);
    EXPECT_GE(seconds, 2) << "the loading scene's wait";
}

// Play on the map: the chosen dreamer's panel (portrait, name and Play) stays whole while the level
// loads and leaves only as the level comes in.
TEST_F(TrueScreens, TheMapsPanelStaysWholeUntilItsLevelComesIn)
{
    int pressedAt = -1, leftAt = -1, growsAt = -1;
    float restY = 0.0f;
    playFrom(
        "completed:2", "scene:SCENE_MAP",
        [&](GameView& view, int ms) {
            VQ2::GameNode* banner = view.find("CHAR_BANNER");
            if (pressedAt < 0) {
                // The map takes clicks once its portraits have come in.
                if (view.currentSceneName() != "SCENE_MAP" || !standing(view) || !banner || ms < 6000)
                    return true;
                if (restY == 0.0f) {
                    restY = view.describe(banner).y;
                    return true;
                }
                view.clickNode("BUTTON_PLAY");
                pressedAt = ms;
                return true;
            }
            if (leftAt < 0 && banner && view.describe(banner).y != restY)
                leftAt = ms;
            auto* game = dynamic_cast<SceneGame*>(view.currentScene());
            const VQ2::SmartPtr<VQ2::GameNode> root = game ? game->getLocationRoot() : nullptr;
            const VQ2::GraphicsSettings* look = root ? root->getGraphicsSettings() : nullptr;
            if (growsAt < 0 && look && look->getScaleX() > 0.901f && look->getScaleX() < 0.999f)
                growsAt = ms;
            return growsAt < 0;
        },
        60000);
    ASSERT_GE(leftAt, 0) << "the panel never left";
    ASSERT_GE(growsAt, 0) << "the level never came in";
    EXPECT_LE(growsAt - leftAt, 1200) << "the panel left " << (growsAt - leftAt)
                                      << " ms before the level began to come in";
}

} // namespace TrueScreensTest
