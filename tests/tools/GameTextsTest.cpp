// The game's texts as the build makes them into the data folder, against the screens that show
// them: every name the item list can show fits its last column in the list's font, the bonus
// riddles are phrases that the game's commas join, and the flashback mode keeps its menu's name.

#include "World.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

using namespace FarwanderData;

namespace GameTextsTest {
namespace {

const std::string kTextsData = VQ2_GAME_DATA_DIR;

std::string readTextsFile(const std::string& file)
{
    std::ifstream in(kTextsData + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> textTable()
{
    std::map<std::string, std::string> table;
    const std::string file = readTextsFile("properties/strings.xml");
    const std::regex entry("<String id=\"([^\"]+)\">([^<]*)<");
    for (std::sregex_iterator at(file.begin(), file.end(), entry), end; at != end; ++at)
        table[(*at)[1]] = (*at)[2];
    return table;
}

// The width of a PNG picture of the data folder, from its header; 0 when it cannot be read.
int pngWidth(const std::string& file)
{
    const std::string bytes = readTextsFile(file);
    if (bytes.size() < 24)
        return 0;
    int width = 0;
    for (int i = 16; i < 20; ++i)
        width = width * 256 + static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return width;
}

// A node's attribute in a data file's element of that name; empty when missing.
std::string attributeOf(const std::string& file, const std::string& name, const std::string& attribute)
{
    const std::string text = readTextsFile(file);
    const std::regex element("<[A-Za-z]+ name=\"" + name + "\"[^>]*>");
    std::smatch found;
    if (!std::regex_search(text, found, element))
        return std::string();
    const std::regex value(attribute + "=\"([^\"]*)\"");
    std::smatch part;
    const std::string tag = found.str();
    return std::regex_search(tag, part, value) ? part[1].str() : std::string();
}

} // namespace

TEST(GameTextsTest, EveryNameTheItemListCanShowFitsBeforeThePowerUpsFrame)
{
    // The play scene lays the list out in four columns from x 173, 350, 527 and 703; the last one
    // ends where the power-ups' frame begins. A label draws a few pixels of outline around its
    // letters.
    const int lastColumn = 703, outline = 4;
    const std::string font = attributeOf("properties/scenes.xml", "LIST_ITEMS_1", "font");
    ASSERT_FALSE(font.empty());
    const std::string definition = readTextsFile("fonts/" + font + ".xml");
    // A glyph is named by its letter, by an entity, or by "#" and its code in hexadecimal.
    std::map<int, int> advance;
    const std::map<std::string, char> entities = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::regex glyph("c=\"([^\"]+)\" width=\"(\\d+)\"");
    for (std::sregex_iterator at(definition.begin(), definition.end(), glyph), end; at != end; ++at) {
        const std::string name = (*at)[1];
        int code = static_cast<unsigned char>(name[0]);
        if (name.size() > 1 && name[0] == '#')
            code = std::stoi(name.substr(1), nullptr, 16);
        else if (entities.count(name))
            code = static_cast<unsigned char>(entities.at(name));
        advance[code] = std::stoi((*at)[2]);
    }
    std::smatch space;
    ASSERT_TRUE(std::regex_search(definition, space, std::regex("spacewidth=\"(\\d+)\"")));
    advance[' '] = std::stoi(space[1]);

    const int frameX = std::stoi(attributeOf("properties/scenes.xml", "PWRUP_COVER", "x"));
    ASSERT_EQ(attributeOf("properties/scenes.xml", "PWRUP_COVER", "anchorpoint"), "center");
    const int frameLeft = frameX - pngWidth("images/scenegame/PWRUP_COVER.png") / 2;
    const int room = frameLeft - lastColumn - outline;
    ASSERT_GT(room, 60);

    int names = 0;
    for (const auto& [key, text] : textTable()) {
        if (key.rfind("ITEM_", 0) != 0 || key.find("_PLURAL") != std::string::npos)
            continue;
        ++names;
        int width = 0;
        for (const unsigned char c : text) {
            EXPECT_TRUE(advance.count(c)) << "the list's font has no '" << c << "'";
            width += advance.count(c) ? advance[c] : 0;
        }
        EXPECT_LE(width, room) << "\"" << text << "\" (" << key << ") runs into the power-ups' frame";
    }
    EXPECT_GT(names, 60);
}

TEST(GameTextsTest, BonusRiddlesArePhrasesThatTheGamesCommasJoin)
{
    const std::string riddles = readTextsFile("tables/ProgressiveHints.lua");
    const std::regex hint("hint[123] = \"([^\"]*)\"");
    int count = 0;
    for (std::sregex_iterator at(riddles.begin(), riddles.end(), hint), end; at != end; ++at, ++count) {
        const std::string text = (*at)[1];
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(std::string(".!?,;:").find(text.back()), std::string::npos)
            << "\"" << text << "\" ends in a stop before the game's comma";
    }
    EXPECT_GT(count, 100);

    // The world's own check names a riddle that ends in a stop.
    World world;
    std::string error;
    ASSERT_TRUE(loadWorld(VQ2_WORLD_FILE, world, error)) << error;
    world.items.at(0).hints.at(1) += ".";
    std::string faults;
    for (const std::string& fault : checkWorld(world))
        faults += fault + "\n";
    EXPECT_NE(faults.find("ends in a stop"), std::string::npos) << faults;
}

TEST(GameTextsTest, TheFlashbackModeIsCalledByItsMenusNameEverywhere)
{
    for (const auto& [key, text] : textTable()) {
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("deja vu"), std::string::npos) << key << ": " << text;
        EXPECT_EQ(lower.find("déjà vu"), std::string::npos) << key << ": " << text;
    }
}

} // namespace GameTextsTest
