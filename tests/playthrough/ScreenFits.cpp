#include "ScreenFits.h"

#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/Slider.h"
#include "scene/GameNode.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>

namespace VQ2Test {

namespace {

using ScreenNodes::clipped;
using ScreenNodes::framedPicture;
using ScreenNodes::partOfControl;
using ScreenNodes::shown;
using ScreenNodes::shownOnItsOwn;

// A framed picture is smaller than a backdrop.
constexpr float kFitsFrameMaxArea = 0.6f * 1024.0f * 768.0f;
// A pane that names stand on beside it, rather than in it, is at most this large.
constexpr float kFitsPaneMaxArea = 0.4f * 1024.0f * 768.0f;
// Pixels a label's letters may reach past its frame's face (a rounding of their outline).
constexpr int kFitsSlack = 1;
// Pixels of a label or ribbon another node may change before it counts as drawn over.
constexpr int kFitsOverPixels = 20;

PixelBox fitsBoxOf(const NodeView& node)
{
    return {int(std::floor(node.x)), int(std::floor(node.y)), int(std::ceil(node.x + node.width)),
            int(std::ceil(node.y + node.height))};
}

bool boxesMeet(const PixelBox& a, const PixelBox& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

// A node's name, or its kind in brackets when it has none ("(Label)").
std::string fitsNameOf(GameView& view, VQ2::GameNode* node)
{
    return node->getName().empty() ? "(" + view.describe(node).kind + ")" : node->getName();
}

// The stem of a numbered name, "LIST_ITEMS_" of "LIST_ITEMS_12"; empty for a name without one.
std::string numberedStem(const std::string& name)
{
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return end < name.size() && end > 1 && name[end - 1] == '_' ? name.substr(0, end) : std::string();
}

// A label whose letters the check looks at: shown, with a text, not scrolling through a clip and
// not a control's caption.
bool checkedLabel(VQ2::GameNode* node, VQ2::GameNode* top)
{
    auto* label = dynamic_cast<VQ2::Label*>(node);
    return label && !label->getText().empty() && shown(node) && !clipped(node, top) && !partOfControl(node, top);
}

// The area the picture covers with the shown pictures beside it of its size: a tile of a larger
// picture (the four corners of a frame around the window) counts as that picture.
float tiledArea(GameView& view, VQ2::GameNode* node)
{
    const NodeView seen = view.describe(node);
    float area = 0.0f;
    for (VQ2::GameNode* n = node->getParent() ? node->getParent()->getFirstChild() : node; n; n = n->getSibling()) {
        const NodeView tile = view.describe(n);
        if (n == node || (shown(n) && framedPicture(view, n) && tile.width == seen.width && tile.height == seen.height))
            area += tile.width * tile.height;
        if (!node->getParent())
            break;
    }
    return area;
}

// The frame the label is written on: the last framed picture drawn before it that holds the
// middle of its letters (seen, not a control's part), when that is above it in the tree or no
// picture as large as a backdrop's part (a sky behind a line of words, a window's soft edge made
// of tiles).
VQ2::GameNode* frameOf(GameView& view, VQ2::GameNode* label, VQ2::GameNode* top,
                       const std::vector<VQ2::GameNode*>& nodes, size_t at, const PixelBox& ink)
{
    const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
    for (size_t k = at; k-- > 0;) {
        VQ2::GameNode* node = nodes[k];
        if (!shown(node) || !framedPicture(view, node) || partOfControl(node, top) || clipped(node, top))
            continue;
        const NodeView seen = view.describe(node);
        const PixelBox box = fitsBoxOf(seen);
        if (seen.alpha < 0.5f || cx < box.left || cx >= box.right || cy < box.top || cy >= box.bottom)
            continue;
        bool above = false;
        for (VQ2::GameNode* n = label->getParent(); n && !above; n = n->getParent())
            above = n == node;
        return above || tiledArea(view, node) <= kFitsPaneMaxArea ? node : nullptr;
    }
    return nullptr;
}

// A ribbon: a framed picture that holds a label of its own.
bool ribbon(GameView& view, VQ2::GameNode* node)
{
    if (!framedPicture(view, node))
        return false;
    for (VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling())
        if (auto* label = dynamic_cast<VQ2::Label*>(child); label && !label->getText().empty() && shown(child))
            return true;
    return false;
}

// What is drawn after the node, shown, neither a dialog nor in one, and stands where the box is:
// what could draw over it.
std::vector<VQ2::GameNode*> drawnWhere(GameView& view, VQ2::GameNode* node, const PixelBox& box)
{
    std::vector<VQ2::GameNode*> found;
    std::vector<VQ2::GameNode*> pending = drawnAfter(node);
    while (!pending.empty()) {
        VQ2::GameNode* later = pending.back();
        pending.pop_back();
        if (!shownOnItsOwn(later) || dynamic_cast<VQ2::Dialog*>(later))
            continue;
        const NodeView seen = view.describe(later);
        if (seen.width > 0 && seen.height > 0 && boxesMeet(fitsBoxOf(seen), box))
            found.push_back(later);
        for (VQ2::GameNode* child = later->getFirstChild(); child; child = child->getSibling())
            pending.push_back(child);
    }
    return found;
}

// The box of the mask's pixels within the area.
PixelBox maskBoxWithin(const PixelMask& mask, const PixelBox& area)
{
    PixelBox box{area.right, area.bottom, area.left - 1, area.top - 1};
    bool any = false;
    for (int y = std::max(0, area.top); y < std::min(mask.height, area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(mask.width, area.right); ++x)
            if (mask.at(x, y)) {
                any = true;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return any ? box : PixelBox();
}

} // namespace

namespace ScreenNodes {

bool shownOnItsOwn(VQ2::GameNode* node)
{
    return node->isVisible() && !node->isRemoved();
}

bool shown(VQ2::GameNode* node)
{
    for (VQ2::GameNode* n = node; n; n = n->getParent())
        if (!shownOnItsOwn(n))
            return false;
    return true;
}

bool clipped(VQ2::GameNode* node, VQ2::GameNode* top)
{
    for (VQ2::GameNode* n = node; n && n != top; n = n->getParent())
        if (n->getClipShape())
            return true;
    return false;
}

bool partOfControl(VQ2::GameNode* node, VQ2::GameNode* top)
{
    for (VQ2::GameNode* n = node->getParent(); n && n != top; n = n->getParent())
        if (dynamic_cast<VQ2::Button*>(n) || dynamic_cast<VQ2::Slider*>(n) || dynamic_cast<VQ2::LabelInput*>(n))
            return true;
    return false;
}

bool framedPicture(GameView& view, VQ2::GameNode* node)
{
    auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
    if (!sprite || !sprite->getImageRef() || dynamic_cast<VQ2::Dialog*>(node) || dynamic_cast<VQ2::Button*>(node) ||
        dynamic_cast<VQ2::Label*>(node) || dynamic_cast<VQ2::LabelInput*>(node) || dynamic_cast<VQ2::Slider*>(node) ||
        dynamic_cast<VQ2::ParticleEffect*>(node))
        return false;
    const NodeView seen = view.describe(node);
    return seen.width > 0 && seen.height > 0 && seen.width * seen.height <= kFitsFrameMaxArea;
}

} // namespace ScreenNodes

std::string drawnOverNames(GameView& view, VQ2::GameNode* node, const ScreenPicture& screen)
{
    std::string by;
    for (const auto& [later, pixels] : node ? drawnOverBy(view, node, screen) : decltype(drawnOverBy(view, node, screen))())
        if (pixels > kFitsOverPixels)
            by += (by.empty() ? "" : ", ") + fitsNameOf(view, later) + " (" + std::to_string(pixels) + " pixels)";
    return by;
}

std::vector<FitFinding> checkFits(GameView& view, VQ2::GameNode* top, const std::vector<VQ2::GameNode*>& nodes,
                                  const ScreenPicture& screen)
{
    std::vector<FitFinding> findings;
    std::vector<size_t> labels;
    std::vector<VQ2::GameNode*> leftOut;
    for (size_t k = 0; k < nodes.size(); ++k)
        if (checkedLabel(nodes[k], top)) {
            labels.push_back(k);
            leftOut.push_back(nodes[k]);
        }
    // Every label's letters at once: the screen against the screen drawn without the labels.
    ScreenPicture withoutLabels;
    if (labels.empty() || !view.capture(withoutLabels, leftOut))
        return findings;
    const PixelMask letters = pixelsThatDiffer(screen, withoutLabels);

    // The names of a list share a stem; a stem of three or more is a list.
    std::map<std::string, int> stems;
    for (size_t k : labels)
        if (const std::string stem = numberedStem(nodes[k]->getName()); !stem.empty())
            ++stems[stem];

    // A label's letters are the changed pixels within its box that no other label's box holds.
    std::vector<PixelBox> boxes;
    for (size_t k : labels)
        boxes.push_back(fitsBoxOf(view.describe(nodes[k])));
    PixelMask own = letters;
    std::vector<uint8_t> holders(own.set.size(), 0);
    for (const PixelBox& box : boxes)
        for (int y = std::max(0, box.top); y < std::min(own.height, box.bottom); ++y)
            for (int x = std::max(0, box.left); x < std::min(own.width, box.right); ++x) {
                uint8_t& count = holders[size_t(y) * size_t(own.width) + size_t(x)];
                count = uint8_t(std::min(2, count + 1));
            }
    for (size_t at = 0; at < own.set.size(); ++at)
        own.set[at] = own.set[at] && holders[at] < 2;

    for (size_t i = 0; i < labels.size(); ++i) {
        const size_t k = labels[i];
        VQ2::GameNode* label = nodes[k];
        const NodeView seen = view.describe(label);
        const PixelBox ink = maskBoxWithin(own, boxes[i]);
        if (ink.empty())
            continue;
        // Inside the face of what it is written on, around the middle of its letters.
        if (VQ2::GameNode* frame = frameOf(view, label, top, nodes, k, ink)) {
            const PixelBox inside =
                faceAround(view, frame, (ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
            if (!inside.empty() && !ink.within({inside.left - kFitsSlack, inside.top - kFitsSlack,
                                                inside.right + kFitsSlack, inside.bottom + kFitsSlack})) {
                const std::string stem = numberedStem(label->getName());
                const bool list = !stem.empty() && stems[stem] >= 3;
                findings.push_back({fitsNameOf(view, label), list ? "list off its pane" : "label off its frame",
                                    "\"" + seen.text + "\" " + ink.text() + " runs out of the face " + inside.text() +
                                        " of " + fitsNameOf(view, frame)});
            }
        }
        // Nothing drawn later over its letters.
        const std::vector<VQ2::GameNode*> later = drawnWhere(view, label, ink);
        if (later.empty())
            continue;
        if (drawnOver(view, label, screen).count <= kFitsOverPixels)
            continue;
        if (const std::string by = drawnOverNames(view, label, screen); !by.empty())
            findings.push_back({fitsNameOf(view, label), "drawn over", "\"" + seen.text + "\" is drawn over by " + by});
    }

    // Nothing drawn later over a ribbon.
    for (VQ2::GameNode* node : nodes) {
        if (!shown(node) || clipped(node, top) || partOfControl(node, top) || !ribbon(view, node))
            continue;
        const PixelBox box = fitsBoxOf(view.describe(node));
        if (drawnWhere(view, node, box).empty() || drawnOver(view, node, screen).count <= kFitsOverPixels)
            continue;
        if (const std::string by = drawnOverNames(view, node, screen); !by.empty())
            findings.push_back({fitsNameOf(view, node), "drawn over", "the ribbon is drawn over by " + by});
    }
    return findings;
}

} // namespace VQ2Test
