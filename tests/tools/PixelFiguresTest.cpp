// The figures a level's pictures are held to: the likeness of two outlines, whether items stand
// on a grid, the faults of a level whose items melt into their ground, are greyed or hidden too
// much, the cover of all levels together, and what a player takes for an item's outline.

#include "PixelFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace FarwanderData;

namespace PixelFiguresTest {
namespace {

// A square picture, solid where inside answers true, in the colour.
Raster shapeOf(int side, uint32_t colour, const std::function<bool(double x, double y)>& inside)
{
    Raster out;
    out.width = out.height = side;
    out.argb.resize(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out.argb[static_cast<size_t>(y) * side + x] = inside(x + 0.5, y + 0.5) ? (0xFF000000u | colour) : 0;
    return out;
}

Silhouette outlineOf(const Raster& picture)
{
    std::vector<uint8_t> solid(picture.argb.size());
    for (size_t i = 0; i < solid.size(); ++i)
        solid[i] = (picture.argb[i] >> 24) >= 128;
    return silhouetteOf(solid, picture.width, picture.height);
}

// An L: a long arm and a short one, the corner at (cx, cy), turned by turn radians and scaled.
std::function<bool(double, double)> letterL(double cx, double cy, double scale, double turn)
{
    return [=](double x, double y) {
        const double c = std::cos(-turn), s = std::sin(-turn);
        const double u = ((x - cx) * c - (y - cy) * s) / scale, v = ((x - cx) * s + (y - cy) * c) / scale;
        return (u >= 0 && u < 40 && v >= 0 && v < 9) || (u >= 0 && u < 9 && v >= 0 && v < 24);
    };
}

auto disc(double r)
{
    return [r](double x, double y) { return std::hypot(x - 50, y - 50) <= r; };
}

TEST(PixelFiguresTest, LikenessTellsOneOutlineFromAnother)
{
    const struct {
        const char* name;
        Raster a, b;
        double low, high;
    } cases[] = {
        {"an outline and itself turned, larger", shapeOf(100, 0xFF0000, letterL(30, 30, 1.0, 0)),
         shapeOf(100, 0x00FF00, letterL(70, 25, 1.5, 1.5708)), 0.94, 1.0},
        {"an outline and its mirror image", shapeOf(100, 0xFF0000, letterL(30, 30, 1.0, 0)),
         shapeOf(100, 0xFF0000, [](double x, double y) { return letterL(30, 30, 1.0, 0)(100 - x, y); }), 0.94, 1.0},
        {"a disc and a long bar", shapeOf(100, 0xFF0000, disc(30)),
         shapeOf(100, 0xFF0000, [](double x, double y) { return x > 10 && x < 90 && y > 45 && y < 55; }), 0.0, 0.4},
        {"a disc and a ring", shapeOf(100, 0xFF0000, disc(30)),
         shapeOf(100, 0xFF0000, [](double x, double y) { return disc(30)(x, y) && !disc(20)(x, y); }), 0.0, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double like = likeness(outlineOf(c.a), outlineOf(c.b));
        EXPECT_GE(like, c.low);
        EXPECT_LE(like, c.high);
    }
    // One outline twice is past the bound; a disc and a ring are well within it.
    EXPECT_GE(likeness(outlineOf(cases[0].a), outlineOf(cases[0].b)), kMaxLikeness);
}

TEST(PixelFiguresTest, ItemsInRowsAndColumnsScoreAsAGridAndAScatterDoesNot)
{
    std::vector<std::pair<double, double>> grid, jittered, scatter;
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000 / 1000.0;
    };
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            grid.push_back({100 + col * 157.0, 100 + row * 150.0});
            jittered.push_back({100 + col * 157.0 + next() * 14 - 7, 100 + row * 150.0 + next() * 14 - 7});
        }
    for (int i = 0; i < 18; ++i)
        scatter.push_back({40 + next() * 940, 60 + next() * 560});
    EXPECT_GT(gridScore(grid), 0.9);
    EXPECT_GT(gridScore(jittered), kMaxGridScore);
    EXPECT_LT(gridScore(scatter), kMaxGridScore);
}

TEST(PixelFiguresTest, ALevelNamesItsItemsThatMeltInAreGreyedOrHidden)
{
    Raster ground;
    ground.width = 400;
    ground.height = 200;
    ground.argb.assign(static_cast<size_t>(400) * 200, 0xFF3060C0u);
    // The front layer hides the right half of the screen.
    Raster front = shapeOf(400, 0x202020, [](double x, double) { return x >= 300; });
    front.height = 200;
    front.argb.resize(static_cast<size_t>(400) * 200);
    const auto item = [](const char* name, int x, uint32_t colour, bool grey) {
        return LevelItem{name, name, x, 20, shapeOf(100, colour, disc(40)), grey};
    };
    const struct {
        const char* name;
        LevelItem item;
        const char* fault; // empty: none
    } cases[] = {
        {"a light blue item on blue ground", item("LIGHT", 20, 0x80A0F0, false), ""},
        {"an item the colour of its ground", item("SAME", 20, 0x3062C0, false), "SAME\" stands"},
        {"an item that glares out of its ground", item("GLARE", 20, 0xFFFF40, false), "GLARE\" stands"},
        {"a grey item that should have colour", item("GREY", 20, 0x909090, false), "GREY\" is greyed"},
        {"a grey item grey by design", item("FORK", 20, 0x909090, true), ""},
        {"an item half behind the front layer", item("HALF", 250, 0x80A0F0, false), ""},
        {"an item almost all behind the front layer", item("MOST", 280, 0x80A0F0, false), "MOST\" is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        for (const std::string& line : levelFaults("Level", levelFigures(ground, front, {c.item})))
            faults += line + "\n";
        if (*c.fault)
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
        else
            EXPECT_EQ(faults, "");
    }
}

// What is seen of a partly hidden item must hold a part of it, not only strips: behind bars (a
// chair's legs, a fence) as much of it may be hidden as behind one prop, but narrow gaps show
// slivers of it that no careful look can name.
TEST(PixelFiguresTest, WhatIsSeenOfAnItemIsAPartOfItNotSlivers)
{
    Raster ground;
    ground.width = ground.height = 200;
    ground.argb.assign(static_cast<size_t>(200) * 200, 0xFF3060C0u);
    const LevelItem item{"ITEM", "ITEM", 50, 50, shapeOf(100, 0x80A0F0, disc(40)), false};
    const struct {
        const char* name;
        std::function<bool(double x, double y)> front;
        bool fault;
    } cases[] = {
        {"bars with narrow gaps", [](double x, double) { return std::fmod(x, 12) < 7; }, true},
        {"bars with wide gaps", [](double x, double) { return std::fmod(x, 44) < 14; }, false},
        // A strip about as wide as a trumpet's bell beside the prop before its tube: it shows that
        // something lies there, not what.
        {"a strip 20 pixels wide between two props", [](double x, double) { return x < 90 || x >= 110; }, true},
        {"a part 26 pixels wide between two props", [](double x, double) { return x < 87 || x >= 113; }, false},
        {"one prop over its half", [](double x, double) { return x >= 100; }, false},
        {"nothing", [](double, double) { return false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelFigures figures = levelFigures(ground, shapeOf(200, 0x202020, c.front), {item});
        ASSERT_EQ(figures.items.size(), 1u);
        EXPECT_LE(figures.items[0].cover, kMaxCover);
        std::string faults;
        for (const std::string& line : levelFaults("Level", figures))
            faults += line + "\n";
        EXPECT_EQ(faults.find("ITEM\" is seen only in slivers") != std::string::npos, c.fault) << faults;
    }
}

TEST(PixelFiguresTest, TheLevelsAreASearchOnlyWhenEnoughOfTheirItemsHideEnough)
{
    // Items by their cover, hidden as much across what tells what they are as elsewhere, or (with
    // onEdges) hidden only on their edges.
    auto levelOf = [](std::initializer_list<double> covers, bool onEdges = false) {
        LevelFigures level;
        for (double cover : covers) {
            ItemFigures item;
            item.cover = cover;
            item.tellingCover = onEdges ? 0 : cover;
            level.items.push_back(item);
        }
        return level;
    };
    const struct {
        const char* name;
        std::vector<LevelFigures> levels;
        std::vector<const char*> faults;
    } cases[] = {
        {"a median of a fifth and a third well hidden", {levelOf({0, 0.2, 0.31}), levelOf({0.1, 0.4, 0.25})}, {}},
        {"half hidden across what tells what they are", {levelOf({0.3, 0.4}), levelOf({0.3, 0.4}, true)}, {}},
        {"most hidden only on their edges",
         {levelOf({0.3, 0.4}), levelOf({0.3, 0.4, 0.35}, true)},
         {"2 of the 5 partly hidden items are hidden across what tells what they are"}},
        {"nothing hidden", {levelOf({0, 0, 0}), levelOf({0, 0})}, {"median item is 0% hidden", "0 of 5 items"}},
        {"all a little hidden", {levelOf({0.2, 0.2, 0.25, 0.29})}, {"0 of 4 items are at least 30%"}},
        {"a few well hidden, most not at all", {levelOf({0, 0, 0, 0.5, 0.6})}, {"median item is 0% hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        for (const std::string& line : coverFaults(c.levels))
            faults += line + "\n";
        for (const char* fault : c.faults)
            EXPECT_NE(faults.find(fault), std::string::npos) << faults;
        if (c.faults.empty()) {
            EXPECT_EQ(faults, "");
        }
        EXPECT_NE(describeCover(c.levels).find("all levels"), std::string::npos);
    }
    // The lines tell the least seen part of an item, whichever level holds it.
    LevelFigures first = levelOf({0.2}), second = levelOf({0.4, 0.1});
    first.items[0].seenAcross = 52;
    second.items[0].seenAcross = 31;
    second.items[1].seenAcross = 64;
    EXPECT_NE(describeCover({first, second}).find("least seen 31 px"), std::string::npos);
    EXPECT_NE(describeFigures("Level", second).find("least seen 31 px"), std::string::npos);
}

TEST(PixelFiguresTest, EachLevelIsASearchOfItsOwnWithItemsNoLargerThanThePropsAboutThem)
{
    // Items by their cover and their size against the props about them (0: not known), how many
    // things of their size stand round them and how they stand out (-1: not known), beside the
    // median thing of the level (-1: not known).
    struct Crowd {
        int near;
        double salience;
    };
    auto levelOf = [](std::initializer_list<std::pair<double, double>> items,
                      std::initializer_list<Crowd> crowds = {}, double things = -1) {
        LevelFigures level;
        auto crowd = crowds.begin();
        for (const auto& [cover, scale] : items) {
            ItemFigures item;
            item.name = "ITEM" + std::to_string(level.items.size());
            item.cover = cover;
            item.scale = scale;
            if (crowd != crowds.end()) {
                item.near = crowd->near;
                item.salience = crowd->salience;
                ++crowd;
            }
            level.items.push_back(item);
        }
        level.thingSalience = things;
        return level;
    };
    const struct {
        const char* name;
        LevelFigures level;
        std::vector<const char*> faults;
    } cases[] = {
        {"the middle item a fifth hidden, all smaller than their props", levelOf({{0, 0.5}, {0.2, 1.0}, {0.4, 0}}), {}},
        {"most items not hidden",
         levelOf({{0, 0.5}, {0.05, 0.5}, {0.6, 0.5}}),
         {"Level: the median item is 5% hidden"}},
        {"an item larger than the props about it",
         levelOf({{0.2, 0.5}, {0.3, 1.3}, {0.4, 0.5}}),
         {"\"ITEM1\" is 1.30 times the size"}},
        {"no items", levelOf({}), {}},
        {"items among things, standing out less than they",
         levelOf({{0.2, 0.5}, {0.3, 0.5}, {0.4, 0.5}}, {{4, 20}, {9, 30}, {6, 40}}, 31), {}},
        {"an item with three things round it",
         levelOf({{0.2, 0.5}, {0.3, 0.5}, {0.4, 0.5}}, {{3, 20}, {9, 30}, {6, 40}}, 31),
         {"\"ITEM0\" has 3 things of its size round it"}},
        {"items standing out more than the things",
         levelOf({{0.2, 0.5}, {0.3, 0.5}, {0.4, 0.5}}, {{5, 20}, {9, 33}, {6, 40}}, 31),
         {"the median item stands out 33.0 from its surroundings, more than the median thing of its scale (31.0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        for (const std::string& line : searchFaults("Level", c.level))
            faults += line + "\n";
        for (const char* fault : c.faults)
            EXPECT_NE(faults.find(fault), std::string::npos) << faults;
        if (c.faults.empty()) {
            EXPECT_EQ(faults, "");
        }
    }
}

TEST(PixelFiguresTest, AnItemsOutlineFillsItsHolesGapsAndOpenHollowsButNotItsOpenSides)
{
    // What a player takes for the item, and what not: a ring's middle, the gaps between a fork's
    // tines, a horseshoe's open middle, the V between a pair of blades and the inside of a
    // curl's bend belong to it; an L's open side away from its corner, and anything beyond the
    // item's own extent, do not. Where the picture's edge cuts the item, nothing is lost.
    const auto ring = [](double x, double y) {
        const double r = std::hypot(x - 50, y - 50);
        return r >= 30 && r <= 40;
    };
    const auto fork = [](double x, double y) {
        return (y >= 60 && y < 90 && x >= 38 && x < 62) ||
               (y >= 20 && y < 60 && x >= 38 && x < 62 && static_cast<int>(x - 38) % 8 < 6);
    };
    const auto shoe = [](double x, double y) {
        return y >= 10 && y < 90 && x >= 10 && x < 90 && !(x >= 30 && x < 70 && y >= 30);
    };
    // Two blades of 8 wide crossing at (50, 80), their tips 50 apart at the top.
    const auto blades = [](double x, double y) {
        for (double side : {-1.0, 1.0}) {
            const double dx = x - (50 + side * 25 * (80 - y) / 70);
            if (y >= 10 && y <= 90 && std::fabs(dx) <= 4)
                return true;
        }
        return false;
    };
    // A ring round (50, 50), 10 thick, open to the right by a mouth narrower than its inside.
    const auto curl = [](double x, double y) {
        const double r = std::hypot(x - 50, y - 50);
        return r >= 24 && r <= 34 && std::fabs(std::atan2(y - 50, x - 50)) >= 50 * 3.14159265358979 / 180;
    };
    const auto ell = [](double x, double y) {
        return (x >= 10 && x < 20 && y >= 10 && y < 90) || (x >= 10 && x < 90 && y >= 80 && y < 90);
    };
    // A bar that runs off the picture's left edge.
    const auto cut = [](double x, double y) { return x < 30 && y >= 40 && y < 60; };
    const struct {
        const char* what;
        std::function<bool(double, double)> shape;
        int x, y;
        bool taken;
    } cases[] = {
        {"a ring's middle", ring, 50, 50, true},
        {"a ring's band", ring, 65, 50, true},
        {"beside a ring", ring, 5, 5, false},
        {"between a fork's tines", fork, 44, 40, true},
        {"beside a fork", fork, 30, 40, false},
        {"a horseshoe's open middle", shoe, 50, 60, true},
        {"below a horseshoe", shoe, 50, 95, false},
        {"the V between blades", blades, 50, 30, true},
        {"above the blades", blades, 50, 5, false},
        {"the inside of a curl", curl, 50, 50, true},
        {"beyond a curl's ends", curl, 85, 50, false},
        {"an L's open side", ell, 60, 40, false},
        {"an L's arm", ell, 15, 50, true},
        {"a bar cut by the edge", cut, 1, 50, true},
        {"above a bar cut by the edge", cut, 1, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> outline = filledOutline(shapeOf(100, 0xC08040, c.shape));
        EXPECT_EQ(outline[static_cast<size_t>(c.y) * 100 + c.x] != 0, c.taken);
    }
    // Grown by a slack of three pixels, and no further.
    const std::vector<uint8_t> grown = grownFlags(filledOutline(shapeOf(100, 0x808890, shoe)), 100, 100, 3);
    EXPECT_TRUE(grown[50 * 100 + 7]);
    EXPECT_FALSE(grown[50 * 100 + 5]);
}

} // namespace
TEST(PixelFiguresTest, WhatTellsAnOutlineIsWhatStandsOutOfItsBodyOrElseItsMiddle)
{
    // A cup: a round body and a thin handle at its right. A plain disc.
    const int side = 100;
    auto flagsOf = [&](const std::function<bool(double, double)>& inside) {
        std::vector<uint8_t> flags(static_cast<size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                flags[static_cast<size_t>(y) * side + x] = inside(x + 0.5, y + 0.5);
        return flags;
    };
    const std::vector<uint8_t> cup = flagsOf([](double x, double y) {
        const double handle = std::hypot(x - 78, y - 50);
        return std::hypot(x - 45, y - 50) <= 30 || (handle >= 10 && handle <= 15 && x > 70);
    });
    const std::vector<uint8_t> disc = flagsOf([](double x, double y) { return std::hypot(x - 50, y - 50) <= 35; });
    auto share = [&](const std::vector<uint8_t>& telling, const std::function<bool(double, double)>& where) {
        int in = 0, all = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (telling[static_cast<size_t>(y) * side + x]) {
                    ++all;
                    in += where(x + 0.5, y + 0.5);
                }
        return all ? double(in) / all : 0.0;
    };
    EXPECT_GT(share(tellingPart(cup, side, side), [](double x, double) { return x > 75; }), 0.8);
    const std::vector<uint8_t> middle = tellingPart(disc, side, side);
    EXPECT_GT(std::count(middle.begin(), middle.end(), 1), 300);
    EXPECT_EQ(share(middle, [](double x, double y) { return std::hypot(x - 50, y - 50) <= 25; }), 1.0);
}

TEST(PixelFiguresTest, AnObjectStandsOutByItsColourAndItsOutlineAgainstTheRingRoundIt)
{
    // Discs on a grey ground: one in the ground's colour, one blue, one blue with a dark rim, and
    // two alike side by side.
    Raster screen;
    screen.width = 500;
    screen.height = 120;
    screen.argb.assign(static_cast<size_t>(500) * 120, 0xFF808080u);
    auto paint = [&](double cx, uint32_t fill, uint32_t rim) {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 500; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - 60);
                if (d <= 30)
                    screen.argb[static_cast<size_t>(y) * 500 + x] = 0xFF000000u | (d > 26 ? rim : fill);
            }
    };
    paint(50, 0x828282, 0x828282);
    paint(150, 0x3060C0, 0x3060C0);
    paint(250, 0x3060C0, 0x101020);
    paint(350, 0xC04040, 0x602020);
    paint(450, 0xC04040, 0x602020);
    const LabPicture lab = labPictureOf(screen);
    const double plain = salienceAt(lab, 50, 60, 30), blue = salienceAt(lab, 150, 60, 30),
                 rimmed = salienceAt(lab, 250, 60, 30);
    EXPECT_LT(plain, 3);
    EXPECT_GT(blue, plain + 20);
    EXPECT_GT(rimmed, blue);
    EXPECT_NEAR(salienceAt(lab, 350, 60, 30), salienceAt(lab, 450, 60, 30), 1e-9);
}

} // namespace PixelFiguresTest
