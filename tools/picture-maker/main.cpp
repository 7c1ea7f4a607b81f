// The game's picture maker:
//   picture-maker WORLD DATA-FOLDER [SHARD COUNT]
//       draws every image that DATA-FOLDER/properties/resources.xml names, and the splash
//       pictures, into the data folder; with SHARD and COUNT only every COUNT-th picture from
//       the SHARD-th on, so that the build can draw on several cores at once.
//   picture-maker --sheets WORLD DATA-FOLDER OUT-FOLDER [MINIMUM]
//       writes contact sheets of the pictures in the data folder (each location in both forms
//       with its items outlined, the front end, the dialogs, the HUD, the sleepers) and prints
//       how far each item stands out from the ground under it; exit code 1 when an item stands
//       out by less than MINIMUM (default 60 of 441).

#include "Art.h"
#include "World.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace FarwanderArt;

namespace {

bool makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

int drawAll(const FarwanderData::World& world, const std::string& data, int shard, int count)
{
    std::vector<PictureJob> jobs;
    std::string error;
    if (!readPictureJobs(data, jobs, error)) {
        std::fprintf(stderr, "picture-maker: %s\n", error.c_str());
        return 1;
    }
    const Placements placements = readPlacements(data);
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (static_cast<int>(i % static_cast<size_t>(count)) != shard)
            continue;
        const std::string path = data + "/" + jobs[i].file;
        const std::string temporary = path + ".part";
        if (!makeFolders(path) || !writePicture(temporary, drawPicture(world, placements, jobs[i])) ||
            std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            std::fprintf(stderr, "picture-maker: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// A picture read back from the data folder through libpng, as the sheets show it.
struct Placed {
    std::string image, section, kind;
    int x = 0, y = 0, w = 0, h = 0;
};

std::map<std::string, std::vector<Placed>> readLocationNodes(const std::string& data)
{
    std::map<std::string, std::vector<Placed>> nodes;
    TiXmlDocument document;
    if (!document.LoadFile(data + "/properties/locations.xml") || !document.RootElement())
        return nodes;
    const TiXmlElement* index = document.RootElement()->FirstChildElement("Node");
    for (const TiXmlElement* blueprint = index ? index->FirstChildElement() : nullptr; blueprint;
         blueprint = blueprint->NextSiblingElement()) {
        const std::string id = blueprint->Attribute("id") ? blueprint->Attribute("id") : "";
        std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* element) {
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                if (child->Attribute("image") && child->Attribute("section")) {
                    Placed placed;
                    placed.image = child->Attribute("image");
                    placed.section = child->Attribute("section");
                    placed.kind = child->Attribute("findableItemType") ? child->Attribute("findableItemType")
                                                                        : child->ValueStr();
                    child->QueryIntAttribute("x", &placed.x);
                    child->QueryIntAttribute("y", &placed.y);
                    child->QueryIntAttribute("width", &placed.w);
                    child->QueryIntAttribute("height", &placed.h);
                    nodes[id].push_back(placed);
                }
                walk(child);
            }
        };
        walk(blueprint);
    }
    return nodes;
}

Pixels blank(int w, int h, uint32_t colour)
{
    Pixels p;
    p.width = w;
    p.height = h;
    p.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), colour);
    return p;
}

Pixels shrink(const Pixels& source, int factor)
{
    Pixels out = blank(source.width / factor, source.height / factor, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint32_t p = source.at(x * factor + dx, y * factor + dy);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (p >> (k * 8)) & 0xFF;
                }
            uint32_t value = 0;
            for (int k = 0; k < 4; ++k)
                value |= (sum[k] / static_cast<uint32_t>(factor * factor)) << (k * 8);
            out.argb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = value;
        }
    return out;
}

void outline(Pixels& p, int x, int y, int w, int h, uint32_t colour)
{
    for (int i = 0; i < w; ++i)
        for (int yy : {y, y + h - 1})
            if (x + i >= 0 && x + i < p.width && yy >= 0 && yy < p.height)
                p.argb[static_cast<size_t>(yy) * static_cast<size_t>(p.width) + static_cast<size_t>(x + i)] = colour;
    for (int i = 0; i < h; ++i)
        for (int xx : {x, x + w - 1})
            if (xx >= 0 && xx < p.width && y + i >= 0 && y + i < p.height)
                p.argb[static_cast<size_t>(y + i) * static_cast<size_t>(p.width) + static_cast<size_t>(xx)] = colour;
}

// A grid of pictures, each shrunk to fit its cell, on a neutral ground.
Pixels tile(const std::vector<Pixels>& pictures, int cell, int columns)
{
    const int rows = std::max<int>(1, (static_cast<int>(pictures.size()) + columns - 1) / columns);
    Pixels sheet = blank(columns * cell, rows * cell, 0xFF6E6A78u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Pixels& p = pictures[i];
        int factor = 1;
        while (p.width / factor > cell - 8 || p.height / factor > cell - 8)
            ++factor;
        const Pixels small = factor > 1 ? shrink(p, factor) : p;
        const int cx = static_cast<int>(i % static_cast<size_t>(columns)) * cell;
        const int cy = static_cast<int>(i / static_cast<size_t>(columns)) * cell;
        composite(sheet, small, cx + (cell - small.width) / 2, cy + (cell - small.height) / 2);
    }
    return sheet;
}

int writeSheets(const FarwanderData::World& world, const std::string& data, const std::string& out, double minimum)
{
    std::vector<PictureJob> jobs;
    std::string error;
    if (!readPictureJobs(data, jobs, error)) {
        std::fprintf(stderr, "picture-maker: %s\n", error.c_str());
        return 1;
    }
    const Placements placements = readPlacements(data);
    const auto nodes = readLocationNodes(data);
    std::map<std::string, Pixels> drawn; // section/name -> picture
    auto picture = [&](const std::string& section, const std::string& name) -> const Pixels& {
        const std::string key = section + "/" + name;
        auto found = drawn.find(key);
        if (found == drawn.end()) {
            PictureJob job{section, name, "", 1};
            for (const PictureJob& j : jobs)
                if (j.section == section && j.name == name)
                    job = j;
            found = drawn.emplace(key, drawPicture(world, placements, job)).first;
        }
        return found->second;
    };
    makeFolders(out + "/x");
    double worst = 1e9;
    std::string worstWhere;
    for (const FarwanderData::Location& location : world.locations) {
        std::vector<Pixels> forms;
        for (bool night : {false, true}) {
            const std::string id = location.name + (night ? "ALT" : "");
            const std::string section = "scenegame_" + id;
            Pixels scene = blank(1024, 768, 0xFF000000u);
            std::vector<Placed> items;
            std::vector<Pixels> layers;
            for (const auto& layer : location.layers)
                layers.push_back(picture(section, location.name + "_" + layer.name));
            Pixels ground = layers.empty() ? scene : layers.front();
            if (layers.size() > 1)
                composite(ground, layers[1], 0, 0);
            scene = ground;
            auto found = nodes.find(id);
            if (found != nodes.end())
                for (const Placed& placed : found->second) {
                    if (placed.kind == "Parallax")
                        continue;
                    const Pixels& p = picture(placed.section, placed.image);
                    composite(scene, p, placed.x, placed.y);
                    if (placed.kind == "normal" || placed.kind == "terror" || placed.kind == "sheep") {
                        items.push_back(placed);
                        const double d = standOut(p, ground, placed.x, placed.y);
                        std::printf("%-14s %-22s stands out by %5.1f\n", id.c_str(), placed.image.c_str(), d);
                        // The sheep is one picture for every place; it is reported, not held to the minimum.
                        if (d < worst && placed.kind != "sheep") {
                            worst = d;
                            worstWhere = id + "/" + placed.image;
                        }
                    }
                }
            for (size_t l = 2; l < layers.size(); ++l)
                composite(scene, layers[l], 0, 0);
            for (const Placed& placed : items)
                outline(scene, placed.x - 1, placed.y - 1, placed.w + 2, placed.h + 2,
                        placed.kind == "terror" ? 0xFFFF4060u : 0xFFFFFF60u);
            writePicture(out + "/location-" + id + ".png", scene);
            forms.push_back(shrink(scene, 2));
        }
        Pixels pair = blank(1024, 384, 0xFF000000u);
        composite(pair, forms[0], 0, 0);
        composite(pair, forms[1], 512, 0);
        writePicture(out + "/sheet-" + location.name + ".png", pair);
    }
    // The other pictures by group.
    std::map<std::string, std::vector<Pixels>> groups;
    for (const PictureJob& job : jobs) {
        if (job.section.compare(0, 10, "scenegame_") == 0)
            continue;
        std::string group = "frontend";
        if (job.section == "scenegame")
            group = "hud";
        else if (job.section == "dialog_backgrounds")
            group = "dialogs";
        if (job.name.find("CHAR") != std::string::npos || job.name.find("PORTRAIT") != std::string::npos)
            group = "sleepers";
        groups[group].push_back(picture(job.section, job.name));
    }
    for (const auto& group : groups)
        writePicture(out + "/sheet-" + group.first + ".png", tile(group.second, 160, 8));
    std::printf("the item that stands out least: %s, by %.1f (minimum %.1f)\n", worstWhere.c_str(), worst, minimum);
    return worst < minimum ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool sheets = argc >= 2 && std::strcmp(argv[1], "--sheets") == 0;
    const int first = sheets ? 2 : 1;
    if ((sheets && argc != 5 && argc != 6) || (!sheets && argc != 3 && argc != 5)) {
        std::fprintf(stderr, "usage: picture-maker WORLD DATA-FOLDER [SHARD COUNT]\n"
                             "       picture-maker --sheets WORLD DATA-FOLDER OUT-FOLDER [MINIMUM]\n");
        return 2;
    }
    FarwanderData::World world;
    std::string error;
    if (!FarwanderData::loadWorld(argv[first], world, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[first], error.c_str());
        return 1;
    }
    if (sheets)
        return writeSheets(world, argv[3], argv[4], argc == 6 ? std::atof(argv[5]) : 60.0);
    int shard = 0, count = 1;
    if (argc == 5) {
        shard = std::atoi(argv[3]);
        count = std::atoi(argv[4]);
        if (count < 1 || shard < 0 || shard >= count) {
            std::fprintf(stderr, "picture-maker: the shard must lie from 0 to COUNT - 1\n");
            return 2;
        }
    }
    return drawAll(world, argv[2], shard, count);
}
