#include "ScreenPixels.h"

#include "scene/GameNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace VQ2Test {

namespace {

// A jump of a colour channel between two pixels side by side that counts as a line drawn across
// a face, against the face's own gradient.
constexpr int kLineJump = 28;

int channel(uint32_t pixel, int c)
{
    return int((pixel >> (8 * c)) & 0xffu);
}

bool jumps(uint32_t p, uint32_t q, int threshold)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(channel(p, c) - channel(q, c)) > threshold)
            return true;
    return false;
}

// Counts the mask's pixels and boxes them.
void settle(PixelMask& mask)
{
    mask.count = 0;
    PixelBox box{mask.width, mask.height, -1, -1};
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.set[size_t(y) * size_t(mask.width) + size_t(x)])
                continue;
            ++mask.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    mask.box = mask.count > 0 ? box : PixelBox();
}

} // namespace

std::string PixelBox::text() const
{
    char buffer[80];
    std::snprintf(buffer, sizeof(buffer), "(%d, %d) to (%d, %d)", left, top, right, bottom);
    return buffer;
}

PixelMask differingPixels(const ScreenPicture& a, const ScreenPicture& b, int threshold)
{
    PixelMask mask;
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return mask;
    mask.width = a.width;
    mask.height = a.height;
    mask.set.assign(a.pixels.size(), false);
    for (size_t at = 0; at < a.pixels.size(); ++at)
        mask.set[at] = jumps(a.pixels[at], b.pixels[at], threshold);
    settle(mask);
    return mask;
}

PixelMask inkOf(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold)
{
    ScreenPicture without;
    if (!node || !view.capture(without, {node}))
        return PixelMask();
    return differingPixels(screen, without, threshold);
}

std::vector<VQ2::GameNode*> drawnAfter(VQ2::GameNode* node)
{
    std::vector<VQ2::GameNode*> after;
    for (VQ2::GameNode* n = node; n; n = n->getParent())
        for (VQ2::GameNode* sibling = n->getSibling(); sibling; sibling = sibling->getSibling())
            if (sibling->isVisible() && !sibling->isRemoved())
                after.push_back(sibling);
    return after;
}

PixelMask drawnOver(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold)
{
    std::vector<VQ2::GameNode*> after = drawnAfter(node);
    ScreenPicture withoutAfter, withoutEither;
    if (!node || after.empty() || !view.capture(withoutAfter, after))
        return PixelMask();
    after.push_back(node);
    if (!view.capture(withoutEither, after))
        return PixelMask();
    // Where the node shows when nothing is drawn after it, and where what is drawn after it
    // changes the screen: both.
    const PixelMask own = differingPixels(withoutAfter, withoutEither, threshold);
    PixelMask over = differingPixels(screen, withoutAfter, threshold);
    if (own.count == 0 || over.count == 0)
        return PixelMask();
    for (size_t at = 0; at < over.set.size(); ++at)
        over.set[at] = over.set[at] && own.set[at];
    settle(over);
    return over;
}

std::vector<std::pair<VQ2::GameNode*, int>> drawnOverBy(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen,
                                                        int threshold)
{
    std::vector<std::pair<VQ2::GameNode*, int>> by;
    const std::vector<VQ2::GameNode*> after = drawnAfter(node);
    ScreenPicture withoutAfter, withoutEither, withoutOne;
    std::vector<VQ2::GameNode*> both = after;
    both.push_back(node);
    if (!view.capture(withoutAfter, after) || !view.capture(withoutEither, both))
        return by;
    const PixelMask own = differingPixels(withoutAfter, withoutEither, threshold);
    for (VQ2::GameNode* later : after) {
        if (!view.capture(withoutOne, {later}))
            continue;
        const PixelMask changed = differingPixels(screen, withoutOne, threshold);
        int count = 0;
        for (size_t at = 0; at < changed.set.size() && at < own.set.size(); ++at)
            count += changed.set[at] && own.set[at] ? 1 : 0;
        if (count > 4)
            by.emplace_back(later, count);
    }
    return by;
}

PixelBox faceOf(GameView& view, VQ2::GameNode* node)
{
    // The node's own picture as it shows, without what is written or placed on it: the screen
    // drawn without its children, where it differs from the screen drawn without the node.
    std::vector<VQ2::GameNode*> children;
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling())
        children.push_back(child);
    ScreenPicture bare, without;
    if (!node || !view.capture(bare, children) || !view.capture(without, {node}))
        return PixelBox();
    const PixelMask shown = differingPixels(bare, without, 6);
    if (shown.count == 0)
        return PixelBox();
    const int cx = (shown.box.left + shown.box.right) / 2, cy = (shown.box.top + shown.box.bottom) / 2;
    auto pixel = [&](int x, int y) { return bare.pixels[size_t(y) * size_t(bare.width) + size_t(x)]; };
    // From the middle out, one step at a time, to the first jump or the end of what shows.
    auto walk = [&](int x, int y, int dx, int dy) {
        while (shown.at(x + dx, y + dy) && !jumps(pixel(x, y), pixel(x + dx, y + dy), kLineJump)) {
            x += dx;
            y += dy;
        }
        return dx != 0 ? x : y;
    };
    PixelBox face;
    face.left = walk(cx, cy, -1, 0);
    face.right = walk(cx, cy, 1, 0) + 1;
    face.top = walk(cx, cy, 0, -1);
    face.bottom = walk(cx, cy, 0, 1) + 1;
    return face;
}

} // namespace VQ2Test
