/*
 * Keeps the game's settings in a Lua table and moves them to and from the platform's settings
 * store as prefixed text. The constructor fills the table with defaults, load() lays the stored
 * values over them, and save() turns the entries back into text. A nested "volatile" table decides
 * what saving leaves out; it has no say in loading. A full-screen message updates the table and
 * saves at once, and load() uses a stored flag to notice that the last run did not end in order.
 */
#include "app/GameSettings.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Message.h"
#include "highscores/StoreNotice.h"
#include "script/LuaState.h"

#include <charconv>
#include <cstring>

namespace VQ2 {

namespace {

// Numbers keep the fixed six-decimal form up to this length of the stored text; longer ones take
// the shortest form, so that huge values stay short.
constexpr size_t kLongestFixedNumber = 260;

std::string currentKeyPath()
{
    // Without an application a placeholder id is used, so loading and saving still have a path.
    const Application* application = getApplication();
    return getRegistryKeyPath(application ? application->getGameId() : std::string("<untitled>"));
}

// "%lf" without the locale: six decimals, a point. A number too long that way to be read back (1e246
// and more) is written in the shortest form that reads back as itself, which "%lf" reads as well.
std::string formatNumber(double value)
{
    // The largest double in fixed form takes 309 digits, a point, six decimals and perhaps a sign,
    // 317 characters at most, so the buffer holds it.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    // The prefix takes 7 characters and leaves 253 for the number: 1e245 fills them exactly with
    // 246 digits, a point and six decimals, while 1e246 goes on to the shortest form.
    if (result.ec == std::errc() && std::strlen("number:") + size_t(result.ptr - buffer) <= kLongestFixedNumber)
        return std::string(buffer, result.ptr);
    result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

// A number as "%lf" reads it, without the locale; 0 when nothing can be read.
double parseNumber(const std::string& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
    // over first.
    while (begin < end && std::strchr(" \t\n\v\f\r", *begin))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0.0;
    // Text after the number is ignored, so "0.5x" gives 0.5; a number out of range gives 0, like
    // unreadable text.
    if (std::from_chars(begin, end, value).ec != std::errc())
        return 0.0;
    return value;
}

} // namespace

std::string getRegistryKeyPath(const std::string& gameId)
{
    return "Software\\Orvanta\\Games\\" + gameId;
}

std::string settingToText(const LuaVar& value)
{
    if (value.isBoolean())
        return std::string("boolean:") + (value.toBoolean() ? "true" : "false");
    if (value.isNumber())
        return "number:" + formatNumber(value.toNumber());
    // An empty string still becomes "string:" and is therefore stored; an empty result is what
    // tells the writer to leave the entry out.
    if (value.isString())
        return "string:" + value.toString();
    return std::string();
}

int writeSettingsToRegistry(const LuaVar& table, const std::string& keyPath)
{
    const LuaVar volatileTable = table.getField("volatile");
    const bool haveVolatile = volatileTable.isTable();
    Platform::SettingsValues values;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string name = it.key().toString();
        if (haveVolatile && volatileTable.getField(name).toBoolean())
            continue;
        const std::string text = settingToText(it.value());
        if (!text.empty())
            values.emplace_back(name, text);
    }
    return Platform::writeSettings(keyPath, values);
}

void readSettingsFromRegistry(Platform::SettingsScope scope, LuaVar& table, const std::string& keyPath)
{
    readSettingValues(Platform::readSettings(scope, keyPath), table);
}

void readSettingValues(const Platform::SettingsValues& values, LuaVar& table)
{
    for (const auto& entry : values) {
        const std::string& name = entry.first;
        const std::string& data = entry.second;
        if (data.empty())
            continue;
        // The first colon splits, so a text may hold more of them: "string:a:b" gives "a:b".
        const size_t colon = data.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string prefix = data.substr(0, colon + 1);
        const std::string text = data.substr(colon + 1);
        if (prefix == "boolean:")
            table[name] = text != "false";
        else if (prefix == "number:")
            table[name] = parseNumber(text);
        else if (prefix == "string:")
            table[name] = text;
    }
}

GameSettings::GameSettings(LuaState* state) : m_Table(state)
{
    m_Table.setNewTable();
    LuaVar volatileTable(state);
    volatileTable.setNewTable();
    // Lua tables are references, so marks set after this assignment, here or in the define
    // functions, land in the same table.
    m_Table["volatile"] = volatileTable;
    // The table of marks lists itself, which keeps it out of the saved entries.
    volatileTable["volatile"] = true;
    defineBool("fullscreen", true, true);
    defineBool("usehints", true, true);
    defineBool("customcursors", true, true);
    defineNumber("soundvolume", 1.0);
    defineNumber("musicvolume", 1.0);
    defineBool("onlinescores", true, true);
    // Nothing to offer beyond the game itself unless a distribution switches these on.
    defineBool("showmoregames", false, false);
    // The mark only stops saving. Loading does not look at it, so a stored value still replaces
    // this default.
    defineBool("showpromos", false, false);
    defineString("moregamesurl", std::string());
    defineBool("shutdowncorrect", true, true);
}

GameSettings::~GameSettings() = default;

void GameSettings::defineBool(const std::string& name, bool value, bool saved)
{
    m_Table[name] = value;
    // The mark is the opposite of the argument: true here means "leave out when saving".
    m_Table.getField("volatile")[name] = !saved;
}

void GameSettings::defineNumber(const std::string& name, double value)
{
    m_Table[name] = value;
    m_Table.getField("volatile")[name] = false;
}

void GameSettings::defineString(const std::string& name, const std::string& text)
{
    m_Table[name] = text;
    // Texts defined this way are not saved, unlike numbers.
    m_Table.getField("volatile")[name] = true;
}

void GameSettings::onMessage(const Message& message)
{
    if (message.id != MSG_FULLSCREEN)
        return;
    const auto state = message.boolData();
    if (!state)
        return;
    // This changes the table entry, not the window, so handling the message does not set off
    // another switch.
    setFullscreen(state->value);
    save();
}

bool GameSettings::getFullscreen() const
{
    return m_Table.getField("fullscreen").toBool();
}

void GameSettings::setFullscreen(bool fullscreen)
{
    m_Table["fullscreen"] = fullscreen;
}

float GameSettings::getSoundVolume() const
{
    return m_Table.getField("soundvolume").toFloat();
}

void GameSettings::setSoundVolume(float volume)
{
    m_Table["soundvolume"] = static_cast<double>(volume);
}

float GameSettings::getMusicVolume() const
{
    return m_Table.getField("musicvolume").toFloat();
}

void GameSettings::setMusicVolume(float volume)
{
    m_Table["musicvolume"] = static_cast<double>(volume);
}

bool GameSettings::isShutdownCorrect() const
{
    return m_Table.getField("shutdowncorrect").toBool();
}

void GameSettings::setShutdownCorrect(bool correct)
{
    m_Table["shutdowncorrect"] = correct;
}

bool GameSettings::getCustomCursors() const
{
    return m_Table.getField("customcursors").toBool();
}

void GameSettings::load()
{
    const std::string keyPath = currentKeyPath();
    readSettingsFromRegistry(Platform::SettingsScope::Machine, m_Table, keyPath);
    // The user's values come second so that they win over machine-wide ones of the same name.
    readSettingsFromRegistry(Platform::SettingsScope::User, m_Table, keyPath);
    if (isShutdownCorrect()) {
        setShutdownCorrect(false);
        // Storing the false flag now is what lets the next start detect a crash. The save writes
        // the whole table, so machine-wide values just read are written along with the user's own.
        save();
    } else {
        // The flag stays false in the table and nothing is saved here; later starts also take the
        // window mode until the flag is set true and saved.
        setFullscreen(false);
    }
}

int GameSettings::save()
{
    const int result = writeSettingsToRegistry(m_Table, currentKeyPath());
    if (result != 0) {
        logFormat("The settings could not be saved (error %d).\n", result);
        reportStoreTrouble(StoreNotice::Kind::SettingsNotSaved);
    }
    return result;
}

} // namespace VQ2
