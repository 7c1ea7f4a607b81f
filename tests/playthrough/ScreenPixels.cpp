#include "ScreenPixels.h"

#include "scene/GameNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace VQ2Test {

namespace {

constexpr uint32_t kAloneOverMagenta = 0xffff00ffu;
constexpr uint32_t kAloneOverGreen = 0xff00ff00u;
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
    PixelBox box{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t at = size_t(y) * size_t(a.width) + size_t(x);
            if (!jumps(a.pixels[at], b.pixels[at], threshold))
                continue;
            mask.set[at] = true;
            ++mask.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    if (mask.count > 0)
        mask.box = box;
    return mask;
}

PixelMask inkOf(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen, int threshold)
{
    ScreenPicture without;
    if (!node || !view.capture(without, {node}))
        return PixelMask();
    return differingPixels(screen, without, threshold);
}

std::vector<VQ2::GameNode*> everythingButAlone(VQ2::GameNode* node)
{
    std::vector<VQ2::GameNode*> others;
    if (!node)
        return others;
    for (VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling())
        others.push_back(child);
    for (VQ2::GameNode* n = node; n && n->getParent(); n = n->getParent())
        for (VQ2::GameNode* sibling = n->getParent()->getFirstChild(); sibling; sibling = sibling->getSibling())
            if (sibling != n)
                others.push_back(sibling);
    return others;
}

PixelMask opaqueAlone(GameView& view, VQ2::GameNode* node, ScreenPicture* overMagenta)
{
    ScreenPicture magenta, green;
    const std::vector<VQ2::GameNode*> others = everythingButAlone(node);
    if (!node || !view.captureOver(magenta, kAloneOverMagenta, others) ||
        !view.captureOver(green, kAloneOverGreen, others))
        return PixelMask();
    // Opaque where the two grounds do not show through: both pictures alike.
    PixelMask seeThrough = differingPixels(magenta, green, 6);
    PixelMask opaque;
    opaque.width = seeThrough.width;
    opaque.height = seeThrough.height;
    opaque.set.assign(seeThrough.set.size(), false);
    PixelBox box{opaque.width, opaque.height, -1, -1};
    for (int y = 0; y < opaque.height; ++y)
        for (int x = 0; x < opaque.width; ++x) {
            const size_t at = size_t(y) * size_t(opaque.width) + size_t(x);
            if (seeThrough.set[at])
                continue;
            // Alike, but both the grounds themselves: nothing drawn there.
            if (magenta.pixels[at] == kAloneOverMagenta || green.pixels[at] == kAloneOverGreen)
                continue;
            opaque.set[at] = true;
            ++opaque.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    if (opaque.count > 0)
        opaque.box = box;
    if (overMagenta)
        *overMagenta = std::move(magenta);
    return opaque;
}

PixelBox faceOf(GameView& view, VQ2::GameNode* node)
{
    ScreenPicture alone;
    const PixelMask opaque = opaqueAlone(view, node, &alone);
    if (opaque.count == 0)
        return PixelBox();
    const int cx = (opaque.box.left + opaque.box.right) / 2, cy = (opaque.box.top + opaque.box.bottom) / 2;
    auto pixel = [&](int x, int y) { return alone.pixels[size_t(y) * size_t(alone.width) + size_t(x)]; };
    // From the middle out, one step at a time, to the first jump or the end of what is opaque.
    auto walk = [&](int x, int y, int dx, int dy) {
        while (opaque.at(x + dx, y + dy) && !jumps(pixel(x, y), pixel(x + dx, y + dy), kLineJump)) {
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
