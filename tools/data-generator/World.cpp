/*
 * Builds the world description from three Lua files, answers look-ups in it and checks that it
 * holds together. loadWorld runs texts.lua, layouts.lua and the world file in one Lua state and
 * reads the returned tables through one TableReader, which notes faults while the reading goes on.
 * The finders search what was loaded and give null or -1 for an unknown name. checkWorld comes
 * after the loading: it uses the finders to test the links between items, things, locations,
 * sleepers and vignettes, and gathers its faults as texts instead of stopping at the first.
 */
#include "World.h"

#include "GameNames.h"
#include "LuaReader.h"
#include "ScenePlan.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace FarwanderData {

namespace {

// Expects the item's table on top of the Lua stack and leaves it there: what is pushed here is
// popped again, so that the next read by index -1 finds the same table. An item comes back even
// when parts of it are missing or wrong. Such faults go to the reader, so the result counts only
// once loadWorld has returned true.
Item readItem(TableReader& in, const std::string& where, bool withHints)
{
    Item item;
    item.key = in.text("key", where);
    item.name = in.text("name", where + " " + item.key);
    item.plural = in.text("plural", where + " " + item.key);
    lua_getfield(in.state(), -1, "picture");
    if (in.isTable()) {
        item.picture.shape = in.text("shape", where + " " + item.key + " picture");
        item.picture.colour = static_cast<unsigned>(in.number("colour", where + " " + item.key + " picture"));
        item.picture.accent = static_cast<unsigned>(in.number("accent", where + " " + item.key + " picture"));
        // Read straight from Lua by its truth value: a missing field or false means no, and
        // anything else means yes, even the number 0, which is true in Lua.
        lua_getfield(in.state(), -1, "flies");
        item.picture.flies = lua_toboolean(in.state(), -1) != 0;
        lua_pop(in.state(), 1);
        item.picture.shown = in.flag("shown", where + " " + item.key + " picture");
        item.picture.shines = in.flag("shines", where + " " + item.key + " picture");
        item.picture.size = in.number("size", where + " " + item.key + " picture", 1.0);
        // Written as the negation of the wanted range so that a NaN is refused too: it fails both
        // comparisons, while a test for "below 0.5 or above 1.5" would let it through. Both ends
        // are allowed, and a recipe without a size has 1.0.
        if (!(item.picture.size >= 0.5 && item.picture.size <= 1.5))
            in.fail(where + " " + item.key + ": the picture's size lies outside 0.5 to 1.5");
    } else {
        in.fail(where + " " + item.key + ": no picture recipe");
    }
    // Takes off what lua_getfield pushed for the picture, which is there even when the field was
    // missing (a nil) or no table. Without this the hints would be looked for in the picture
    // instead of in the item.
    lua_pop(in.state(), 1);
    if (withHints)
        item.hints = in.texts("hints", where + " " + item.key);
    return item;
}

// The item keys of a list, each a key or { key, at = { x, y } } with the place of its own.
std::vector<std::string> readPlacedItems(TableReader& in, const char* field, const std::string& where,
                                         std::map<std::string, Position>& positions)
{
    std::vector<std::string> keys;
    // The positions go into the caller's map by item key. A sleeper's terrors and keepsakes are
    // read into the same map, so a key placed in both lists keeps the place read last.
    lua_State* state = in.state();
    in.sequence(field, where, [&](int i) {
        const std::string entry = where + " " + field + " entry " + std::to_string(i);
        // The exact type is asked for because lua_isstring also accepts numbers: a bare 7 in the
        // list is reported below instead of becoming the key "7".
        if (lua_type(state, -1) == LUA_TSTRING) {
            keys.push_back(lua_tostring(state, -1));
            return;
        }
        if (!in.isTable()) {
            in.fail(entry + " is neither a key nor a table");
            return;
        }
        // The key is kept even when its "at" turns out to be wrong, so the list stays complete and
        // only the place is missing.
        const std::string key = in.textAt(1, entry);
        keys.push_back(key);
        lua_getfield(state, -1, "at");
        if (in.isTable()) {
            // The first push moves the "at" table from -1 to -2, hence the other index in the
            // second call. After both, x lies at -2 and y at -1. The cast cuts off fractions: {
            // 120.7, 88 } gives the place 120, 88.
            lua_rawgeti(state, -1, 1);
            lua_rawgeti(state, -2, 2);
            if (lua_type(state, -2) == LUA_TNUMBER && lua_type(state, -1) == LUA_TNUMBER)
                positions[key] = {static_cast<int>(lua_tonumber(state, -2)), static_cast<int>(lua_tonumber(state, -1))};
            else
                in.fail(entry + " (" + key + "): \"at\" is not { x, y }");
            // Removes the two coordinates only. The "at" value itself, table or nil, is removed by
            // the pop after the branches, so every way through leaves the entry on top again.
            lua_pop(state, 2);
        } else if (!lua_isnil(state, -1)) {
            // A missing "at" is no fault: the item simply gets no entry in positions. Only a value
            // that is there but is no table is reported.
            in.fail(entry + " (" + key + "): \"at\" is not { x, y }");
        }
        lua_pop(state, 1);
    });
    return keys;
}

// The field's name also serves as the place named in the messages. Entries are added to the end of
// out, and one that is no table is reported and left out, so a list with faults may be shorter
// than its source.
void readItems(TableReader& in, const char* field, std::vector<Item>& out, bool withHints)
{
    in.sequence(field, field, [&](int i) {
        if (!in.isTable()) {
            in.fail(std::string(field) + ": entry " + std::to_string(i) + " is not a table");
            return;
        }
        out.push_back(readItem(in, std::string(field) + " " + std::to_string(i), withHints));
    });
}

} // namespace

// Searches the normal items, then the terrors, then the keepsakes, and gives the first match. That
// one key means one item rests on checkWorld, which reports a key used twice. The pointer leads
// into the world's own lists, so it must not be kept across a change to them.
const Item* World::findItem(const std::string& key) const
{
    for (const std::vector<Item>* pool : {&items, &terrors, &keepsakes})
        for (const Item& item : *pool)
            if (item.key == key)
                return &item;
    return nullptr;
}

// The world's own things come first, so a thing described there wins over the look taken from an
// item of the same shape. The item shapes serve as a fallback, which lets an item's shape be used
// as a thing without describing it again.
const ThingLook* World::thingLook(const std::string& shape) const
{
    for (const auto* table : {&things, &itemShapes}) {
        auto found = table->find(shape);
        if (found != table->end())
            return &found->second;
    }
    return nullptr;
}

// Gathers the shapes of the location's own items and of the terrors and keepsakes of the sleepers
// who start there. A shape may appear more than once, and keys that name no item are skipped,
// since checkWorld reports those itself. An index past the last location makes at() throw.
std::vector<std::string> World::shapesOfItems(size_t location) const
{
    std::vector<std::string> shapes;
    const Location& place = locations.at(location);
    auto add = [&](const std::string& key) {
        if (const Item* item = findItem(key))
            shapes.push_back(item->picture.shape);
    };
    for (const std::string& key : place.items)
        add(key);
    for (const Sleeper& sleeper : sleepers)
        if (sleeper.startLevel == place.name) {
            for (const std::string& key : sleeper.terrors)
                add(key);
            for (const std::string& key : sleeper.keepsakes)
                add(key);
        }
    return shapes;
}

// Gives the index from 0 of the first location of that name, or -1. Callers must test for a
// negative result before using it as an index.
int World::locationIndex(const std::string& name) const
{
    for (size_t i = 0; i < locations.size(); ++i)
        if (locations[i].name == name)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Two sleepers' shirts are told apart at this distance of their colours and more.
constexpr double kLeastShirtDistance = 60.0;

// The distance of two 0xRRGGBB colours, in steps of a channel.
double colourDistance(unsigned a, unsigned b)
{
    // The straight-line distance over the three channels, from 0 to about 441.7 (black against
    // white). The channels become doubles before they are subtracted, since unsigned values would
    // wrap round below zero. For example, 0x203040 and 0x503040 differ by 48 in red alone, so
    // their distance is 48 and two such shirts count as too alike; a difference of 64 would pass.
    double sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double d = double((a >> shift) & 0xFF) - double((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Runs a description file; true with the table it returns on top of the stack.
bool runDescription(lua_State* state, const std::string& path, std::string& error)
{
    // Loading and running both leave their message on the stack when they fail. An error raised in
    // Lua may be any value, hence the text of our own for one that is no string. After a failure
    // the stack is not tidied, which does no harm as loadWorld then returns and closes the state.
    if (luaL_loadfile(state, path.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
        error = lua_isstring(state, -1) ? lua_tostring(state, -1) : path + " does not run";
        return false;
    }
    // The call asks for exactly one result, so a file that returns nothing yields nil and is
    // caught here.
    if (!lua_istable(state, -1)) {
        error = path + " does not return a table";
        return false;
    }
    return true;
}

} // namespace

const Sleeper* World::findSleeper(const std::string& internalName) const
{
    for (const Sleeper& sleeper : sleepers)
        if (sleeper.internalName == internalName)
            return &sleeper;
    return nullptr;
}

// Fills the world step by step and adds to its lists without clearing them, so it expects an empty
// world. When it returns false the world may be filled in part and must not be used; error then
// tells why.
bool loadWorld(const std::string& path, World& world, std::string& error)
{
    // The owner closes the Lua state on every return below. Strings are copied out of Lua into the
    // world, so nothing in it depends on the state afterwards.
    std::unique_ptr<lua_State, void (*)(lua_State*)> owner(luaL_newstate(), lua_close);
    lua_State* state = owner.get();
    if (!state) {
        error = "no memory for the Lua state";
        return false;
    }
    luaL_openlibs(state);
    // The interface's texts and the screens' layouts stand beside the world.
    const size_t slash = path.find_last_of('/');
    // The slash is kept: "data/world.lua" gives "data/", and a bare "world.lua" gives an empty
    // folder, so that the file names can simply be appended.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    TableReader in(state, error);
    if (!runDescription(state, folder + "texts.lua", error))
        return false;
    in.elements([&](int i) {
        const std::string where = "texts.lua entry " + std::to_string(i);
        if (in.isTable())
            world.texts.push_back({in.textAt(1, where), in.textAt(2, where)});
        else
            in.fail(where + " is not a table");
    });
    // Each description's table is taken off before the next file runs, so that the readers find
    // the new table on top of the stack.
    lua_pop(state, 1);
    if (!runDescription(state, folder + "layouts.lua", error))
        return false;
    readLayouts(in, world.layouts);
    lua_pop(state, 1);
    // Faults in the texts or the layouts end the loading here, before the world file is run.
    if (!in.ok() || !runDescription(state, path, error))
        return false;
    world.title = in.text("title", "world");
    readItems(in, "items", world.items, true);
    readItems(in, "terrors", world.terrors, false);
    readItems(in, "keepsakes", world.keepsakes, false);
    // Every item's look is also entered under its shape, with its single colour, for thingLook to
    // find. This has to follow the reading of all three lists. When two items share a shape the
    // later one wins here, and checkWorld reports the pair.
    for (const std::vector<Item>* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const Item& item : *pool)
            world.itemShapes[item.picture.shape] = {item.picture.shape, {item.picture.colour}, item.picture.accent,
                                                    item.picture.size};
    // The shape is the entry's key in the Lua table, not a field of it.
    in.optionalEntries("things", "things", [&](const std::string& shape) {
        const std::string where = "thing \"" + shape + "\"";
        ThingLook look;
        look.shape = shape;
        for (double colour : in.numbers("colours", where))
            look.colours.push_back(static_cast<unsigned>(colour));
        look.accent = static_cast<unsigned>(in.number("accent", where));
        look.size = in.number("size", where, 1.0);
        world.things[shape] = look;
    });
    // Both tables have the same form: an item key leading to a list of shapes. The lambda captures
    // field and table by copies of their own because structured bindings cannot be captured by
    // reference before C++20.
    for (const auto& [field, table] : {std::pair{"kin", &world.kin}, std::pair{"same", &world.same}})
        in.optionalEntries(field, field, [&, field = field, table = table](const std::string& key) {
            // Looking the key up creates its entry even when the list is empty, so checkWorld
            // still sees the key and can report an unknown item.
            std::vector<std::string>& shapes = (*table)[key];
            in.elements([&](int i) {
                if (lua_type(in.state(), -1) == LUA_TSTRING)
                    shapes.push_back(lua_tostring(in.state(), -1));
                else
                    in.fail(std::string(field) + " of " + key + ": entry " + std::to_string(i) + " is not a text");
            });
        });
    in.sequence("locations", "locations", [&](int i) {
        const std::string where = "location " + std::to_string(i);
        Location location;
        location.name = in.text("name", where);
        location.title = in.text("title", where + " " + location.name);
        location.setting = in.text("setting", where + " " + location.name);
        location.motif = in.text("motif", where + " " + location.name);
        location.horizon = in.number("horizon", where + " " + location.name);
        for (double colour : in.numbers("palette", where + " " + location.name))
            location.palette.push_back(static_cast<unsigned>(colour));
        lua_getfield(state, -1, "light");
        if (in.isTable()) {
            location.lightX = in.number("x", where + " " + location.name + " light");
            location.lightY = in.number("y", where + " " + location.name + " light");
        } else {
            in.fail(where + " " + location.name + ": no light");
        }
        // Pops the light, table or not, so that the layers are read from the location again.
        lua_pop(state, 1);
        in.sequence("layers", where + " " + location.name, [&](int) {
            Layer layer;
            layer.name = in.text("name", where + " layer");
            layer.depth = static_cast<int>(in.number("depth", where + " layer " + layer.name));
            layer.props = in.texts("props", where + " layer " + layer.name);
            location.layers.push_back(layer);
        });
        location.items = readPlacedItems(in, "items", where + " " + location.name, location.positions);
        // The list of things may be left out; the location then has none.
        if (in.has("things"))
            location.things = in.texts("things", where + " " + location.name);
        // The location is added even when parts of it were faulty, which keeps the later locations
        // at their right index while the reading goes on.
        world.locations.push_back(location);
    });
    in.sequence("sleepers", "sleepers", [&](int i) {
        const std::string where = "sleeper " + std::to_string(i);
        Sleeper sleeper;
        sleeper.internalName = in.text("internalName", where);
        sleeper.name = in.text("name", where);
        sleeper.startLevel = in.text("startLevel", where);
        sleeper.levels = static_cast<int>(in.number("levels", where));
        sleeper.terrors = readPlacedItems(in, "terrors", where, sleeper.positions);
        sleeper.keepsakes = readPlacedItems(in, "keepsakes", where, sleeper.positions);
        sleeper.description = in.text("description", where);
        sleeper.wakeup = in.text("wakeup", where);
        lua_getfield(state, -1, "looks");
        if (in.isTable()) {
            const std::string looks = where + " " + sleeper.internalName + " looks";
            sleeper.looks.skin = static_cast<unsigned>(in.number("skin", looks));
            sleeper.looks.hair = static_cast<unsigned>(in.number("hair", looks));
            sleeper.looks.shirt = static_cast<unsigned>(in.number("shirt", looks));
            sleeper.looks.hairStyle = in.text("hairStyle", looks);
        } else {
            in.fail(where + " " + sleeper.internalName + ": no looks");
        }
        lua_pop(state, 1);
        world.sleepers.push_back(sleeper);
    });
    in.sequence("forbiddenEnvironments", "forbiddenEnvironments", [&](int i) {
        const std::string where = "forbiddenEnvironments " + std::to_string(i);
        Forbidden entry;
        entry.dreamer = in.text("dreamer", where);
        entry.forbidden1 = in.text("forbidden1", where, true);
        entry.forbidden2 = in.text("forbidden2", where, true);
        world.forbidden.push_back(entry);
    });
    in.sequence("shadowAppear", "shadowAppear", [&](int i) {
        const std::string where = "shadowAppear " + std::to_string(i);
        ShadowAppear entry;
        entry.charactersCompleted = static_cast<int>(in.number("charactersCompleted", where));
        entry.text = in.text("text", where);
        world.shadowAppear.push_back(entry);
    });
    in.sequence("credits", "credits", [&](int i) {
        CreditLine line;
        line.text = in.text("text", "credits " + std::to_string(i), true);
        line.font = in.text("font", "credits " + std::to_string(i));
        world.credits.push_back(line);
    });
    in.sequence("vignettes", "vignettes", [&](int i) {
        Vignette vignette;
        // The number is read first because the messages about the pages name the vignette by it,
        // not by its place in the list.
        vignette.number = static_cast<int>(in.number("number", "vignette " + std::to_string(i)));
        const std::string where = "vignette " + std::to_string(vignette.number);
        in.sequence("pages", where, [&](int p) {
            const std::string page = where + " page " + std::to_string(p);
            VignettePage entry;
            entry.picture = in.text("picture", page);
            entry.place = in.text("place", page, true);
            entry.night = in.flag("night", page);
            if (in.has("sleepers"))
                entry.sleepers = in.texts("sleepers", page);
            entry.shadow = in.flag("shadow", page);
            entry.depicts = in.text("depicts", page);
            entry.caption = in.text("caption", page);
            vignette.pages.push_back(entry);
        });
        world.vignettes.push_back(vignette);
    });
    lua_getfield(state, -1, "powerups");
    if (in.isTable()) {
        world.powerupTime = in.numbers("time", "powerups");
        world.powerupTerrorTime = in.numbers("terrorTime", "powerups");
        world.powerupFill = in.numbers("fill", "powerups");
    } else {
        in.fail("world: no powerups table");
    }
    lua_pop(state, 1);
    // Faults noted anywhere in the world file, from the first item to the power-ups, are answered
    // for here. The links between the parts are not tested yet: that is checkWorld's work.
    return in.ok();
}

// Changes nothing and reports every fault it finds, one text each; an empty list means it found
// none. The checks do not rely on earlier ones having passed, so a single slip may be reported in
// several ways.
std::vector<std::string> checkWorld(const World& world)
{
    std::vector<std::string> faults;
    // A place of its own lies on the play field: within the screen's width, above the item list.
    auto checkPositions = [&faults](const std::string& owner, const std::map<std::string, Position>& positions) {
        // The edges differ: x may equal the screen's width, while y must stay below kHudTop, where
        // the item list begins.
        for (const auto& [key, at] : positions)
            if (at.x < 0 || at.x > kScreenWidth || at.y < 0 || at.y >= kHudTop)
                faults.push_back(owner + " places " + key + " at (" + std::to_string(at.x) + ", " +
                                 std::to_string(at.y) + "), off the play field");
    };
    const std::vector<std::string>& order = locationNames();
    // The names are compared only when the counts agree, which also keeps the index within both
    // lists.
    if (world.locations.size() != order.size()) {
        faults.push_back("the world has " + std::to_string(world.locations.size()) + " locations, not 16");
    } else {
        for (size_t i = 0; i < order.size(); ++i)
            if (world.locations[i].name != order[i])
                faults.push_back("location " + std::to_string(i + 1) + " is \"" + world.locations[i].name +
                                 "\", not \"" + order[i] + "\"");
    }
    // One set serves all three lists, because findItem searches them as one: a terror with the key
    // of a normal item could never be found by it.
    std::set<std::string> keys;
    for (const std::vector<Item>* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const Item& item : *pool)
            if (!keys.insert(item.key).second)
                faults.push_back("the item key " + item.key + " is used twice");
    // Every name has a look of its own: two names drawn alike cannot be told apart.
    std::map<std::string, std::string> shapes;
    // emplace keeps the first owner of a shape, so each later item that uses it is reported
    // together with that first one: for A, B and C of one shape the pairs are A and B, then A and
    // C.
    for (const std::vector<Item>* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const Item& item : *pool)
            if (!shapes.emplace(item.picture.shape, item.key).second)
                faults.push_back("the items " + shapes[item.picture.shape] + " and " + item.key + " share the shape " +
                                 item.picture.shape);
    // Only the normal items are tested for hints, since terrors and keepsakes are loaded without
    // them.
    for (const Item& item : world.items) {
        if (item.hints.size() != 3)
            faults.push_back("the item " + item.key + " has " + std::to_string(item.hints.size()) + " hints, not 3");
        // A bonus dream shows the hints on one line, each after a comma.
        for (const std::string& hint : item.hints)
            if (!hint.empty() && std::string(".!?,;:").find(hint.back()) != std::string::npos)
                faults.push_back("the item " + item.key + "'s hint \"" + hint +
                                 "\" ends in a stop, but the game joins its hints with commas");
    }
    // The location must be taken by reference: its index is worked out further down from its
    // address within the world's list, which a copy would not have. The set of seen keys starts
    // afresh for each location, so an item may lie in several places but only once in each.
    for (const Location& location : world.locations) {
        std::set<std::string> seen;
        for (const std::string& key : location.items) {
            if (!world.findItem(key))
                faults.push_back(location.name + " places the unknown item " + key);
            if (!seen.insert(key).second)
                faults.push_back(location.name + " places " + key + " twice");
        }
        checkPositions(location.name, location.positions);
        // One layer with a depth above 0 is enough, wherever it stands in the list.
        bool deepLayer = false;
        for (const Layer& layer : location.layers) {
            deepLayer = deepLayer || layer.depth > 0;
            for (const std::string& kind : layer.props)
                if (!isPropKind(kind))
                    faults.push_back(location.name + " has the unknown prop \"" + kind + "\"");
        }
        if (location.palette.size() != 6)
            faults.push_back(location.name + " has " + std::to_string(location.palette.size()) +
                             " colours in its palette, not 6");
        if (location.setting != "sky" && location.setting != "wall" && location.setting != "cave" &&
            location.setting != "water")
            faults.push_back(location.name + " has the unknown setting \"" + location.setting + "\"");
        if (!deepLayer)
            faults.push_back(location.name + " has no layer of depth above 0 to hold its portals");
        // A thing is never one of the names the place's list may show: a click on it would miss.
        const std::vector<std::string> listed = world.shapesOfItems(static_cast<size_t>(&location - &world.locations[0]));
        for (const std::string& shape : location.things) {
            if (!world.thingLook(shape))
                faults.push_back(location.name + " has the unknown thing \"" + shape + "\"");
            if (std::find(listed.begin(), listed.end(), shape) != listed.end())
                faults.push_back(location.name + " has a thing of the shape \"" + shape +
                                 "\", which one of its items has");
        }
    }
    for (const auto& [shape, look] : world.things)
        if (look.colours.empty())
            faults.push_back("the thing \"" + shape + "\" has no colour");
    // A look-alike is looked up with thingLook, so it may be a described thing or the shape of
    // another item.
    for (const auto& [key, shapes] : world.kin) {
        if (!world.findItem(key))
            faults.push_back("the unknown item " + key + " has look-alikes");
        for (const std::string& shape : shapes)
            if (!world.thingLook(shape))
                faults.push_back("the look-alike \"" + shape + "\" of " + key + " is no thing");
    }
    // A thing that is an item itself, drawn another way, would answer to the item's name: it is
    // no look-alike, and no place that may list the item holds it (a terror or keepsake may be
    // listed anywhere).
    for (const auto& [key, shapes] : world.same) {
        if (!world.findItem(key))
            faults.push_back("the unknown item " + key + " has things that are it");
        // A shape may not stand under the same key in both tables: kin says it merely resembles
        // the item, same says it is the item.
        const auto kin = world.kin.find(key);
        for (const std::string& shape : shapes) {
            if (kin != world.kin.end() && std::count(kin->second.begin(), kin->second.end(), shape))
                faults.push_back("the look-alike \"" + shape + "\" of " + key + " is " + key + " itself");
            // True when the key is not among the normal items; every location is then searched for
            // the thing. A normal item is only compared with the locations that list it.
            const bool anywhere = std::none_of(world.items.begin(), world.items.end(),
                                               [&key = key](const Item& item) { return item.key == key; });
            for (const Location& location : world.locations) {
                if ((anywhere || std::count(location.items.begin(), location.items.end(), key)) &&
                    std::count(location.things.begin(), location.things.end(), shape))
                    faults.push_back(location.name + " has a thing \"" + shape + "\", which is " + key +
                                     " drawn another way");
            }
        }
    }
    // This count, together with the tests that each start is known and used once, gives every
    // location exactly one sleeper when no fault is found.
    if (world.sleepers.size() != order.size())
        faults.push_back("the world has " + std::to_string(world.sleepers.size()) + " sleepers, not 16");
    std::set<std::string> starts;
    std::set<std::string> internals;
    int levels = 0;
    for (const Sleeper& sleeper : world.sleepers) {
        if (world.locationIndex(sleeper.startLevel) < 0)
            faults.push_back("the sleeper " + sleeper.internalName + " starts at the unknown location " + sleeper.startLevel);
        if (!starts.insert(sleeper.startLevel).second)
            faults.push_back("two sleepers start at " + sleeper.startLevel);
        if (!internals.insert(sleeper.internalName).second)
            faults.push_back("two sleepers are called " + sleeper.internalName);
        if (sleeper.levels < 1)
            faults.push_back("the sleeper " + sleeper.internalName + " has no levels");
        levels += sleeper.levels;
        for (const std::string& key : sleeper.terrors)
            if (!world.findItem(key))
                faults.push_back("the sleeper " + sleeper.internalName + " fears the unknown item " + key);
        for (const std::string& key : sleeper.keepsakes)
            if (!world.findItem(key))
                faults.push_back("the sleeper " + sleeper.internalName + " keeps the unknown item " + key);
        checkPositions("the sleeper " + sleeper.internalName, sleeper.positions);
        if (sleeper.terrors.empty() || sleeper.keepsakes.empty())
            faults.push_back("the sleeper " + sleeper.internalName + " needs terrors and keepsakes");
        const std::string& style = sleeper.looks.hairStyle;
        if (style != "short" && style != "long" && style != "bun" && style != "bald" && style != "curls")
            faults.push_back("the sleeper " + sleeper.internalName + " wears the unknown hair style \"" + style + "\"");
    }
    // Every dreamer is told apart on the map by their portrait: no two wear shirts of nearly one colour.
    for (size_t a = 0; a < world.sleepers.size(); ++a)
        for (size_t b = a + 1; b < world.sleepers.size(); ++b)
            if (colourDistance(world.sleepers[a].looks.shirt, world.sleepers[b].looks.shirt) < kLeastShirtDistance)
                faults.push_back("the sleepers " + world.sleepers[a].internalName + " and " +
                                 world.sleepers[b].internalName + " wear shirts of nearly one colour");
    // The levels of all sleepers are summed above and the total must match exactly, so giving one
    // sleeper a level more means taking one from another or changing kStoryLevels.
    if (levels != kStoryLevels)
        faults.push_back("the sleepers' stories have " + std::to_string(levels) + " levels, not " +
                         std::to_string(kStoryLevels));
    // The game plays the vignettes by their numbers, up to the end game's 12.
    std::set<int> numbers;
    // Shared by all vignettes, so a picture may not return in another vignette either.
    std::set<std::string> pictures;
    for (const Vignette& vignette : world.vignettes) {
        const std::string name = "vignette " + std::to_string(vignette.number);
        if (vignette.number < 1 || vignette.number > kEndGameVignette)
            faults.push_back(name + " is not numbered from 1 to " + std::to_string(kEndGameVignette));
        if (!numbers.insert(vignette.number).second)
            faults.push_back(name + " is described twice");
        if (vignette.pages.empty())
            faults.push_back(name + " has no pages");
        // Pages are counted from 1 in the messages, hence p + 1.
        for (size_t p = 0; p < vignette.pages.size(); ++p) {
            const VignettePage& page = vignette.pages[p];
            const std::string where = name + " page " + std::to_string(p + 1);
            if (!pictures.insert(page.picture).second)
                faults.push_back(where + " shows the picture " + page.picture + " of an earlier page");
            if (!page.place.empty() && world.locationIndex(page.place) < 0)
                faults.push_back(where + " is set in the unknown location " + page.place);
            for (const std::string& sleeper : page.sleepers)
                if (!world.findSleeper(sleeper))
                    faults.push_back(where + " shows the unknown sleeper " + sleeper);
            if (page.caption.empty())
                faults.push_back(where + " has no caption");
        }
    }
    // Empty names are passed over, so an entry may leave out any of its three.
    for (const Forbidden& entry : world.forbidden)
        for (const std::string& name : {entry.dreamer, entry.forbidden1, entry.forbidden2})
            if (!name.empty() && world.locationIndex(name) < 0)
                faults.push_back("forbiddenEnvironments names the unknown location " + name);
    if (world.powerupTime.size() != 3 || world.powerupTerrorTime.size() != 3 || world.powerupFill.size() != 3)
        faults.push_back("the power-ups need three times, three terror times and three fills");
    // The game reads the fill times as milliseconds: a pie that fills within a second is a slip of
    // the unit.
    for (const std::vector<double>* times : {&world.powerupTime, &world.powerupTerrorTime})
        for (double ms : *times)
            if (ms < 1000.0)
                faults.push_back("a power-up fill time of " + std::to_string(ms) + " ms is under a second");
    // Each step must be above 0 and at most 1, a whole pie. As with the picture size, the negated
    // form refuses a NaN too.
    for (double fill : world.powerupFill)
        if (!(fill > 0.0 && fill <= 1.0))
            faults.push_back("a power-up fill step of " + std::to_string(fill) + " is not a part of a pie");
    return faults;
}

} // namespace FarwanderData
