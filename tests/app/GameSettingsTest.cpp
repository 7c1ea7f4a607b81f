/*
 * Runs the game settings against a settings store kept in temporary folders. The fixture points
 * two environment variables at those folders before a test and puts the old values back
 * afterwards, so load and save stay inside them. A test either seeds the store as text and loads
 * it, or saves and compares the raw type:value strings read back from the user scope. The settings
 * themselves live in a Lua table, so a fresh Lua state stands for a new run of the game: what is
 * found there came from the store and not from an old table.
 */
#include "app/GameSettings.h"
#include "app/Application.h"
#include "core/Message.h"
#include "highscores/StoreNotice.h"
#include "platform/SettingsStore.h"
#include "script/LuaState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>

using namespace VQ2;
using Platform::SettingsScope;
using VQ2Test::TempDir;

namespace {

// Settings folders in a temporary folder, and a Lua state for the table.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to happen before a test touches the store: the user scope is found through
        // XDG_CONFIG_HOME and the machine scope through XDG_CONFIG_DIRS.
        keep("XDG_CONFIG_HOME", user.path());
        keep("XDG_CONFIG_DIRS", machine.path());
    }
    void TearDown() override
    {
        // An empty former value stands for a variable that was not set, so it is unset again
        // instead of being left as an empty string.
        for (auto& e : saved)
            e.second.empty() ? unsetenv(e.first.c_str()) : setenv(e.first.c_str(), e.second.c_str(), 1);
    }
    void keep(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // Copies the old text before setenv runs, as that call may invalidate the pointer getenv
        // returned.
        saved.emplace_back(name, old ? old : "");
        setenv(name, value.c_str(), 1);
    }
    // Reads the user scope past GameSettings, so a test sees the exact text in the store. Machine
    // values do not show up here.
    std::map<std::string, std::string> stored() const
    {
        std::map<std::string, std::string> out;
        for (auto& entry : Platform::readSettings(SettingsScope::User, key))
            out[entry.first] = entry.second;
        return out;
    }
    // Writes one name=type:text line per setting. The path has to match the place `key` leads to,
    // or load() would not find the values.
    void storeMachine(const std::string& content) { machine.write("Software/Orvanta/Games/<untitled>", content); }
    void storeUser(const std::string& content) { user.write("Software/Orvanta/Games/<untitled>", content); }

    TempDir user, machine;
    std::vector<std::pair<std::string, std::string>> saved;
    const std::string key = getRegistryKeyPath("<untitled>");
    // Belongs to the fixture, so it outlives the settings objects that a test body builds on it.
    LuaState lua;
};

} // namespace

// Saves without a load, so the defaults go out along with the one changed volume. Numbers are
// written with six decimals: 0.5 becomes number:0.500000. Comparing the whole map also shows that
// nothing beyond these seven names is stored.
TEST_F(GameSettingsTest, FirstSaveWritesTheSevenStoredSettings)
{
    GameSettings settings(&lua);
    settings.setSoundVolume(0.5f);
    ASSERT_EQ(settings.save(), 0);
    const auto values = stored();
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"fullscreen", "boolean:true"},
                                                          {"usehints", "boolean:true"},
                                                          {"customcursors", "boolean:true"},
                                                          {"soundvolume", "number:0.500000"},
                                                          {"musicvolume", "number:1.000000"},
                                                          {"onlinescores", "boolean:true"},
                                                          {"shutdowncorrect", "boolean:true"}}));
}

TEST_F(GameSettingsTest, EveryFrameworkBooleanStartsAtItsOwnDefault)
{
    // `saved` is checked as the opposite of the name's entry in the volatile subtable, since a
    // name set there is kept out of the store. showmoregames and showpromos are such names:
    // present in the table, absent from the file.
    const struct {
        const char* name;
        bool value;
        bool saved;
    } booleans[] = {{"fullscreen", true, true},     {"usehints", true, true},        {"customcursors", true, true},
                    {"onlinescores", true, true},   {"showmoregames", false, false}, {"showpromos", false, false},
                    {"shutdowncorrect", true, true}};
    GameSettings settings(&lua);
    const LuaVar& table = settings.getTable();
    for (const auto& expected : booleans) {
        const LuaVar value = table.getField(expected.name);
        // A missing field would read as false too and pass for the defaults that are false, so the
        // type is checked first.
        ASSERT_TRUE(value.isBoolean()) << expected.name;
        EXPECT_EQ(value.toBoolean(), expected.value) << expected.name;
        EXPECT_EQ(table.getField("volatile").getField(expected.name).toBoolean(), !expected.saved) << expected.name;
    }
}

TEST_F(GameSettingsTest, UserValuesOverMachineValuesAndTextRules)
{
    storeMachine("fullscreen=boolean:true\nusehints=boolean:false\n");
    // Each line tries one rule. Text that is no number reads as 0, a space before a number is
    // accepted, only the first colon separates type from text (string:a:b gives a:b), and a line
    // without a colon or with the unknown type text sets nothing. shutdowncorrect is true so that
    // the false for fullscreen can only come from its own line, which also beats the machine
    // value.
    storeUser("fullscreen=boolean:false\ncustomcursors=boolean:False\nemptyflag=boolean:\n"
              "soundvolume=number:abc\nmusicvolume=number: 0.25\nname=string:a:b\nnocolon\nother=text:x\n"
              "long=string:" +
              std::string(300, 'x') + "\nshutdowncorrect=boolean:true\n");
    GameSettings settings(&lua);
    testing::internal::CaptureStderr();
    settings.load();
    const std::string log = testing::internal::GetCapturedStderr();
    const LuaVar& table = settings.getTable();
    EXPECT_FALSE(settings.getFullscreen());
    EXPECT_FALSE(table.getField("usehints").toBoolean()); // machine-wide value kept
    EXPECT_TRUE(settings.getCustomCursors());             // "False" is not "false"
    EXPECT_TRUE(table.getField("emptyflag").isBoolean() && table.getField("emptyflag").toBoolean())
        << "only \"false\" reads false, an empty text reads true";
    EXPECT_EQ(settings.getSoundVolume(), 0.0f);
    EXPECT_EQ(settings.getMusicVolume(), 0.25f);
    EXPECT_EQ(table.getField("name").toString(), "a:b");
    EXPECT_TRUE(table.getField("nocolon").isNil());
    EXPECT_TRUE(table.getField("other").isNil());
    // The store has no length limit: a long value or name saved is read back whole.
    EXPECT_EQ(table.getField("long").toString(), std::string(300, 'x'));
    EXPECT_EQ(log.find("long"), std::string::npos);
}

TEST_F(GameSettingsTest, LongValuesAndNamesSurviveASaveAndTwoLoads)
{
    const std::string longName(400, 'n');
    const std::string longText(5000, 't');
    {
        GameSettings settings(&lua);
        settings.getTable()[longName] = longText;
        ASSERT_EQ(settings.save(), 0);
    }
    // The second round reads what the first one loaded and saved again, so a cut made in either
    // direction would show.
    for (int round = 0; round < 2; ++round) {
        LuaState other;
        GameSettings back(&other);
        back.load();
        EXPECT_EQ(back.getTable().getField(longName).toString(), longText) << "load " << round;
        ASSERT_EQ(back.save(), 0);
    }
    EXPECT_EQ(stored().at(longName), "string:" + longText);
}

TEST_F(GameSettingsTest, ShutdownFlagGuardsTheWindowMode)
{
    {
        // load() stores shutdowncorrect as false straight away. Only a later
        // setShutdownCorrect(true) with a save turns it back, so a run that ends early leaves
        // false behind.
        GameSettings first(&lua);
        first.load(); // nothing stored: an orderly previous run is assumed
        EXPECT_EQ(stored().at("shutdowncorrect"), "boolean:false");
        EXPECT_TRUE(first.getFullscreen());
        // The run ends without setting the flag again (a crash).
    }
    GameSettings second(&lua);
    // Finds the false left by the first run, takes it for a crash and starts in window mode,
    // although fullscreen was never switched off.
    second.load();
    EXPECT_FALSE(second.getFullscreen());
    second.setShutdownCorrect(true);
    // Stores the forced window mode along with the flag, so the next run starts in a window as
    // well.
    second.save();
    EXPECT_EQ(stored().at("shutdowncorrect"), "boolean:true");
    EXPECT_EQ(stored().at("fullscreen"), "boolean:false");
}

TEST_F(GameSettingsTest, ScriptSettingsAreSavedUnlessVolatile)
{
    GameSettings settings(&lua);
    LuaVar table = settings.getTable();
    table["mysetting"] = 3;
    table["other"] = 4;
    // `volatile` acts as a set of names: `other` stays usable in the table but save() leaves it
    // out.
    table.getField("volatile")["other"] = true;
    // A function has no stored form and is skipped, as is the volatile table itself.
    table["afunction"] = lua.getGlobal("print");
    settings.save();
    const auto values = stored();
    EXPECT_EQ(values.at("mysetting"), "number:3.000000");
    EXPECT_EQ(values.count("other"), 0u);
    EXPECT_EQ(values.count("afunction"), 0u);
    EXPECT_EQ(values.count("volatile"), 0u);
    EXPECT_EQ(values.count("moregamesurl"), 0u);
}

TEST_F(GameSettingsTest, EveryNumberSavedIsReadBack)
{
    // Written out with six decimals, 1e245 takes 253 characters and the largest double 316, so the
    // list covers very long texts as well as infinity. All of them must come back exactly equal.
    const double numbers[] = {0.2,
                              -3.0,
                              1e245,
                              1e246,
                              -1e246,
                              1e300,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity()};
    GameSettings settings(&lua);
    LuaVar table = settings.getTable();
    for (size_t i = 0; i < std::size(numbers); ++i)
        table["n" + std::to_string(i)] = numbers[i];
    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(stored().at("n0"), "number:0.200000"); // ordinary numbers keep their six decimals

    LuaState other;
    GameSettings back(&other);
    back.load();
    for (size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(back.getTable().getField("n" + std::to_string(i)).toNumber(), numbers[i]) << numbers[i];
}

TEST_F(GameSettingsTest, FullscreenMessageIsKeptAndSaved)
{
    GameSettings settings(&lua);
    // No save() is called here: the message by itself changes the setting and writes it to the
    // store.
    settings.onMessage(boolMessage(MSG_FULLSCREEN, false));
    EXPECT_FALSE(settings.getFullscreen());
    EXPECT_EQ(stored().at("fullscreen"), "boolean:false");
    settings.onMessage(Message(MSG_FULLSCREEN)); // no payload: ignored
    EXPECT_FALSE(settings.getFullscreen());
}

// A save that cannot be written is told to the player once, through the application's notice,
// however often it fails.
TEST_F(GameSettingsTest, AFailedSaveIsToldOnce)
{
    // The notice travels through the global application, so one has to be installed before the
    // save fails.
    Application app("none.xml");
    setApplication(&app);
    // A plain file takes the name of the folder the store needs, which makes both saves below
    // fail.
    user.write("Software", "a file where a folder must be");
    GameSettings settings(&lua);
    EXPECT_NE(settings.save(), 0);
    EXPECT_NE(settings.save(), 0);
    StoreNotice::Kind kind;
    ASSERT_TRUE(app.getStoreNotice().take(kind));
    EXPECT_EQ(kind, StoreNotice::Kind::SettingsNotSaved);
    // take() removes the notice it hands over, and the second failed save has not added another.
    EXPECT_FALSE(app.getStoreNotice().take(kind)) << "once";
    // Clears the global pointer before `app` goes out of scope.
    setApplication(nullptr);
}
