#pragma once

#include <string>
#include <vector>

// The names the game's code reads from its data: scenes, transitions, dialogs with their nodes and
// click strings, sections, resources, text keys, constants and script functions. The world
// description (tools/world) gives what they hold and data-check looks for every one of them.
namespace FarwanderData {

constexpr int kStoryLevels = 65;
constexpr int kPortalsPerLocation = 4;  // each location opens onto the next four of the table
constexpr int kScreenWidth = 1024;
constexpr int kHudTop = 660;            // the item list's strip starts here
constexpr int kMinNormalItems = 16;     // per location in its normal form
constexpr int kMinAltItems = 10;        // per location in its alternate form
constexpr int kMinHints = 6;            // progressive hints per location
constexpr int kEndGameVignette = 12;    // the last vignette the game plays

// A node that a scene, dialog or blueprint must hold. kind is the registered class; command is
// the click string of a button (empty: its name serves).
struct NodeSpec {
    std::string name;
    std::string kind;
    std::string command;
    std::vector<NodeSpec> children;
};

struct ContainerSpec {
    std::string id;
    std::string kind;
    std::string section;
    std::vector<NodeSpec> nodes;
};

struct ResourceSpec {
    std::string type; // Image, Sound, Stream, Font, Particle
    std::string name;
    std::string section;
};

const std::vector<std::string>& locationNames();
std::string upper(const std::string& text);

const std::vector<ContainerSpec>& sceneSpecs();
const std::vector<ContainerSpec>& transitionSpecs();
const std::vector<ContainerSpec>& dialogSpecs();
// Blueprints other than the locations and dialogs (the dream skirt, the dream unlock panels).
const std::vector<ContainerSpec>& blueprintSpecs();

// Sections every game needs; the three of each location come from sectionsOfLocation.
const std::vector<std::string>& fixedSections();
std::vector<std::string> sectionsOfLocation(const std::string& location);

// Sounds, music, fonts and effects the code plays or draws by name.
std::vector<ResourceSpec> namedResources();

// Text keys the code reads (their texts are in tools/world/texts.lua).
const std::vector<std::string>& textKeys();

const std::vector<std::string>& floatConstants();
const std::vector<std::string>& intConstants();

// Script functions the code calls by name.
const std::vector<std::string>& scriptFunctions();
// The eight scripts, in the order the game runs them.
const std::vector<std::string>& scriptFiles();

} // namespace FarwanderData
