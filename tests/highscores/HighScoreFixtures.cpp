/*
 * Gives the store tests a player class that can be saved, a running application and access to the
 * enciphered files. SetUp registers the factories through which players and score entries are
 * created by type name, then makes the private folder the current one. TestPlayer splits its data:
 * the level goes with the properties of the player itself, the diary through the separate
 * player-data calls. Tests can read a stored file as plain text, alter it and write it back
 * enciphered.
 */
#include "highscores/HighScoreFixtures.h"

#include "core/Decipher.h"
#include "core/Files.h"
#include "core/PropertyValue.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <fstream>
#include <unistd.h>

using namespace VQ2;

namespace VQ2Test {

void TestPlayer::readFromProperties(PropertyNode* node)
{
    AbstractPlayer::readFromProperties(node);
    // Without a "level" property, or without a node at all, the level keeps the value it had.
    if (node && node->hasProperty("level"))
        level = propertyToInt(node->getPropertyRef("level"));
}

void TestPlayer::writeToProperties(PropertyNode& node)
{
    AbstractPlayer::writeToProperties(node);
    // The same name as the factory registered in SetUp; it becomes the element's tag in the saved
    // list.
    node.setTypeName("TestPlayer");
    node.addValue(new PropertyValue("level", level, true));
}

void TestPlayer::writePlayerData(PropertyNode& node)
{
    if (!diary.empty())
        node.addValue(new PropertyValue("diary", diary));
}

void TestPlayer::readPlayerData(PropertyNode& node)
{
    diary = node.getString("diary");
}

std::shared_ptr<BaseObject> TestPlayer::_Factory::createFromTable(const LuaVar& table)
{
    auto made = std::make_shared<TestPlayer>();
    made->readFromLua(table);
    return made;
}

std::shared_ptr<BaseObject> TestPlayer::_Factory::createFromNode(AbstractProperty* property)
{
    auto made = std::make_shared<TestPlayer>();
    // A property that isn't a node arrives as null, which the level reading above allows for.
    made->readFromProperties(dynamic_cast<PropertyNode*>(property));
    return made;
}

void HighScoreFixture::SetUp()
{
    // The engine scripts are read relative to the data folder.
    ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/data"), 0);
    app.reset(new HighScoreApplication());
    // Set before the scripting starts, so that code run from there on can already reach the
    // application.
    setApplication(app.get());
    app->initScripting();
    ASSERT_TRUE(app->getLuaState()->getGlobal("getClass").isFunction()) << "engine/core.lua did not load";
    app->getObjectFactory()->registerSharedFactory("TestPlayer", std::make_shared<TestPlayer::_Factory>());
    app->getObjectFactory()->registerSharedFactory("HighScoreEntry", HighScoreEntry::_Factory::make(nullptr));
    // Only after the scripts have loaded, since they are found relative to the data folder.
    ASSERT_EQ(chdir(folders.path().c_str()), 0);
}

void HighScoreFixture::TearDown()
{
    app.reset();
    setApplication(nullptr);
}

LuaVar HighScoreFixture::eval(const std::string& expression)
{
    // The added "return" turns an expression into a chunk with a result: "1 + 2" runs as "return 1
    // + 2".
    return app->getLuaState()->doString("return " + expression);
}

std::shared_ptr<TestPlayer> HighScoreFixture::player(const std::string& name, int level)
{
    auto made = std::make_shared<TestPlayer>(name);
    made->level = level;
    return made;
}

std::string HighScoreFixture::userPath(const std::string& relative) const
{
    const std::string root = getSavedDataDir();
    return relative.empty() ? root : root + "/" + relative;
}

std::string HighScoreFixture::decipheredText(const std::string& path)
{
    std::string text = readFileText(path);
    // Works in place, with the same call that enciphers in writeEnciphered: applying it twice
    // restores the text.
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    return text;
}

void HighScoreFixture::writeEnciphered(const std::string& path, const std::string& text)
{
    std::string bytes = text;
    cipherBuffer(&bytes[0], static_cast<int64_t>(bytes.size()));
    // The stream creates a missing file but not a missing folder.
    createDirectories(getDirectoryPart(path));
    // The temporary stream is closed at the end of this statement, so the file is complete when a
    // test loads it next.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace VQ2Test
