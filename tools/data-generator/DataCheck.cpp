/*
 * Checks a folder of generated game data and returns a list of faults in plain words, empty when
 * none was found. The manifest names the data and resource files; these are read into tables of
 * texts, numbers, containers and sections, and the later checks look things up there against the
 * names the game expects. The scripts are then run in a Lua state of their own and their global
 * tables read, which yields the sleepers, forbidden places, portal covers and hint names. The
 * location checks compare the blueprints with those and collect the portals, from which the last
 * check builds its graph. Each stage thus needs the ones before it, and a fault is noted and
 * passed over so that one run can report many.
 */
#include "DataCheck.h"

#include "GameNames.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace FarwanderData {

namespace {

// Lowers byte by byte, so "Old Lamp" and "old lamp" compare equal when hints are matched with item
// names. The cast to unsigned char is needed because tolower is undefined for negative values,
// which a plain char can hold.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A null element, a missing attribute and an empty one all give "", so callers test for emptiness
// and need no null checks.
std::string attr(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// The fallback stands in for a missing or empty attribute, not for a malformed one: atoi reads
// "12.7" as 12 and "abc" as 0.
int intAttr(const TiXmlElement* element, const char* name, int fallback)
{
    const std::string text = attr(element, name);
    return text.empty() ? fallback : std::atoi(text.c_str());
}

// The nodes a node holds: the elements of its "children" and "components" vectors.
std::vector<const TiXmlElement*> childNodes(const TiXmlElement* element)
{
    std::vector<const TiXmlElement*> nodes;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string id = attr(child, "id");
        // Nodes sit one level down, inside these vectors. Other child elements are not nodes and
        // are skipped, so a walk does not go into them.
        if (child->ValueStr() == "Vector" && (id == "children" || id == "components" || id == "scenecomponents"))
            for (const TiXmlElement* node = child->FirstChildElement(); node; node = node->NextSiblingElement())
                nodes.push_back(node);
    }
    return nodes;
}

// Visits everything below the element, depth first and each node before its own children. The
// starting element itself is not visited; it comes up as the parent of the first level.
void walk(const TiXmlElement* element, const TiXmlElement*,
          const std::function<void(const TiXmlElement*, const TiXmlElement*)>& visit)
{
    for (const TiXmlElement* child : childNodes(element)) {
        visit(child, element);
        walk(child, element, visit);
    }
}

// Searches below the element, not the element itself, and goes through one child's whole subtree
// before the next child. Where a name occurs twice, the first in that order is the one returned;
// null means there is none.
const TiXmlElement* findNode(const TiXmlElement* element, const std::string& name)
{
    for (const TiXmlElement* child : childNodes(element)) {
        if (attr(child, "name") == name)
            return child;
        if (const TiXmlElement* found = findNode(child, name))
            return found;
    }
    return nullptr;
}

// A box in whole units, with its right and bottom edges exclusive. Boxes that merely touch do not
// overlap: with x 0 and w 10 against x 10, the test 10 < 0 + 10 fails.
struct Rect {
    int x, y, w, h;
    bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// A missing side becomes 0, which the item check then reports as an item without size.
Rect rectOf(const TiXmlElement* element)
{
    return {intAttr(element, "x", 0), intAttr(element, "y", 0), intAttr(element, "width", 0),
            intAttr(element, "height", 0)};
}

// Holds the tables that the reading steps fill and the checks use. It is meant for a single run,
// since faults, sleepers and file lists are appended to and not cleared.
class Checker {
public:
    explicit Checker(std::string folder) : m_Folder(std::move(folder)) {}

    std::vector<std::string> run()
    {
        // Without a manifest no file is known to read, so the run ends here with just that fault.
        if (!readManifest())
            return m_Faults;
        readDataFiles();
        readResources();
        checkContainers();
        checkSections();
        checkTexts();
        checkConstants();
        // The checks of functions and tables need every script to have run. When one fails they
        // are left out, and the location checks go on without sleepers and hint names, so further
        // faults can follow from the first.
        if (runScripts()) {
            checkFunctions();
            checkTables();
        }
        // Must come after the tables, whose sleepers, hint names and covers it uses, and before
        // the graph, which reads the portals gathered here.
        checkLocations();
        checkGraph();
        return m_Faults;
    }

private:
    void fault(const std::string& text) { m_Faults.push_back(text); }

    // The pointer returned is borrowed: the document stays owned by m_Documents. Null means that
    // the fault has already been noted, so callers just skip the file.
    TiXmlDocument* load(const std::string& file)
    {
        auto document = std::make_unique<TiXmlDocument>();
        if (!document->LoadFile(m_Folder + "/" + file) || !document->RootElement()) {
            fault("the file " + file + " is missing or does not parse");
            return nullptr;
        }
        // Kept until the checker goes, because m_Index points at elements inside these documents.
        // Growing the vector moves the owning pointers but not the documents themselves.
        m_Documents.push_back(std::move(document));
        return m_Documents.back().get();
    }

    // Collects the file lists and checks the commands. False means only that the manifest could
    // not be loaded; a wrong order or a missing command is noted and the run goes on.
    bool readManifest()
    {
        TiXmlDocument* manifest = load("properties/application.xml");
        if (!manifest)
            return false;
        std::set<std::string> commands;
        for (const TiXmlElement* vector = manifest->RootElement()->FirstChildElement("Vector"); vector;
             vector = vector->NextSiblingElement("Vector")) {
            if (attr(vector, "id") != "commands")
                continue;
            for (const TiXmlElement* command = vector->FirstChildElement(); command;
                 command = command->NextSiblingElement()) {
                const std::string name = attr(command, "name");
                // Commands are taken in document order, so the set holds just those that come
                // earlier. A loadLua that follows the playermanager is not in it yet, and that is
                // how the wrong order shows.
                if (name == "playermanager" && !commands.count("loadLua"))
                    fault("the manifest makes the player store before the game scripts run: stored players would "
                          "lose their sleepers");
                commands.insert(name);
                const char* fileList = name == "datamanager" ? "files" : name == "resourcemanager" ? "files" : nullptr;
                if (!fileList)
                    continue;
                for (const TiXmlElement* v = command->FirstChildElement("Vector"); v; v = v->NextSiblingElement("Vector"))
                    if (attr(v, "id") == fileList)
                        for (const TiXmlElement* f = v->FirstChildElement(); f; f = f->NextSiblingElement())
                            (name == "datamanager" ? m_DataFiles : m_ResourceFiles).push_back(attr(f, "file"));
            }
        }
        // Presence is tested once all vectors are read, so a command may stand in any of the
        // "commands" vectors.
        for (const char* needed : {"settingsmanager", "createscenes", "loadLua", "datamanager", "resourcemanager",
                                   "scenemanager", "playermanager"})
            if (!commands.count(needed))
                fault("the manifest has no command \"" + std::string(needed) + "\"");
        return true;
    }

    // Sorts the top entries of each data file by type. All files share the same tables, so an id
    // that occurs again replaces the earlier text or container.
    void readDataFiles()
    {
        for (const std::string& file : m_DataFiles) {
            TiXmlDocument* document = load(file);
            if (!document)
                continue;
            for (const TiXmlElement* entry = document->RootElement()->FirstChildElement(); entry;
                 entry = entry->NextSiblingElement()) {
                const std::string type = entry->ValueStr();
                const std::string id = attr(entry, "id");
                // GetText gives null for an element without text. The key is still entered, with
                // an empty text, and so counts as present when keys are looked up.
                if (type == "String")
                    m_Texts[id] = entry->GetText() ? entry->GetText() : "";
                else if (type == "Float" || type == "Integer")
                    m_Numbers[type].insert(id);
                else if (type == "Node" && (id == "blueprints" || id == "dialogs" || id == "scenes"))
                    for (const TiXmlElement* item = entry->FirstChildElement(); item; item = item->NextSiblingElement())
                        m_Index[id][attr(item, "id")] = item;
            }
        }
    }

    void readResources()
    {
        for (const std::string& file : m_ResourceFiles) {
            TiXmlDocument* document = load(file);
            if (!document)
                continue;
            for (const TiXmlElement* vector = document->RootElement()->FirstChildElement("Vector"); vector;
                 vector = vector->NextSiblingElement("Vector"))
                for (const TiXmlElement* section = vector->FirstChildElement("Section"); section;
                     section = section->NextSiblingElement("Section")) {
                    // A section of the same name in another file or vector adds to the same set,
                    // so its resources may be spread over several places.
                    auto& entries = m_Sections[attr(section, "name")];
                    for (const TiXmlElement* resource = section->FirstChildElement(); resource;
                         resource = resource->NextSiblingElement())
                        entries.insert(resource->ValueStr() + ":" + attr(resource, "id"));
                }
        }
    }

    // Compares a part of a container with the nodes expected in it. A node of the wrong kind or
    // command is reported and its children are still checked; below a missing node there is
    // nothing to check.
    void checkNodes(const std::string& where, const TiXmlElement* container, const std::vector<NodeSpec>& nodes)
    {
        for (const NodeSpec& spec : nodes) {
            const TiXmlElement* node = findNode(container, spec.name);
            if (!node) {
                fault(where + " has no node \"" + spec.name + "\"");
                continue;
            }
            if (node->ValueStr() != spec.kind)
                fault(where + ": the node \"" + spec.name + "\" is a " + node->ValueStr() + ", not a " + spec.kind);
            // An empty command in the specification means that none is demanded.
            if (!spec.command.empty() && attr(node, "command") != spec.command)
                fault(where + ": the button \"" + spec.name + "\" sends \"" + attr(node, "command") + "\", not \"" +
                      spec.command + "\"");
            // The children are looked for below the node just found, so a node of the same name
            // elsewhere in the container does not pass for them. The path grows with each level,
            // as in "menu/panel/button", to place the fault.
            checkNodes(where + "/" + spec.name, node, spec.children);
        }
    }

    void checkContainers()
    {
        // Looks up each expected container by its id in one of the three indexes, compares its
        // kind and then its nodes. A missing container gives one fault and none for the nodes it
        // should hold.
        auto check = [this](const char* index, const std::vector<ContainerSpec>& specs) {
            for (const ContainerSpec& spec : specs) {
                auto found = m_Index[index].find(spec.id);
                if (found == m_Index[index].end()) {
                    fault(std::string(index) + ": \"" + spec.id + "\" is missing");
                    continue;
                }
                if (found->second->ValueStr() != spec.kind)
                    fault(spec.id + " is a " + found->second->ValueStr() + ", not a " + spec.kind);
                checkNodes(spec.id, found->second, spec.nodes);
            }
        };
        check("scenes", sceneSpecs());
        check("scenes", transitionSpecs());
        check("dialogs", dialogSpecs());
        check("blueprints", blueprintSpecs());
        // Every picture that a node names is in the section it names.
        for (const auto& index : m_Index)
            for (const auto& entry : index.second)
                walk(entry.second, nullptr, [&](const TiXmlElement* node, const TiXmlElement*) {
                    // An empty picture, mask or font is allowed and not looked up. The section is
                    // taken from the same node, not from its parents, so a node naming a picture
                    // needs its own section attribute.
                    const std::string image = attr(node, "image");
                    if (!image.empty() && !hasResource("Image", image, attr(node, "section")))
                        fault(entry.first + ": the picture \"" + image + "\" of \"" + attr(node, "name") +
                              "\" is not in the section \"" + attr(node, "section") + "\"");
                    const std::string mask = attr(node, "hitmask");
                    if (!mask.empty() && !hasResource("Mask", mask, attr(node, "section")))
                        fault(entry.first + ": the hit mask \"" + mask + "\" of \"" + attr(node, "name") +
                              "\" is not in the section \"" + attr(node, "section") + "\"");
                    const std::string font = attr(node, "font");
                    if (!font.empty() && !hasResource("Font", font, attr(node, "section")))
                        fault(entry.first + ": the font \"" + font + "\" is not in the section \"" +
                              attr(node, "section") + "\"");
                });
    }

    // An unknown section gives false like an unknown name. It uses find because operator[] would
    // enter the section, and the presence checks that count sections would then take it as there.
    bool hasResource(const std::string& type, const std::string& name, const std::string& section) const
    {
        auto found = m_Sections.find(section);
        return found != m_Sections.end() && found->second.count(type + ":" + name);
    }

    // Joins the fixed sections with those that each location needs, then checks the named
    // resources.
    void checkSections()
    {
        std::vector<std::string> sections = fixedSections();
        for (const std::string& location : locationNames())
            for (const std::string& section : sectionsOfLocation(location))
                sections.push_back(section);
        for (const std::string& section : sections)
            if (!m_Sections.count(section))
                fault("the section \"" + section + "\" is missing");
        // A resource is looked for only in a section that exists, so a listed section that is
        // missing is reported once above and not again for each resource in it.
        for (const ResourceSpec& resource : namedResources())
            if (m_Sections.count(resource.section) && !hasResource(resource.type, resource.name, resource.section))
                fault("the " + lower(resource.type) + " \"" + resource.name + "\" is not in the section \"" +
                      resource.section + "\"");
    }

    void needText(const std::string& key, const std::string& where)
    {
        if (!m_Texts.count(key))
            fault(where + ": the text key \"" + key + "\" is missing");
    }

    // Text keys come from three sides: the fixed list, one numbered name per location, and the
    // attributes of the nodes in the containers.
    void checkTexts()
    {
        for (const std::string& key : textKeys())
            needText(key, "text table");
        // The keys count from 1, so with 16 locations they run from LOCATION_NAME_1 to
        // LOCATION_NAME_16.
        for (size_t n = 1; n <= locationNames().size(); ++n)
            needText("LOCATION_NAME_" + std::to_string(n), "text table");
        for (const auto& index : m_Index)
            for (const auto& entry : index.second)
                walk(entry.second, nullptr, [&](const TiXmlElement* node, const TiXmlElement*) {
                    for (const char* key : {"nameID", "pluralID", "textid"})
                        if (!attr(node, key).empty())
                            needText(attr(node, key), entry.first);
                });
    }

    // The type matters as well as the name: a constant stored as an Integer does not satisfy a
    // demand for a Float.
    void checkConstants()
    {
        for (const std::string& name : floatConstants())
            if (!m_Numbers["Float"].count(name))
                fault("the constant " + name + " is missing");
        for (const std::string& name : intConstants())
            if (!m_Numbers["Integer"].count(name))
                fault("the constant " + name + " is missing");
    }

    // Runs the scripts in one shared state, in the listed order, so a later script sees the
    // globals of the earlier ones. The state stays open for the checks that read those globals.
    bool runScripts()
    {
        m_Lua.reset(luaL_newstate());
        lua_State* L = m_Lua.get();
        luaL_openlibs(L);
        // Both globals must be set before the first script runs. The folder gets a closing slash
        // so that a script can put a file name straight behind it.
        lua_pushstring(L, (m_Folder + "/").c_str());
        lua_setglobal(L, "DATA_DIR");
        // An empty table lets scripts read or set fields of vqx without failing on a nil global; a
        // field that was not set reads as nil.
        lua_newtable(L);
        lua_setglobal(L, "vqx");
        bool ok = true;
        for (const std::string& file : scriptFiles()) {
            const std::string path = m_Folder + "/" + file;
            // Loading and calling each leave one error message on the stack when they fail, so the
            // single pop below suits both. The loop goes on after a failure, to report the other
            // scripts too.
            if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
                fault("the script " + file + " fails: " + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?"));
                lua_pop(L, 1);
                ok = false;
            }
        }
        return ok;
    }

    // Each lua_getglobal pushes one value, nil for an unknown name, and the pop after it keeps the
    // stack level however many names are tested.
    void checkFunctions()
    {
        lua_State* L = m_Lua.get();
        for (const std::string& name : scriptFunctions()) {
            lua_getglobal(L, name.c_str());
            if (!lua_isfunction(L, -1))
                fault("the script function " + name + " is not defined");
            lua_pop(L, 1);
        }
        // A scripted move between two locations would replace the deep zoom: the game has none.
        for (const std::string& from : locationNames())
            for (const std::string& to : locationNames()) {
                const std::string name = "TRANSITION_" + from + "_" + to;
                lua_getglobal(L, name.c_str());
                if (!lua_isnil(L, -1))
                    fault("the script defines " + name);
                lua_pop(L, 1);
            }
        lua_getglobal(L, "DIALOG_FADE_TIME");
        // lua_isnumber also accepts a string that reads as a number, such as "0.5", unlike
        // numberField, which looks at the exact type.
        if (!lua_isnumber(L, -1))
            fault("the script number DIALOG_FADE_TIME is not defined");
        lua_pop(L, 1);
    }

    // Reads from the table on top of the stack and leaves the stack as it was. Anything but a
    // string gives "", numbers included, so callers see a wrong type as a missing field.
    std::string field(const char* name)
    {
        lua_State* L = m_Lua.get();
        lua_getfield(L, -1, name);
        // The text is copied before the pop, because Lua may free the string once it is off the
        // stack.
        std::string value = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }

    // Tests the exact type, so a number written in quotes does not pass. Needs the table on top of
    // the stack, like field.
    bool numberField(const char* name)
    {
        lua_State* L = m_Lua.get();
        lua_getfield(L, -1, name);
        const bool is = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        return is;
    }

    // Calls each() with every element 1..n of the global sequence on the stack top; false when the
    // global is not a table.
    bool eachOf(const char* global, const std::function<void(int)>& each, int first = 1, int last = -1)
    {
        lua_State* L = m_Lua.get();
        lua_getglobal(L, global);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            fault("the script table " + std::string(global) + " is not defined");
            return false;
        }
        // A negative last stands for the table's own length. An empty table gives 0, so the loop
        // from 1 makes no call.
        if (last < 0)
            last = static_cast<int>(lua_objlen(L, -1));
        // Lua's length does not count index 0, so a table that starts there is called with both
        // bounds given.
        for (int i = first; i <= last; ++i) {
            lua_rawgeti(L, -1, i);
            // During the call the entry lies on top, where field and numberField expect it. The
            // callback must leave the stack level, or the pop below would take the wrong value and
            // the next index would read from the wrong table.
            if (lua_istable(L, -1))
                each(i);
            else
                fault("entry " + std::to_string(i) + " of " + global + " is missing");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return true;
    }

    bool isLocation(const std::string& name) const
    {
        const auto& names = locationNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Checks the script tables and at the same time stores what the location and graph checks need
    // from them.
    void checkTables()
    {
        std::set<std::string> starts;
        int count = 0;
        eachOf("sleepers", [&](int i) {
            ++count;
            const std::string where = "sleepers[" + std::to_string(i) + "]";
            for (const char* key : {"name", "description", "wakeup"}) {
                const std::string value = field(key);
                if (value.empty())
                    fault(where + " has no " + key);
                else
                    needText(value, where);
            }
            const std::string internal = field("internalName");
            const std::string start = field("startLevel");
            if (internal.empty())
                fault(where + " has no internalName");
            // Just a valid start level enters the set, so two sleepers with the same wrong name
            // are both told that it is no location, not that they share it.
            if (!isLocation(start))
                fault(where + " starts at \"" + start + "\", which is no location");
            else if (!starts.insert(start).second)
                fault(where + " starts at " + start + ", like an earlier sleeper");
            // Stored even when a fault was found, so the later checks still see this sleeper.
            m_Sleepers.push_back({internal, start});
        });
        if (count != static_cast<int>(locationNames().size()))
            fault("sleepers has " + std::to_string(count) + " entries, not 16");
        eachOf("shadow_appear", [&](int i) {
            if (!numberField("charactersCompleted"))
                fault("shadow_appear[" + std::to_string(i) + "] has no charactersCompleted");
            needText(field("text"), "shadow_appear[" + std::to_string(i) + "]");
        });
        // Both forbidden places may be left out. Several entries for one dreamer add up in one
        // set, and a place that is no location does no harm in the graph, where erasing an unknown
        // name changes nothing.
        eachOf("forbiddenEnvironments", [&](int i) {
            const std::string dreamer = field("dreamer");
            if (!isLocation(dreamer))
                fault("forbiddenEnvironments[" + std::to_string(i) + "] names no dreamer location");
            for (const char* key : {"forbidden1", "forbidden2"}) {
                const std::string place = field(key);
                if (!place.empty() && !isLocation(place))
                    fault("forbiddenEnvironments[" + std::to_string(i) + "]." + key + " is no location");
                if (!place.empty())
                    m_Forbidden[dreamer].insert(place);
            }
        });
        eachOf("PortalCoverSpecs", [&](int i) {
            const std::string where = "PortalCoverSpecs[" + std::to_string(i) + "]";
            const std::string key = field("location");
            // The key is cut at the first "To": "LakeToTower" gives "Lake" and "Tower", as the
            // search stops before the second one. Without any "To" both halves stay empty.
            const size_t cut = key.find("To");
            const std::string from = cut == std::string::npos ? "" : key.substr(0, cut);
            const std::string to = cut == std::string::npos ? "" : key.substr(cut + 2);
            if (!isLocation(from) || !isLocation(to))
                fault(where + ": \"" + key + "\" does not join two locations");
            else
                m_CoverSpecs.push_back({from, to, field("moveInFrontOf"), where});
            for (const char* number : {"x", "y", "width", "height"})
                if (!numberField(number))
                    fault(where + " has no " + number);
        }, 0, kStoryLevels - 1);
        checkVignettes();
        for (const std::string& location : locationNames()) {
            const std::string table = "ProgressiveHints_" + location;
            eachOf(table.c_str(), [&](int) {
                // Lowered here as the items' shown names are in checkLocation, so the two can be
                // compared directly.
                m_HintNames[location].push_back(lower(field("image_singular_name")));
                for (const char* hint : {"hint1", "hint2", "hint3"})
                    if (field(hint).empty())
                        fault(table + " has an entry without " + hint);
            });
        }
    }

    // The vignettes' pages: each picture in the section named beside it, each caption a text key,
    // each with the time it stands.
    void checkVignettes()
    {
        lua_State* L = m_Lua.get();
        lua_getglobal(L, "vignettes");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            fault("the script table vignettes is not defined");
            return;
        }
        // lua_next takes the key from the stack and pushes the next key with its value. The pop in
        // the loop header removes just the value, also after a continue, so the key is there for
        // the next step. At the end lua_next leaves neither, and the table is on top again.
        for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
            // lua_tointeger leaves the key on the stack unchanged. lua_tostring would turn a
            // number key into a string in place, and that would confuse lua_next.
            const std::string where = "vignettes[" + std::to_string(lua_tointeger(L, -2)) + "]";
            if (!lua_istable(L, -1) || lua_objlen(L, -1) == 0) {
                fault(where + " has no pages");
                continue;
            }
            for (int page = 1; page <= static_cast<int>(lua_objlen(L, -1)); ++page) {
                lua_rawgeti(L, -1, page);
                const std::string here = where + " page " + std::to_string(page);
                const std::string picture = field("picture"), section = field("section");
                if (!hasResource("Image", picture, section))
                    fault(here + ": the picture \"" + picture + "\" is not in the section \"" + section + "\"");
                needText(field("caption"), here);
                if (!numberField("hold"))
                    fault(here + " has no hold");
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }

    void checkLocations()
    {
        auto& blueprints = m_Index["blueprints"];
        const auto& names = locationNames();
        for (size_t index = 0; index < names.size(); ++index) {
            // Every location has two blueprints: "Lake", say, would need both "Lake" and
            // "LakeALT".
            for (bool alternate : {false, true}) {
                const std::string id = names[index] + (alternate ? "ALT" : "");
                auto found = blueprints.find(id);
                if (found == blueprints.end()) {
                    fault("the location blueprint \"" + id + "\" is missing");
                    continue;
                }
                checkLocation(index, id, found->second, alternate);
            }
        }
        // Runs after the loop above because a cover may belong to any location, and its portals
        // must have been gathered first.
        for (const CoverSpec& spec : m_CoverSpecs) {
            if (!m_Portals[spec.from].count(spec.to))
                fault(spec.where + ": " + spec.from + " has no portal to " + spec.to);
            auto found = blueprints.find(spec.from);
            // The node to move in front of is optional; a name is looked for just when one is
            // given and the blueprint exists.
            if (!spec.inFrontOf.empty() && found != blueprints.end() && !findNode(found->second, spec.inFrontOf))
                fault(spec.where + ": " + spec.from + " has no node \"" + spec.inFrontOf + "\"");
        }
    }

    // Walks one blueprint once to count its items and gather its portals, then applies the rules
    // for the normal or the alternate form. Both forms need the same portals.
    void checkLocation(size_t index, const std::string& id, const TiXmlElement* root, bool alternate)
    {
        const auto& names = locationNames();
        const std::string& name = names[index];
        // The sleeper is the one who starts at this location. With none the name stays empty, no
        // item is counted as his, and the alternate form reports that.
        std::string sleeper;
        for (const auto& entry : m_Sleepers)
            if (entry.second == name)
                sleeper = entry.first;
        int normal = 0, terror = 0, sleeperItems = 0;
        std::set<std::string> displayNames;
        std::set<std::string> destinations;
        walk(root, nullptr, [&](const TiXmlElement* node, const TiXmlElement* parent) {
            const std::string kind = node->ValueStr();
            if (kind == "FindableItem") {
                const std::string type = attr(node, "findableItemType");
                // Grouped items count as normal ones. Other types, such as covers, are neither
                // counted nor held to the size and height rules.
                if (type == "normal" || type == "grouped" || type == "terror") {
                    const Rect r = rectOf(node);
                    if (r.w <= 0 || r.h <= 0)
                        fault(id + ": the item \"" + attr(node, "name") + "\" has no size");
                    else if (r.y < 0 || r.y + r.h > kHudTop)
                        fault(id + ": the item \"" + attr(node, "name") + "\" reaches into the item list's strip");
                    if (type == "terror")
                        ++terror;
                    else
                        ++normal;
                    if (!sleeper.empty() && attr(node, "data1") == sleeper)
                        ++sleeperItems;
                    // Hints go by the shown text and not the key, so the key is resolved first. A
                    // missing key is skipped here, as checkTexts has already reported it.
                    auto text = m_Texts.find(attr(node, "nameID"));
                    if (text != m_Texts.end())
                        displayNames.insert(lower(text->second));
                }
            } else if (kind == "Portal") {
                const std::string to = attr(node, "data1");
                // Entered before the portal's layer and cover are checked, so a badly placed
                // portal is not reported as missing as well.
                destinations.insert(to);
                if (!parent || parent->ValueStr() != "Parallax" || intAttr(parent, "data1", 0) <= 0) {
                    fault(id + ": the portal \"" + attr(node, "name") + "\" is not on a Parallax layer of depth above 0");
                } else {
                    bool covered = false;
                    // Just the portal's siblings count, so the cover must be on the same layer and
                    // its box must share some area with the portal's. A cover elsewhere does not
                    // help.
                    for (const TiXmlElement* sibling : childNodes(parent))
                        covered = covered || (sibling->ValueStr() == "FindableItem" &&
                                              attr(sibling, "findableItemType") == "cover" &&
                                              rectOf(sibling).overlaps(rectOf(node)));
                    if (!covered)
                        fault(id + ": the portal \"" + attr(node, "name") + "\" has no cover beside it");
                }
            }
        });
        if (!alternate) {
            if (normal < kMinNormalItems)
                fault(id + ": " + std::to_string(normal) + " normal items, at least " +
                      std::to_string(kMinNormalItems) + " needed");
            // The portals of the normal form alone are stored; the cover check and the graph rest
            // on them.
            m_Portals[name] = destinations;
            int matching = 0;
            for (const std::string& hint : m_HintNames[name])
                matching += displayNames.count(hint) ? 1 : 0;
            if (matching < kMinHints)
                fault(id + ": " + std::to_string(matching) + " progressive hints match its items, at least " +
                      std::to_string(kMinHints) + " needed");
        } else {
            if (normal + terror < kMinAltItems)
                fault(id + ": " + std::to_string(normal + terror) + " items, at least " + std::to_string(kMinAltItems) +
                      " needed");
            if (terror < 1)
                fault(id + " has no terror item");
            if (sleeperItems < 1)
                fault(id + " has no item of its sleeper");
        }
        // The locations form a ring, each needing portals to the next ones in the list. The
        // remainder closes it: with 16 names, index 15 and step 1 give 16 % 16 = 0, the first
        // location.
        for (int step = 1; step <= kPortalsPerLocation; ++step) {
            const std::string& to = names[(index + static_cast<size_t>(step)) % names.size()];
            if (!destinations.count(to))
                fault(id + " has no portal to " + to);
        }
    }

    // Without a sleeper's start level and its forbidden places, every location left can still be
    // reached from every other through portals.
    void checkGraph()
    {
        const auto& names = locationNames();
        for (const auto& sleeper : m_Sleepers) {
            // Starts from all locations and takes out the sleeper's own and the forbidden ones.
            // Portals that lead to a place taken out are ignored, since the search below looks
            // just at the names left.
            std::set<std::string> left(names.begin(), names.end());
            left.erase(sleeper.second);
            for (const std::string& place : m_Forbidden[sleeper.second])
                left.erase(place);
            if (left.empty())
                continue;
            // Two searches from one place are enough. If it reaches every other and every other
            // reaches it, any two are joined through it. With portals A to B and B to C alone, the
            // forward search from A finds all three but the backward one finds just A, so the
            // fault is noted.
            for (bool forward : {true, false}) {
                std::set<std::string> reached = {*left.begin()};
                std::vector<std::string> todo = {*left.begin()};
                while (!todo.empty()) {
                    const std::string at = todo.back();
                    todo.pop_back();
                    for (const std::string& other : left) {
                        const bool edge = forward ? m_Portals[at].count(other) > 0 : m_Portals[other].count(at) > 0;
                        // The insert succeeds once per location, so each is queued once and the
                        // search ends even when portals lead round in circles.
                        if (edge && reached.insert(other).second)
                            todo.push_back(other);
                    }
                }
                // Reached holds names from left and no others, so equal sizes mean equal sets.
                if (reached.size() != left.size()) {
                    fault("without " + sleeper.second + " and its forbidden places the portals do not join every "
                          "location");
                    // One fault per sleeper is enough, so the other direction is not tried.
                    break;
                }
            }
        }
    }

    // A portal cover as the scripts describe it: the locations it joins, the node it moves in
    // front of, which may be empty, and its place in the table for fault messages.
    struct CoverSpec {
        std::string from, to, inFrontOf, where;
    };

    std::string m_Folder;
    std::vector<std::string> m_Faults;
    // Owns the parsed files; the elements in m_Index are valid as long as these are.
    std::vector<std::unique_ptr<TiXmlDocument>> m_Documents;
    std::vector<std::string> m_DataFiles;
    std::vector<std::string> m_ResourceFiles;
    std::map<std::string, std::string> m_Texts;
    // Type name, "Float" or "Integer", to the ids of that type.
    std::map<std::string, std::set<std::string>> m_Numbers;
    // "blueprints", "dialogs" or "scenes", then the container's id, to its element in one of
    // m_Documents.
    std::map<std::string, std::map<std::string, const TiXmlElement*>> m_Index;
    // Section name to its resources, each written as type, colon and name.
    std::map<std::string, std::set<std::string>> m_Sections;
    // Closes the Lua state with the checker. It starts empty, and unique_ptr does not call
    // lua_close on null.
    std::unique_ptr<lua_State, void (*)(lua_State*)> m_Lua{nullptr, lua_close};
    std::vector<std::pair<std::string, std::string>> m_Sleepers; // internal name, start level
    // A dreamer's location to the places closed to him, matched with the start level in
    // m_Sleepers.
    std::map<std::string, std::set<std::string>> m_Forbidden;
    std::vector<CoverSpec> m_CoverSpecs;
    // Location to the lowered item names that its progressive hints are about.
    std::map<std::string, std::vector<std::string>> m_HintNames;
    // Location to the destinations of its portals, one way: a portal back has its own entry under
    // the other location.
    std::map<std::string, std::set<std::string>> m_Portals;
};

} // namespace

// The checker is a temporary, so its documents and Lua state are released before this returns. The
// faults are handed back by value, in the order in which they were found.
std::vector<std::string> checkData(const std::string& dataFolder)
{
    return Checker(dataFolder).run();
}

} // namespace FarwanderData
