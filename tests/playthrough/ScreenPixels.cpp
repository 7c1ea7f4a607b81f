/*
 * Tells which screen pixels a node accounts for by capturing the view again with chosen nodes left
 * out and comparing the pictures. A comparison gives a mask, whose count and box are settled from
 * its set pixels. Coverage by later nodes is the overlap of two such masks: where the node would
 * show, and where the later nodes change the screen. The screen passed in must show the same
 * moment as the new captures, since any other change between them counts as a difference too. The
 * search for a face works differently: it reads the sprite's own image and walks outward from a
 * point.
 */
#include "ScreenPixels.h"

#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cmath>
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

// Alpha, the top byte, is left out. The threshold itself is no jump: at 28, a channel differing by
// 28 passes and one differing by 29 counts.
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
    // Starts inside out so that the first set pixel fixes all four sides. Right and bottom are
    // exclusive: a lone pixel at (5, 7) gives (5, 7) to (6, 8).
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

PixelMask pixelsThatDiffer(const ScreenPicture& a, const ScreenPicture& b, int threshold)
{
    PixelMask mask;
    // Pictures of different sizes give the same empty mask as equal ones, so callers cannot tell
    // the two apart.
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
    return pixelsThatDiffer(screen, without, threshold);
}

// Collects the later siblings of the node and of each of its ancestors. The node's own children
// are not listed, nor are the children of the siblings found.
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
    const PixelMask own = pixelsThatDiffer(withoutAfter, withoutEither, threshold);
    PixelMask over = pixelsThatDiffer(screen, withoutAfter, threshold);
    // Both counts above zero mean both masks were filled at the size of withoutAfter, so one index
    // serves both below.
    if (own.count == 0 || over.count == 0)
        return PixelMask();
    for (size_t at = 0; at < over.set.size(); ++at)
        over.set[at] = over.set[at] && own.set[at];
    settle(over);
    return over;
}

// Leaves out one later node at a time, at the cost of a capture each. Where two opaque nodes cover
// the same pixel, only the upper one is counted, as removing the lower changes nothing there. The
// node must not be null.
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
    const PixelMask own = pixelsThatDiffer(withoutAfter, withoutEither, threshold);
    for (VQ2::GameNode* later : after) {
        if (!view.capture(withoutOne, {later}))
            continue;
        const PixelMask changed = pixelsThatDiffer(screen, withoutOne, threshold);
        int count = 0;
        for (size_t at = 0; at < changed.set.size() && at < own.set.size(); ++at)
            count += changed.set[at] && own.set[at] ? 1 : 0;
        if (count > 4)
            by.emplace_back(later, count);
    }
    return by;
}

PixelBox faceAround(GameView& view, VQ2::GameNode* node, int screenX, int screenY)
{
    // The node's own picture, as its image holds it: the frame it shows, read back.
    auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
    const std::shared_ptr<VQ2::Image> image = sprite ? sprite->getImageRef() : nullptr;
    const std::shared_ptr<VQ2::ImageFrame> frame = image ? image->getFrame(sprite->getFrame()) : nullptr;
    const NodeView seen = view.describe(node);
    // The lock comes last in the condition, so an earlier failure returns without holding it; past
    // this point the only way out runs through the unlock.
    if (!frame || !frame->imageData || frame->getWidth() <= 0 || frame->getHeight() <= 0 || seen.width <= 0 ||
        seen.height <= 0 || !frame->imageData->lock(VQ2::kLockRead))
        return PixelBox();
    const int w = frame->getWidth(), h = frame->getHeight();
    const float scaleX = float(w) / seen.width, scaleY = float(h) / seen.height;
    auto solid = [&](int x, int y) {
        const uint32_t* p = x >= 0 && y >= 0 && x < w && y < h ? frame->getPixel(x, y) : nullptr;
        return p && (*p >> 24) >= 128;
    };
    auto apart = [&](int x0, int y0, int x1, int y1) {
        const uint32_t p = *frame->getPixel(x0, y0), q = *frame->getPixel(x1, y1);
        return jumps(p, q, kLineJump) || std::abs(int(p >> 24) - int(q >> 24)) > 64;
    };
    const int px = int((float(screenX) - seen.x) * scaleX), py = int((float(screenY) - seen.y) * scaleY);
    PixelBox face;
    if (solid(px, py)) {
        // From the point out, one step at a time, to the first jump or the end of the picture.
        auto walk = [&](int dx, int dy) {
            // Each pixel is compared with its neighbour, not with the starting one, so a soft
            // gradient is crossed however far it drifts. The solid test comes first because it
            // keeps apart inside the picture.
            int x = px, y = py;
            while (solid(x + dx, y + dy) && !apart(x, y, x + dx, y + dy)) {
                x += dx;
                y += dy;
            }
            return dx != 0 ? x : y;
        };
        // Scales back to the screen, rounding outward. With an image 200 wide shown 100 wide at x
        // = 50, a walk ending at columns 20 and 179 gives left 50 + 20 / 2 = 60 and right 50 + 180
        // / 2 = 140.
        face.left = int(std::floor(seen.x + float(walk(-1, 0)) / scaleX));
        face.right = int(std::ceil(seen.x + float(walk(1, 0) + 1) / scaleX));
        face.top = int(std::floor(seen.y + float(walk(0, -1)) / scaleY));
        face.bottom = int(std::ceil(seen.y + float(walk(0, 1) + 1) / scaleY));
    }
    frame->imageData->unlock();
    return face;
}

PixelBox faceOf(GameView& view, VQ2::GameNode* node)
{
    if (!node)
        return PixelBox();
    const NodeView seen = view.describe(node);
    return faceAround(view, node, int(seen.x + seen.width / 2), int(seen.y + seen.height / 2));
}

} // namespace VQ2Test
