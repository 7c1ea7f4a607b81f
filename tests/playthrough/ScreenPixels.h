#pragma once
// Reading what a node draws from pictures of the running game: where its own drawing shows (the
// screen drawn with it against the screen drawn without it), where its picture alone is opaque,
// and the face of a framed picture (a pane, a ribbon, a card): the part inside its frame lines,
// where what is written on it belongs.

#include "app/GameDriver.h"

#include <string>
#include <vector>

namespace VQ2 {
class GameNode;
}

namespace VQ2Test {

// A box of screen pixels, right and bottom excluded.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool within(const PixelBox& outer) const
    {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    std::string text() const;
};

// Pixels of two pictures of one size: where they differ by more than the threshold in a colour
// channel (the mask, one entry a pixel, and its box).
struct PixelMask {
    int width = 0, height = 0;
    std::vector<bool> set;
    PixelBox box;
    int count = 0;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && set[size_t(y) * size_t(width) + size_t(x)]; }
};
PixelMask differingPixels(const ScreenPicture& a, const ScreenPicture& b, int threshold = 24);

// Where the node's own drawing (with everything below it) shows on the screen as it is drawn now.
PixelMask inkOf(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold = 24);

// The node's own picture drawn alone (without its children, the nodes around it and the scene's
// other pictures) over magenta and over green; the pixels where it is opaque.
PixelMask opaqueAlone(GameView& view, VQ2::GameNode* node, ScreenPicture* overMagenta = nullptr);

// The face of a framed picture: from its middle, out to the first line drawn across it on each
// side (a frame's inner edge, or where the picture ends). Empty when the node draws nothing.
PixelBox faceOf(GameView& view, VQ2::GameNode* node);

// The nodes to leave out of a drawing for the node to be drawn alone: the siblings of it and of
// every node above it, and its children.
std::vector<VQ2::GameNode*> everythingButAlone(VQ2::GameNode* node);

} // namespace VQ2Test
