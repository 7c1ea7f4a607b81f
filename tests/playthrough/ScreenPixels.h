#pragma once
// Reading what a node draws from pictures of the running game: where its own drawing shows (the
// screen drawn with it against the screen drawn without it), what is drawn over it, and the face
// of a framed picture (a pane, a ribbon, a card): the part inside its frame lines, where what is
// written on it belongs.

#include "app/GameDriver.h"

#include <string>
#include <utility>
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
PixelMask pixelsThatDiffer(const ScreenPicture& a, const ScreenPicture& b, int threshold = 24);

// Where the node's own drawing (with everything below it) shows on the screen as it is drawn now.
PixelMask inkOf(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold = 24);

// The face of a framed picture (the node's own picture, as its image holds it) around a point of
// the screen: from the point out to the first line drawn across the picture on each side (a
// frame's inner edge, a divider) or where the picture ends. Empty when the picture does not hold
// the point.
PixelBox faceAround(GameView& view, VQ2::GameNode* node, int screenX, int screenY);
// The face around the middle of the picture.
PixelBox faceOf(GameView& view, VQ2::GameNode* node);

// The nodes drawn after the node that are not part of it: the later siblings of it and of every
// node above it.
std::vector<VQ2::GameNode*> drawnAfter(VQ2::GameNode* node);

// The pixels of the node's own drawing that what is drawn after it (drawnAfter) changes: another
// picture, label or effect drawn over it.
PixelMask drawnOver(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold = 24);

// Of the nodes drawn after the node, those that draw over it (each alone changes more than a few
// of its pixels), with the pixels each changes.
std::vector<std::pair<VQ2::GameNode*, int>> drawnOverBy(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen,
                                                        int threshold = 24);

} // namespace VQ2Test
