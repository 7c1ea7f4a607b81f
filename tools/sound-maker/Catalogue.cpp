/*
 * Builds the list of sound and music entries, each with a key, a resource section, a file path and
 * a kind, and renders such a list as the resource XML. Keys and paths are derived from the effect
 * keys, pieces and locations of the input, so they follow one naming pattern. The order of the
 * list carries through to the XML, where entries are grouped under their sections.
 */
#include "Catalogue.h"

#include "Effects.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace SoundMaker {

namespace {

// Effects missing from the table fall into "scenegame", so a new effect needs a row only if it
// belongs elsewhere. The lookup is case-sensitive.
std::string effectSection(const std::string& key)
{
    static const std::map<std::string, std::string> sections = {
        {"SOUND_CLICK", "default"},
        {"SOUND_DISABLED", "default"},
        {"SOUND_DIALOG_SHOW", "default"},
        {"SOUND_DIALOG_HIDE", "default"},
        {"SOUND_TICK", "default"},
        {"SOUND_SLIDER_1", "default"},
        {"SOUND_MAP_CHARACTERUNLOCK", "scenemap"},
        {"SOUND_MAP_CHARACTERCOMPLETED", "scenemap"},
        {"SOUND_MAP_FADEIN", "scenemap"},
        {"SOUND_CHANGECHARACTER", "scenemap"},
        {"SOUND_MAP_TOGGLEALTBONUSSCREEN", "scenemap"},
        {"SOUND_MAP_CLICKPLAY", "scenemap"},
        {"SOUND_OPEN_WINDOW", "sceneselection"},
        {"SOUND_ENDGAMEVIGNETTE", "scenevignette"},
        {"SOUND_FLASHBACK_NEWHIGHSCORE", "sceneflashbackhighscores"},
        {"SOUND_FLASHBACK_LOSE", "sceneflashbackhighscores"},
        {"SOUND_FLASHBACK_FINISHED_REVERSEPORTAL", "sceneflashbackhighscores"},
    };
    const auto it = sections.find(key);
    return it == sections.end() ? "scenegame" : it->second;
}

// Works character by character, so the ampersand of an inserted entity is not escaped again.
// Apostrophes can stay because the attributes are written in double quotes.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string upper(std::string text)
{
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<CatalogueEntry> catalogue(const MakerInput& input)
{
    std::vector<CatalogueEntry> entries;
    // The file name is the key in lower case: SOUND_CLICK gives sounds/sound_click.ogg.
    for (const std::string& key : effectKeys())
        entries.push_back({key, effectSection(key), "sounds/" + lower(key) + ".ogg", SoundKind::Sample, effectLoops(key)});
    for (const PieceInput& piece : input.pieces)
        entries.push_back({piece.key, "music", "music/" + lower(piece.key) + ".ogg", SoundKind::Stream, true});
    // Each location adds twelve entries: two loops, two stingers, two swells and six sweets. Names
    // that differ only in case would share a folder and the same stinger, swell and sweet keys.
    for (size_t i = 0; i < input.locations.size(); ++i) {
        const std::string& name = input.locations[i].key;
        const std::string NAME = upper(name);
        // Loop keys carry the location's position counted from 1, not its name, so reordering the
        // input renumbers them while their files stay in the named folder.
        const std::string n = std::to_string(i + 1);
        const std::string folder = "music/" + lower(name) + "/";
        entries.push_back({"MUSIC_STANDARD_LOOP_" + n, "music", folder + "standard_loop.ogg", SoundKind::Stream, true});
        entries.push_back({"MUSIC_TERROR_LOOP_" + n, "music", folder + "terror_loop.ogg", SoundKind::Stream, true});
        entries.push_back({"STINGER_" + NAME + "_STANDARD", "scenegame_" + name, folder + "stinger_standard.ogg",
                           SoundKind::Stream});
        entries.push_back({"STINGER_" + NAME + "_TERRORALT", "scenegame_" + name, folder + "stinger_terror.ogg",
                           SoundKind::Stream});
        // This section has the name in upper case, while the stingers' section keeps it as given:
        // "Abc" yields scenegame_Abc and scenegame_ABC_ani. Grouping compares the exact spelling.
        const std::string ani = "scenegame_" + NAME + "_ani";
        entries.push_back({"SWELL_" + NAME + "_STANDARD", ani, folder + "swell_standard.ogg", SoundKind::Stream});
        entries.push_back({"SWELL_" + NAME + "_TERROR", ani, folder + "swell_terror.ogg", SoundKind::Stream});
        for (int k = 1; k <= 3; ++k) {
            const std::string K = std::to_string(k);
            entries.push_back({"SWEET_" + NAME + "_STANDARD_" + K, ani,
                               "sounds/" + lower(name) + "/sweet_standard_" + K + ".ogg", SoundKind::Sample});
            entries.push_back({"SWEET_" + NAME + "_TERROR_" + K, ani,
                               "sounds/" + lower(name) + "/sweet_terror_" + K + ".ogg", SoundKind::Sample});
        }
    }
    return entries;
}

std::string resourceFileXml(const std::vector<CatalogueEntry>& entries)
{
    // The map sorts its sections by name, so this list remembers the order in which they first
    // appear.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const CatalogueEntry*>> bySection;
    for (const CatalogueEntry& entry : entries) {
        // Must be tested before the push below, because operator[] creates the section and count
        // would then find it.
        if (!bySection.count(entry.section))
            order.push_back(entry.section);
        // Stores pointers into the caller's vector, which stays unchanged for the length of this
        // call, so no entry is copied.
        bySection[entry.section].push_back(&entry);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- Made by tools/sound-maker: the game's sounds and music by resource section. -->\n"
                      "<Resources>\n  <Vector id=\"Sections\">\n";
    for (const std::string& section : order) {
        xml += "    <Section name=\"" + xmlEscape(section) + "\">\n";
        // The kind picks the element name, giving a line such as <Sound id="SOUND_CLICK"
        // file="sounds/sound_click.ogg"/>. Within a section, entries keep their order from the
        // list.
        for (const CatalogueEntry* entry : bySection[section])
            xml += std::string("      <") + (entry->kind == SoundKind::Stream ? "Stream" : "Sound") + " id=\"" +
                   xmlEscape(entry->key) + "\" file=\"" + xmlEscape(entry->file) + "\"/>\n";
        xml += "    </Section>\n";
    }
    xml += "  </Vector>\n</Resources>\n";
    return xml;
}

} // namespace SoundMaker
