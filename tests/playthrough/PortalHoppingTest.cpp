// Portal hopping, opened from the main menu once every sleeper is awake: the player hops from place
// to place through the wormholes for as long as they like, and the monocle shows where the
// wormholes of the Cottage lead.
#include "SeededRunSupport.h"

#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace PortalHoppingTest {

// Hops the player makes, each to a place not seen on the way yet.
constexpr size_t kHops = 5;

class PortalHoppingTest : public SeededRunFixture {};

TEST_F(PortalHoppingTest, EveryPlaceAWormholeLeadsToOpensWormholesOfItsOwnAndTheMonocleShowsWhereTheyLead)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    seedPlayer("end");
    ScriptedPlayer::Options options = seededOptions("portal-hopping");
    auto places = std::make_shared<std::vector<std::string>>();
    auto monocle = std::make_shared<MonocleLook>();
    std::vector<std::string> stood; // the places that stood with their wormholes open, pictured
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        SceneGame* scene = levelWithWormholes(view);
        const std::string here = scene && scene->getLocationRoot() ? scene->getLocationRoot()->getName() : "";
        if (here.empty() || (!stood.empty() && stood.back() == here))
            return false;
        view.screenshot(options.pictureFolder + "/place-" + std::to_string(stood.size()) + "-" + here + ".png");
        stood.push_back(here);
        return stood.size() > kHops;
    });
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(confirmDialogs());
    player.addTactic(clickIn("SCENE_SELECTION", {"BUTTON_PLAYPORTALHOPPING"}));
    player.addTactic(lookThroughTheMonocle(monocle, options.pictureFolder + "/the-monocle.png"));
    player.addTactic(hopToNewPlaces(places));
    player.addFault(everyPlaceLeadsOn());
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal()) << ::testing::PrintToString(stood);
    ASSERT_FALSE(stood.empty());
    EXPECT_EQ(stood.front(), "Cottage");
    EXPECT_EQ(std::set<std::string>(stood.begin(), stood.end()).size(), stood.size())
        << ::testing::PrintToString(stood);
    // The monocle was spent, and under its lens a cover showed the place its wormhole leads to.
    EXPECT_TRUE(monocle->pressed);
    EXPECT_EQ(monocle->before, 1);
    EXPECT_EQ(monocle->after, 0);
    EXPECT_TRUE(monocle->seen) << "no cover showed its place under the lens";
}

} // namespace PortalHoppingTest
