#pragma once
// The screens of tools/world/layouts.lua: the game's scenes, transitions, dialogs and blueprints
// with every node they hold, where it stands and what it shows.

#include <optional>
#include <string>
#include <vector>

namespace FarwanderData {

class TableReader;

struct ScreenNode {
    std::string kind; // the registered class
    std::string name;
    int x = 0;
    int y = 0;
    bool hidden = false;
    std::string command; // a button's click string; empty: its name serves
    std::string text;    // the text key a label shows; empty: the code fills it
    std::string font;    // a label's font; empty: the common label font
    std::string image;   // the picture; empty: the node's name
    int wrap = 0;        // a label's wrap width (0: no wrapping)
    int frames = 0;      // the picture's frames (0: as the kind has them)
    int maxLength = 0;   // a text entry's longest text (0: no limit)
    std::string anchor;  // the point of the node that stands at (x, y) ("center", "top"); empty: top left
    double alpha = 1.0;  // the opacity it starts with
    double scale = 1.0;  // the uniform scale it starts with
    int maxWidth = 0;    // a text entry's widest text in pixels (0: no limit)
    std::string align;   // a label's lines within its wrap width ("center", "right"); empty: left
    int frame = 0;       // the frame of its picture it starts on
    bool enabled = true; // a button's: whether it takes clicks from the start
    std::vector<ScreenNode> children;
};

// The player list's name slots: where the first stands, how far apart they are, and where the
// name stands on a slot.
struct NameList {
    int x = 0;
    int y = 0;
    int spacing = 0;
    int centering = 0;
    int labelX = 0;
    int labelY = 0;
};

struct Screen {
    std::string id;
    std::string kind; // the registered class
    std::string section;
    std::vector<ScreenNode> nodes;
    // Dialogs: the card's size and picture, whether it darkens what lies behind it, and the
    // player list's name slots.
    int width = 0;
    int height = 0;
    std::string card;
    bool darken = false;
    std::optional<NameList> nameList;
    // Transitions: how long one takes, in milliseconds.
    int time = 0;
};

struct Layouts {
    std::vector<Screen> scenes;
    std::vector<Screen> transitions;
    std::vector<Screen> dialogs;
    std::vector<Screen> blueprints;
    // The partners' logos of the loading scene (properties/partners.xml), in its section.
    std::vector<ScreenNode> partners;
    std::string partnersSection;
};

// Reads the layouts from the table on top of the reader's stack; a fault is kept in the reader.
void readLayouts(TableReader& in, Layouts& layouts);

} // namespace FarwanderData
