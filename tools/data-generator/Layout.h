#pragma once
// Where the nodes of the game's scenes and dialogs stand on the 1024 x 768 screen, and which of
// them start hidden (shown by the game only when their moment comes).

#include "GameNames.h"

#include <string>
#include <vector>

namespace FarwanderData {

struct Placement {
    int x = 0;
    int y = 0;
    bool hidden = false;
    // A label's wrap width: its text breaks between words to stay within it (0: no wrapping).
    int wrapWidth = 0;
};

// The placement of siblings[index] in the container (a scene, dialog or blueprint id), relative
// to its parent. depth is 0 for the container's own nodes, 1 and more below them.
Placement placementOf(const std::string& container, const std::vector<NodeSpec>& siblings, size_t index, int depth);

} // namespace FarwanderData
