#pragma once
// The screen check's look at what stands on what: a label written on a frame or a ribbon keeps its
// letters inside the frame's face, a list of names (LIST_ITEMS_1, LIST_ITEMS_2, ...) stands inside
// its pane, and nothing drawn later (a picture, an effect, a label of another) draws over a label
// or a ribbon it does not own. With the tree's small tests of what a node is, shared with the
// explorer.

#include "ScreenPixels.h"

#include <string>
#include <vector>

namespace VQ2 {
class GameNode;
}

namespace VQ2Test {

// What a node of the tree is, for the screen check's looks.
namespace ScreenNodes {
// The node is visible and not removed, itself.
bool shownOnItsOwn(VQ2::GameNode* node);
// The node and every parent up to the root are shown.
bool shown(VQ2::GameNode* node);
// The node or a parent below the top clips what it draws.
bool clipped(VQ2::GameNode* node, VQ2::GameNode* top);
// The node is part of a control (a button's picture).
bool partOfControl(VQ2::GameNode* node, VQ2::GameNode* top);
// A picture of its own that is no backdrop and no control: a panel, a frame, a banner, a plate.
bool framedPicture(GameView& view, VQ2::GameNode* node);
} // namespace ScreenNodes

// What is drawn after the node, not part of it, over more than a few of its pixels on the screen:
// "NAME (n pixels)" for each, joined; empty when nothing is.
std::string drawnOverNames(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen);

// A fault of a label, list or ribbon on the screen.
struct FitFinding {
    std::string node;   // the label, or the ribbon
    std::string check;  // "label off its frame", "list off its pane" or "drawn over"
    std::string detail; // what is wrong, in words
};

// The faults of the screen on top (the nodes below the top, in drawing order) as it is drawn now.
std::vector<FitFinding> checkFits(GameView& view, VQ2::GameNode* top, const std::vector<VQ2::GameNode*>& nodes,
                                  const ScreenPicture& screen);

} // namespace VQ2Test
