#include "LevelCheck.h"

#include "PixelFigures.h"
#include "ScenePlan.h"

#include "resources/ImageLoader.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace FarwanderData {

namespace {

std::string attr(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

int number(const TiXmlElement* element, const char* name)
{
    int value = 0;
    element->QueryIntAttribute(name, &value);
    return value;
}

// The nodes a node holds: the elements of its "children" and "components" vectors.
std::vector<const TiXmlElement*> childNodes(const TiXmlElement* element)
{
    std::vector<const TiXmlElement*> nodes;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string id = attr(child, "id");
        if (child->ValueStr() == "Vector" && (id == "children" || id == "components"))
            for (const TiXmlElement* node = child->FirstChildElement(); node; node = node->NextSiblingElement())
                nodes.push_back(node);
    }
    return nodes;
}

// A part of the screen the HUD covers, by the node that covers it.
struct HudArea {
    std::string name;
    int x0, y0, x1, y1;
};

struct ItemNode {
    std::string name, image, section, nameId, hitmask, type;
    int x = 0, y = 0;
};

// A picture drawn over the items of its layer (what of the layer stands before an item).
struct Piece {
    std::string image, section;
    int x = 0, y = 0;
};

struct Level {
    std::string id;
    std::vector<std::pair<std::string, std::string>> layers; // image, section, back to front
    std::vector<ItemNode> items;
    std::vector<Piece> pieces;
};

class LevelChecker {
public:
    LevelChecker(std::string folder, const World* world) : m_Folder(std::move(folder)), m_World(world) {}

    LevelReport run()
    {
        if (!readResources() || !readTexts())
            return m_Report;
        readHud();
        TiXmlDocument document;
        if (!document.LoadFile(m_Folder + "/properties/locations.xml") || !document.RootElement())
            return m_Report;
        const TiXmlElement* index = document.RootElement()->FirstChildElement("Node");
        for (const TiXmlElement* blueprint = index ? index->FirstChildElement() : nullptr; blueprint;
             blueprint = blueprint->NextSiblingElement())
            checkLevel(readLevel(blueprint));
        if (!m_Levels.empty()) {
            m_Report.figures.push_back(describeCover(m_Levels));
            for (const std::string& line : coverFaults(m_Levels))
                fault(line);
        }
        return m_Report;
    }

private:
    void fault(const std::string& text) { m_Report.faults.push_back(text); }

    bool readResources()
    {
        TiXmlDocument document;
        if (!document.LoadFile(m_Folder + "/properties/resources.xml") || !document.RootElement())
            return false;
        for (const TiXmlElement* vector = document.RootElement()->FirstChildElement("Vector"); vector;
             vector = vector->NextSiblingElement("Vector"))
            for (const TiXmlElement* section = vector->FirstChildElement("Section"); section;
                 section = section->NextSiblingElement("Section"))
                for (const TiXmlElement* entry = section->FirstChildElement(); entry;
                     entry = entry->NextSiblingElement()) {
                    const std::string file = attr(entry, entry->ValueStr() == "Mask" ? "alphamask" : "file");
                    if (!file.empty())
                        m_Files[attr(section, "name") + "/" + attr(entry, "id")] = {
                            file, std::max(1, number(entry, "framecount"))};
                }
        return true;
    }

    bool readTexts()
    {
        TiXmlDocument document;
        if (!document.LoadFile(m_Folder + "/properties/strings.xml") || !document.RootElement())
            return false;
        for (const TiXmlElement* entry = document.RootElement()->FirstChildElement("String"); entry;
             entry = entry->NextSiblingElement("String"))
            m_Texts[attr(entry, "id")] = entry->GetText() ? entry->GetText() : "";
        return true;
    }

    // The picture of a resource, its first frame only; empty when it does not load.
    Raster picture(const std::string& section, const std::string& name)
    {
        Raster out;
        auto found = m_Files.find(section + "/" + name);
        if (found == m_Files.end())
            return out;
        VQ2::ImageLoader loader(m_Folder + "/" + found->second.first);
        int w = 0, h = 0;
        if (!loader.load() || !loader.getSize(w, h) || !loader.getPixels())
            return out;
        out.width = w;
        out.height = h / found->second.second;
        out.argb.assign(loader.getPixels(), loader.getPixels() + static_cast<size_t>(out.width) * out.height);
        return out;
    }

    // The HUD's pieces that stand over the play field: every shown node of the HUD's blueprint
    // with a picture, by the box round its picture's solid pixels. A piece that starts see-through
    // (power-up one's thought bubble) shows only while the game points at an item with it.
    void readHud()
    {
        TiXmlDocument document;
        if (!document.LoadFile(m_Folder + "/properties/scenes.xml") || !document.RootElement())
            return;
        const TiXmlElement* index = document.RootElement()->FirstChildElement("Node");
        const TiXmlElement* game = nullptr;
        for (const TiXmlElement* scene = index ? index->FirstChildElement() : nullptr; scene;
             scene = scene->NextSiblingElement())
            if (attr(scene, "id") == "SCENE_GAME")
                game = scene;
        if (!game)
            return;
        std::function<void(const TiXmlElement*, int, int, bool)> walk = [&](const TiXmlElement* node, int ox, int oy,
                                                                            bool inHud) {
            for (const TiXmlElement* child : childNodes(node)) {
                if (attr(child, "visible") == "false" || attr(child, "alpha") == "0")
                    continue;
                const int x = ox + number(child, "x"), y = oy + number(child, "y");
                const bool hud = inHud || attr(child, "name") == "GAME_UI_BLUEPRINT";
                if (hud && attr(child, "name") != "GAME_UI_BLUEPRINT" && !attr(child, "image").empty()) {
                    const Raster p = picture(attr(child, "section"), attr(child, "image"));
                    HudArea area{attr(child, "name"), p.width, p.height, -1, -1};
                    for (int row = 0; row < p.height; ++row)
                        for (int col = 0; col < p.width; ++col)
                            if ((p.at(col, row) >> 24) >= 64) {
                                area.x0 = std::min(area.x0, col);
                                area.y0 = std::min(area.y0, row);
                                area.x1 = std::max(area.x1, col);
                                area.y1 = std::max(area.y1, row);
                            }
                    const bool solid = area.x1 >= 0;
                    // A piece stands at (x, y) by its top left corner, its middle or the middle of
                    // its top edge, and grows or shrinks about that point.
                    const std::string anchor = attr(child, "anchorpoint");
                    const double ax = anchor == "center" || anchor == "top" ? p.width / 2.0 : 0.0;
                    const double ay = anchor == "center" ? p.height / 2.0 : 0.0;
                    const std::string scaleText = attr(child, "scale");
                    const double scale = scaleText.empty() ? 1.0 : std::atof(scaleText.c_str());
                    auto onScreen = [scale](int at, int pixel, double anchorAt) {
                        return at + static_cast<int>(std::lround((pixel - anchorAt) * scale));
                    };
                    area.x0 = onScreen(x, area.x0, ax);
                    area.x1 = onScreen(x, area.x1, ax);
                    area.y0 = onScreen(y, area.y0, ay);
                    area.y1 = onScreen(y, area.y1, ay);
                    if (solid && area.y0 < 660)
                        m_Hud.push_back(area);
                }
                // The HUD's pieces are placed on the screen: the blueprint stands at the origin.
                walk(child, hud ? 0 : x, hud ? 0 : y, hud);
            }
        };
        walk(game, 0, 0, false);
    }

    // A level's layers, its items and the pictures drawn over its items: the plain sprites of the
    // layers that hold items, which lie after them. (The front layer's own sprites, the theatre's
    // curtains, open when the level starts.)
    Level readLevel(const TiXmlElement* blueprint)
    {
        Level level;
        level.id = attr(blueprint, "id");
        std::function<void(const TiXmlElement*, bool)> walk = [&](const TiXmlElement* node, bool holdsItems) {
            for (const TiXmlElement* child : childNodes(node)) {
                bool holds = false;
                if (child->ValueStr() == "Parallax") {
                    level.layers.push_back({attr(child, "image"), attr(child, "section")});
                    for (const TiXmlElement* grandchild : childNodes(child)) {
                        const std::string kind = attr(grandchild, "findableItemType");
                        holds = holds || kind == "normal" || kind == "grouped" || kind == "terror";
                    }
                }
                const std::string type = attr(child, "findableItemType");
                if (child->ValueStr() == "FindableItem" && (type == "normal" || type == "grouped" || type == "terror"))
                    level.items.push_back({attr(child, "name"), attr(child, "image"), attr(child, "section"),
                                           attr(child, "nameID"), attr(child, "hitmask"), type, number(child, "x"),
                                           number(child, "y")});
                if (holdsItems && child->ValueStr() == "Sprite" && !attr(child, "image").empty())
                    level.pieces.push_back(
                        {attr(child, "image"), attr(child, "section"), number(child, "x"), number(child, "y")});
                walk(child, holds);
            }
        };
        walk(blueprint, false);
        return level;
    }

    // An item's size against the props near it: its drawn extent over the median size (the shorter
    // side) of the props of the middle layer, and of the back layer's that it rests on, whose box
    // reaches within half its size of its middle; 0 when no prop is near or the plan is unknown.
    double scaleAmongProps(const ScenePlan* plan, const ItemNode& node, const Raster& picture) const
    {
        if (!plan)
            return 0;
        int left = picture.width, right = -1, top = picture.height, bottom = -1;
        for (int row = 0; row < picture.height; ++row)
            for (int col = 0; col < picture.width; ++col)
                if ((picture.at(col, row) >> 24) >= 128) {
                    left = std::min(left, col);
                    right = std::max(right, col);
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                }
        if (right < 0)
            return 0;
        const double extent = std::max(right - left + 1, bottom - top + 1);
        const double near = nearPropSize(*plan, node.x + (left + right) / 2.0, node.y + (top + bottom) / 2.0, extent);
        return near > 0 ? extent / near : 0;
    }

    bool greyByDesign(const std::string& image) const
    {
        if (!m_World)
            return true;
        const Item* item = m_World->findItem(image);
        return item && hslSaturation(item->picture.colour) < kGreyColour;
    }

    void checkLevel(const Level& level)
    {
        if (level.layers.size() < 3)
            return;
        Raster ground = picture(level.layers.front().second, level.layers.front().first);
        const Raster middle = picture(level.layers[1].second, level.layers[1].first);
        Raster front = picture(level.layers.back().second, level.layers.back().first);
        if (ground.width == 0 || middle.width != ground.width || front.width != ground.width) {
            fault(level.id + ": its layers' pictures do not load");
            return;
        }
        // What is drawn over the items: the front layer and the pieces of their own layer.
        for (const Piece& piece : level.pieces) {
            const Raster p = picture(piece.section, piece.image);
            if (p.width == 0) {
                fault(level.id + ": the picture \"" + piece.image + "\" does not load");
                continue;
            }
            for (int row = 0; row < p.height; ++row)
                for (int col = 0; col < p.width; ++col) {
                    const int x = piece.x + col, y = piece.y + row;
                    if (x >= 0 && y >= 0 && x < front.width && y < front.height && (p.at(col, row) >> 24) >= 128)
                        front.argb[static_cast<size_t>(y) * front.width + x] |= 0xFF000000u;
                }
        }
        std::unique_ptr<ScenePlan> plan;
        if (m_World) {
            const bool alternate = level.id.size() > 3 && level.id.compare(level.id.size() - 3, 3, "ALT") == 0;
            const int index = m_World->locationIndex(alternate ? level.id.substr(0, level.id.size() - 3) : level.id);
            if (index >= 0)
                plan = std::make_unique<ScenePlan>(planScene(*m_World, static_cast<size_t>(index), alternate));
        }
        for (size_t i = 0; i < ground.argb.size(); ++i) {
            const uint32_t t = middle.argb[i], b = ground.argb[i];
            const uint32_t a = t >> 24;
            auto blend = [a](uint32_t over, uint32_t under) { return (over * a + under * (255 - a) + 127) / 255; };
            ground.argb[i] = 0xFF000000u | (blend((t >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
                             (blend((t >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | blend(t & 0xFF, b & 0xFF);
        }
        std::vector<LevelItem> items;
        std::vector<std::vector<uint8_t>> seen;
        std::vector<int> holes;
        std::vector<double> scales;
        std::vector<const ItemNode*> nodes; // of the items that loaded
        for (const ItemNode& node : level.items) {
            LevelItem item;
            item.name = node.name;
            auto text = m_Texts.find(node.nameId);
            item.label = text == m_Texts.end() ? node.nameId : text->second;
            item.x = node.x;
            item.y = node.y;
            item.picture = picture(node.section, node.image);
            item.grey = greyByDesign(node.image);
            if (item.picture.width == 0) {
                fault(level.id + ": the picture of the item \"" + node.name + "\" does not load");
                continue;
            }
            int itemHoles = 0;
            seen.push_back(checkItem(level.id, node, item.picture, front, itemHoles));
            holes.push_back(itemHoles);
            scales.push_back(scaleAmongProps(plan.get(), node, item.picture));
            items.push_back(std::move(item));
            nodes.push_back(&node);
        }
        checkCrowding(level.id, items, seen);
        checkMaskNeighbours(level.id, nodes, items, seen);
        LevelFigures figures = levelFigures(ground, front, items);
        for (size_t i = 0; i < figures.items.size(); ++i) {
            figures.items[i].holes = holes[i];
            figures.items[i].scale = scales[i];
        }
        figures.masksRead = true;
        m_Report.figures.push_back(describeFigures(level.id, figures));
        for (const std::string& line : levelFaults(level.id, figures))
            fault(line);
        for (const std::string& line : searchFaults(level.id, figures))
            fault(line);
        m_Levels.push_back(std::move(figures));
    }

    // Whether the front layer hides the screen point.
    static bool hidden(const Raster& front, int x, int y)
    {
        return x >= 0 && y >= 0 && x < front.width && y < front.height && (front.at(x, y) >> 24) >= 128;
    }

    // The item's seen pixels (a flag for each pixel of its picture); faults for an item off the
    // screen or under the HUD, and for a hit mask that does not follow what is seen of it: one that
    // refuses what is seen of the item, has holes in it (a click in a ring's middle is a miss), or
    // takes clicks beyond the item or deep under what covers it. holes: the seen pixels within the
    // item's filled outline that its mask refuses.
    std::vector<uint8_t> checkItem(const std::string& level, const ItemNode& node, const Raster& p, const Raster& cover,
                                   int& holes)
    {
        holes = 0;
        std::vector<uint8_t> seen(p.argb.size(), 0);
        if (node.x < 0 || node.y < 0 || node.x + p.width > cover.width)
            fault(level + ": the item \"" + node.name + "\" is cut by the screen's edge");
        for (int row = 0; row < p.height; ++row)
            for (int col = 0; col < p.width; ++col)
                seen[static_cast<size_t>(row) * p.width + col] =
                    (p.at(col, row) >> 24) >= 128 && !hidden(cover, node.x + col, node.y + row);
        for (const HudArea& hud : m_Hud) {
            bool under = false;
            for (int row = 0; row < p.height && !under; ++row)
                for (int col = 0; col < p.width && !under; ++col) {
                    const int x = node.x + col, y = node.y + row;
                    under = seen[static_cast<size_t>(row) * p.width + col] && x >= hud.x0 && x <= hud.x1 &&
                            y >= hud.y0 && y <= hud.y1;
                }
            if (under)
                fault(level + ": the item \"" + node.name + "\" lies under the HUD's " + hud.name);
        }
        if (node.hitmask.empty())
            return seen;
        const Raster mask = picture(node.section, node.hitmask);
        if (mask.width != p.width || mask.height != p.height) {
            fault(level + ": the hit mask of the item \"" + node.name + "\" is not the size of its picture");
            return seen;
        }
        // What a player takes for the item, and how far beyond it a click may still find it.
        const int w = p.width, h = p.height;
        const std::vector<uint8_t> outline = filledOutline(p);
        const std::vector<uint8_t> reach = grownFlags(outline, w, h, kHitSlack + 1);
        int refused = 0, stray = 0, shown = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const size_t i = static_cast<size_t>(row) * w + col;
                const bool solid = (mask.at(col, row) >> 24) >= 128;
                const bool visible = seen[i];
                shown += visible;
                refused += visible && !solid;
                holes += outline[i] && (p.argb[i] >> 24) < 128 && !hidden(cover, node.x + col, node.y + row) && !solid;
                if (!solid)
                    continue;
                bool deep = true;
                for (int oy = -kHitSlack - 1; oy <= kHitSlack + 1 && deep; ++oy)
                    for (int ox = -kHitSlack - 1; ox <= kHitSlack + 1 && deep; ++ox)
                        deep = hidden(cover, node.x + col + ox, node.y + row + oy);
                stray += deep || !reach[i];
            }
        if (refused > shown / 50 || stray > shown / 50) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "%s: the hit mask of the item \"%s\" refuses %d of its %d seen pixels and takes %d it hides",
                          level.c_str(), node.name.c_str(), refused, shown, stray);
            fault(line);
        }
        // A few pixels at the rim of a hole may fall between the mask's edge and the outline.
        if (holes > 4) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "%s: the hit mask of the item \"%s\" has holes: %d seen pixels within its outline refuse a "
                          "click",
                          level.c_str(), node.name.c_str(), holes);
            fault(line);
        }
        return seen;
    }

    // No item's hit mask takes a click on what is seen of another item where it draws nothing
    // itself (in a hollow of it, or in its slack): a click on the other item finds that one.
    void checkMaskNeighbours(const std::string& level, const std::vector<const ItemNode*>& nodes,
                             const std::vector<LevelItem>& items, const std::vector<std::vector<uint8_t>>& seen)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            const ItemNode& node = *nodes[i];
            if (node.hitmask.empty())
                continue;
            const LevelItem& a = items[i];
            const Raster mask = picture(node.section, node.hitmask);
            if (mask.width != a.picture.width || mask.height != a.picture.height)
                continue;
            for (size_t j = 0; j < items.size(); ++j) {
                if (j == i)
                    continue;
                const LevelItem& b = items[j];
                if (b.x >= a.x + a.picture.width || a.x >= b.x + b.picture.width || b.y >= a.y + a.picture.height ||
                    a.y >= b.y + b.picture.height)
                    continue;
                int taken = 0;
                for (int row = 0; row < a.picture.height; ++row)
                    for (int col = 0; col < a.picture.width; ++col) {
                        if ((mask.at(col, row) >> 24) < 128 || (a.picture.at(col, row) >> 24) >= 128)
                            continue;
                        const int bx = a.x + col - b.x, by = a.y + row - b.y;
                        taken += bx >= 0 && by >= 0 && bx < b.picture.width && by < b.picture.height &&
                                 seen[j][static_cast<size_t>(by) * b.picture.width + bx];
                    }
                // A few pixels where two outlines nearly touch may fall to either.
                if (taken > 4) {
                    char line[256];
                    std::snprintf(line, sizeof line,
                                  "%s: the hit mask of the item \"%s\" takes %d seen pixels of the item \"%s\"",
                                  level.c_str(), a.name.c_str(), taken, b.name.c_str());
                    fault(line);
                }
            }
        }
    }

    // No two items lie on one another: what is seen of one covers little of the other.
    void checkCrowding(const std::string& level, const std::vector<LevelItem>& items,
                       const std::vector<std::vector<uint8_t>>& seen)
    {
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                const LevelItem& a = items[i];
                const LevelItem& b = items[j];
                int shared = 0, countA = 0, countB = 0;
                for (int row = 0; row < a.picture.height; ++row)
                    for (int col = 0; col < a.picture.width; ++col) {
                        if (!seen[i][static_cast<size_t>(row) * a.picture.width + col])
                            continue;
                        ++countA;
                        const int bx = a.x + col - b.x, by = a.y + row - b.y;
                        shared += bx >= 0 && by >= 0 && bx < b.picture.width && by < b.picture.height &&
                                  seen[j][static_cast<size_t>(by) * b.picture.width + bx];
                    }
                for (uint8_t flag : seen[j])
                    countB += flag;
                if (shared * 10 > std::min(countA, countB))
                    fault(level + ": the items \"" + a.name + "\" and \"" + b.name + "\" lie on one another");
            }
    }

    std::string m_Folder;
    const World* m_World;
    LevelReport m_Report;
    std::map<std::string, std::pair<std::string, int>> m_Files; // section/id -> file, frames
    std::map<std::string, std::string> m_Texts;
    std::vector<HudArea> m_Hud;
    std::vector<LevelFigures> m_Levels;
};

} // namespace

LevelReport checkLevels(const std::string& dataFolder, const World* world)
{
    return LevelChecker(dataFolder, world).run();
}

} // namespace FarwanderData
