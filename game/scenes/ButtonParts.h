#pragma once
// The parts the map's buttons share: the three frame pieces that follow the button's flags, and
// the dark colour of a locked part.

#include "core/WeakPtr.h"
#include "scene/GameNode.h"

#include <cstdint>
#include <initializer_list>

namespace ButtonParts {

// The children "BTN_FRAME_BOTTOM", "BTN_FRAME_CENTER" and "BTN_FRAME_TOP", each with its own input
// switched off: they stay visible and follow the button's flags.
void findFramePieces(VQ2::GameNode& button, VQ2::WeakPtr<VQ2::GameNode>& bottom, VQ2::WeakPtr<VQ2::GameNode>& center,
                     VQ2::WeakPtr<VQ2::GameNode>& top);
// Sets or clears the flags of each piece that is a button.
void passFlag(std::initializer_list<VQ2::WeakPtr<VQ2::GameNode>> pieces, int bits, bool on);
// The node's red, green and blue (alpha kept), when it has drawing attributes.
void setRGB(VQ2::GameNode& node, uint32_t rgb);

} // namespace ButtonParts
