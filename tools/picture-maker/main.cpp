// The game's picture maker:
//   picture-maker WORLD DATA-FOLDER [SHARD COUNT]
//       draws every image that DATA-FOLDER/properties/resources.xml names, and the splash
//       pictures, into the data folder; with SHARD and COUNT only every COUNT-th picture from
//       the SHARD-th on, so that the build can draw on several cores at once.
//   picture-maker --sheets WORLD DATA-FOLDER OUT-FOLDER
//       writes contact sheets of the pictures in the data folder (each location in both forms
//       with its items outlined, every item, the vignettes, the front end, the dialogs, the HUD,
//       the sleepers) and prints the figures of every level (contrast, colour, likeness, grid,
//       cover); exit code 1 when a level leaves their bounds.

#include "Art.h"
#include "Items.h"
#include "Places.h"
#include "ScenePlan.h"
#include "World.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace FarwanderArt;

namespace {

// Makes the folders that lead to path, from the outermost inwards. What follows the last slash is
// taken as a file name and is not made: for "a/b/c.png" it makes "a" and "a/b". The search starts
// at index 1, so the leading slash of an absolute path gives no empty folder name.
bool makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        // A folder that exists already counts as success, and this also covers several shards
        // making the same folder at the same time.
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Draws this shard's part of the job list and returns the exit code. Nothing passes between
// shards: each one goes through the whole list and works out for itself which jobs are its own, so
// all of them must read the same jobs in the same order, or pictures would be drawn twice or left
// out.
int drawAll(const FarwanderData::World& world, const std::string& data, int shard, int count)
{
    // Every item is drawn by a recipe of its own shape.
    for (const auto* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const FarwanderData::Item& item : *pool)
            if (!knowsItemShape(item.picture.shape)) {
                // Checked for the whole world before the first picture is drawn, so an unknown
                // shape stops every shard and not just the one that would meet it.
                std::fprintf(stderr, "picture-maker: the item %s has the shape \"%s\", which has no recipe\n",
                             item.key.c_str(), item.picture.shape.c_str());
                return 1;
            }
    std::vector<PictureJob> jobs;
    std::string error;
    if (!readPictureJobs(data, jobs, error)) {
        std::fprintf(stderr, "picture-maker: %s\n", error.c_str());
        return 1;
    }
    const Placements placements = readPlacements(data);
    // A location's pictures all need its layers: they go to one part together, so that each part
    // draws the layers of its own locations only. The other pictures are dealt out in turn.
    std::map<std::string, size_t> sections;
    // Counts the pictures outside the location sections and runs apart from the numbering of the
    // sections. With COUNT 2 and the jobs location A, splash, location A, location B, title, the
    // turns are 0, 0, 0, 1, 1: shard 0 draws A and the splash, shard 1 draws B and the title.
    size_t dealt = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        size_t turn = dealt;
        // The prefix is ten characters long with its underscore, so the plain section "scenegame"
        // does not match and is dealt out singly. emplace leaves a known section with the number
        // it got at its first picture; a new one gets the count of sections before it.
        if (jobs[i].section.compare(0, 10, "scenegame_") == 0)
            turn = sections.emplace(jobs[i].section, sections.size()).first->second;
        else
            ++dealt;
        if (static_cast<int>(turn % static_cast<size_t>(count)) != shard)
            continue;
        const std::string path = data + "/" + jobs[i].file;
        // The picture is written beside its target and then renamed onto it, so a run that breaks
        // off leaves no half-written file under the final name. Both names lie in the same folder
        // because rename cannot cross file systems.
        const std::string temporary = path + ".part";
        if (!makeFolders(path) || !writePicture(temporary, drawPicture(world, placements, jobs[i]), true) ||
            std::rename(temporary.c_str(), path.c_str()) != 0) {
            // A failure ends the shard at once. The pictures finished before it stay in place,
            // only the partial file is removed.
            std::remove(temporary.c_str());
            std::fprintf(stderr, "picture-maker: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// A picture read back from the data folder through libpng, as the sheets show it.
struct Placed {
    // One placed element of locations.xml: the picture it shows, as section and image name, and
    // its box in the pixels of the scene. The kind is the element's findableItemType or, without
    // one, its tag name.
    std::string image, section, kind;
    int x = 0, y = 0, w = 0, h = 0;
};

// Collects the placed pictures of each blueprint under the blueprint's id. A file that cannot be
// loaded gives an empty map, and the sheets are then drawn without items.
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
        // Held in a std::function so that the lambda can call itself. An element is recorded
        // before its descendants, so each list keeps document order, and writeSheets uses that as
        // the drawing order: later elements lie on top.
        std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* element) {
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                if (child->Attribute("image") && child->Attribute("section")) {
                    Placed placed;
                    placed.image = child->Attribute("image");
                    placed.section = child->Attribute("section");
                    placed.kind =
                        child->Attribute("findableItemType") ? child->Attribute("findableItemType") : child->ValueStr();
                    // TinyXML leaves the target alone when the attribute is missing, so the zeros
                    // set in Placed stand.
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

// Averages blocks of factor by factor pixels, each of the four bytes on its own. Sizes and
// averages are rounded down: a width of 1023 halves to 511 and drops the last column, and the
// bytes 10, 20, 30 and 41 give 101 / 4 = 25.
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

// Draws a frame one pixel wide just inside the given box. Each pixel is tested against the
// picture, so a box may hang over the edge or lie wholly outside.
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
    // Rounded up so that a last, partly filled row has room: 17 pictures in 8 columns take (17 +
    // 7) / 8 = 3 rows. An empty list still gives one row.
    const int rows = std::max<int>(1, (static_cast<int>(pictures.size()) + columns - 1) / columns);
    Pixels sheet = blank(columns * cell, rows * cell, 0xFF6E6A78u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Pixels& p = pictures[i];
        int factor = 1;
        // Finds the smallest whole factor that leaves a margin of 8 pixels. In a cell of 160 a
        // picture of 1024 by 768 fails at 6 with a width of 170 and fits at 7 with 146 by 109.
        // Smaller pictures keep their size, as nothing is enlarged.
        while (p.width / factor > cell - 8 || p.height / factor > cell - 8)
            ++factor;
        const Pixels small = factor > 1 ? shrink(p, factor) : p;
        const int cx = static_cast<int>(i % static_cast<size_t>(columns)) * cell;
        const int cy = static_cast<int>(i / static_cast<size_t>(columns)) * cell;
        composite(sheet, small, cx + (cell - small.width) / 2, cy + (cell - small.height) / 2);
    }
    return sheet;
}

// Every item of the world at a size to look at, its name under it, on a neutral ground.
Pixels itemSheet(const FarwanderData::World& world)
{
    // Pointers into the world's own lists, so the world must not change while the sheet is drawn.
    std::vector<const FarwanderData::Item*> items;
    for (const auto* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const FarwanderData::Item& item : *pool)
            items.push_back(&item);
    const int cell = 120, columns = 10, rows = static_cast<int>((items.size() + columns - 1) / columns);
    Canvas canvas(columns * cell, rows * cell);
    cairo_t* cr = canvas.cr;
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.58);
    cairo_paint(cr);
    for (size_t i = 0; i < items.size(); ++i) {
        const double x = (i % columns) * cell, y = (i / columns) * cell;
        cairo_save(cr);
        // With the scale of 0.88, what lies at 50 in a recipe's own units lands at 16 + 44 = 60,
        // the middle of the 120 pixel cell. The restore below takes both off again, so that the
        // name is set in plain sheet pixels.
        cairo_translate(cr, x + 16, y + 4);
        cairo_scale(cr, 0.88, 0.88);
        ItemInk ink;
        ink.main = hex(items[i]->picture.colour);
        ink.accent = hex(items[i]->picture.accent);
        drawItemShape(cr, items[i]->picture.shape, ink);
        cairo_restore(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 11);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, items[i]->name.c_str(), &extents);
        cairo_move_to(cr, x + (cell - extents.width) / 2, y + cell - 6);
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
        cairo_show_text(cr, items[i]->name.c_str());
    }
    return canvas.pixels();
}

// Every prop of the middle and front layers at its usual size, in the colours of the first place
// that has it, with the outline the placement counts on traced over it: what hides an item must
// lie on the prop's drawing.
Pixels propSheet(const FarwanderData::World& world)
{
    // A kind is entered once, at its first appearance in world order, and that appearance settles
    // both the location and the layer number it is drawn with. The loop starts at layer 1 to leave
    // out the back layer. The last layer counts as 2 and those between as 1, so in a location of
    // two layers the second counts as 2.
    std::vector<std::pair<const FarwanderData::Location*, FarwanderData::PlannedProp>> props;
    std::set<std::string> seen;
    for (const FarwanderData::Location& location : world.locations)
        for (size_t layer = 1; layer < location.layers.size(); ++layer)
            for (const std::string& kind : location.layers[layer].props)
                if (seen.insert(kind).second)
                    props.push_back(
                        {&location, FarwanderData::usualProp(kind, layer + 1 == location.layers.size() ? 2 : 1)});
    const int cell = 240, columns = 8, rows = static_cast<int>((props.size() + columns - 1) / columns);
    Canvas canvas(columns * cell, rows * cell);
    cairo_t* cr = canvas.cr;
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.58);
    cairo_paint(cr);
    for (size_t i = 0; i < props.size(); ++i) {
        const FarwanderData::PlannedProp& prop = props[i].second;
        // Props are shrunk to fit but not enlarged. One of 420 by 300 gets 210 / 420 = 0.5, is
        // drawn at 210 by 150 and starts 15 pixels into its cell.
        const double scale = std::min(1.0, (cell - 30) / std::max(prop.box.w, prop.box.h));
        const double x = (i % columns) * cell + (cell - prop.box.w * scale) / 2, y = (i / columns) * cell + 4;
        paintPixels(cr, drawLoneProp(*props[i].first, prop), x, y, prop.box.w * scale, prop.box.h * scale);
        // Showing the label of the prop before leaves a current point behind, so the path is
        // emptied before the bodies are added.
        cairo_new_path(cr);
        for (const FarwanderData::PropBody& body : prop.bodies) {
            // A body's place and size are fractions of the prop's box, so they go through the same
            // scale as the drawing. On that prop a body.x of 0.25 lies 0.25 * 420 * 0.5 = 52.5
            // pixels from the left side.
            const double bx = x + body.x * prop.box.w * scale, by = y + body.y * prop.box.h * scale;
            const double bw = body.w * prop.box.w * scale, bh = body.h * prop.box.h * scale;
            // Cairo joins an arc to the current point with a line. A new sub-path for each body
            // keeps such lines from running between them before the single stroke below.
            cairo_new_sub_path(cr);
            if (body.round)
                ellipse(cr, bx + bw / 2, by + bh / 2, bw / 2, bh / 2);
            else
                cairo_rectangle(cr, bx, by, bw, bh);
        }
        cairo_set_source_rgba(cr, 1, 0.1, 0.1, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 12);
        cairo_move_to(cr, (i % columns) * cell + 6, (i / columns) * cell + cell - 8);
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
        cairo_show_text(cr, prop.kind.c_str());
    }
    return canvas.pixels();
}

// Builds each location in both forms, measures it, writes the sheets and prints the figures.
// Faults are gathered and not acted on at once, so that one run reports on all levels; the exit
// code is 1 if there is at least one.
int writeSheets(const FarwanderData::World& world, const std::string& data, const std::string& out)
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
    // Draws a picture at its first use and keeps it, since an item can appear in many locations.
    // The references stay valid while more pictures are added, because a std::map does not move
    // its entries.
    auto picture = [&](const std::string& section, const std::string& name) -> const Pixels& {
        const std::string key = section + "/" + name;
        auto found = drawn.find(key);
        if (found == drawn.end()) {
            // Used as it stands when the job list has no picture of this name, so a picture that
            // locations.xml places but the list lacks is still asked for.
            PictureJob job{section, name, "", 1};
            for (const PictureJob& j : jobs)
                if (j.section == section && j.name == name)
                    job = j;
            found = drawn.emplace(key, drawPicture(world, placements, job)).first;
        }
        return found->second;
    };
    // makeFolders leaves out the last part of a path, so the added "/x" makes it create the out
    // folder itself and no folder x.
    makeFolders(out + "/x");
    std::vector<std::string> faults;
    std::vector<FarwanderData::LevelFigures> levels;
    for (const FarwanderData::Location& location : world.locations) {
        std::vector<Pixels> forms;
        // The plain form comes first and the ALT form second; the pair sheet below relies on this
        // order for its left and right halves.
        for (bool night : {false, true}) {
            const std::string id = location.name + (night ? "ALT" : "");
            const std::string section = "scenegame_" + id;
            std::vector<Pixels> layers;
            for (const auto& layer : location.layers)
                layers.push_back(picture(section, location.name + "_" + layer.name));
            // The ground is what lies behind the items: the first two layers. It is kept apart
            // from the scene because the figures compare the items with a ground that does not
            // show them.
            Pixels ground = layers.empty() ? blank(1024, 768, 0xFF000000u) : layers.front();
            if (layers.size() > 1)
                composite(ground, layers[1], 0, 0);
            // What is drawn over the items: the front layer and the pieces of the middle layer.
            Pixels cover = layers.size() > 2 ? layers.back() : blank(1024, 768, 0);
            // The scene is built from back to front: the ground, then the placed pictures in file
            // order, then the layers from the third on. Composing the layers earlier would put the
            // items in front of what should hide them.
            Pixels scene = ground;
            std::vector<Placed> outlined;
            std::vector<FarwanderData::LevelItem> items;
            auto found = nodes.find(id);
            if (found != nodes.end())
                for (const Placed& placed : found->second) {
                    // The theatre's closed curtains open when the level starts.
                    if (placed.kind == "Parallax" || placed.image.find("curtain") != std::string::npos)
                        continue;
                    const Pixels& p = picture(placed.section, placed.image);
                    composite(scene, p, placed.x, placed.y);
                    if (placed.kind == "Sprite")
                        composite(cover, p, placed.x, placed.y);
                    const FarwanderData::Item* item = world.findItem(placed.image);
                    // Only normal and terror items that the world knows are measured and outlined.
                    // Other placed pictures have been drawn into the scene above but do not enter
                    // the figures.
                    if ((placed.kind == "normal" || placed.kind == "terror") && item) {
                        outlined.push_back(placed);
                        items.push_back(
                            {placed.image, item->name, placed.x, placed.y, p,
                             FarwanderData::hslSaturation(item->picture.colour) < FarwanderData::kGreyColour});
                    }
                }
            for (size_t l = 2; l < layers.size(); ++l)
                composite(scene, layers[l], 0, 0);
            const FarwanderData::LevelFigures figures = FarwanderData::levelFigures(ground, cover, items);
            std::printf("%s\n", FarwanderData::describeFigures(id, figures).c_str());
            for (const std::string& fault : FarwanderData::levelFaults(id, figures))
                faults.push_back(fault);
            for (const std::string& fault : FarwanderData::searchFaults(id, figures))
                faults.push_back(fault);
            levels.push_back(figures);
            // Written before the frames are drawn, so the full-size picture shows the level
            // without them and only the half-size sheet has the outlines.
            writePicture(out + "/location-" + id + ".png", scene);
            // The box is widened by one pixel on each side so that the frame does not cover the
            // item: for an item 50 wide at x = 100, the frame's sides are at 99 and 150.
            for (const Placed& placed : outlined)
                outline(scene, placed.x - 1, placed.y - 1, placed.w + 2, placed.h + 2,
                        placed.kind == "terror" ? 0xFFFF4060u : 0xFFFFFF60u);
            forms.push_back(shrink(scene, 2));
        }
        // Two halved scenes of 1024 by 768 are 512 by 384 each and fill this sheet side by side.
        Pixels pair = blank(1024, 384, 0xFF000000u);
        composite(pair, forms[0], 0, 0);
        composite(pair, forms[1], 512, 0);
        writePicture(out + "/sheet-" + location.name + ".png", pair);
    }
    // These figures are taken over all levels together, with both forms of each location, so they
    // have to wait until the loop is done.
    std::printf("%s\n", FarwanderData::describeCover(levels).c_str());
    for (const std::string& fault : FarwanderData::coverFaults(levels))
        faults.push_back(fault);
    writePicture(out + "/sheet-items.png", itemSheet(world));
    writePicture(out + "/sheet-props.png", propSheet(world));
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
        else if (job.name.compare(0, 9, "VIGNETTE_") == 0)
            group = "vignettes";
        // Tested last, so it overrides the groups above: a dialog picture with PORTRAIT in its
        // name goes to the sleepers. A group exists once a picture is put into it, so an empty one
        // gets no sheet.
        if (job.name.find("CHAR") != std::string::npos || job.name.find("PORTRAIT") != std::string::npos)
            group = "sleepers";
        groups[group].push_back(picture(job.section, job.name));
    }
    for (const auto& group : groups)
        writePicture(out + "/sheet-" + group.first + ".png",
                     tile(group.second, group.first == "vignettes" ? 360 : 160, group.first == "vignettes" ? 3 : 8));
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}

} // namespace

// Returns 2 for a wrong command line and 1 when the world cannot be loaded or the chosen work
// fails.
int main(int argc, char** argv)
{
    const bool sheets = argc >= 2 && std::strcmp(argv[1], "--sheets") == 0;
    // Index of the WORLD argument, which --sheets moves along by one.
    const int first = sheets ? 2 : 1;
    if ((sheets && argc != 5) || (!sheets && argc != 3 && argc != 5)) {
        std::fprintf(stderr, "usage: picture-maker WORLD DATA-FOLDER [SHARD COUNT]\n"
                             "       picture-maker --sheets WORLD DATA-FOLDER OUT-FOLDER\n");
        return 2;
    }
    FarwanderData::World world;
    std::string error;
    if (!FarwanderData::loadWorld(argv[first], world, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[first], error.c_str());
        return 1;
    }
    if (sheets)
        return writeSheets(world, argv[3], argv[4]);
    // These defaults make one shard of the whole list, since every turn modulo 1 is 0.
    int shard = 0, count = 1;
    if (argc == 5) {
        shard = std::atoi(argv[3]);
        count = std::atoi(argv[4]);
        // drawAll divides by count, so zero must not get through. atoi gives 0 for text that is
        // not a number, and as COUNT that is refused here as well.
        if (count < 1 || shard < 0 || shard >= count) {
            std::fprintf(stderr, "picture-maker: the shard must lie from 0 to COUNT - 1\n");
            return 2;
        }
    }
    return drawAll(world, argv[2], shard, count);
}
