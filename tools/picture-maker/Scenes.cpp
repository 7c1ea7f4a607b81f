#include "Scenes.h"

#include "Items.h"
#include "PixelFigures.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace FarwanderArt {

using FarwanderData::Item;
using FarwanderData::PlannedItem;
using FarwanderData::ScenePlan;
using FarwanderData::World;

namespace {

struct PlaceKey {
    size_t location;
    bool night;
    bool operator<(const PlaceKey& o) const { return location != o.location ? location < o.location : night < o.night; }
};

// The item's own colour brought into the place's light: a little of the light's cast over it, and
// at night a darker shade, its hue and saturation kept so that it does not turn grey.
Colour harmonised(unsigned rgb, const PlaceColours& c)
{
    const Colour base = hex(rgb);
    Colour lit = mix(base, Colour{base.r * c.light.r, base.g * c.light.g, base.b * c.light.b}, 0.15);
    if (c.night)
        lit = darken(lit, 0.24);
    const double wanted = FarwanderData::hslSaturation(packed(base) & 0xFFFFFF);
    const double now = FarwanderData::hslSaturation(packed(lit) & 0xFFFFFF);
    return now > 0.01 && now < wanted ? saturate(lit, wanted / now) : lit;
}

// The item drawn at its size and turn in its square picture, without a shadow.
Pixels drawTurned(const Item& item, const PlannedItem& placed, const ItemInk& ink)
{
    Canvas canvas(placed.side, placed.side);
    cairo_t* cr = canvas.cr;
    const double scale = placed.size * 0.92 / 100.0;
    cairo_translate(cr, placed.side / 2.0, placed.side / 2.0);
    cairo_rotate(cr, placed.turn * kPi / 180);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -50, -50);
    drawItemShape(cr, item.picture.shape, ink);
    return canvas.pixels();
}

// A soft contact shadow where the item rests, under its lowest part and a little away from the
// light, laid under the item: it sits on its ground rather than floating over it.
Pixels withContactShadow(const Pixels& item, double lightAngle)
{
    int bottom = -1;
    for (int y = item.height - 1; y >= 0 && bottom < 0; --y)
        for (int x = 0; x < item.width; ++x)
            if ((item.at(x, y) >> 24) >= 128) {
                bottom = y;
                break;
            }
    if (bottom < 0)
        return item;
    // The width of what stands on the ground: the solid pixels of its lowest few rows.
    int left = item.width, right = -1;
    for (int y = std::max(0, bottom - 5); y <= bottom; ++y)
        for (int x = 0; x < item.width; ++x)
            if ((item.at(x, y) >> 24) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const double cx = (left + right) / 2.0 + std::cos(lightAngle) * 2, cy = bottom - 0.5;
    const double rx = (right - left) / 2.0 + 4, ry = std::clamp(item.width * 0.035, 2.0, 4.0);
    Pixels out = item;
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d >= 1)
                continue;
            const float s = static_cast<float>(0.38 * (1 - d) * (1 - d));
            const uint32_t p = item.at(x, y);
            const float a = (p >> 24) / 255.0f;
            const float shadow = s * (1 - a);
            const float total = a + shadow;
            if (total <= 0)
                continue;
            auto channel = [&](int shift) {
                const float c = ((p >> shift) & 0xFF) * a + 18.0f * shadow;
                return static_cast<uint32_t>(std::min(255.0f, c / total + 0.5f));
            };
            out.argb[static_cast<size_t>(y) * item.width + x] =
                (static_cast<uint32_t>(std::min(255.0f, total * 255 + 0.5f)) << 24) | (channel(16) << 16) |
                (channel(8) << 8) | channel(0);
        }
    return out;
}

using Flags = std::vector<uint8_t>;
using FarwanderData::filledOutline;
using FarwanderData::grownFlags;

// The mean saturation of the solid pixels of a picture.
double meanSaturation(const Pixels& picture)
{
    double sum = 0;
    int count = 0;
    for (uint32_t pixel : picture.argb)
        if ((pixel >> 24) >= 128) {
            sum += FarwanderData::hslSaturation(pixel & 0xFFFFFF);
            ++count;
        }
    return count ? sum / count : 0;
}

// The mean distance of the item's seen pixels from the ground under them.
double contrastOn(const Pixels& item, const Pixels& ground, const Flags& covered, int x, int y)
{
    double sum = 0;
    int count = 0;
    for (int row = 0; row < item.height; ++row)
        for (int col = 0; col < item.width; ++col) {
            const int gx = x + col, gy = y + row;
            if ((item.at(col, row) >> 24) < 128 || gx < 0 || gy < 0 || gx >= ground.width || gy >= ground.height ||
                covered[static_cast<size_t>(row) * item.width + col])
                continue;
            sum += FarwanderData::labDistance(item.at(col, row) & 0xFFFFFF, ground.at(gx, gy) & 0xFFFFFF);
            ++count;
        }
    return count ? sum / count : 0;
}

std::map<PlaceKey, ScenePlan>& plans()
{
    static std::map<PlaceKey, ScenePlan> cache;
    return cache;
}

} // namespace

const ScenePlan& planOf(const World& world, size_t location, bool night)
{
    auto& cache = plans();
    auto found = cache.find({location, night});
    if (found == cache.end())
        found =
            cache
                .emplace(PlaceKey{location, night}, FarwanderData::planLocation(world, location, night, itemOutlines()))
                .first;
    return found->second;
}

const Pixels& layerOf(const World& world, size_t location, bool night, int layer)
{
    static std::map<std::pair<PlaceKey, int>, Pixels> cache;
    const auto key = std::make_pair(PlaceKey{location, night}, layer);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache
                    .emplace(key,
                             drawPlaceLayer(world.locations.at(location), planOf(world, location, night), layer, night))
                    .first;
    return found->second;
}

const Pixels& groundOf(const World& world, size_t location, bool night)
{
    static std::map<PlaceKey, Pixels> cache;
    auto found = cache.find({location, night});
    if (found == cache.end()) {
        Pixels ground = layerOf(world, location, night, 0);
        composite(ground, layerOf(world, location, night, 1), 0, 0);
        found = cache.emplace(PlaceKey{location, night}, std::move(ground)).first;
    }
    return found->second;
}

namespace {

const PlannedItem* plannedItem(const ScenePlan& plan, const std::string& key)
{
    for (const PlannedItem& candidate : plan.items)
        if (candidate.image == key)
            return &candidate;
    return nullptr;
}

// What stands before the item in its picture's box: the middle layer's things deeper than it.
Pixels nearThings(const World& world, size_t location, bool night, const PlannedItem& placed)
{
    return drawNearThings(world.locations.at(location), planOf(world, location, night), night, placed.depth, placed.x,
                          placed.y, placed.side, placed.side);
}

// Which pixels of the item's picture something before it hides: the front layer or the middle
// layer's things deeper than it.
Flags coveredPixels(const Pixels& front, const Pixels& near, const PlannedItem& placed)
{
    Flags covered(near.argb.size(), 0);
    for (int row = 0; row < near.height; ++row)
        for (int col = 0; col < near.width; ++col) {
            const int x = placed.x + col, y = placed.y + row;
            const bool underFront =
                x >= 0 && y >= 0 && x < front.width && y < front.height && (front.at(x, y) >> 24) >= 128;
            covered[static_cast<size_t>(row) * near.width + col] = underFront || (near.at(col, row) >> 24) >= 128;
        }
    return covered;
}

// The item as its picture shows it: drawn in its colours, brought into the band of contrast with
// the ground under what is seen of it, with its contact shadow where it rests.
Pixels finishedItem(const World& world, size_t location, bool night, const Item& item, const PlannedItem& placed,
                    const Flags& covered)
{
    const ScenePlan& plan = planOf(world, location, night);
    const PlaceColours colours = placeColours(world.locations.at(location), plan, night);
    const Pixels& ground = groundOf(world, location, night);
    ItemInk ink;
    ink.main = harmonised(item.picture.colour, colours);
    ink.accent = harmonised(item.picture.accent, colours);
    ink.light = colours.lightAngle - placed.turn * kPi / 180;
    Pixels drawn = drawTurned(item, placed, ink);
    // Brought into the band of contrast with the ground under it: lighter or darker, never greyer.
    // An item that is to blend in keeps near the band's low end, as close to its ground as is fair.
    Colour groundColour{0.5, 0.5, 0.5};
    {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int row = 0; row < drawn.height; row += 2)
            for (int col = 0; col < drawn.width; col += 2) {
                const int gx = placed.x + col, gy = placed.y + row;
                if (gx >= 0 && gy >= 0 && gx < ground.width && gy < ground.height) {
                    const uint32_t p = ground.at(gx, gy);
                    r += ((p >> 16) & 0xFF) / 255.0;
                    g += ((p >> 8) & 0xFF) / 255.0;
                    b += (p & 0xFF) / 255.0;
                    ++n;
                }
            }
        if (n > 0)
            groundColour = Colour{r / n, g / n, b / n};
    }
    const bool grey = FarwanderData::hslSaturation(item.picture.colour) < FarwanderData::kGreyColour;
    const double low = FarwanderData::kContrastLow + 4;
    const double high = placed.blend ? FarwanderData::kContrastLow + 14 : FarwanderData::kContrastHigh - 4;
    // How far a contrast lies outside the band. An item that melts in steps away from its ground's
    // lightness (lighter on a dark ground, darker on a light one); one that glares steps towards it
    // or takes on a little of the ground's own colour, whichever comes nearer the band. The drawing
    // nearest the band is kept; a colourful item stays colourful (near black or white a colour
    // greys).
    auto outside = [&](double contrast) { return std::max({0.0, low - contrast, contrast - high}); };
    const double groundLightness = 0.3 * groundColour.r + 0.59 * groundColour.g + 0.11 * groundColour.b;
    const double away = groundLightness > 0.5 ? -1 : 1;
    const double step = placed.blend ? 0.05 : 0.08;
    double contrast = contrastOn(drawn, ground, covered, placed.x, placed.y);
    Pixels kept = drawn;
    double keptOutside = outside(contrast);
    for (int round = 0; round < 12 && keptOutside > 0; ++round) {
        std::vector<ItemInk> ways;
        ItemInk lit = ink;
        lit.main = withLightness(ink.main,
                                 std::clamp(lightnessOf(ink.main) + (contrast < low ? away : -away) * step, 0.12, 0.9));
        ways.push_back(lit);
        if (contrast > high) {
            ItemInk nearer = ink;
            nearer.main = mix(ink.main, groundColour, 0.12);
            nearer.accent = mix(ink.accent, groundColour, 0.12);
            ways.push_back(nearer);
        }
        bool moved = false;
        double bestOff = 1e9;
        for (const ItemInk& tried : ways) {
            Pixels redrawn = drawTurned(item, placed, tried);
            if (!grey && meanSaturation(redrawn) < FarwanderData::kMinSaturation + (contrast > high ? 0.005 : 0.02))
                continue;
            const double measured = contrastOn(redrawn, ground, covered, placed.x, placed.y);
            if (outside(measured) < bestOff) {
                bestOff = outside(measured);
                ink = tried;
                drawn = std::move(redrawn);
                contrast = measured;
                moved = true;
            }
        }
        if (!moved)
            break;
        if (bestOff < keptOutside) {
            kept = drawn;
            keptOutside = bestOff;
        }
    }
    drawn = std::move(kept);
    return placed.rests ? withContactShadow(drawn, colours.lightAngle) : drawn;
}

} // namespace

Pixels drawPlacedItem(const World& world, size_t location, bool night, const std::string& key, ItemPicture what)
{
    const Item* item = world.findItem(key);
    const PlannedItem* placed = plannedItem(planOf(world, location, night), key);
    if (!item || !placed)
        return {};
    const Pixels near = nearThings(world, location, night, *placed);
    const Flags covered = coveredPixels(layerOf(world, location, night, 2), near, *placed);
    const Pixels picture = finishedItem(world, location, night, *item, *placed, covered);
    if (what == ItemPicture::Item)
        return picture;
    const int w = picture.width, h = picture.height;
    Pixels out = picture;
    const Flags outline = filledOutline(picture);
    if (what == ItemPicture::Near) {
        // What stands before the item over the item alone (its filled outline and whatever it
        // draws beyond): drawn over the item, it hides it there; in the item's holes it matches the
        // layer beneath it.
        for (size_t i = 0; i < out.argb.size(); ++i)
            out.argb[i] = (picture.argb[i] >> 24) || outline[i] ? near.argb[i] : 0;
        return out;
    }
    // The hit mask: the filled outline and a few pixels round it, less what lies deep under
    // whatever stands before the item (a few pixels on under its edge still take a click).
    const Flags reach = grownFlags(outline, w, h, FarwanderData::kHitSlack);
    Flags open(covered.size());
    for (size_t i = 0; i < covered.size(); ++i)
        open[i] = !covered[i];
    const Flags nearOpen = grownFlags(open, w, h, FarwanderData::kHitSlack);
    for (size_t i = 0; i < out.argb.size(); ++i)
        out.argb[i] = reach[i] && nearOpen[i] ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return out;
}

} // namespace FarwanderArt
