/*
 * Lists the game's own scene, dialog, sprite, button, transition, player and score classes in one
 * table and registers them with the engine's object factory. The table is plain data; a single
 * loop walks it and hands each row's maker to the plain or the shared side of the registry, as the
 * row's flag says. FarwanderApp::registerFactories calls this after the framework has registered
 * its own classes, so the game's rows come on top of those. The same call also connects two pairs
 * of classes through static callbacks.
 */
#include "app/GameClasses.h"

#include "app/FarwanderApp.h"
#include "dialogs/DialogCredits.h"
#include "dialogs/DialogExtras.h"
#include "dialogs/DialogFarwander.h"
#include "dialogs/DialogFlashback.h"
#include "dialogs/DialogHelp.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogNameInput.h"
#include "dialogs/DialogPlayerSelect.h"
#include "dialogs/DialogReplay.h"
#include "dialogs/DialogScoring.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/DialogTrophy.h"
#include "dialogs/DialogTutorial.h"
#include "dialogs/DialogYesNo.h"
#include "gui/SceneTransitionAlpha.h"
#include "gui/SceneTransitionFadeBlack.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "profile/GameClassFactory.h"
#include "scenegame/SceneGame.h"
#include "scenes/BonusButton.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"
#include "scenes/PortalButton.h"
#include "scenes/SceneFarwander.h"
#include "scenes/SceneFlashbackHighScores.h"
#include "scenes/SceneLoad.h"
#include "scenes/SceneMap.h"
#include "scenes/SceneSelection.h"
#include "scenes/SceneSplash.h"
#include "scenes/SceneTransitionMap.h"
#include "scenes/SceneVignette.h"
#include "scenes/SleeperButton.h"
#include "script/ObjectFactory.h"

namespace {

using Plain = std::shared_ptr<VQ2::Factory> (*)(VQ2::LuaState*);
using Shared = std::shared_ptr<VQ2::SharedFactory> (*)(VQ2::LuaState*);

// Fills the maker column that a row does not use. The loop in registerGameClasses tests the maker
// before calling it, so a null one is never called.
constexpr Plain kNoPlain = nullptr;
constexpr Shared kNoShared = nullptr;

} // namespace

// A class that joins the game replaces its row's null maker with its factory's make. The order
// does not depend on the class tree: a class whose Lua base is missing registers the base first.
const std::vector<GameClassRow>& gameClassTable()
{
    // Columns: the name the class is registered under, whether it goes to the shared side, its Lua
    // class, that class's Lua base, the plain maker and the shared maker. The first and third can
    // differ: FarwanderScore is the registered name of the Lua class FarwanderScoreEntry.
    // SceneLoad stands before its base SceneFarwander, which the order allows. The table is built
    // on the first call and lives until the program ends, so the returned reference stays valid.
    static const std::vector<GameClassRow> table = {
        {"AlphaTransition", false, "SceneTransitionAlpha", "SceneTransition",
         GameClassFactory<VQ2::SceneTransitionAlpha>::make, kNoShared},
        {"FadeBlackTransition", false, "SceneTransitionFadeBlack", "SceneTransition",
         GameClassFactory<VQ2::SceneTransitionFadeBlack>::make, kNoShared},
        {"MapTransition", false, "SceneTransitionMap", "SceneTransition",
         GameClassFactory<VQ2::SceneTransitionMap>::make, kNoShared},
        {"SceneSplash", false, "SceneSplash", "Scene", SceneSplash::_Factory::make, kNoShared},
        {"SceneLoad", false, "SceneLoad", "SceneFarwander", SceneLoad::_Factory::make, kNoShared},
        {"SceneSelection", false, "SceneSelection", "SceneFarwander", SceneSelection::_Factory::make, kNoShared},
        {"SceneMap", false, "SceneMap", "SceneFarwander", SceneMap::_Factory::make, kNoShared},
        {"SceneGame", false, "SceneGame", "SceneFarwander", SceneGame::_Factory::make, kNoShared},
        {"SceneVignette", false, "SceneVignette", "SceneFarwander", SceneVignette::_Factory::make, kNoShared},
        {"SceneFarwander", false, "SceneFarwander", "Scene", SceneFarwander::_Factory::make, kNoShared},
        {"SceneFlashbackHighScores", false, "SceneFlashbackHighScores", "SceneFarwander",
         SceneFlashbackHighScores::_Factory::make, kNoShared},
        {"DialogFarwander", false, "DialogFarwander", "Dialog", DialogFarwander::_Factory::make, kNoShared},
        {"DialogCredits", false, "DialogCredits", "DialogFarwander", DialogCredits::_Factory::make, kNoShared},
        {"DialogHelp", false, "DialogHelp", "DialogFarwander", DialogHelp::_Factory::make, kNoShared},
        {"DialogMenu", false, "DialogMenu", "DialogFarwander", DialogMenu::_Factory::make, kNoShared},
        {"DialogNameInput", false, "DialogNameInput", "DialogFarwander", DialogNameInput::_Factory::make, kNoShared},
        {"DialogPause", false, "DialogPause", "DialogFarwander", DialogPause::_Factory::make, kNoShared},
        {"DialogScoring", false, "DialogScoring", "DialogFarwander", DialogScoring::_Factory::make, kNoShared},
        {"DialogTrophy", false, "DialogTrophy", "DialogFarwander", DialogTrophy::_Factory::make, kNoShared},
        {"DialogTutorial", false, "DialogTutorial", "DialogFarwander", DialogTutorial::_Factory::make, kNoShared},
        {"DialogPlayerSelect", false, "DialogPlayerSelect", "DialogFarwander", DialogPlayerSelect::_Factory::make, kNoShared},
        {"DialogSettings", false, "DialogSettings", "DialogFarwander", DialogSettings::_Factory::make, kNoShared},
        {"DialogExtras", false, "DialogExtras", "DialogFarwander", DialogExtras::_Factory::make, kNoShared},
        {"DialogYesNo", false, "DialogYesNo", "DialogFarwander", DialogYesNo::_Factory::make, kNoShared},
        {"DialogReplay", false, "DialogReplay", "DialogFarwander", DialogReplay::_Factory::make, kNoShared},
        {"DialogMonocle", false, "DialogMonocle", "DialogFarwander", DialogMonocle::_Factory::make, kNoShared},
        {"DialogFlashbackUnlock", false, "DialogFlashbackUnlock", "DialogFarwander", DialogFlashbackUnlock::_Factory::make,
         kNoShared},
        {"DialogShareHS_OnLine", false, "DialogShareHS_OnLine", "DialogFarwander", DialogShareHS_OnLine::_Factory::make,
         kNoShared},
        {"DialogFlashbackStats", false, "DialogFlashbackStats", "DialogFarwander", DialogFlashbackStats::_Factory::make,
         kNoShared},
        {"FarwanderPlayer", true, "FarwanderPlayer", "AbstractPlayer", kNoPlain, FarwanderPlayer::_Factory::make},
        {"FarwanderScore", true, "FarwanderScoreEntry", "HighScoreEntry", kNoPlain,
         FarwanderScoreEntry::_Factory::make},
        {"FindableItem", false, "FindableItem", "Sprite", FindableItem::_Factory::make, kNoShared},
        {"Parallax", false, "Parallax", "Sprite", Parallax::_Factory::make, kNoShared},
        {"Portal", false, "Portal", "Sprite", Portal::_Factory::make, kNoShared},
        {"SleeperButton", false, "SleeperButton", "Button", SleeperButton::_Factory::make, kNoShared},
        {"BonusButton", false, "BonusButton", "Button", BonusButton::_Factory::make, kNoShared},
        {"PortalButton", false, "PortalButton", "Button", PortalButton::_Factory::make, kNoShared},
    };
    return table;
}

// Returns the names that were really registered, in table order. A row that is passed over adds no
// name, so comparing the result with the table shows which classes are absent.
std::vector<std::string> registerGameClasses(VQ2::ObjectFactory& registry)
{
    // Both setters are static, so these callbacks belong to the classes and not to this registry.
    // They are set before the loop and whatever the rows hold.
    DialogFlashbackStats::setRunStarter(&SceneFlashbackHighScores::startFlashbackGame);
    // showQuitDialog can be passed as a bare function because it is static and looks up the
    // running application and its current scene itself at the time of the call.
    SceneFarwander::setQuitQuestion(&FarwanderApp::showQuitDialog);
    std::vector<std::string> registered;
    VQ2::LuaState* state = registry.getLuaState();
    // Each maker gets the registry's own Lua state, so the factories and the registry work with
    // the same one.
    for (const GameClassRow& row : gameClassTable()) {
        // The flag and the maker must agree. FarwanderPlayer has the flag true and a shared maker,
        // so it is registered here; Portal has false and a plain maker, so it takes the second
        // branch. A row flagged shared that holds only a plain maker matches neither branch and is
        // passed over without a message.
        if (row.shared && row.makeSharedFactory) {
            registry.registerSharedFactory(row.name, row.makeSharedFactory(state));
            registered.push_back(row.name);
        } else if (!row.shared && row.makeFactory) {
            registry.registerFactory(row.name, row.makeFactory(state));
            // The registered name is recorded, not the Lua class: the first row adds
            // AlphaTransition, not SceneTransitionAlpha.
            registered.push_back(row.name);
        }
    }
    return registered;
}
