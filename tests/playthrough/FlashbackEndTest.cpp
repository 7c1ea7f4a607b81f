// The end of a player's first flashback run: the time runs out at the run's second place, the
// reverse portal jumps back to the first, and the offer to share the run's result opens over
// that place, whole; the offer is a finished card, and its button leads on to the score screen.
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "gui/Switch.h"
#include "profile/FarwanderGameSettings.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace VQ2Test;

namespace FlashbackEndTest {
namespace {

// What the run saw of the offer, once it had stood long enough for the place behind it to settle.
struct Offer {
    bool looked = false;
    NodeView place;          // the box the place's layers cover on the screen
    float placeFlat = 1.0f;  // the commonest colour's share of the window drawn without the offer
    float largestGap = 1.0f; // the card's tallest band with nothing on it, as a share of its height
    bool switchShowsSetting = false;
};

// The tallest band across the card between what it holds (its texts, controls and the clouds
// along its bottom) and from its top edge to the first of them, as a share of its height.
float largestEmptyBand(GameView& view, VQ2::Dialog* card)
{
    const NodeView frame = view.describe(card);
    std::vector<std::pair<float, float>> rows;
    for (const NodeView& node : view.describeTree(card)) {
        const bool held = (node.kind == "Label" && !node.text.empty()) || node.kind == "Button" ||
                          node.kind == "Switch" || node.name.rfind("CLOUD_", 0) == 0;
        if (node.visible && held && node.height > 0)
            rows.emplace_back(node.y, node.y + node.height);
    }
    std::sort(rows.begin(), rows.end());
    float reached = frame.y, gap = 0.0f;
    for (const auto& row : rows) {
        gap = std::max(gap, row.first - reached);
        reached = std::max(reached, row.second);
    }
    return frame.height > 0 ? gap / frame.height : 1.0f;
}

// The box on the screen that the place's depth layers cover together.
NodeView layersOf(GameView& view, VQ2::GameNode* place)
{
    NodeView box;
    float right = 0.0f, bottom = 0.0f;
    bool any = false;
    for (const NodeView& node : view.describeTree(place)) {
        if (node.kind != "Parallax" || !node.visible || node.width <= 0)
            continue;
        box.x = any ? std::min(box.x, node.x) : node.x;
        box.y = any ? std::min(box.y, node.y) : node.y;
        right = any ? std::max(right, node.x + node.width) : node.x + node.width;
        bottom = any ? std::max(bottom, node.y + node.height) : node.y + node.height;
        any = true;
    }
    box.width = right - box.x;
    box.height = bottom - box.y;
    return box;
}

} // namespace

class FlashbackEndTest : public SeededRunFixture {};

TEST_F(FlashbackEndTest, ARunTimedOutAtItsSecondPlaceEndsOnTheWholeFirstPlaceUnderTheOfferAndGoesOnToTheScores)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    seedPlayer("flashback");
    ScriptedPlayer::Options options = seededOptions("flashback-end");
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    constexpr int kSettleMs = 3000; // the returning place's layers fade in after its last jump

    std::vector<int> places; // the run's places, as they stand in play
    int timedOutAt = 0;      // the place the time ran out at
    int offerSince = -1;
    Offer offer;
    float scoresFlat = 1.0f;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (scene && !scene->isTravelling() && view.openDialogs().empty() &&
            (places.empty() || places.back() != scene->getLocationNumber()))
            places.push_back(scene->getLocationNumber());
        if (scene && scene->getTimeLimit() <= 0 && timedOutAt == 0)
            timedOutAt = scene->getLocationNumber();
        if (ScriptedPlayer::topName(view) != "SCENE_FLASHBACKHIGHSCORES" || !sceneStands(view) ||
            view.openDialogs().size() > 0)
            return false;
        ScreenPicture scores;
        view.capture(scores);
        scoresFlat = commonColourShare(scores);
        view.screenshot(options.pictureFolder + "/after-the-offer.png");
        return true;
    });
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(clickIn("SCENE_SELECTION", {"BUTTON_FLASHBACK_STARTMODE"}));
    player.addTactic(clickIn("DIALOG_DEJAVU_INTRO", {"BUTTON_TUTORIAL"}));
    // At the offer: looked at once the place behind it has settled, then its button pressed.
    player.addTactic([&](GameView& view, ScriptedPlayer& self) {
        if (self.dialogStoodMs(view, "DIALOG_SHAREHIGHSCORES_ONLINE", offerSince) < kSettleMs)
            return false;
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        VQ2::Dialog* card = scene ? scene->getDialog("DIALOG_SHAREHIGHSCORES_ONLINE") : nullptr;
        if (!card)
            return false;
        if (!offer.looked) {
            offer.looked = true;
            view.screenshot(options.pictureFolder + "/the-offer.png");
            offer.place = layersOf(view, scene->getLocationRoot().get());
            ScreenPicture behind;
            view.capture(behind, {card});
            offer.placeFlat = commonColourShare(behind);
            offer.largestGap = largestEmptyBand(view, card);
            auto* settings = dynamic_cast<FarwanderGameSettings*>(view.application().getGameSettings());
            auto* share = dynamic_cast<VQ2::Switch*>(card->findChild("SWITCH_SHARE_BEST_TIMES", true));
            offer.switchShowsSetting = settings && share && share->isChecked() == settings->getOnlineScores();
        }
        return ScriptedPlayer::clickFirst(view, {"BUTTON_CLOSE_FLASHBACKHIGHSCORES"}, "DIALOG_SHAREHIGHSCORES_ONLINE");
    });
    player.addTactic(findListedItemsUpTo(knowledge, 1));
    player.addFault(everyPlaceLeadsOn());
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    // The time ran out at the second place; the offer came over the first.
    ASSERT_GE(places.size(), 2u) << ::testing::PrintToString(places);
    EXPECT_EQ(timedOutAt, places[1]);
    ASSERT_TRUE(offer.looked) << "the offer to share the run's result never stood";
    // The first place, whole: it covers the window, as when it was played.
    EXPECT_NEAR(offer.place.x, 0.0f, 2.0f);
    EXPECT_NEAR(offer.place.y, 0.0f, 2.0f);
    EXPECT_NEAR(offer.place.width, 1024.0f, 4.0f);
    EXPECT_NEAR(offer.place.height, 768.0f, 4.0f);
    EXPECT_LT(offer.placeFlat, 0.5f) << "most of the window behind the offer is one colour";
    // A finished card: what it holds spreads over it, and its switch says what is set.
    EXPECT_LT(offer.largestGap, 0.2f) << "the card stands empty over that share of its height";
    EXPECT_TRUE(offer.switchShowsSetting) << "the switch does not show whether best times are shared";
    EXPECT_LT(scoresFlat, 0.5f) << "the score screen after the offer is mostly one colour";
}

} // namespace FlashbackEndTest
