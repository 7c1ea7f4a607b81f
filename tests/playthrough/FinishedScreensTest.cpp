// The screens a player reaches around and between the levels, finished, on the generated data and
// through the window's own events: the opening and loading scenes fill the window with their
// pictures and the partners' logos; the story's opening promises the dream the map opens; the
// tips tell when flashback and bonus mode open; the summary of the longest dream stands inside
// its card with every place's name, portrait and time and the dreamer's own portrait; a story
// level's end has its words, the tips point with arrows, the monocle shows where a portal leads
// and its count has a caption; a bonus dream's riddles read without stray stops, its riddle clock
// stands on the console and a plate fills the sleeper's corner (flashback's too); the map's
// ribbons stay inside their buttons. Pictures go to build/playthrough/finished-screens/.
#include "SeededRunSupport.h"

#include "dialogs/DialogScoring.h"
#include "dialogs/FrontEnd.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "scene/GameNode.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace FinishedScreensTest {
namespace {

// The story runs' step: the game plays the same with it in a sixth of the frames.
constexpr int kFinishedFrameMs = 100;

// Edges rather than a corner and a size, in window coordinates with y growing downward, so that
// the checks below can compare sides directly. A larger top means lower on the screen.
struct Box {
    float left, top, right, bottom;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    float centreX() const { return (left + right) / 2.0f; }
    float centreY() const { return (top + bottom) / 2.0f; }
};

// A node at (100, 50) that is 30 wide and 20 high becomes the box (100, 50) to (130, 70).
Box boxOf(const NodeView& node)
{
    return {node.x, node.y, node.x + node.width, node.y + node.height};
}

// Each side may stick out by one unit, which absorbs rounding of scaled or moving nodes: against
// the window, a left edge of -1 still passes and -1.5 does not. A box is inside itself. The order
// of the arguments matters, and some callers turn it round to ask whether a node covers the
// window.
bool inside(const Box& inner, const Box& outer)
{
    return inner.left >= outer.left - 1.0f && inner.top >= outer.top - 1.0f && inner.right <= outer.right + 1.0f &&
           inner.bottom <= outer.bottom + 1.0f;
}

// The shared area must be more than one unit wide and more than one unit high, so neighbours that
// touch do not count. Spans 0 to 100 and 99 to 200 share exactly 1 and pass as apart; boxes that
// lie apart give a negative share.
bool overlapping(const Box& a, const Box& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 1.0f &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1.0f;
}

// Used only in the texts of failures, so that a report gives the place where a node really stood.
std::string describeBox(const Box& box)
{
    std::ostringstream text;
    text << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
    return text.str();
}

// The window as a box: the outer box when a node must stay on the screen, the inner one when a
// picture must fill it.
const Box kWindow{0.0f, 0.0f, 1024.0f, 768.0f};

// The folder is made on each call, which does nothing when it is already there, so a caller can
// write to the returned path at once.
std::string picturePath(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "playthrough" / "finished-screens";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

// A file that cannot be opened gives an empty text and no error here; it shows later as an empty
// table and failed lookups.
std::string readDataFile(const std::string& file)
{
    std::ifstream in(std::string(VQ2_GAME_DATA_FOLDER) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text table of the data folder, by key.
const std::map<std::string, std::string>& dataTexts()
{
    // Built by the lambda on the first call and kept for the whole process, so the file is read
    // and parsed once, and references and iterators into the table stay valid between calls.
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> table;
        const std::string file = readDataFile("properties/strings.xml");
        // Matches only elements whose single attribute is the id. The text is taken raw up to the
        // next tag, with XML entities left as they are written, so comparisons with text on the
        // screen need entries that are plain text.
        const std::regex entry("<String id=\"([^\"]+)\">([^<]*)<");
        // A default-made iterator marks the end of the matches. When a key stands twice in the
        // file, the later entry replaces the earlier one.
        for (std::sregex_iterator at(file.begin(), file.end(), entry), end; at != end; ++at)
            table[(*at)[1]] = (*at)[2];
        return table;
    }();
    return texts;
}

// For searches that must not depend on capitals. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which a plain char above 127 can be.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first word of each sleeper's name ("Mabel", "Granny", "Captain"), by sleeper number.
std::map<int, std::string> sleeperFirstNames()
{
    std::map<int, std::string> names;
    for (int n = 1; n <= 16; ++n) {
        auto found = dataTexts().find("SLEEPER_" + std::to_string(n) + "_NAME");
        // A sleeper without an entry is left out of the map rather than given an empty name, since
        // an empty name would be found in every text. A name without a space is kept whole,
        // because substr takes npos as "to the end".
        if (found != dataTexts().end())
            names[n] = found->second.substr(0, found->second.find(' '));
    }
    return names;
}

// The dreaming state's share of the dream: the most places a dream can take (five once ten
// dreamers are awake), from the game's own rule.
int longestDream()
{
    // Asks the rule itself instead of repeating it: a fresh player is put through every number of
    // finished sleepers, from none to all of them, and the largest answer is kept. Nothing is read
    // from or written to a saved profile here.
    FarwanderPlayer player;
    int most = 0;
    for (int completed = 0; completed <= player.m_sleepers.size(); ++completed) {
        // Every sleeper is set again on each pass, the first ones to state 5 and the rest to 0, so
        // nothing carries over from the pass before. With completed at 2, sleepers 0 and 1 get 5
        // and all others 0.
        for (int s = 0; s < player.m_sleepers.size(); ++s)
            player.m_sleepers[s].m_sleeperState = s < completed ? 5 : 0;
        most = std::max(most, player.dreamingState());
    }
    return most;
}

// A picture's first frame as it is shown: how much of it is opaque, and whether its corners are
// clear; false when it cannot be read.
struct Coverage {
    // From 0 to 1: the pixels with an alpha above 128, divided by all pixels of the frame.
    double opaqueShare = 0.0;
    // True only when all four sampled corner pixels have an alpha of at most 16, which allows for
    // a faint soft edge.
    bool clearCorners = false;
};

// Takes any node, null included: one that is not a sprite with a readable first frame returns
// false, and the caller's coverage is then left untouched. The pixels are read between lock and
// unlock of the image data.
bool coverageOf(VQ2::GameNode* node, Coverage& coverage)
{
    auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
    const std::shared_ptr<VQ2::Image> image = sprite ? sprite->getImageRef() : nullptr;
    const std::shared_ptr<VQ2::ImageFrame> frame = image ? image->getFirstFrame() : nullptr;
    // Each condition guards the one after it, and the lock comes last, so leaving here never
    // leaves this frame locked.
    if (!frame || !frame->imageData || !frame->imageData->lock(VQ2::kLockRead))
        return false;
    const int w = frame->getWidth(), h = frame->getHeight();
    long opaque = 0;
    // Alpha is the top byte of a pixel, hence the shift by 24. A pixel that cannot be fetched
    // counts as not opaque but still belongs to the total, which is always width times height.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const uint32_t* pixel = frame->getPixel(x, y); pixel && (*pixel >> 24) > 128)
                ++opaque;
    // The product is formed in double so that a large picture cannot overflow an int, and a frame
    // without area gives 0 instead of a division by zero.
    coverage.opaqueShare = w > 0 && h > 0 ? double(opaque) / (double(w) * h) : 0.0;
    coverage.clearCorners = true;
    // The samples lie one pixel in from the edges: a frame 64 wide is read at x = 1 and x = 62. A
    // single corner that is solid, or that cannot be read, settles the answer as false.
    for (const int x : {1, w - 2})
        for (const int y : {1, h - 2})
            if (const uint32_t* pixel = frame->getPixel(x, y); !pixel || (*pixel >> 24) > 16)
                coverage.clearCorners = false;
    frame->imageData->unlock();
    return true;
}

// The share of the window's border (the outer band of that width) drawn in the clear colour.
double blackBorderShare(const ScreenPicture& picture, int band)
{
    // For a picture of 1024 by 768 and a band of 40, the ring holds 786432 - 944 * 688 = 136960
    // pixels, so the callers' limit of 0.02 is passed from 2740 black pixels on.
    long black = 0, all = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Skips the inner rectangle; a pixel is kept when it is within the band of at least
            // one edge, so the corners are counted once.
            if (x >= band && x < picture.width - band && y >= band && y < picture.height - band)
                continue;
            ++all;
            // The mask drops the top byte, so alpha plays no part. Only exact black counts: a very
            // dark pixel of a real picture does not.
            if ((picture.pixels[static_cast<size_t>(y) * picture.width + x] & 0xFFFFFFu) == 0)
                ++black;
        }
    // A picture without pixels counts as all black, so that an empty capture is reported as a
    // fault instead of passing.
    return all ? double(black) / all : 1.0;
}

// The mean difference of the colour channels of two pictures over a box of the window.
double meanDifference(const ScreenPicture& a, const ScreenPicture& b, const Box& box)
{
    // The result runs from 0 for equal pictures to 255. A pixel that changes from 0x102030 to
    // 0x152030 adds 5 to the sum and 3 to the count, a mean of about 1.7 for that pixel.
    double sum = 0.0;
    long count = 0;
    // The box is cut to the area that both pictures have, so callers may pass one that reaches
    // beyond the window, as a box widened by a margin does.
    for (int y = std::max(0, int(box.top)); y < std::min({a.height, b.height, int(box.bottom)}); ++y)
        for (int x = std::max(0, int(box.left)); x < std::min({a.width, b.width, int(box.right)}); ++x) {
            const uint32_t p = a.pixels[static_cast<size_t>(y) * a.width + x];
            // Each picture is indexed by its own width, since rows are stored one after the other
            // and the two widths may differ.
            const uint32_t q = b.pixels[static_cast<size_t>(y) * b.width + x];
            // The three colour bytes are compared one by one; the top byte is left out.
            for (int shift : {0, 8, 16})
                sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            count += 3;
        }
    // An empty area gives 0, "no change", which fails a caller that expects a change.
    return count ? sum / double(count) : 0.0;
}

// The mean difference of the colour channels of two sprites' pictures over the middle half of
// each (as wide and as high as the smaller); false when either cannot be read.
bool pictureDifference(VQ2::GameNode* a, VQ2::GameNode* b, double& difference)
{
    std::shared_ptr<VQ2::ImageFrame> frames[2];
    VQ2::GameNode* nodes[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        auto* sprite = dynamic_cast<VQ2::Sprite*>(nodes[i]);
        const std::shared_ptr<VQ2::Image> image = sprite ? sprite->getImageRef() : nullptr;
        frames[i] = image ? image->getFirstFrame() : nullptr;
        if (!frames[i] || !frames[i]->imageData || !frames[i]->imageData->lock(VQ2::kLockRead))
            return false;
    }
    // The common size is the smaller width and the smaller height, which may come from different
    // pictures.
    const int w = std::min(frames[0]->getWidth(), frames[1]->getWidth());
    const int h = std::min(frames[0]->getHeight(), frames[1]->getHeight());
    double sum = 0.0;
    long count = 0;
    // The middle half in each direction: of 100 rows, 25 to 74. Frames and soft edges near the
    // border therefore do not weigh in the result.
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            // The larger picture is read with an offset that puts both centres together. With
            // widths 120 and 100, x runs from 25 to 74; the first picture is read at 35 to 84, the
            // second at 25 to 74.
            const uint32_t* p =
                frames[0]->getPixel(x + (frames[0]->getWidth() - w) / 2, y + (frames[0]->getHeight() - h) / 2);
            const uint32_t* q =
                frames[1]->getPixel(x + (frames[1]->getWidth() - w) / 2, y + (frames[1]->getHeight() - h) / 2);
            // A point that either picture cannot give is left out of both the sum and the count,
            // so it does not pull the mean towards 0.
            if (!p || !q)
                continue;
            for (int shift : {0, 8, 16})
                sum += std::abs(int((*p >> shift) & 0xFF) - int((*q >> shift) & 0xFF));
            count += 3;
        }
    for (const std::shared_ptr<VQ2::ImageFrame>& frame : frames)
        frame->imageData->unlock();
    difference = count ? sum / double(count) : 0.0;
    // False as well when the sampled area held no common pixel; the difference is then 0 and means
    // nothing, so callers must check the result first.
    return count > 0;
}

// Nodes of the scene drawn after the node whose bounds hold all of its bounds: what covers it.
bool coveredByALaterNode(GameView& view, const std::string& name, std::string& coveredBy)
{
    // The search relies on the list standing in drawing order: whatever comes later in it is drawn
    // on top. One pass is enough, first looking for the node and then for its cover.
    const std::vector<NodeView> drawn = view.describeTree(view.currentScene());
    bool after = false;
    Box box{};
    for (const NodeView& node : drawn) {
        if (!after) {
            // The first visible node of that name is the one examined; hidden nodes with the same
            // name are passed over.
            if (node.name == name && node.visible) {
                after = true;
                box = boxOf(node);
            }
            continue;
        }
        // A cover must be nearly solid and take in the whole box, give or take the one unit that
        // inside allows. Labels are not accepted as covers, however large their bounds are.
        // Several nodes that cover it only together are not recognised.
        if (node.visible && node.alpha > 0.9f && node.kind != "Label" && inside(box, boxOf(node))) {
            coveredBy = node.name;
            return true;
        }
    }
    // Here coveredBy keeps what the caller put in it. A caller that wants a particular cover must
    // therefore compare the name too, as the check of the level's end does.
    return !after; // a node not shown needs no cover
}

// Common ground of the tests below: they run at the coarse step, each from a seeded or fresh
// player, and either watch the game from the goal function or step in through a tactic. The same
// constant feeds the game's environment and the player's options, so the two steps cannot drift
// apart.
class FinishedScreens : public SeededRunFixture {
protected:
    void SetUp() override
    {
        if (kPlaythroughUnderSanitizers)
            GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
        SeededRunFixture::SetUp();
        // GTEST_SKIP in the base class returns only from the base's own SetUp, so the skip has to
        // be asked for here before going on.
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kFinishedFrameMs));
    }

    // The values are whole multiples of the 100 ms step: a gap of one frame between actions and a
    // delay of six frames for pictures. A new value should stay a multiple of it, as the clock
    // moves by whole frames.
    static ScriptedPlayer::Options finishedOptions(const std::string& run, int limitMs)
    {
        ScriptedPlayer::Options options = runOptions(run, kFinishedFrameMs, limitMs);
        options.actionGapMs = 100;
        options.pictureDelayMs = 600;
        return options;
    }

    // A player at the point starts at the level ("level:<Location>:<mode>"), or at the main menu
    // when the level is empty.
    void startAt(const std::string& point, const std::string& level)
    {
        // The two parts are independent. An empty point seeds no player, and an empty level leaves
        // FARWANDER_START as it stands instead of clearing it.
        if (!point.empty())
            seedPlayer(point);
        if (!level.empty())
            environment.set("FARWANDER_START", level);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The opening and the loading scene

TEST_F(FinishedScreens, TheOpeningAndTheLoadingSceneFillTheWindowWithTheirPicturesAndThePartnersLogos)
{
    // The opening shows for 2.1 s, then each splash picture fades in (0.5 s), stands 1.7 s and
    // fades out (0.5 s) on black: each is looked at while it stands.
    const int pictureTimes[] = {1000, 4000, 6600};
    // A driver that only watches: it sends no input, notes what it meets and collects faults as
    // texts, which the test turns into failures after the run. Returning false from onFrame ends
    // the run.
    struct Run : GameDriver {
        // Game times at which each scene was first seen; -1 means not met yet.
        int splashStart = -1, loadStart = -1;
        int frames = 0;
        std::set<int> taken;
        bool loadChecked = false, reachedMenu = false;
        std::vector<std::string> faults;
        // Set by the test before the run, because a local struct cannot use the local variables of
        // the function round it. It must point at three times.
        const int* times = nullptr;
        std::chrono::steady_clock::time_point wallStart;

        bool onFrame(GameView& view, int frame) override
        {
            frames = frame;
            // The factor has to equal the VQ2_FIXED_FRAME_MS set before the run: frame 80 is then
            // 4000 ms.
            const int now = frame * 50;
            const std::string scene = view.currentSceneName();
            if (scene == "SCENE_SPLASH" && splashStart < 0)
                splashStart = now;
            // Each picture is looked at on the first frame at or after its time, counted from the
            // start of the splash. insert reports true only the first time, and is reached only
            // once the time has come, so three entries in the set prove that the splash lasted
            // past all three times.
            if (scene == "SCENE_SPLASH")
                for (int i = 0; i < 3; ++i)
                    if (now - splashStart >= times[i] && taken.insert(i).second) {
                        ScreenPicture picture;
                        view.screenshot(picturePath("splash-" + std::to_string(i)));
                        // Up to 2 percent of the 40 pixel border may be black, which leaves room
                        // for dark spots in the picture itself; a band along a side would hold far
                        // more.
                        if (view.capture(picture) && blackBorderShare(picture, 40) > 0.02)
                            faults.push_back("the splash's picture " + std::to_string(i) +
                                             " leaves black bands round it");
                    }
            if (scene == "SCENE_LOAD") {
                if (loadStart < 0)
                    loadStart = now;
                // The sky scrolls and the town fades in: every frame the two still cover the window.
                for (const char* part : {"SKY", "BACKGROUND"}) {
                    // The arguments stand the other way round from the usual check: here the
                    // window must lie inside the part. Because this runs on every frame, a gap
                    // that opens only for a moment of the scrolling is caught as well.
                    VQ2::GameNode* node = view.find(part);
                    const NodeView seen = node ? view.describe(node) : NodeView();
                    if (seen.visible && !inside(kWindow, boxOf(seen)))
                        faults.push_back(std::string(part) + " covers only " + describeBox(boxOf(seen)));
                }
                // Looked at once, 2.5 s into the scene, so that the town's fade is not taken for a
                // black border.
                if (!loadChecked && now - loadStart >= 2500) {
                    loadChecked = true;
                    view.screenshot(picturePath("loading"));
                    ScreenPicture picture;
                    if (view.capture(picture) && blackBorderShare(picture, 40) > 0.02)
                        faults.push_back("the loading scene leaves black bands round its picture");
                    int logos = 0;
                    // rfind with position 0 tests whether the name begins with the prefix, so any
                    // number of logos is found without listing their names.
                    for (const NodeView& node : view.describeTree(view.currentScene()))
                        if (node.visible && node.name.rfind("PARTNER_", 0) == 0) {
                            ++logos;
                            if (!inside(boxOf(node), kWindow))
                                faults.push_back(node.name + " stands off the window");
                        }
                    if (logos < 2)
                        faults.push_back("the loading scene shows " + std::to_string(logos) + " partners' logos");
                }
            }
            // The menu counts only after the loading scene was seen; a run that skipped it would
            // go on until the time limit and fail the expectations below.
            if (scene == "SCENE_SELECTION" && loadStart >= 0) {
                reachedMenu = true;
                return false;
            }
            // The splash waits for the loader's thread, which keeps the wall's time, not the game's.
            if (frame == 1)
                wallStart = std::chrono::steady_clock::now();
            // A limit of three real minutes, measured from frame 1: a loader that never finishes
            // ends in failed expectations and not in a test that hangs.
            return std::chrono::steady_clock::now() - wallStart < std::chrono::minutes(3);
        }
        bool drawsFrame(int) const override { return false; }
    } run;
    run.times = pictureTimes;
    environment.set("VQ2_FIXED_FRAME_MS", "50");
    ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
    runGame(run);
    EXPECT_EQ(run.taken.size(), 3u) << "the splash did not show its pictures";
    EXPECT_TRUE(run.loadChecked) << "the loading scene was not met";
    EXPECT_TRUE(run.reachedMenu) << "the loading scene did not lead to the main menu";
    // The check of the sky and the town can add the same text on many frames; going through a set
    // reports each different fault once.
    for (const std::string& fault : std::set<std::string>(run.faults.begin(), run.faults.end()))
        ADD_FAILURE() << fault;
}

// ---------------------------------------------------------------------------------------------
// The story and the tips

TEST_F(FinishedScreens, TheStorysOpeningPromisesTheDreamThatTheMapOpensFirst)
{
    ScriptedPlayer::Options options = finishedOptions("finished-opening", 3 * 60 * 1000);
    // The captions the player reads, in order.
    std::vector<std::string> read;
    std::string chosen;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        // The caption is read on every frame, so it is noted only when it differs from the last
        // one. The list then holds each page once, in the order of reading.
        if (view.currentSceneName() == "SCENE_VIGNETTE") {
            const std::string caption = view.labelText("VIGNETTE_CAPTION");
            if (!caption.empty() && (read.empty() || read.back() != caption))
                read.push_back(caption);
        }
        if (!PlaythroughFixture::onTheMap(view, self) || !sceneStands(view))
            return false;
        // The goal is reached only when the map stands and its banner has text, so chosen is never
        // empty once the run succeeded.
        chosen = view.labelText("BANNER_LABEL");
        return !chosen.empty();
    });
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    ASSERT_TRUE(player.reachedGoal()) << "the map was not reached";
    ASSERT_FALSE(read.empty());
    // The vignette of each caption (TEXT_VIGNETTE_<vignette>_<page>): the last one read before
    // the map opens the portal into the first dream. It names that dreamer, and no other.
    std::map<std::string, std::string> vignetteOf;
    // Turns the table round, from a caption's text to its vignette's number: TEXT_VIGNETTE_3_1 and
    // TEXT_VIGNETTE_3_2 both lead to "3". This needs the label on the screen to show exactly the
    // text of the table.
    for (const auto& [key, text] : dataTexts()) {
        std::smatch parts;
        if (std::regex_match(key, parts, std::regex("TEXT_VIGNETTE_(\\d+)_\\d+")))
            vignetteOf[text] = parts[1];
    }
    // Without this the lookup below would give an empty number for the last caption, and all
    // unknown captions would then be joined as if they were one vignette.
    ASSERT_TRUE(vignetteOf.count(read.back())) << read.back();
    std::string last;
    // Collects all pages of the last vignette, since the dreamer may be named on any of them. A
    // caption missing from the table gets an empty number here and so does not match.
    for (const std::string& caption : read)
        if (vignetteOf[caption] == vignetteOf[read.back()])
            last += caption + " ";
    // The first word of the banner, in the same form as sleeperFirstNames gives, so the comparison
    // below can leave out exactly this dreamer.
    const std::string dreamer = chosen.substr(0, chosen.find(' '));
    EXPECT_NE(last.find(dreamer), std::string::npos)
        << "the map opens " << chosen << "'s dream, but the story's last words are: " << last;
    for (const auto& [number, name] : sleeperFirstNames()) {
        if (name != dreamer) {
            EXPECT_EQ(last.find(name), std::string::npos) << "the opening promises " << name << ": " << last;
        }
    }
}

TEST_F(FinishedScreens, TheTipsTellWhenFlashbackAndBonusModeOpenAsTheMapOpensThem)
{
    // The second visit of the map after the selection tip shows the mode's tip: at three woken
    // dreamers flashback opens, at four bonus mode (whose button then comes on).
    struct Case {
        // The point at which the player is seeded.
        const char* point;
        // The dialog that must open; it also names the run and the picture.
        const char* dialog;
        // How many dreamers are awake at that point; an index into numberWords, so a case with
        // more than five needs a longer list.
        int awake;
        // Whether the bonus button must be enabled while the tip shows; it also chooses which
        // wording is checked.
        bool bonusOpen;
    };
    const Case cases[] = {{"completed:3", "DIALOG_DEJAVU_UNLOCK", 3, false},
                          {"completed:4", "DIALOG_TUTORIAL_SWITCHTOBONUSMODE", 4, true}};
    const char* const numberWords[] = {"no", "one", "two", "three", "four", "five"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // What the case before it saved is wiped and the folder made again before seeding. In the
        // other order the seed itself would be lost, and without the wipe the second case would
        // start from the first one's visits and closed tips.
        std::filesystem::remove_all(std::getenv("XDG_DATA_HOME"));
        std::filesystem::create_directories(std::getenv("XDG_DATA_HOME"));
        startAt(c.point, "");
        ScriptedPlayer::Options options = finishedOptions(std::string("finished-tips-") + c.dialog, 3 * 60 * 1000);
        int mapVisits = 0;
        const VQ2::GameNode* map = nullptr;
        std::string tip;
        bool buttonOn = false;
        ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
            // Another scene object means another visit, even if both have the same name. The old
            // pointer is only compared, never followed, so it does not matter that its scene may
            // be gone.
            if (view.currentSceneName() == "SCENE_MAP" && view.currentScene() != map) {
                map = view.currentScene();
                ++mapVisits;
            }
            auto* dialog = view.find(c.dialog);
            const NodeView seen = dialog ? view.describe(dialog) : NodeView();
            if (!seen.visible)
                return false;
            // Tip and button are read on each frame while the dialog fades in, so what remains is
            // their state on the frame that is pictured.
            tip = view.labelText("MESSAGE");
            auto* bonus = dynamic_cast<VQ2::Button*>(view.find("BUTTON_BONUS_MODE"));
            buttonOn = bonus && bonus->isEnabled();
            // Pictured once it has faded in.
            if (seen.alpha < 0.99f)
                return false;
            view.screenshot(picturePath(std::string("tip-") + c.dialog));
            return true;
        });
        // The selection tip is closed; then back to the main menu and in again.
        player.addTactic(confirmDialogs());
        // The way is menu, Play, first map visit, Back, menu, Play, second visit. Nothing is
        // clicked while a dialog is open, and on the second visit this tactic does nothing, which
        // leaves the map free to open its tip.
        player.addTactic([&](GameView& view, ScriptedPlayer&) {
            if (!view.openDialogs().empty() || !sceneStands(view))
                return false;
            if (view.currentSceneName() == "SCENE_MAP" && mapVisits == 1)
                return ScriptedPlayer::clickFirst(view, {"BUTTON_BACK"});
            if (view.currentSceneName() == "SCENE_SELECTION")
                return ScriptedPlayer::clickFirst(view, {"BUTTON_PLAY"});
            return false;
        });
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        ASSERT_TRUE(player.reachedGoal()) << c.dialog << " did not open";
        EXPECT_EQ(buttonOn, c.bonusOpen);
        const std::string said = lower(tip);
        EXPECT_EQ(said.find("deja vu"), std::string::npos) << "the main menu calls the mode Flashback: " << tip;
        // The wording depends on the case: with three awake the tip must name flashback and say
        // that one more dreamer is needed; with four awake it must contain "four".
        if (!c.bonusOpen) {
            EXPECT_NE(said.find("flashback"), std::string::npos) << tip;
            EXPECT_NE(said.find("one more"), std::string::npos) << "bonus mode opens with one more dreamer: " << tip;
        } else {
            EXPECT_NE(said.find(numberWords[c.awake]), std::string::npos)
                << "bonus mode opened with " << c.awake << " dreamers awake: " << tip;
        }
        environment.set("FARWANDER_START", "");
    }
}

// ---------------------------------------------------------------------------------------------
// The summary of the longest dream

TEST_F(FinishedScreens, TheLongestDreamsSummaryShowsEveryPlaceInsideItsCardWithTheDreamersOwnPortrait)
{
    // Ten dreamers awake: the eleventh dreams through five places, from its start.
    startAt("story:Library:10", "level:Library:story");
    ScriptedPlayer::Options options = finishedOptions("finished-summary", 12 * 60 * 1000);
    // Set by the tactic and read by the goal function: the run ends when the summary has been
    // examined, whatever the examination found.
    bool checked = false;
    int shownAt = -1;
    ScriptedPlayer player(options, [&](GameView&, ScriptedPlayer&) { return checked; });
    player.addTactic([&](GameView& view, ScriptedPlayer& self) {
        auto* dialog = dynamic_cast<DialogScoring*>(view.find("DIALOG_SCORING"));
        if (!dialog || checked)
            return false;
        if (shownAt < 0)
            shownAt = self.nowMs();
        // An exact comparison picks a single frame. It works because both times are multiples of
        // the 100 ms step; a step that does not divide 3000 would never hit it.
        if (self.nowMs() - shownAt == 3000)
            view.screenshot(picturePath("summary-revealing"));
        // While the places are still being revealed the tactic answers true, for at most a minute
        // after the dialog was first seen; the checks below need the finished sequence, with all
        // panels at their final places.
        if (!dialog->isSequenceDone())
            return self.nowMs() - shownAt < 60000;
        // Set before the checks, so that an early return below still ends the run instead of
        // repeating the same failures on every frame.
        checked = true;
        view.screenshot(picturePath("summary"));

        const FarwanderPlayer* profile = FrontEnd::currentPlayer();
        // EXPECT followed by a plain return, here and below: gtest's ASSERT macros return without
        // a value, which a lambda returning bool does not allow.
        EXPECT_NE(profile, nullptr);
        if (!profile)
            return false;
        // Entry c of the log is the place shown by panel c; the loop below depends on the two
        // having the same order and length.
        const VQ2::VQVector<int> log = profile->getLocationLog();
        const auto& panels = dialog->getPanels();
        EXPECT_EQ(longestDream(), 5);
        EXPECT_EQ(panels.size(), longestDream()) << "the dream's places";
        EXPECT_EQ(panels.size(), log.size());
        const Box card = boxOf(view.describe(dialog));
        EXPECT_TRUE(inside(card, kWindow)) << "the card stands at " << describeBox(card);
        const Box resume = boxOf(view.describe(dialog->findChild("BUTTON_RESUME", true)));
        EXPECT_TRUE(inside(resume, card));

        // The dreamer's own portrait, awake, on its glow inside the card.
        const int stage = profile->m_curStage;
        // The stage number doubles as the number of the sleeper who dreams: stage 11 looks for the
        // node "11_CHAR".
        VQ2::GameNode* character = dialog->findChild(std::to_string(stage) + "_CHAR", true);
        auto* portrait =
            character ? dynamic_cast<VQ2::Sprite*>(character->findChild("CHARACTER_PORTRAIT", true)) : nullptr;
        EXPECT_NE(portrait, nullptr) << "sleeper " << stage << " has no portrait";
        if (!portrait)
            return false;
        EXPECT_TRUE(inside(boxOf(view.describe(character)), card));
        EXPECT_EQ(portrait->getFrame(), 0) << "the dreamer is awake";
        // Compares the images themselves, not the nodes: two sleepers whose sprites share one
        // image would mean that a portrait was used twice. Sleepers without a node in this dialog
        // are passed over.
        for (int other = 1; other <= 16; ++other) {
            VQ2::GameNode* node = other == stage ? nullptr : dialog->findChild(std::to_string(other) + "_CHAR", true);
            auto* otherPortrait =
                node ? dynamic_cast<VQ2::Sprite*>(node->findChild("CHARACTER_PORTRAIT", true)) : nullptr;
            if (otherPortrait) {
                EXPECT_NE(otherPortrait->getImageRef(), portrait->getImageRef())
                    << "sleeper " << other << " has the portrait of sleeper " << stage;
            }
        }
        std::vector<Box> text;
        // The boxes of the single letters are gathered, without the container, whose own bounds
        // could reach over empty card and raise false overlaps. Letters without width have nothing
        // to collide with.
        for (const NodeView& letter : view.describeTree(dialog->findChild("WAKEUP_TEXT", true)))
            if (letter.visible && letter.width > 0 && letter.name != "WAKEUP_TEXT")
                text.push_back(boxOf(letter));
        EXPECT_FALSE(text.empty()) << "the wake-up text shows";

        // Each panel is compared with those placed before it, so every pair is tested once: five
        // panels make 4 + 3 + 2 + 1 = 10 pairs.
        std::vector<Box> placed;
        std::set<const VQ2::Image*> portraits;
        for (int c = 0; c < panels.size() && c < log.size(); ++c) {
            VQ2::GameNode* panel = panels[c].get();
            if (!panel)
                continue;
            const NodeView seen = view.describe(panel);
            SCOPED_TRACE("panel " + std::to_string(c) + " " + seen.name);
            const Box box = boxOf(seen);
            EXPECT_TRUE(seen.visible);
            EXPECT_TRUE(inside(box, card)) << describeBox(box) << " leaves the card " << describeBox(card);
            EXPECT_FALSE(overlapping(box, resume)) << "over Resume";
            EXPECT_FALSE(overlapping(box, boxOf(view.describe(character)))) << "over the portrait";
            for (const Box& letter : text)
                EXPECT_FALSE(overlapping(box, letter)) << "over the wake-up text";
            for (const Box& other : placed)
                EXPECT_FALSE(overlapping(box, other)) << "over another panel";
            placed.push_back(box);
            // Every part with a width must stay in its panel, which catches, for example, a long
            // place name running over the edge even when the panel itself stands well.
            for (const NodeView& part : view.describeTree(panel)) {
                if (part.visible && part.width > 0) {
                    EXPECT_TRUE(inside(boxOf(part), box))
                        << part.name << " " << describeBox(boxOf(part)) << " leaves its panel " << describeBox(box);
                }
            }
            // Its place's name, and the portrait of the dreamer whose dream begins there.
            const std::string name = view.describe(panel->findChild("LEVEL_NAME", true)).text;
            // The expected name comes from the data's text table by the logged place, so the panel
            // is checked against the log and not against itself: place 7 must read as
            // LOCATION_NAME_7 does.
            const auto placeName = dataTexts().find("LOCATION_NAME_" + std::to_string(log[c]));
            EXPECT_TRUE(placeName != dataTexts().end() && name == placeName->second) << name;
            auto* image = dynamic_cast<VQ2::Sprite*>(panel->findChild("CHAR_IMAGE", true));
            EXPECT_NE(image, nullptr);
            if (!image)
                continue;
            // Images are held as bare pointers only to tell them apart; sharing one image makes
            // the set smaller than the number of panels, which the check after the loop finds.
            portraits.insert(image->getImageRef().get());
            const int sleeper = FarwanderPlayer::sleeperCountAtLocation(log[c]);
            if (sleeper == stage) {
                EXPECT_EQ(image->getFrame(), 0) << "the woken dreamer's place shows them awake";
            }
            // Sleepers are numbered from 1 and stored from 0, hence the - 1; the size is tested
            // first so that a number beyond the list is never used as an index. The banner must
            // show in state 1 and must be hidden in any other state.
            const bool unlocked =
                sleeper <= profile->m_sleepers.size() && profile->m_sleepers[sleeper - 1].m_sleeperState == 1;
            EXPECT_EQ(view.describe(panel->findChild("CHAR_BANNER_NEW", true)).visible, unlocked);
            // The time is spread over three labels of one digit each: 2 minutes 5 seconds has to
            // read "2", "0", "5". An empty label, or one with two characters, fails.
            for (const char* digit : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"}) {
                const NodeView label = view.describe(panel->findChild(digit, true));
                EXPECT_TRUE(label.visible && label.text.size() == 1 && std::isdigit(label.text[0])) << digit;
            }
        }
        EXPECT_EQ(portraits.size(), panels.size()) << "each place shows its own dreamer";
        return false;
    });
    addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(checked) << "the dream did not reach its summary";
}

// ---------------------------------------------------------------------------------------------
// Story levels: the tips' pointers, the level's end, the monocle

TEST_F(FinishedScreens, TheFirstLevelsTipPointsAtTheListWithAnArrow)
{
    startAt("new", "level:Candy:story");
    ScriptedPlayer::Options options = finishedOptions("finished-first-level", 60 * 1000);
    bool checked = false;
    // The goal function does the checking as well: it waits for the arrow to be visible and nearly
    // faded in, examines it once and ends the run by returning true.
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        VQ2::GameNode* arrow = view.find("TUTORIAL_ARROW_INGAME");
        const NodeView seen = arrow ? view.describe(arrow) : NodeView();
        if (!seen.visible || seen.alpha < 0.9f)
            return false;
        view.screenshot(picturePath("tip-arrow"));
        Coverage coverage;
        EXPECT_TRUE(coverageOf(arrow, coverage));
        EXPECT_TRUE(coverage.clearCorners) << "the pointer is a box, not an arrow";
        // A filled rectangle would be opaque all over, a share of 1. An arrow leaves the space
        // beside its shaft and head empty, so below 0.7 together with clear corners tells the two
        // apart.
        EXPECT_LT(coverage.opaqueShare, 0.7) << "the pointer is a box, not an arrow";
        EXPECT_TRUE(inside(boxOf(seen), kWindow));
        checked = true;
        return true;
    });
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(checked) << "the first level's pointer did not show";
}

TEST_F(FinishedScreens, AStoryLevelsEndHasItsWordsAndTheMonocleShowsWhereAPortalLeads)
{
    // A later level of the first dream: its end shows the level's words, then the portals; the
    // monocle shows under its lens what no cover shows.
    startAt("story:Snow", "level:Snow:story");
    ScriptedPlayer::Options options = finishedOptions("finished-level-end", 5 * 60 * 1000);
    // Game times from which the later steps are counted, -1 until they happen: endAt when the
    // level's words have come up, monocleAt when the monocle is clicked.
    int endAt = -1, monocleAt = -1;
    bool hudChecked = false, wordsChecked = false, monocleChecked = false;
    std::string cover;
    ScriptedPlayer player(options, [&](GameView&, ScriptedPlayer&) { return monocleChecked; });
    // Works through the level in steps, each opened by the one before it: the HUD once it has
    // faded in, the words at the end, a wait for the portals, the click on the monocle, the move
    // over a portal, and last the comparison of the pictures. Until the end is met it answers
    // false, and the items are found by the tactic added after it.
    player.addTactic([&](GameView& view, ScriptedPlayer& self) {
        if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
            return false;
        VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
        if (!hudChecked && sceneStands(view) && hud && hud->getGraphicsSettings() &&
            hud->getGraphicsSettings()->getAlpha() > 0.99f) {
            hudChecked = true;
            // The monocle's count has its caption beside it; no item's name runs into the pies'
            // frame.
            VQ2::GameNode* monocle = view.find("BUTTON_MONOCLE");
            EXPECT_TRUE(monocle && monocle->getLastChild());
            if (!monocle || !monocle->getLastChild())
                return false;
            const Box button = boxOf(view.describe(monocle));
            // The monocle's count is taken to be the last child of its button; a child added
            // behind it would break this check.
            const NodeView count = view.describe(monocle->getLastChild());
            bool captioned = false;
            for (const NodeView& node : view.describeTree(view.currentScene()))
                if (node.visible && node.kind == "Label" && !node.text.empty() && node.text != count.text) {
                    const Box box = boxOf(node);
                    // Near means that the label reaches into the button's box widened by 30 on
                    // each side. A button from 100 to 160 accepts labels that touch the span from
                    // 70 to 190.
                    const bool near = box.top < button.bottom + 30 && box.bottom > button.top - 30 &&
                                      box.left < button.right + 30 && box.right > button.left - 30;
                    // One label that is near and does not lie over the count is enough. The count
                    // is told apart by its text, so another label with the same text is not taken
                    // as a caption either.
                    captioned = captioned || (near && !overlapping(box, boxOf(count)));
                }
            EXPECT_TRUE(captioned) << "the monocle's count has no caption";
            const Box frame = boxOf(view.describe(view.find("PWRUP_COVER")));
            for (int k = 1; k <= 16; ++k) {
                const NodeView label = view.describe(view.find("LIST_ITEMS_" + std::to_string(k)));
                if (label.visible && !label.text.empty()) {
                    EXPECT_FALSE(overlapping(boxOf(label), frame)) << label.text << " runs into the pies' frame";
                }
            }
            view.screenshot(picturePath("level"));
        }
        const NodeView words = view.describe(view.find("LEVEL_COMPLETE"));
        // Done once, when the words have almost wholly faded in; this moment starts the clock for
        // the portals and the monocle.
        if (!wordsChecked && words.visible && words.alpha > 0.95f) {
            wordsChecked = true;
            endAt = self.nowMs();
            view.screenshot(picturePath("level-end"));
            const Box cloud = boxOf(view.describe(view.find("LEVEL_COMPLETE_CLOUD")));
            for (const char* part : {"LEVEL_COMPLETE", "CLICK_PORTAL"}) {
                VQ2::GameNode* node = view.find(part);
                const Box box = boxOf(view.describe(node));
                EXPECT_TRUE(inside(box, cloud)) << part << " stands off its cloud";
                bool said = false;
                // A card has its words when some visible label in its tree has text and lies
                // within the card; text that hangs outside it does not count.
                for (const NodeView& inner : view.describeTree(node))
                    said = said ||
                           (inner.visible && inner.kind == "Label" && !inner.text.empty() && inside(boxOf(inner), box));
                EXPECT_TRUE(said) << part << " is a blank card";
            }
            std::string coveredBy;
            // Only the cloud counts as a fault here. The name is compared because the function
            // also answers true for a node that is not shown, and then names no cover.
            EXPECT_FALSE(coveredByALaterNode(view, "LEVEL_COMPLETE", coveredBy) && coveredBy == "LEVEL_COMPLETE_CLOUD")
                << "the cloud hides the level's words";
        }
        if (endAt < 0 || monocleChecked)
            return false;
        // The portals stand a while after the words: the monocle is taken up and held over one.
        if (monocleAt < 0) {
            if (self.nowMs() - endAt < 5000)
                return true;
            // Finds names that end in "_MONO"; the length is tested first so that the position
            // cannot go below zero. With several portals the last one listed is taken.
            for (const NodeView& node : view.describeTree(view.currentScene()))
                if (node.visible && node.name.size() > 5 && node.name.compare(node.name.size() - 5, 5, "_MONO") == 0)
                    cover = node.name;
            // Portals may come late: the search is repeated on each frame until 15 s after the
            // words, and after that the tactic answers false.
            if (cover.empty())
                return self.nowMs() - endAt < 15000;
            monocleAt = self.nowMs();
            return view.clickNode("BUTTON_MONOCLE");
        }
        const Box lensOver = boxOf(view.describe(view.find(cover)));
        // For the first 600 ms the mouse is sent to the portal's middle again on each frame, as a
        // portal that still moves would slip from under the lens. Another 600 ms without moving
        // let the lens settle before the picture.
        if (self.nowMs() - monocleAt < 600)
            return view.moveMouse(lensOver.centreX(), lensOver.centreY());
        if (self.nowMs() - monocleAt < 1200)
            return true;
        monocleChecked = true;
        view.screenshot(picturePath("monocle"));
        // The lens shows its picture over the portal's cover ("PORTAL_<place>_MONO" over
        // "COVER_<place>"): the middle of the two pictures, which the lens takes in whole, differ.
        const NodeView lens = view.describe(view.find(cover));
        EXPECT_GT(lens.alpha, 0.99f) << "the lens shows nothing over " << cover;
        // Cuts off "PORTAL_" (7 characters) in front and "_MONO" (5) behind: "PORTAL_Snow_MONO"
        // has 16 characters, and the 4 from position 7 on are "Snow", which gives "COVER_Snow".
        const std::string place = cover.substr(7, cover.size() - 7 - 5);
        double difference = 0.0;
        EXPECT_TRUE(pictureDifference(view.find(cover), view.find("COVER_" + place), difference));
        // A mean of 30 out of 255 for each colour channel asks for a plainly different picture,
        // not the same one slightly tinted or shifted.
        EXPECT_GT(difference, 30.0) << "under the lens the portal to " << place << " shows what its cover shows";
        return true;
    });
    player.addTactic(confirmDialogs());
    player.addTactic(findItemsOnTheList(std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER)));
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(hudChecked && wordsChecked) << "the level's end was not met";
    EXPECT_TRUE(monocleChecked) << "the monocle was not taken up over a portal";
}

// The findable items that a running particle effect hangs on (power-up two's marks).
void markedItems(VQ2::GameNode* node, std::vector<VQ2::GameNode*>& found)
{
    // Walks the whole tree below the node and accepts null, which ends the recursion. The effect
    // is the child and the item its parent, so it is the parent that is collected, and only once
    // even if several effects run on it.
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
        auto* effect = dynamic_cast<VQ2::ParticleEffect*>(child);
        if (effect && effect->isRunning() && dynamic_cast<FindableItem*>(node) &&
            std::find(found.begin(), found.end(), node) == found.end())
            found.push_back(node);
        markedItems(child, found);
    }
}

TEST_F(FinishedScreens, PowerUpTwoMarksTheItemsItPointsAtPlainly)
{
    startAt("story:Snow", "level:Snow:story");
    ScriptedPlayer::Options options = finishedOptions("finished-power-up-two", 5 * 60 * 1000);
    // The window as it was just before the click; every mark is judged by how much it changes this
    // picture.
    ScreenPicture before;
    int usedAt = -1;
    bool checked = false;
    // When the star reached each item and its mark began.
    std::map<VQ2::GameNode*, int> markedAt;
    ScriptedPlayer player(options, [&](GameView&, ScriptedPlayer&) { return checked; });
    player.addTactic([&](GameView& view, ScriptedPlayer& self) {
        if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
            return false;
        if (usedAt < 0) {
            auto* button = dynamic_cast<VQ2::Button*>(view.find("BUTTON_POWERUP_2"));
            // Until the button is enabled the tactic only waits; if it never is, the run ends
            // without checked being set and the last expectation says so.
            if (!button || !button->isEnabled())
                return true;
            view.capture(before);
            usedAt = self.nowMs();
            return view.clickNode("BUTTON_POWERUP_2");
        }
        std::vector<VQ2::GameNode*> marked;
        markedItems(view.currentScene(), marked);
        // emplace leaves an existing entry alone, so each item keeps the time of its first mark
        // although this runs on every frame.
        for (VQ2::GameNode* item : marked)
            markedAt.emplace(item, self.nowMs());
        // The star has flown to every item by then; the power-up still runs, and a mark that has
        // stood a second and a half has come up whole.
        if (self.nowMs() - usedAt < 5500)
            return true;
        checked = true;
        int looked = 0;
        view.screenshot(picturePath("power-up-two"));
        ScreenPicture after;
        EXPECT_TRUE(view.capture(after));
        for (VQ2::GameNode* item : marked) {
            // With the look at 5500 ms after the click, an item marked at 4000 ms has stood for
            // 1500 and is judged; one marked at 4200 ms has stood for 1300 and is passed over, as
            // its mark may still be growing.
            if (self.nowMs() - markedAt[item] < 1500)
                continue;
            ++looked;
            const Box box = boxOf(view.describe(item));
            // The mark surrounds the item, so the compared area reaches 40 units beyond it on each
            // side; parts outside the window are cut off by meanDifference.
            Box around{box.left - 40, box.top - 40, box.right + 40, box.bottom + 40};
            // Only the place can show a mark: the HUD's list pane stands over the foot of the
            // window whatever lies beneath it.
            if (VQ2::GameNode* pane = view.find("LIST_PANE"))
                around.bottom = std::min(around.bottom, boxOf(view.describe(pane)).top);
            const double change = meanDifference(before, after, around);
            std::printf("power-up two changes %s's surroundings by %.1f\n", view.describe(item).name.c_str(), change);
            EXPECT_GT(change, 20.0) << "the mark around " << view.describe(item).name << " is hard to see";
        }
        // Without this the test would pass when no mark was old enough to be judged.
        EXPECT_GT(looked, 0) << "no item's mark stood a while";
        return true;
    });
    // Apart from the power-up's button only dialogs are answered. No tactic picks up items here,
    // since an item taken between the two pictures would change its surroundings without any mark.
    player.addTactic(confirmDialogs());
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(checked) << "power-up two was never ready";
}

// ---------------------------------------------------------------------------------------------
// Bonus and flashback levels, and the map's ribbons

// In bonus and flashback mode the sleeper's corner holds no sleeper: what belongs to its portrait
// does not hang there on its own.
void expectTheSleepersCornerCovered(GameView& view)
{
    // A part that is not shown at all passes too, so the check holds both for a hidden part and
    // for one that lies under a plate.
    for (const char* part : {"FILL_CHAR", "LEVEL_NOTCH"}) {
        std::string coveredBy;
        EXPECT_TRUE(coveredByALaterNode(view, part, coveredBy)) << part << " hangs in the corner without its portrait";
    }
}

TEST_F(FinishedScreens, ABonusDreamsRiddlesReadWellItsClockStandsOnTheConsoleAndTheMapMarksItPlayed)
{
    startAt("bonus", "");
    ScriptedPlayer::Options options = finishedOptions("finished-bonus", 6 * 60 * 1000);
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    auto riddles = std::make_shared<const RiddleBook>(VQ2_GAME_DATA_FOLDER);
    bool storyMapChecked = false, riddleChecked = false, bonusLevel = false, monocle = false;
    int backAt = -1;
    // The goal function follows the whole way and checks each stop once: the story map before the
    // dream, the first riddle in the level, and the map after the dream, where it ends the run.
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        const std::string top = ScriptedPlayer::topName(view);
        VQ2::GameNode* story = view.find("BACKGROUND");
        // Only the story side of the map, before any bonus level, is meant; its background must
        // have faded in, because the bonus side has other buttons.
        if (top == "SCENE_MAP" && !storyMapChecked && sceneStands(view) && !bonusLevel && story &&
            view.describe(story).visible && view.describe(story).alpha > 0.99f) {
            storyMapChecked = true;
            view.screenshot(picturePath("map-story"));
            int ribbons = 0;
            for (int n = 1; n <= 16; ++n) {
                VQ2::GameNode* button = view.find("BTN_CHAR_" + std::to_string(n));
                VQ2::GameNode* banner = button ? button->findChild("BANNER_COMPLETE", true) : nullptr;
                const NodeView seen = banner ? view.describe(banner) : NodeView();
                if (!seen.visible)
                    continue;
                ++ribbons;
                const Box box = boxOf(view.describe(button));
                EXPECT_TRUE(inside(boxOf(seen), box)) << "sleeper " << n << "'s ribbon leaves its button";
                // With y growing downward, a top edge beyond the button's centre means that the
                // ribbon keeps to the lower half.
                EXPECT_GT(boxOf(seen).top, box.centreY()) << "sleeper " << n << "'s ribbon lies over the face";
            }
            EXPECT_EQ(ribbons, 4) << "the four woken dreamers wear their ribbons";
        }
        if (view.currentSceneName() == "SCENE_GAME" && !riddleChecked) {
            bonusLevel = true;
            // The first hint shows at once, the others masked after their commas; the HUD has
            // faded in.
            const std::string riddle = view.labelText("ATTRIBUTE_1");
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            const bool hudIn = hud && hud->getGraphicsSettings() && hud->getGraphicsSettings()->getAlpha() > 0.99f;
            if (view.openDialogs().empty() && !riddle.empty() && hudIn) {
                riddleChecked = true;
                view.screenshot(picturePath("bonus-level"));
                // Hints are joined by commas, so a hint that ends in a full stop would show as
                // ".," or ". ,".
                EXPECT_EQ(riddle.find(".,"), std::string::npos) << riddle;
                EXPECT_EQ(riddle.find(". ,"), std::string::npos) << riddle;
                const NodeView meter = view.describe(view.find("BONUS_METER"));
                EXPECT_TRUE(meter.visible);
                EXPECT_TRUE(inside(boxOf(meter), boxOf(view.describe(view.find("BONUS_CONSOLE")))))
                    << "the riddle's clock stands at " << describeBox(boxOf(meter));
                expectTheSleepersCornerCovered(view);
            }
        }
        // From here on the dream counts as played: the flag opens the check of the map below and
        // keeps the tactic further down from entering a second dream.
        if (top == "DIALOG_MONOCLE")
            monocle = true;
        if (!monocle || !PlaythroughFixture::onTheMap(view, self))
            return false;
        if (backAt < 0)
            backAt = self.nowMs();
        // The played dream's button celebrates, then wears its ribbon.
        if (self.nowMs() - backAt < 5000)
            return false;
        view.screenshot(picturePath("map-bonus-played"));
        int ribbons = 0;
        for (int n = 1; n <= 16; ++n) {
            VQ2::GameNode* button = view.find("BTN_BONUS_" + std::to_string(n));
            VQ2::GameNode* banner = button ? button->findChild("BANNER_COMPLETE", true) : nullptr;
            if (!banner || !view.describe(banner).visible)
                continue;
            ++ribbons;
            const Box box = boxOf(view.describe(button)), ribbon = boxOf(view.describe(banner));
            EXPECT_TRUE(inside(ribbon, box))
                << "the played ribbon " << describeBox(ribbon) << " leaves its button " << describeBox(box);
            EXPECT_GT(ribbon.top, box.centreY()) << "the played ribbon lies over the picture's middle";
        }
        // Exactly one: the dream just played and none of the others.
        EXPECT_EQ(ribbons, 1) << "the played dream wears its ribbon";
        return true;
    });
    // On the way into the bonus dream the map's bonus panel slides up with everything on it: once
    // the portrait's frame has come to rest none of it stays on the screen.
    int slideAt = -1;
    float frameStartY = 0.0f, frameLastY = 0.0f;
    // Called while the run goes on; an empty string means nothing is wrong, a text is the fault.
    // It applies only while the game scene is current and the map's play button can still be seen.
    player.addFault([&](GameView& view, ScriptedPlayer& self) {
        VQ2::GameNode* play = view.find("BUTTON_BONUS_PLAY");
        if (view.currentSceneName() != "SCENE_GAME" || !play || !view.describe(play).visible)
            return std::string();
        VQ2::GameNode* frame = view.find("CHAR_FOCUS_FRAME");
        const float y = frame ? view.describe(frame).y : 0.0f;
        if (slideAt < 0) {
            slideAt = self.nowMs();
            frameStartY = frameLastY = y;
            return std::string();
        }
        if (self.nowMs() - slideAt == 2000)
            view.screenshot(picturePath("into-the-bonus-dream"));
        // Resting means standing where it stood on the last frame, but away from the start. For y
        // = 200, 200, 90, -300, -300 the second 200 is not rest, as the slide has not begun; the
        // second -300 is.
        const bool rests = y != frameStartY && y == frameLastY;
        frameLastY = y;
        if (!rests)
            return std::string();
        // Everything that belongs to the panel and has to leave with it. A new node on the panel
        // must be added here, or it can stay behind unnoticed.
        std::vector<std::string> panel = {"LEVEL_LG",    "CHAR_FOCUS_FRAME", "BUTTON_BONUS_PLAY", "BUTTON_STORY",
                                          "CHAR_BANNER", "BANNER_LABEL",     "BONUS_MODE_MESSAGE"};
        for (int n = 1; n <= 16; ++n)
            panel.push_back(std::to_string(n) + "_BONUS");
        for (const std::string& name : panel) {
            VQ2::GameNode* node = view.find(name);
            const NodeView seen = node ? view.describe(node) : NodeView();
            // The panel leaves by the top, so only the lower edge matters: at y = -300 a node 280
            // high ends at -20 and is gone, one 320 high ends at 20 and is reported.
            if (seen.visible && seen.alpha > 0.0f && seen.y + seen.height > 0.0f)
                return name + " stays on the screen at " + describeBox(boxOf(seen));
        }
        return std::string();
    });
    auto toTheBonusLevel = clickIn("SCENE_MAP", {"BUTTON_BONUS_PLAY", "BUTTON_BONUS_MODE"});
    // The flag is tested first, so after the dream the map is left alone and the player does not
    // go in again.
    player.addTactic([&](GameView& view, ScriptedPlayer& self) { return !monocle && toTheBonusLevel(view, self); });
    player.addTactic(answerRiddles(knowledge, riddles));
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(storyMapChecked);
    EXPECT_TRUE(riddleChecked) << "no riddle was read";
    // Proves that the fault check above met the panel at all; otherwise an empty failure would say
    // nothing about the slide.
    EXPECT_GE(slideAt, 0) << "the map's panel was not seen on the way into the bonus dream";
    EXPECT_TRUE(player.reachedGoal()) << "the bonus dream did not end on the map";
}

TEST_F(FinishedScreens, AFlashbackRunNamesItsModeAndFillsTheSleepersCorner)
{
    startAt("flashback", "level:Cottage:flashback");
    ScriptedPlayer::Options options = finishedOptions("finished-flashback", 60 * 1000);
    std::string tip;
    bool checked = false;
    int clearedAt = -1;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        // The text has to be kept while the intro is visible, because the tactic that confirms
        // dialogs closes it before the level can be looked at.
        if (VQ2::GameNode* intro = view.find("DIALOG_DEJAVU_INTRO"); intro && view.describe(intro).visible)
            tip = view.labelText("MESSAGE");
        // Waits until the intro has been read and closed and the scene stands; a run in which the
        // intro never showed does not get further, and checked stays false.
        if (tip.empty() || !view.openDialogs().empty() || !sceneStands(view))
            return false;
        if (clearedAt < 0)
            clearedAt = self.nowMs();
        // The level is given 1.5 s after the last dialog, 15 frames at this step, before it is
        // pictured and checked.
        if (self.nowMs() - clearedAt < 1500)
            return false;
        checked = true;
        view.screenshot(picturePath("flashback-level"));
        expectTheSleepersCornerCovered(view);
        const NodeView plaque = view.describe(view.find("MOON_COVER"));
        EXPECT_TRUE(plaque.visible);
        return true;
    });
    player.addTactic(confirmDialogs());
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(checked);
    EXPECT_NE(lower(tip).find("flashback"), std::string::npos) << tip;
    EXPECT_EQ(lower(tip).find("deja vu"), std::string::npos) << tip;
}

} // namespace FinishedScreensTest
