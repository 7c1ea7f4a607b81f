// The story's vignettes as a player meets them on the game's own data: every page shows a picture
// of its own with the caption written for it, and the caption stands whole inside its frame. Each
// page is pictured to build/playthrough/<run>/<picture>.png.
#include "PlaythroughSupport.h"

#include "dialogs/FrontEnd.h"
#include "gui/Label.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace VignetteRunTest {
namespace {

struct Page {
    int vignette = 0;
    std::string picture;
    std::string section;
    std::string caption; // its text key
};

// The pages of every vignette, in order, as the data folder's vignette table lists them.
std::vector<Page> pagesOfTheData()
{
    const std::string table = readFileText(std::string(VQ2_GAME_DATA_FOLDER) + "/tables/Vignettes.lua");
    const std::regex vignette(R"(\[(\d+)\] = \{)");
    const std::regex page(R"re(picture = "([^"]+)", section = "([^"]+)", caption = "([^"]+)")re");
    std::vector<Page> pages;
    int number = 0;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, vignette))
            number = std::stoi(match[1]);
        else if (std::regex_search(line, match, page))
            pages.push_back({number, match[1], match[2], match[3]});
    }
    return pages;
}

// Watches the vignette scene: once a page stands whole (the stage fully shown), its caption must
// be a page's text and stand inside its frame, and when it comes the page must show its own
// picture. A page is pictured and recorded when it comes.
ScriptedPlayer::Fault watchPages(const std::vector<Page>& book, std::vector<std::string>& seen,
                                 const std::string& folder)
{
    return [&book, &seen, folder](GameView& view, ScriptedPlayer&) -> std::string {
        if (view.currentSceneName() != "SCENE_VIGNETTE")
            return "";
        auto* stage = dynamic_cast<VQ2::Sprite*>(view.find("VIGNETTE_STAGE"));
        auto* caption = dynamic_cast<VQ2::Label*>(view.find("VIGNETTE_CAPTION"));
        VQ2::GameNode* frame = view.find("VIGNETTE_CAPTION_FRAME");
        if (!stage || !caption || !frame)
            return "the vignette scene lacks its stage, caption or caption frame";
        if (stage->getAlpha() < 1.0f)
            return "";
        const VQ2::Application& application = view.application();
        const std::string text = caption->getText().bytes();
        const Page* shown = nullptr;
        for (const Page& page : book)
            if (application.getBasicProperties()->getString(page.caption) == text)
                shown = &page;
        if (!shown)
            return "a vignette page stands with the caption \"" + text + "\", which is no page's";
        const NodeView box = view.describe(frame);
        const NodeView words = view.describe(caption);
        const float right = words.x + caption->getTextWidth(), bottom = words.y + caption->getTextHeight();
        if (words.x < box.x || words.y < box.y || right > box.x + box.width || bottom > box.y + box.height)
            return "the caption " + shown->caption + " runs out of its frame: its text reaches (" +
                   std::to_string(right) + ", " + std::to_string(bottom) + "), the frame ends at (" +
                   std::to_string(box.x + box.width) + ", " + std::to_string(box.y + box.height) + ")";
        if (seen.empty() || seen.back() != shown->picture) {
            // Once the visit ends the page's section may go, and its picture with it.
            if (stage->getImageRef() != application.getResourceManager()->getImage(shown->picture, shown->section))
                return "the page of the caption " + shown->caption + " does not show its picture " + shown->picture;
            seen.push_back(shown->picture);
            view.screenshot(folder + "/" + shown->picture + ".png");
        }
        return "";
    };
}

// The pictures of the vignettes numbered so, in order.
std::vector<std::string> picturesOf(const std::vector<Page>& book, const std::vector<int>& vignettes)
{
    std::vector<std::string> pictures;
    for (int number : vignettes)
        for (const Page& page : book)
            if (page.vignette == number)
                pictures.push_back(page.picture);
    return pictures;
}

class VignetteRun : public PlaythroughFixture {};

} // namespace

TEST_F(VignetteRun, TheOpeningVignettesShowEveryPageWithItsOwnPictureAndACaptionInItsFrame)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::vector<Page> book = pagesOfTheData();
    const ScriptedPlayer::Options options = runOptions("vignettes-opening", kPlaythroughFrameMs, 10 * 60 * 1000);
    std::vector<std::string> seen;
    ScriptedPlayer player(options, onTheMap);
    player.addFault(watchPages(book, seen, options.pictureFolder));
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_EQ(seen, picturesOf(book, {1, 2, 3}));
}

TEST_F(VignetteRun, TheEndGameVignetteShowsEveryPageWithItsOwnPictureAndACaptionInItsFrame)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::vector<Page> book = pagesOfTheData();
    const ScriptedPlayer::Options options = runOptions("vignettes-end", kPlaythroughFrameMs, 10 * 60 * 1000);
    std::vector<std::string> seen;
    bool stored = false;
    // A player at the game's end whose next vignette is the end game's: the main menu's play
    // button leads to it, and it plays as it does after the chase, to the credits.
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        if (!stored) {
            std::string error;
            stored = true;
            EXPECT_TRUE(becomeStoredPlayer(view, "Tester", "end", error)) << error;
            if (FarwanderPlayer* profile = FrontEnd::currentPlayer()) {
                profile->m_curVignette = 12;
                profile->m_seenCurVignette = false;
            }
        }
        return met(self, "SCENE_VIGNETTE+DIALOG_CREDITS");
    });
    player.addFault(watchPages(book, seen, options.pictureFolder));
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_EQ(seen, picturesOf(book, {12}));
}

} // namespace VignetteRunTest
