// The game's pictures, fonts and particle libraries as the build makes them into the data folder:
// everything the data names loads through the engine's readers, every item's hit mask takes the
// clicks on what is seen of it and no others, every level's pictures keep to their figures, and
// the picture maker draws the same pixels every time.

#include "Art.h"
#include "Items.h"
#include "LevelCheck.h"
#include "MediaCheck.h"
#include "PixelFigures.h"
#include "Places.h"
#include "ScenePlan.h"
#include "World.h"

#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/FileArchive.h"
#include "resources/ImageLoader.h"
#include "resources/Mask.h"
#include "resources/ResourceImage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace FarwanderArt;

namespace {

const std::string kData = VQ2_GAME_DATA_DIR;

// The engine reads files relative to the current folder, where the game's data folder is.
std::string relativeToHere(const std::string& path)
{
    return std::filesystem::relative(path).generic_string();
}
const FarwanderData::World& pictureWorld()
{
    static const FarwanderData::World loaded = [] {
        FarwanderData::World w;
        std::string error;
        EXPECT_TRUE(FarwanderData::loadWorld(VQ2_WORLD_FILE, w, error)) << error;
        return w;
    }();
    return loaded;
}

Pixels decode(const std::string& file)
{
    Pixels out;
    VQ2::ImageLoader loader(kData + "/" + file);
    if (!loader.load() || !loader.getSize(out.width, out.height))
        return {};
    out.argb.assign(loader.getPixels(), loader.getPixels() + static_cast<size_t>(out.width) * out.height);
    return out;
}

struct PlacedItem {
    std::string blueprint, image, section, type, hitmask;
    int x = 0, y = 0;
};

// A night form's section is its day form's name with "ALT" after it.
bool isNightSection(const std::string& section)
{
    return section.size() > 3 && section.compare(section.size() - 3, 3, "ALT") == 0;
}

// The findable items of every location blueprint, as the data places them.
std::vector<PlacedItem> placedItems()
{
    std::vector<PlacedItem> items;
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(kData + "/properties/locations.xml"));
    const TiXmlElement* index = document.RootElement() ? document.RootElement()->FirstChildElement("Node") : nullptr;
    for (const TiXmlElement* blueprint = index ? index->FirstChildElement() : nullptr; blueprint;
         blueprint = blueprint->NextSiblingElement()) {
        std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* element) {
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                const char* type = child->Attribute("findableItemType");
                if (type && (std::string(type) == "normal" || std::string(type) == "terror")) {
                    PlacedItem item{blueprint->Attribute("id"), child->Attribute("image"), child->Attribute("section"),
                                    type, child->Attribute("hitmask") ? child->Attribute("hitmask") : ""};
                    child->QueryIntAttribute("x", &item.x);
                    child->QueryIntAttribute("y", &item.y);
                    items.push_back(item);
                }
                walk(child);
            }
        };
        walk(blueprint);
    }
    return items;
}

// The items placed on the night forms, each with its entry in the world.
std::vector<std::pair<PlacedItem, const FarwanderData::Item*>> nightItems()
{
    std::vector<std::pair<PlacedItem, const FarwanderData::Item*>> night;
    for (const PlacedItem& placed : placedItems())
        if (isNightSection(placed.section))
            if (const FarwanderData::Item* item = pictureWorld().findItem(placed.image))
                night.emplace_back(placed, item);
    return night;
}

// The pictures drawn over the items of every location blueprint: what stands before each item, a
// sprite with a hit mask of its own.
std::vector<PlacedItem> placedPieces()
{
    std::vector<PlacedItem> pieces;
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(kData + "/properties/locations.xml"));
    const TiXmlElement* index = document.RootElement() ? document.RootElement()->FirstChildElement("Node") : nullptr;
    for (const TiXmlElement* blueprint = index ? index->FirstChildElement() : nullptr; blueprint;
         blueprint = blueprint->NextSiblingElement()) {
        std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* element) {
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                if (child->ValueStr() == "Sprite" && child->Attribute("hitmask")) {
                    PlacedItem piece{blueprint->Attribute("id"), child->Attribute("image"), child->Attribute("section"),
                                     "", child->Attribute("hitmask")};
                    child->QueryIntAttribute("x", &piece.x);
                    child->QueryIntAttribute("y", &piece.y);
                    pieces.push_back(piece);
                }
                walk(child);
            }
        };
        walk(blueprint);
    }
    return pieces;
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

TEST(GamePicturesTest, EveryNamedPictureFontAndLibraryLoadsThroughTheEngine)
{
    EXPECT_EQ(joinedLines(FarwanderData::checkMedia(kData)), "");
}

TEST(GamePicturesTest, TheCheckNamesAMissingABrokenAndAWronglyFramedPicture)
{
    // A copy of the data's resource file over a folder with three faulty pictures.
    VQ2Test::TempDir dir;
    const std::string images = dir.mkdir("images/s");
    dir.mkdir("splash");
    Pixels one;
    one.width = 10;
    one.height = 9;
    one.argb.assign(90, 0xFF808080u);
    ASSERT_TRUE(writePicture(images + "/THREE.png", one));
    ASSERT_TRUE(writePicture(dir.path() + "/splash/splash1.png", one));
    dir.write("images/s/BROKEN.png", "not a picture");
    dir.write("properties/resources.xml",
                           "<Resources><Vector id=\"Sections\"><Section name=\"s\">"
                           "<Image id=\"GONE\" file=\"images/s/GONE.png\"/>"
                           "<Image id=\"BROKEN\" file=\"images/s/BROKEN.png\"/>"
                           "<Image id=\"THREE\" file=\"images/s/THREE.png\" framecount=\"4\"/>"
                           "<Particle id=\"P\" file=\"images/s/THREE.png\"/>"
                           "</Section></Vector></Resources>");
    const std::string faults = joinedLines(FarwanderData::checkMedia(dir.path()));
    EXPECT_NE(faults.find("s/GONE: the file images/s/GONE.png is missing"), std::string::npos) << faults;
    EXPECT_NE(faults.find("s/BROKEN: the picture images/s/BROKEN.png does not load"), std::string::npos) << faults;
    EXPECT_NE(faults.find("s/THREE: the picture images/s/THREE.png is 9 high, which does not split into 4 frames"),
              std::string::npos)
        << faults;
    EXPECT_NE(faults.find("s/P: the particle library"), std::string::npos) << faults;
}

TEST(GamePicturesTest, EachItemsHitMaskTakesItsFilledOutlineWhereSeenAndNothingThatCoversIt)
{
    // What is drawn over the items of each place: its front layer and the pictures of what stands
    // before them.
    std::map<std::string, Pixels> covers;
    auto coverOf = [&](const PlacedItem& thing) -> Pixels& {
        Pixels& cover = covers[thing.blueprint];
        if (cover.width == 0) {
            const bool night = isNightSection(thing.section);
            cover = decode("images/" + thing.section + "/" +
                           thing.blueprint.substr(0, thing.blueprint.size() - (night ? 3 : 0)) + "_FRONT.png");
        }
        return cover;
    };
    for (const PlacedItem& piece : placedPieces())
        composite(coverOf(piece), decode("images/" + piece.section + "/" + piece.image + ".png"), piece.x, piece.y);
    int items = 0, holed = 0, behind = 0;
    for (const PlacedItem& item : placedItems()) {
        const std::string file = "images/" + item.section + "/" + item.image + ".png";
        SCOPED_TRACE(item.blueprint + " " + file);
        ASSERT_FALSE(item.hitmask.empty());
        const Pixels pixels = decode(file);
        ASSERT_GT(pixels.width, 0);
        const Pixels& cover = coverOf(item);
        ASSERT_EQ(cover.width, 1024);
        // The mask the play scene hit-tests with: the item's mask resource as a bit mask at the
        // item's threshold.
        VQ2::Mask resource;
        resource.setFile(relativeToHere(kData + "/images/" + item.section + "/" + item.hitmask + ".png"));
        resource.setKind(VQ2::Mask::kAlphaMask);
        resource.setArchiveMode(VQ2::FileArchive::kModeFile);
        resource.load(nullptr);
        const std::shared_ptr<VQ2::Mask> mask = resource.bitMaskCopy(0.01f);
        ASSERT_TRUE(mask);
        auto covered = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < cover.width && y < cover.height && (cover.at(x, y) >> 24) >= 128;
        };
        // What a player takes for the item (its holes filled) takes a click where it is seen; a
        // click beyond it by more than its slack, or deep under what covers it, finds nothing.
        const std::vector<uint8_t> outline = FarwanderData::filledOutline(pixels);
        const std::vector<uint8_t> reach =
            FarwanderData::grownFlags(outline, pixels.width, pixels.height, FarwanderData::kHitSlack + 1);
        int refused = 0, stray = 0, seen = 0, holes = 0, hidden = 0;
        const int deep = FarwanderData::kHitSlack + 1;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                const size_t i = static_cast<size_t>(y) * pixels.width + x;
                const bool solid = mask->isSolidAt(x, y);
                const bool behindCover = covered(item.x + x, item.y + y);
                const bool visible = outline[i] && !behindCover;
                seen += visible;
                hidden += outline[i] && behindCover;
                holes += visible && (pixels.at(x, y) >> 24) < 64;
                refused += visible && !solid;
                bool under = solid;
                for (int oy = -deep; oy <= deep && under; ++oy)
                    for (int ox = -deep; ox <= deep && under; ++ox)
                        under = covered(item.x + x + ox, item.y + y + oy);
                stray += solid && (!reach[i] || under);
            }
        EXPECT_LE(refused, seen / 50);
        EXPECT_LE(stray, seen / 50);
        EXPECT_GT(seen, pixels.width * pixels.height / 20);
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_FALSE(mask->isSolidAt(corner % 2 ? pixels.width - 1 : 0, corner / 2 ? pixels.height - 1 : 0));
        ++items;
        holed += holes > 20;
        behind += hidden > seen / 4;
    }
    EXPECT_GT(items, 500);
    // Rings, wheels, keys and scissors have holes that take clicks; many items hide in part.
    EXPECT_GT(holed, 40);
    EXPECT_GT(behind, 100);
}

TEST(GamePicturesTest, ThePlacesThingsAreDrawnAndNoneHasTheOutlineOfOneOfItsItems)
{
    // A thing a player takes for a listed item would make a fair click miss: no thing of a place
    // shares the outline of a name its list may show, by the measure that keeps the names apart.
    const FarwanderData::ItemOutlines& outlines = itemOutlines();
    auto silhouette = [&](const std::string& shape) {
        return FarwanderData::silhouetteOf(outlines.outlineOf(shape), FarwanderData::ItemOutlines::kSide,
                                           FarwanderData::ItemOutlines::kSide);
    };
    const FarwanderData::World& world = pictureWorld();
    for (size_t location = 0; location < world.locations.size(); ++location) {
        SCOPED_TRACE(world.locations[location].name);
        const std::vector<std::string> listed = world.shapesOfItems(location);
        for (const std::string& thing : world.locations[location].things) {
            EXPECT_TRUE(knowsItemShape(thing)) << thing;
            for (const std::string& item : listed)
                EXPECT_LT(FarwanderData::likeness(silhouette(thing), silhouette(item)), FarwanderData::kMaxLikeness)
                    << thing << " ~ " << item;
        }
    }
}

TEST(GamePicturesTest, ADarkItemStaysDarkAtNight)
{
    // An item of a dark colour (a black top hat, a dark boot) on a dark ground at night meets its
    // contrast by a rim of light, not by turning grey: lifted grey with its inner shading and its
    // band, a black hat reads as an empty glass.
    int dark = 0;
    for (const auto& [placed, item] : nightItems()) {
        const std::string& section = placed.section;
        if (lightnessOf(hex(item->picture.colour)) >= 0.3)
            continue;
        SCOPED_TRACE(section + " " + placed.image);
        const Pixels pixels = decode("images/" + section + "/" + placed.image + ".png");
        std::vector<double> lightness;
        for (uint32_t pixel : pixels.argb)
            if ((pixel >> 24) >= 250)
                lightness.push_back(lightnessOf(Colour{((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0,
                                                       (pixel & 0xFF) / 255.0}));
        ASSERT_FALSE(lightness.empty());
        std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
        EXPECT_LT(lightness[lightness.size() / 2], 0.36);
        ++dark;
    }
    EXPECT_GE(dark, 8);
}

TEST(GamePicturesTest, AnItemToldByItsGleamKeepsItsOwnColourAtNight)
{
    // Gold and glass are told by their gleam. By night an item of them that takes on the colours
    // about it keeps its own hue: a gold medal greyed to its ground's khaki reads as a log's cut end
    // beside a snail shell, a green bottle as part of the green bag behind it. Measured on what is
    // seen of it (not under its front layer nor what stands before it): the mean colourfulness of
    // its pixels along its own hue (CIE Lab chroma; a part of another colour adds nothing).
    int gleaming = 0;
    for (const auto& [placed, item] : nightItems()) {
        const std::string& section = placed.section;
        if (!item->picture.shines)
            continue;
        SCOPED_TRACE(section + " " + placed.image);
        const std::string folder = "images/" + section + "/";
        const Pixels pixels = decode(folder + placed.image + ".png");
        // What stands before it; an item with nothing before it has no such picture.
        const Pixels near = decode(folder + placed.image + "_NEAR.png");
        const Pixels front = decode(folder + placed.blueprint.substr(0, placed.blueprint.size() - 3) + "_FRONT.png");
        ASSERT_GT(pixels.width, 0);
        const bool covered = near.width > 0;
        if (covered) {
            ASSERT_EQ(near.width, pixels.width);
        }
        ASSERT_EQ(front.width, 1024);
        const FarwanderData::Lab ownLab = FarwanderData::labOf(item->picture.colour);
        const std::pair<double, double> own{ownLab.a, ownLab.b};
        const double chroma = std::hypot(own.first, own.second);
        ASSERT_GT(chroma, 20);
        const FarwanderData::LabPicture lab = FarwanderData::labPictureOf(pixels);
        double along = 0;
        int seen = 0;
        for (int row = 0; row < pixels.height; ++row)
            for (int col = 0; col < pixels.width; ++col) {
                const size_t i = static_cast<size_t>(row) * pixels.width + col;
                const int x = placed.x + col, y = placed.y + row;
                const bool underFront =
                    x >= 0 && y >= 0 && x < front.width && y < front.height && (front.at(x, y) >> 24) >= 128;
                if ((pixels.argb[i] >> 24) < 250 || (covered && (near.argb[i] >> 24) >= 128) || underFront)
                    continue;
                along += std::max(0.0, (lab.a[i] * own.first + lab.b[i] * own.second) / chroma);
                ++seen;
            }
        ASSERT_GT(seen, 0);
        EXPECT_GE(along / seen, 8.0);
        ++gleaming;
    }
    EXPECT_GE(gleaming, 8);
}

TEST(GamePicturesTest, TheNightFormIsDarkerThanTheDayAndLitFromItsOwnLamps)
{
    // The play field of each place as the player sees it without the items, by day and by night:
    // the night is darker, yet where its lamps shine lighter than where they do not.
    const FarwanderData::World& world = pictureWorld();
    // The mean lightness of the pixels of a box for which where answers true.
    auto lightness = [](const Pixels& ground, const Pixels& front, int x0, int y0, int x1, int y1,
                        const std::function<bool(int, int)>& where = nullptr) {
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(660, y1); y += 2)
            for (int x = std::max(0, x0); x < std::min(1024, x1); x += 2) {
                if (where && !where(x, y))
                    continue;
                const uint32_t p = (front.at(x, y) >> 24) >= 128 ? front.at(x, y) : ground.at(x, y);
                sum += 0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF);
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    for (size_t location = 0; location < world.locations.size(); ++location) {
        const std::string& name = world.locations[location].name;
        SCOPED_TRACE(name);
        double field[2] = {0, 0};
        for (bool night : {false, true}) {
            const std::string section = "images/scenegame_" + name + (night ? "ALT/" : "/");
            Pixels ground = decode(section + name + "_BACK.png");
            const Pixels middle = decode(section + name + "_MIDDLE.png");
            const Pixels front = decode(section + name + "_FRONT.png");
            ASSERT_EQ(ground.width, 1024);
            ASSERT_EQ(middle.width, 1024);
            ASSERT_EQ(front.width, 1024);
            composite(ground, middle, 0, 0);
            field[night] = lightness(ground, front, 0, 0, 1024, 660);
            if (night) {
                const FarwanderData::ScenePlan plan = FarwanderData::planScene(world, location, true);
                const FarwanderData::Lamp& lamp = plan.lamps.back();
                const int x = static_cast<int>(lamp.x), y = static_cast<int>(lamp.y);
                const double dark = lightness(ground, front, 0, static_cast<int>(plan.horizon), 1024, 660,
                                              [&plan](int px, int py) {
                                                  return FarwanderData::lightAt(plan, px, py) < plan.ambient + 0.05;
                                              });
                EXPECT_GT(lightness(ground, front, x - 40, y - 40, x + 40, y + 40), dark * 1.2);
            }
        }
        EXPECT_LT(field[1], field[0] * 0.75) << "day " << field[0] << ", night " << field[1];
    }
}

TEST(GamePicturesTest, NoNightSkyShowsAMoonWhereThePlaceMayListOne)
{
    // The moon's lit crescent, left of the light's point, stands out from the sky just beyond its
    // rim; a place that may list a moon to find has only the glow there, which fades evenly.
    const FarwanderData::World& world = pictureWorld();
    auto lightness = [](const Pixels& p, int x, int y) {
        const uint32_t c = p.at(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1));
        return 0.3 * ((c >> 16) & 0xFF) + 0.59 * ((c >> 8) & 0xFF) + 0.11 * (c & 0xFF);
    };
    int moons = 0;
    for (size_t location = 0; location < world.locations.size(); ++location) {
        const FarwanderData::Location& place = world.locations[location];
        if (place.setting != "sky")
            continue;
        SCOPED_TRACE(place.name);
        const FarwanderData::ScenePlan plan = FarwanderData::planScene(world, location, true);
        const Pixels sky = decode("images/scenegame_" + place.name + "ALT/" + place.name + "_BACK.png");
        ASSERT_EQ(sky.width, 1024);
        const int x = static_cast<int>(plan.lightX), y = static_cast<int>(std::max(60.0, plan.lightY));
        const bool moon = lightness(sky, x - 30, y) - lightness(sky, x - 52, y) > 30;
        moons += moon;
        if (std::find(place.items.begin(), place.items.end(), "MOON") != place.items.end()) {
            EXPECT_FALSE(moon) << "a moon in the sky where the list may name one";
        }
    }
    EXPECT_GT(moons, 0) << "no night sky shows its moon at all";
}

TEST(GamePicturesTest, EveryPropIsSolidWhereThePlacementHidesBehindItAndKeepsWithinItsReach)
{
    // The placement hides items behind the solid parts of the props before them, and keeps their
    // middles and most of them clear of where a prop may reach: each drawing, in its details of
    // any seed and mirrored or not, keeps to both.
    std::set<std::string> kinds;
    for (const FarwanderData::Location& location : pictureWorld().locations)
        for (size_t layer = 1; layer < location.layers.size(); ++layer)
            for (const std::string& kind : location.layers[layer].props) {
                if (!kinds.insert(kind).second)
                    continue;
                for (const char* variant : {"", "a", "b", "c", "d"}) {
                    SCOPED_TRACE(kind + " " + variant);
                    const FarwanderData::PlannedProp prop =
                        FarwanderData::usualProp(kind, layer + 1 == location.layers.size() ? 2 : 1, variant);
                    const Pixels drawn = drawLoneProp(location, prop);
                    int solid = 0, solidDrawn = 0, drawnAll = 0, drawnWithin = 0;
                    for (int y = 0; y < drawn.height; ++y)
                        for (int x = 0; x < drawn.width; ++x) {
                            const bool opaque = (drawn.at(x, y) >> 24) >= 128;
                            const bool inSolid = prop.covers(x + 0.5, y + 0.5);
                            solid += inSolid;
                            solidDrawn += inSolid && opaque;
                            drawnAll += opaque;
                            drawnWithin += opaque && prop.mayCover(x + 0.5, y + 0.5);
                        }
                    EXPECT_GT(drawnAll, 0);
                    if (solid > 0) {
                        EXPECT_GE(solidDrawn, solid * 0.88) << solidDrawn << " of " << solid;
                    }
                    EXPECT_GE(drawnWithin, drawnAll * 0.93) << drawnWithin << " of " << drawnAll;
                }
            }
    EXPECT_GT(kinds.size(), 60u);
}

TEST(GamePicturesTest, NoMiddlePropIsCutOffStraightWhereItsBoxEnds)
{
    // A middle prop keeps to its box and a little round it; what it draws, a light's halo too,
    // ends or fades out within that, by day and by night, so the scene shows no straight cut
    // through a log or a glow. Each drawing is drawn on a clear picture wider than its box once as
    // the scene draws it and once whole: above its foot (which may stand cut flat on the ground)
    // the two are alike.
    std::set<std::string> kinds{"campfire"};
    for (const FarwanderData::Location& location : pictureWorld().locations)
        for (size_t layer = 1; layer + 1 < location.layers.size(); ++layer)
            kinds.insert(location.layers[layer].props.begin(), location.layers[layer].props.end());
    const FarwanderData::Location& location = pictureWorld().locations.front();
    const int pad = 60;
    for (const std::string& kind : kinds)
        for (const char* variant : {"", "a", "b"})
            for (bool night : {false, true}) {
                SCOPED_TRACE(kind + " " + variant + (night ? " by night" : " by day"));
                const FarwanderData::PlannedProp prop = FarwanderData::usualProp(kind, 1, variant);
                const Pixels drawn = drawLoneProp(location, prop, pad, night);
                const Pixels whole = drawLoneProp(location, prop, pad, night, false);
                ASSERT_EQ(drawn.argb.size(), whole.argb.size());
                const int foot = pad + static_cast<int>(prop.box.h) - 1;
                int cut = 0;
                for (int y = 0; y < foot; ++y)
                    for (int x = 0; x < drawn.width; ++x)
                        cut += static_cast<int>(whole.at(x, y) >> 24) - static_cast<int>(drawn.at(x, y) >> 24) > 24;
                EXPECT_LE(cut, 2) << cut << " pixels of it are cut off";
            }
    EXPECT_GT(kinds.size(), 30u);
}

TEST(GamePicturesTest, TheLevelCheckNamesAnItemUnderTheHudOnAnotherOrWhoseMaskRefusesItOrTakesAnothers)
{
    // A level of eight items on a blue ground under a HUD button: one under the button, two on
    // one another, the second with a mask that takes no click at all, one under a HUD piece
    // placed by its middle, a ring whose mask refuses a click in its middle, one wholly behind a
    // picture of its layer drawn over it, and two side by side, the second with a mask over its
    // whole square that takes clicks on what is seen of the first. A see-through HUD piece (shown
    // only when the game fades it in) and one shrunk to a dot beside an item's rim cover nothing.
    VQ2Test::TempDir dir;
    const std::string images = dir.mkdir("images/s");
    auto picture = [](int side, const std::function<uint32_t(int, int)>& at) {
        Pixels p;
        p.width = p.height = side;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                p.argb.push_back(at(x, y));
        return p;
    };
    auto disc = [](uint32_t colour) {
        return [colour](int x, int y) { return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 324 ? colour : 0u; };
    };
    ASSERT_TRUE(writePicture(images + "/BACK.png", picture(200, [](int, int) { return 0xFF3060C0u; })));
    ASSERT_TRUE(writePicture(images + "/CLEAR.png", picture(200, [](int, int) { return 0u; })));
    ASSERT_TRUE(writePicture(images + "/ITEM.png", picture(40, disc(0xFF80A0F0u))));
    ASSERT_TRUE(writePicture(images + "/FULL.png", picture(40, disc(0xFFFFFFFFu))));
    ASSERT_TRUE(writePicture(images + "/NONE.png", picture(40, [](int, int) { return 0u; })));
    ASSERT_TRUE(writePicture(images + "/WIDE.png", picture(40, [](int, int) { return 0xFFFFFFFFu; })));
    ASSERT_TRUE(writePicture(images + "/HUD.png", picture(30, [](int, int) { return 0xFF602060u; })));
    auto ring = [](int x, int y) {
        const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
        return d < 324 && d >= 100 ? 0xFF80A0F0u : 0u;
    };
    ASSERT_TRUE(writePicture(images + "/RING.png", picture(40, ring)));
    ASSERT_TRUE(writePicture(images + "/PIECE.png", picture(40, [](int, int) { return 0xFF30A040u; })));
    std::string resources = "<Resources><Vector id=\"Sections\"><Section name=\"s\">";
    for (const char* name : {"BACK", "CLEAR", "ITEM", "HUD", "RING", "PIECE"})
        resources += std::string("<Image id=\"") + name + "\" file=\"images/s/" + name + ".png\"/>";
    for (const char* name : {"FULL", "NONE", "RING", "WIDE"})
        resources += std::string("<Mask id=\"") + name + "\" alphamask=\"images/s/" + name + ".png\"/>";
    dir.write("properties/resources.xml", resources + "</Section></Vector></Resources>");
    dir.write("properties/strings.xml", "<root><String id=\"A\">A</String><String id=\"B\">B</String>"
                                        "<String id=\"C\">C</String><String id=\"D\">D</String>"
                                        "<String id=\"E\">E</String><String id=\"F\">F</String>"
                                        "<String id=\"G\">G</String><String id=\"H\">H</String></root>");
    dir.write("properties/scenes.xml",
              "<root><Node id=\"scenes\"><SceneGame id=\"SCENE_GAME\"><Vector id=\"components\">"
              "<Sprite name=\"GAME_UI_BLUEPRINT\" x=\"0\" y=\"0\"><Vector id=\"children\">"
              "<Button name=\"BUTTON_MENU\" image=\"HUD\" section=\"s\" x=\"150\" y=\"0\"/>"
              "<Sprite name=\"BUBBLE\" image=\"HUD\" section=\"s\" x=\"20\" y=\"100\" alpha=\"0\"/>"
              "<Sprite name=\"DOT\" image=\"HUD\" section=\"s\" x=\"20\" y=\"100\" scale=\"0.1\"/>"
              "<Sprite name=\"PIE\" image=\"HUD\" section=\"s\" x=\"175\" y=\"160\" anchorpoint=\"center\"/>"
              "</Vector></Sprite></Vector></SceneGame></Node></root>");
    auto item = [](const char* name, int x, int y, const char* text, const char* mask, const char* image = "ITEM") {
        return std::string("<FindableItem name=\"") + name + "\" findableItemType=\"normal\" image=\"" + image +
               "\" section=\"s\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" nameID=\"" + text +
               "\" hitmask=\"" + mask + "\"/>";
    };
    dir.write("properties/locations.xml",
              "<root><Node id=\"blueprints\"><Sprite id=\"L\"><Vector id=\"children\">"
              "<Parallax image=\"BACK\" section=\"s\"/><Parallax image=\"CLEAR\" section=\"s\" data1=\"60\">"
              "<Vector id=\"children\">" +
                  item("UNDER", 150, 5, "A", "FULL") + item("FIRST", 20, 100, "B", "FULL") +
                  item("SECOND", 26, 104, "C", "NONE") + item("MIDDLE", 130, 140, "D", "FULL") +
                  item("RING", 70, 40, "E", "RING", "RING") + item("BEHIND", 20, 150, "F", "FULL") +
                  item("LEFT", 70, 95, "G", "FULL") + item("GREEDY", 104, 95, "H", "WIDE") +
                  "<Sprite name=\"BEHIND_NEAR\" image=\"PIECE\" section=\"s\" x=\"20\" y=\"150\"/>"
                  "</Vector></Parallax>"
                  "<Parallax image=\"CLEAR\" section=\"s\" data1=\"120\"/></Vector></Sprite></Node></root>");
    const FarwanderData::LevelReport report = FarwanderData::checkLevels(dir.path(), nullptr);
    const std::string faults = joinedLines(report.faults);
    // The level's figures, and those of all levels together.
    ASSERT_EQ(report.figures.size(), 2u);
    for (const char* fault :
         {"L: the item \"UNDER\" lies under the HUD's BUTTON_MENU", "L: the item \"MIDDLE\" lies under the HUD's PIE",
          "L: the items \"FIRST\" and \"SECOND\" lie on one another", "L: the hit mask of the item \"SECOND\" refuses",
          "L: the hit mask of the item \"RING\" has holes", "L: the item \"BEHIND\" is 100% hidden",
          "L: the hit mask of the item \"GREEDY\" takes"})
        EXPECT_NE(faults.find(fault), std::string::npos) << fault << "\n" << faults;
    EXPECT_NE(faults.find("of the item \"LEFT\""), std::string::npos) << faults;
    EXPECT_EQ(faults.find("\"LEFT\" takes"), std::string::npos) << faults;
    EXPECT_EQ(faults.find("\"LEFT\" and \"GREEDY\" lie on one another"), std::string::npos) << faults;
    EXPECT_EQ(faults.find("\"FIRST\" refuses"), std::string::npos) << faults;
    EXPECT_EQ(faults.find("BUBBLE"), std::string::npos) << faults;
    EXPECT_EQ(faults.find("DOT"), std::string::npos) << faults;
}

TEST(GamePicturesTest, ThePictureMakerDrawsWhatIsInTheDataFolderEveryTime)
{
    std::vector<PictureJob> jobs;
    std::string error;
    ASSERT_TRUE(readPictureJobs(kData, jobs, error)) << error;
    const Placements placements = readPlacements(kData);
    // A layer, a night item and its hit mask, a cover, a button in its frames, a portrait, a
    // vignette's page and what stands before an item.
    std::vector<std::pair<std::string, std::string>> picks = {{"scenegame_Snow", "Snow_MIDDLE"},
                                                              {"scenegame_CandyALT", "TERROR_STORM"},
                                                              {"scenegame_CandyALT", "TERROR_STORM_HIT"},
                                                              {"scenegame_Aquatic", "COVER_2"},
                                                              {"dialog_backgrounds", "BUTTON_OK"},
                                                              {"scenemap", "3_CHAR"},
                                                              {"vignette_2", "VIGNETTE_2_2"}};
    // What stands before an item, the first the data has.
    for (const PictureJob& job : jobs)
        if (picks.size() < 8 && job.name.size() > 5 && job.name.compare(job.name.size() - 5, 5, "_NEAR") == 0)
            picks.push_back({job.section, job.name});
    ASSERT_EQ(picks.size(), 8u);
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.first + "/" + pick.second);
        const PictureJob* job = nullptr;
        for (const PictureJob& candidate : jobs)
            if (candidate.section == pick.first && candidate.name == pick.second)
                job = &candidate;
        ASSERT_TRUE(job);
        const Pixels drawn = drawPicture(pictureWorld(), placements, *job);
        EXPECT_EQ(drawn.argb, drawPicture(pictureWorld(), placements, *job).argb);
        const Pixels onDisk = decode(job->file);
        ASSERT_EQ(onDisk.width, drawn.width);
        ASSERT_EQ(onDisk.height, drawn.height);
        EXPECT_TRUE(onDisk.argb == drawn.argb);
        EXPECT_EQ(drawn.height % job->frames, 0);
    }
}

} // namespace
