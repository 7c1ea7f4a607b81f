// The game's class registrations: the table keeps every row of the game's class list (name,
// factory kind, Lua class and base), and once registered each class is created by its name and
// seen by scripts as its own class on its base.
#include "../GameTestSupport.h"

#include "app/GameClasses.h"
#include "core/BaseObject.h"
#include "core/PropertyNode.h"
#include "scene/GameNode.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <typeinfo>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Checks the game's class table twice against a hand-written copy of it. The first test compares
// the table row by row without starting anything. The second starts only the scripting part of the
// application, creates an object of each class that has a maker, and compares its C++ type and its
// Lua class with the expected row. A new, renamed or moved class therefore needs the same change
// in kExpected, at the same position.
struct ExpectedRow {
    const char* name;
    const char* nativeClass;
    bool shared;
    const char* luaClass;
    const char* luaBase;
};

// The game's classes as the game's design lists them, in registration order.
const ExpectedRow kExpected[] = {
    {"AlphaTransition", "SceneTransitionAlpha", false, "SceneTransitionAlpha", "SceneTransition"},
    {"FadeBlackTransition", "SceneTransitionFadeBlack", false, "SceneTransitionFadeBlack", "SceneTransition"},
    {"MapTransition", "SceneTransitionMap", false, "SceneTransitionMap", "SceneTransition"},
    {"SceneSplash", "SceneSplash", false, "SceneSplash", "Scene"},
    {"SceneLoad", "SceneLoad", false, "SceneLoad", "SceneFarwander"},
    {"SceneSelection", "SceneSelection", false, "SceneSelection", "SceneFarwander"},
    {"SceneMap", "SceneMap", false, "SceneMap", "SceneFarwander"},
    {"SceneGame", "SceneGame", false, "SceneGame", "SceneFarwander"},
    {"SceneVignette", "SceneVignette", false, "SceneVignette", "SceneFarwander"},
    {"SceneFarwander", "SceneFarwander", false, "SceneFarwander", "Scene"},
    {"SceneFlashbackHighScores", "SceneFlashbackHighScores", false, "SceneFlashbackHighScores", "SceneFarwander"},
    {"DialogFarwander", "DialogFarwander", false, "DialogFarwander", "Dialog"},
    {"DialogCredits", "DialogCredits", false, "DialogCredits", "DialogFarwander"},
    {"DialogHelp", "DialogHelp", false, "DialogHelp", "DialogFarwander"},
    {"DialogMenu", "DialogMenu", false, "DialogMenu", "DialogFarwander"},
    {"DialogNameInput", "DialogNameInput", false, "DialogNameInput", "DialogFarwander"},
    {"DialogPause", "DialogPause", false, "DialogPause", "DialogFarwander"},
    {"DialogScoring", "DialogScoring", false, "DialogScoring", "DialogFarwander"},
    {"DialogTrophy", "DialogTrophy", false, "DialogTrophy", "DialogFarwander"},
    {"DialogTutorial", "DialogTutorial", false, "DialogTutorial", "DialogFarwander"},
    {"DialogPlayerSelect", "DialogPlayerSelect", false, "DialogPlayerSelect", "DialogFarwander"},
    {"DialogSettings", "DialogSettings", false, "DialogSettings", "DialogFarwander"},
    {"DialogExtras", "DialogExtras", false, "DialogExtras", "DialogFarwander"},
    {"DialogYesNo", "DialogYesNo", false, "DialogYesNo", "DialogFarwander"},
    {"DialogReplay", "DialogReplay", false, "DialogReplay", "DialogFarwander"},
    {"DialogMonocle", "DialogMonocle", false, "DialogMonocle", "DialogFarwander"},
    {"DialogFlashbackUnlock", "DialogFlashbackUnlock", false, "DialogFlashbackUnlock", "DialogFarwander"},
    {"DialogShareHS_OnLine", "DialogShareHS_OnLine", false, "DialogShareHS_OnLine", "DialogFarwander"},
    {"DialogFlashbackStats", "DialogFlashbackStats", false, "DialogFlashbackStats", "DialogFarwander"},
    {"FarwanderPlayer", "FarwanderPlayer", true, "FarwanderPlayer", "AbstractPlayer"},
    {"FarwanderScore", "FarwanderScoreEntry", true, "FarwanderScoreEntry", "HighScoreEntry"},
    {"FindableItem", "FindableItem", false, "FindableItem", "Sprite"},
    {"Parallax", "Parallax", false, "Parallax", "Sprite"},
    {"Portal", "Portal", false, "Portal", "Sprite"},
    {"SleeperButton", "SleeperButton", false, "SleeperButton", "Button"},
    {"BonusButton", "BonusButton", false, "BonusButton", "Button"},
    {"PortalButton", "PortalButton", false, "PortalButton", "Button"},
};

// __cxa_demangle returns memory from malloc, so the text is copied into the string before it is
// freed; freeing the null of a failed call is harmless. If demangling fails, the raw type name is
// used. A leading "VQ2::" is cut off, so VQ2::Scene gives "Scene".
std::string plainClassName(const std::type_info& type)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : type.name();
    std::free(plain);
    return name.compare(0, 5, "VQ2::") == 0 ? name.substr(5) : name;
}

// The name of the Lua class an object's peer belongs to; "no Lua face" for an object that scripts
// never see (a score entry).
std::string peerClassName(BaseObject* object)
{
    // The cast also gives null for a null object, so an object that could not be made ends up here
    // without a crash.
    auto* scripted = dynamic_cast<LuaObject*>(object);
    return scripted ? scripted->getLuaVar().getMetatable().getField("__name").toString() : "no Lua face";
}

} // namespace

TEST(GameClasses, TheTableKeepsEveryRowOfTheGamesClassList)
{
    const std::vector<GameClassRow>& table = gameClassTable();
    // The loop indexes both lists with the same i, so different lengths must end the test here.
    ASSERT_EQ(table.size(), sizeof(kExpected) / sizeof(kExpected[0]));
    for (size_t i = 0; i < table.size(); ++i) {
        // Rows are matched by position, so two swapped classes fail even if both are present. The
        // order is not base before derived: SceneLoad comes before its base SceneFarwander. The
        // native class is not compared here, as it shows only on a created object.
        const GameClassRow& row = table[i];
        const ExpectedRow& expected = kExpected[i];
        EXPECT_STREQ(row.name, expected.name) << "row " << i + 1;
        EXPECT_EQ(row.shared, expected.shared) << expected.name;
        EXPECT_STREQ(row.luaClass, expected.luaClass) << expected.name;
        EXPECT_STREQ(row.luaBase, expected.luaBase) << expected.name;
        // A row's maker is of its kind.
        EXPECT_TRUE(row.shared ? row.makeFactory == nullptr : row.makeSharedFactory == nullptr) << expected.name;
    }
}

TEST(GameClasses, EachRegisteredClassIsMadeByNameAndSeenByScriptsWithItsBase)
{
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
    // The current folder is the data folder itself here, not its parent as in the tests that run
    // the game.
    ASSERT_TRUE(Platform::setCurrentDirectory(data.dataDir()));
    FixtureApp app;
    setApplication(&app);
    // Scripting alone provides the Lua state and the object factory, so this test needs no window
    // and no frames.
    app.initScripting();
    LuaState* lua = app.getLuaState();
    ObjectFactory* registry = app.getObjectFactory();
    ASSERT_NE(registry, nullptr);
    int registered = 0;
    for (const ExpectedRow& expected : kExpected) {
        // Shared classes and scene nodes have separate registries, so the row's kind decides which
        // one is asked.
        const bool has =
            expected.shared ? registry->hasSharedFactory(expected.name) : registry->hasFactory(expected.name);
        const GameClassRow* row = nullptr;
        for (const GameClassRow& r : gameClassTable())
            if (std::string(r.name) == expected.name)
                row = &r;
        ASSERT_NE(row, nullptr) << expected.name;
        // The framework registers its transitions too; the game's rows replace them.
        const bool built = row->makeFactory || row->makeSharedFactory;
        // Must agree both ways: a row with a maker is registered, and the name of a row without
        // one is not. Such a row has nothing to create, so the rest of the loop is left out for
        // it.
        EXPECT_EQ(has, built) << expected.name;
        if (!built)
            continue;
        ++registered;
        // rawget reads the class table itself, so a value inherited through a metatable cannot
        // pass for the class's own base. For SleeperButton the answer is "Button"; a missing class
        // or base gives "none", which fails the comparison with a readable text.
        const std::string base = lua->doString(std::string("local c = getClass('") + expected.luaClass +
                                               "') local b = c and rawget(c, '__base') "
                                               "return b and rawget(b, '__name') or 'none'")
                                     .toString();
        EXPECT_EQ(base, expected.luaBase) << expected.luaClass;
        std::string made, peerClass;
        if (expected.shared) {
            const std::shared_ptr<BaseObject> object = registry->createShared(expected.name, nullptr);
            // typeid on the dereferenced pointer gives the type of the actual object, not
            // BaseObject. A null must be sorted out first, because typeid would throw on it.
            made = object ? plainClassName(typeid(*object)) : "nothing";
            peerClass = peerClassName(object.get());
        } else {
            // The node's tag is the registered name, which is how an XML element picks its class.
            // For "AlphaTransition" the object made must be a SceneTransitionAlpha.
            PropertyNode node(expected.name, expected.name);
            const SmartPtr<GameNode> object = registry->createFromNode(&node);
            made = object ? plainClassName(typeid(*object)) : "nothing";
            peerClass = peerClassName(object.get());
        }
        EXPECT_EQ(made, expected.nativeClass) << expected.name;
        // The score entry has no Lua peer to ask, although its Lua class and base were checked
        // above like the others.
        EXPECT_EQ(peerClass, made == "FarwanderScoreEntry" ? "no Lua face" : expected.luaClass) << expected.name;
    }
    // Rows without a maker are passed over, so without this minimum a table with no makers could
    // pass with nothing created.
    EXPECT_GE(registered, 3);
    // The objects made in the loop are gone by now, each released at the end of its own round,
    // before the scripting they belong to is taken down.
    app.teardown();
    setApplication(nullptr);
}
