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

// How many pixels on under the front layer's edge an item still takes a click.
constexpr int kMaskSlack = 3;

// The item's own colour brought into the place's light: a little of the light's cast over it, and
// at night a darker shade, its hue and saturation kept so that it does not turn grey.
Colour harmonised(unsigned rgb, const PlaceColours& c)
{
    const Colour base = hex(rgb);
    Colour lit = mix(base, Colour{base.r * c.light.r, base.g * c.light.g, base.b * c.light.b}, 0.15);
    if (c.night)
        lit = darken(lit, 0.12);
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

// A soft shadow of the item's outline falling away from the light, laid under the item.
Pixels withShadow(const Pixels& item, double lightAngle)
{
    Pixels out = item;
    const int dx = static_cast<int>(std::lround(std::cos(lightAngle) * 4)),
              dy = static_cast<int>(std::lround(std::sin(lightAngle) * 3 + 2));
    std::vector<float> shade(item.argb.size(), 0.0f);
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x) {
            float sum = 0;
            int n = 0;
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox) {
                    const int sx = x - dx + ox, sy = y - dy + oy;
                    if (sx >= 0 && sy >= 0 && sx < item.width && sy < item.height)
                        sum += (item.at(sx, sy) >> 24) / 255.0f;
                    ++n;
                }
            shade[static_cast<size_t>(y) * item.width + x] = sum / n * 0.32f;
        }
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const float a = (item.argb[i] >> 24) / 255.0f;
        const float s = shade[i] * (1 - a);
        const float total = a + s;
        if (total <= 0)
            continue;
        auto channel = [&](int shift) {
            const float c = ((item.argb[i] >> shift) & 0xFF) * a + 18.0f * s;
            return static_cast<uint32_t>(std::min(255.0f, c / total + 0.5f));
        };
        out.argb[i] = (static_cast<uint32_t>(std::min(255.0f, total * 255 + 0.5f)) << 24) | (channel(16) << 16) |
                      (channel(8) << 8) | channel(0);
    }
    return out;
}

// Whether the front layer hides the screen point.
bool hidden(const Pixels& front, int x, int y)
{
    return x >= 0 && y >= 0 && x < front.width && y < front.height && (front.at(x, y) >> 24) >= 128;
}

// Whether the front layer hides every point within the slack of the screen point.
bool hiddenAround(const Pixels& front, int x, int y)
{
    for (int oy = -kMaskSlack; oy <= kMaskSlack; ++oy)
        for (int ox = -kMaskSlack; ox <= kMaskSlack; ++ox)
            if (!hidden(front, x + ox, y + oy))
                return false;
    return true;
}

// The mean distance of the item's seen pixels from the ground under them.
double contrastOn(const Pixels& item, const Pixels& ground, const Pixels& front, int x, int y)
{
    double sum = 0;
    int count = 0;
    for (int row = 0; row < item.height; ++row)
        for (int col = 0; col < item.width; ++col) {
            const int gx = x + col, gy = y + row;
            if ((item.at(col, row) >> 24) < 128 || gx < 0 || gy < 0 || gx >= ground.width || gy >= ground.height ||
                hidden(front, gx, gy))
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
        found = cache.emplace(PlaceKey{location, night}, FarwanderData::planLocation(world, location, night)).first;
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

Pixels drawPlacedItem(const World& world, size_t location, bool night, const std::string& key, bool mask)
{
    const Item* item = world.findItem(key);
    const ScenePlan& plan = planOf(world, location, night);
    const PlannedItem* placed = nullptr;
    for (const PlannedItem& candidate : plan.items)
        if (candidate.image == key)
            placed = &candidate;
    if (!item || !placed)
        return {};
    const PlaceColours colours = placeColours(world.locations.at(location), plan, night);
    const Pixels& ground = groundOf(world, location, night);
    const Pixels& front = layerOf(world, location, night, 2);
    ItemInk ink;
    ink.main = harmonised(item->picture.colour, colours);
    ink.accent = harmonised(item->picture.accent, colours);
    ink.light = colours.lightAngle - placed->turn * kPi / 180;
    Pixels drawn = drawTurned(*item, *placed, ink);
    // Brought into the band of contrast with the ground under it: lighter or darker, never greyer.
    const double groundLightness = [&] {
        double sum = 0;
        int n = 0;
        for (int row = 0; row < drawn.height; row += 2)
            for (int col = 0; col < drawn.width; col += 2) {
                const int gx = placed->x + col, gy = placed->y + row;
                if (gx >= 0 && gy >= 0 && gx < ground.width && gy < ground.height) {
                    const uint32_t p = ground.at(gx, gy);
                    sum += (0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF)) / 255.0;
                    ++n;
                }
            }
        return n ? sum / n : 0.5;
    }();
    for (int step = 0; step < 8; ++step) {
        const double contrast = contrastOn(drawn, ground, front, placed->x, placed->y);
        const bool weak = contrast < FarwanderData::kContrastLow + 4;
        const bool glaring = contrast > FarwanderData::kContrastHigh - 4;
        if (!weak && !glaring)
            break;
        const double lightness = lightnessOf(ink.main);
        const double away = groundLightness > 0.5 ? -1 : 1;
        const double shift = (weak ? away : -away) * 0.08;
        const double next = std::clamp(lightness + shift, 0.12, 0.9);
        if (std::fabs(next - lightness) < 1e-3)
            break;
        ink.main = withLightness(ink.main, next);
        drawn = drawTurned(*item, *placed, ink);
    }
    Pixels picture = withShadow(drawn, colours.lightAngle);
    if (!mask)
        return picture;
    // The shadow alone is too faint to take a click; the item's edge over it takes one.
    Pixels out = picture;
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col) {
            const bool solid =
                (picture.at(col, row) >> 24) >= 128 && !hiddenAround(front, placed->x + col, placed->y + row);
            out.argb[static_cast<size_t>(row) * out.width + col] = solid ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    return out;
}

} // namespace FarwanderArt
