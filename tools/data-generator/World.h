#pragma once

#include "Layouts.h"

#include <map>
#include <string>
#include <vector>

// The world description of tools/world/world.lua and its neighbours texts.lua and layouts.lua,
// read into plain structures.
namespace FarwanderData {

// How an item looks: its own shape (no two names share one), its colour and an accent colour,
// whether it flies (and so may be found in the air as well as resting on something), and how large
// it usually is beside the usual item (a ring smaller, a ladder larger), whether what tells it
// from its look-alikes (a top hat's tall crown, a key's bow and bit) always stays in sight, and
// whether it is told by its gleam (gold, glass), which the night must leave it.
struct Picture {
    std::string shape;
    unsigned colour = 0;
    unsigned accent = 0;
    bool flies = false;
    double size = 1.0;
    bool shown = false;
    bool shines = false;
};

// A thing of the places at the items' scale (fruit, crockery, books, tools ...): its shape, the
// colours it comes in (one of them, with the accent) and its size beside the usual item.
struct ThingLook {
    std::string shape;
    std::vector<unsigned> colours;
    unsigned accent = 0;
    double size = 1.0;
};

struct Item {
    std::string key;
    std::string name;
    std::string plural;
    Picture picture;
    std::vector<std::string> hints; // three riddles; empty for terrors and keepsakes
};

// Where an item stands on the screen: the centre of its picture.
struct Position {
    int x = 0;
    int y = 0;
};

// A depth layer of a location and the props that stand in it.
struct Layer {
    std::string name;
    int depth = 0;
    std::vector<std::string> props;
};

// A location and its look: the setting behind everything ("sky", "wall", "cave" or "water"), a
// palette of six colours (its sky or far wall, its ground, its light, and three of its things),
// the pattern of its surfaces (motif), where its horizon lies and where its light comes from.
struct Location {
    std::string name;
    std::string title;
    std::string setting;
    std::vector<unsigned> palette;
    std::string motif;
    double horizon = 440;
    double lightX = 170, lightY = 100;
    std::vector<Layer> layers;
    std::vector<std::string> items;
    std::map<std::string, Position> positions; // items given a place of their own
    std::vector<std::string> things;           // the shapes of its own things at the items' scale
};

// How a sleeper looks in their portraits: the colours of their skin, hair and shirt, and how the
// hair is worn ("short", "long", "bun", "bald" or "curls").
struct SleeperLooks {
    unsigned skin = 0, hair = 0, shirt = 0;
    std::string hairStyle;
};

struct Sleeper {
    std::string internalName;
    std::string name;
    std::string startLevel;
    int levels = 0;
    std::vector<std::string> terrors;
    std::vector<std::string> keepsakes;
    std::map<std::string, Position> positions; // terrors and keepsakes given a place of their own
    std::string description;
    std::string wakeup;
    SleeperLooks looks;
};

struct Forbidden {
    std::string dreamer;
    std::string forbidden1;
    std::string forbidden2;
};

struct ShadowAppear {
    int charactersCompleted = 0;
    std::string text;
};

struct CreditLine {
    std::string text;
    std::string font;
};

// A page of a story vignette: its picture (unique, in the section "vignette_<number>") with what
// the picture shows, and its caption.
struct VignettePage {
    std::string picture;
    std::string place; // a location's name; empty: the town as the main menu shows it
    bool night = false;
    std::vector<std::string> sleepers; // by internalName
    bool shadow = false;
    std::string depicts;
    std::string caption;
};

struct Vignette {
    int number = 0; // the game plays "doVignette_<number>"
    std::vector<VignettePage> pages;
};

// A text of the interface: its key in the text table and what it says.
struct Text {
    std::string key;
    std::string text;
};

struct World {
    std::string title;
    std::vector<Item> items;
    std::vector<Item> terrors;
    std::vector<Item> keepsakes;
    std::map<std::string, ThingLook> things;              // by shape
    std::map<std::string, ThingLook> itemShapes;          // every item's shape as a thing looks
    std::map<std::string, std::vector<std::string>> kin; // an item's look-alike things, by item key
    // The things that are an item itself drawn another way (a ladle is a spoon), by item key: no
    // place that may list the item holds them, and none is its look-alike.
    std::map<std::string, std::vector<std::string>> same;
    std::vector<Location> locations;
    std::vector<Sleeper> sleepers;
    std::vector<Forbidden> forbidden;
    std::vector<ShadowAppear> shadowAppear;
    std::vector<CreditLine> credits;
    std::vector<Vignette> vignettes;
    std::vector<double> powerupTime;
    std::vector<double> powerupTerrorTime;
    std::vector<double> powerupFill;
    std::vector<Text> texts; // texts.lua
    Layouts layouts;         // layouts.lua

    // The item of any of the three pools with that key; null when none has it.
    const Item* findItem(const std::string& key) const;
    // How a thing of that shape looks: a thing of the world's own, or else an item of the pool
    // drawn in its colours; null when neither has the shape.
    const ThingLook* thingLook(const std::string& shape) const;
    // The shapes no thing of the location may take: those of its items, and in its alternate
    // form those of its sleeper's terrors and keepsakes too (both forms share its things).
    std::vector<std::string> shapesOfItems(size_t location) const;
    // 0-based position in the location table; -1 when the name is not there.
    int locationIndex(const std::string& name) const;
    // The sleeper of that internal name; null when none has it.
    const Sleeper* findSleeper(const std::string& internalName) const;
};

// Reads the description, with texts.lua and layouts.lua of the same folder; false with a message in
// error when a file cannot be run or a field is missing or of the wrong kind.
bool loadWorld(const std::string& path, World& world, std::string& error);

// Faults of a loaded world that would make data the game cannot use (empty when it is sound).
std::vector<std::string> checkWorld(const World& world);

} // namespace FarwanderData
