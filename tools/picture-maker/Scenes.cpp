#include "Scenes.h"

#include "ItemStrokes.h"
#include "Items.h"
#include "CrowdFigures.h"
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
// layer's things deeper than it, as they show together (two half-clear edges over each other, a
// thing's soft rim under the front layer's darkened corner, hide what neither hides alone).
Flags coveredPixels(const Pixels& front, const Pixels& near, const PlannedItem& placed)
{
    Flags covered(near.argb.size(), 0);
    for (int row = 0; row < near.height; ++row)
        for (int col = 0; col < near.width; ++col) {
            const int x = placed.x + col, y = placed.y + row;
            const int frontAlpha =
                x >= 0 && y >= 0 && x < front.width && y < front.height ? int(front.at(x, y) >> 24) : 0;
            const int nearAlpha = int(near.at(col, row) >> 24);
            covered[static_cast<size_t>(row) * near.width + col] =
                frontAlpha + nearAlpha * (255 - frontAlpha) / 255 >= 128;
        }
    return covered;
}

// The place as the player sees it without its items: the ground and the front layer over it.
const Pixels& screenOf(const World& world, size_t location, bool night)
{
    static std::map<PlaceKey, Pixels> cache;
    auto found = cache.find({location, night});
    if (found == cache.end()) {
        Pixels screen = groundOf(world, location, night);
        composite(screen, layerOf(world, location, night, 2), 0, 0);
        found = cache.emplace(PlaceKey{location, night}, std::move(screen)).first;
    }
    return found->second;
}

// How each thing of the place stands out, measured as the check measures it.
const std::vector<double>& thingSaliences(const World& world, size_t location, bool night)
{
    static std::map<PlaceKey, std::vector<double>> cache;
    auto found = cache.find({location, night});
    if (found == cache.end()) {
        const FarwanderData::LabPicture lab = FarwanderData::labPictureOf(screenOf(world, location, night));
        std::vector<double> saliences;
        for (const FarwanderData::PlannedThing& thing : planOf(world, location, night).things)
            saliences.push_back(FarwanderData::thingSalience(lab, thing, &itemOutlines()));
        found = cache.emplace(PlaceKey{location, night}, std::move(saliences)).first;
    }
    return found->second;
}

// The middle of an item's drawing and how far it reaches from it, as the check takes them.
struct Reach {
    double cx = 0, cy = 0, r = 0;
};

Reach reachOf(const Pixels& picture, int x, int y)
{
    const auto [left, top, right, bottom] = FarwanderData::solidBounds(picture);
    if (right < 0)
        return {};
    const double w = right - left + 1, h = bottom - top + 1;
    return {x + (left + right + 1) / 2.0, y + (top + bottom + 1) / 2.0, (w + h) / 2 * 0.9 / 2};
}

// The median salience of the things of an item's size about it (within three of its sizes), or
// of the place's things of its size when few stand about it.
double localThingSalience(const World& world, size_t location, bool night, const PlannedItem& placed)
{
    const ScenePlan& plan = planOf(world, location, night);
    const std::vector<double>& saliences = thingSaliences(world, location, night);
    const Pixels& front = layerOf(world, location, night, 2);
    const double cx = placed.x + placed.side / 2.0, cy = placed.y + placed.side / 2.0, extent = placed.size * 0.92 * 0.8;
    std::vector<double> near, all;
    for (size_t k = 0; k < plan.things.size(); ++k) {
        const FarwanderData::PlannedThing& thing = plan.things[k];
        const FarwanderData::Box box = FarwanderData::thingDrawnBox(thing, &itemOutlines());
        const double size = (box.w + box.h) / 2 * 0.9;
        const int tx = static_cast<int>(thing.x), ty = static_cast<int>(thing.y);
        if (size < extent * 0.5 || size > extent * 2 ||
            (tx >= 0 && ty >= 0 && tx < front.width && ty < front.height && (front.at(tx, ty) >> 24) >= 128))
            continue;
        all.push_back(saliences[k]);
        if (std::hypot(thing.x - cx, thing.y - cy) < placed.size * 3)
            near.push_back(saliences[k]);
    }
    if (all.empty())
        return 1e9;
    // No more than the place's median thing either, so that its items together stand out no more
    // than its things.
    const double level = FarwanderData::spreadOf(all).median;
    return near.size() >= 4 ? std::min(level, FarwanderData::spreadOf(near).median) : level;
}

// How the item stands out where it lies: drawn over the place, under what stands before it and
// the front layer, measured as the check measures it.
double itemSalience(const World& world, size_t location, bool night, const PlannedItem& placed, const Pixels& picture,
                    const Pixels& near)
{
    const Reach reach = reachOf(picture, placed.x, placed.y);
    if (reach.r <= 0)
        return 0;
    const Pixels& screen = screenOf(world, location, night);
    const Pixels& front = layerOf(world, location, night, 2);
    const int margin = static_cast<int>(std::ceil(reach.r * 1.7)) + 2;
    const int x0 = std::max(0, static_cast<int>(reach.cx) - margin), y0 = std::max(0, static_cast<int>(reach.cy) - margin);
    const int x1 = std::min(screen.width, static_cast<int>(reach.cx) + margin),
              y1 = std::min(screen.height, static_cast<int>(reach.cy) + margin);
    Pixels window;
    window.width = x1 - x0;
    window.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            window.argb.push_back(screen.at(x, y));
    Pixels over = near;
    const Flags outline = filledOutline(picture);
    for (size_t i = 0; i < over.argb.size(); ++i)
        over.argb[i] = (picture.argb[i] >> 24) || outline[i] ? near.argb[i] : 0;
    composite(window, picture, placed.x - x0, placed.y - y0);
    composite(window, over, placed.x - x0, placed.y - y0);
    Pixels frontPart;
    frontPart.width = window.width;
    frontPart.height = window.height;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            frontPart.argb.push_back(front.at(x, y));
    composite(window, frontPart, 0, 0);
    return FarwanderData::salienceAt(FarwanderData::labPictureOf(window), reach.cx - x0, reach.cy - y0, reach.r);
}

// An item being finished: drawn in its colours in the place's light, brought into the band of
// contrast with the ground under what is seen of it, with its contact shadow where it rests; then
// taking on the colours about it until it stands out no more than the things of its size about
// it. It keeps the best drawing so far and how much that stands out.
class ItemFinish {
public:
    ItemFinish(const World& world, size_t location, bool night, const Item& item, const PlannedItem& placed,
               Flags covered, Pixels near)
        : m_World(world), m_Location(location), m_Night(night), m_Item(item), m_Placed(placed),
          m_Covered(std::move(covered)), m_Near(std::move(near)), m_Plan(planOf(world, location, night)),
          m_Colours(placeColours(world.locations.at(location), m_Plan, night)), m_Ground(groundOf(world, location, night)),
          m_Grey(FarwanderData::hslSaturation(item.picture.colour) < FarwanderData::kGreyColour),
          m_Dark(lightnessOf(hex(item.picture.colour)) < kDarkItem), m_Gleams(night && item.picture.shines)
    {
        const Pixels& front = layerOf(world, location, night, 2);
        m_UnderFront.assign(m_Covered.size(), 0);
        for (int row = 0; row < m_Near.height; ++row)
            for (int col = 0; col < m_Near.width; ++col) {
                const int x = placed.x + col, y = placed.y + row;
                m_UnderFront[static_cast<size_t>(row) * m_Near.width + col] =
                    x >= 0 && y >= 0 && x < front.width && y < front.height && (front.at(x, y) >> 24) >= 128;
            }
        m_Ink.main = placeInk(item.picture.colour, m_Colours);
        m_Ink.accent = placeInk(item.picture.accent, m_Colours);
        m_OwnLight = lightnessOf(m_Ink.main);
        m_Ink.light = m_Colours.lightAngle - placed.turn * kPi / 180;
        Pixels drawn = render(m_Ink);
        // Where the night greys such an item's colour towards dull, the shine on it is what still
        // tells gold or glass: it is laid on after the light.
        m_OwnHue = ownHueOf(item.picture.colour);
        if (m_Gleams && ownColourIn(drawn) < kDullGleam) {
            m_ShineAfterLight = true;
            drawn = render(m_Ink);
        }
        m_GroundColour = groundColourUnder(drawn);
        m_DimGround = m_Night && lightnessOf(m_GroundColour) < kDimGround;
        intoBand(drawn);
        // In a dim spot at night an item little lighter than its ground is a blob: its dark outline
        // vanishes into the ground. A faint rim of light keeps its contour, and its small parts (a
        // stalk, a leaf), to a closer look.
        if (m_DimGround && m_Ink.rim == 0 && lightnessOf(m_Ink.main) < lightnessOf(m_GroundColour) + kNearGround) {
            ItemInk rimmed = m_Ink;
            rimmed.rim = kDimRim;
            Pixels redrawn = render(rimmed);
            const double was = contrastOf(drawn), now = contrastOf(redrawn);
            if (now >= std::max(was, kBandLow) && contrastBesideFront(redrawn) >= kBandLow &&
                now <= FarwanderData::kContrastHigh - 4) {
                m_Ink = rimmed;
                drawn = std::move(redrawn);
            }
        }
        m_Best = finished(drawn);
        m_Salience = itemSalience(m_World, m_Location, m_Night, m_Placed, m_Best, m_Near);
        m_OwnColour = ownColourIn(drawn);
    }

    const Pixels& picture() const { return m_Best; }
    const PlannedItem& placed() const { return m_Placed; }
    double salience() const { return m_Salience; }

    // Takes the colours about it until it stands out no more than wanted, keeping within the band
    // of contrast and colourful: each step takes a little more of the ground's colour, comes a
    // little nearer its lightness and softens its outline. Where the band stops that short (in the
    // dark, where the things about it are dim), other blends are tried: more or less of the
    // ground's colour and lightness, with a soft outline; further ones when asked. The outline is
    // never softened below what the things about it keep, nor the colour taken wholly from the
    // ground: an item drawn so reads as see-through glass, as a fault of the picture, not as hidden.
    void blend(double wanted, bool further)
    {
        for (int round = 1; round <= 8 && m_Salience > wanted; ++round)
            if (!keepIfLess(blended(0.06 * round, std::min(0.6, 0.06 * round), std::max(0.2, m_Ink.outline - 0.04 * round))))
                break;
        const std::vector<double> colourShares = further ? std::vector<double>{0.1, 0.25, 0.4, 0.55}
                                                         : std::vector<double>{0.1, 0.25, 0.4};
        const std::vector<double> lightShares = further ? std::vector<double>{-0.35, -0.2, 0.15, 0.35, 0.55, 0.75}
                                                        : std::vector<double>{-0.2, 0.15, 0.35};
        for (double colourShare : colourShares)
            for (double lightShare : lightShares)
                for (double outline : further ? std::vector<double>{0.3, 0.2} : std::vector<double>{0.3})
                    if (m_Salience > wanted)
                        keepIfLess(blended(colourShare, lightShare, outline));
    }

private:
    // Drawn in the light that falls where it lies, as the things about it are. By night the shine
    // on an item told by its gleam that the dark greys is laid on after that light: the little light
    // there is glints on gold and glass, where it only dims a cloth.
    Pixels render(const ItemInk& ink) const
    {
        std::vector<ItemStrokes::KeptGlint> glints;
        if (m_ShineAfterLight)
            ItemStrokes::keptGlints = &glints;
        Pixels out = drawTurned(m_Item, m_Placed, ink);
        ItemStrokes::keptGlints = nullptr;
        lightPicture(out, m_World.locations.at(m_Location), m_Plan, m_Placed.x, m_Placed.y);
        if (glints.empty())
            return out;
        Canvas canvas(out.width, out.height);
        for (const ItemStrokes::KeptGlint& glint : glints) {
            cairo_set_matrix(canvas.cr, &glint.matrix);
            cairo_new_path(canvas.cr);
            ellipse(canvas.cr, glint.x, glint.y, glint.rx, glint.ry);
            source(canvas.cr, kMoonShine, glint.alpha * kNightShine);
            cairo_fill(canvas.cr);
        }
        Pixels shine = canvas.pixels();
        // Only on the item itself: a glint that a recipe lays over its edge ends there.
        for (size_t i = 0; i < shine.argb.size(); ++i) {
            const uint32_t alpha = ((shine.argb[i] >> 24) * (out.argb[i] >> 24) + 127) / 255;
            shine.argb[i] = (alpha << 24) | (shine.argb[i] & 0xFFFFFFu);
        }
        composite(out, shine, 0, 0);
        return out;
    }

    Pixels finished(const Pixels& picture) const
    {
        return m_Placed.rests ? withContactShadow(picture, m_Colours.lightAngle) : picture;
    }

    double contrastOf(const Pixels& drawn) const
    {
        return contrastOn(drawn, m_Ground, m_Covered, m_Placed.x, m_Placed.y);
    }

    // The same over all of it but what the front layer hides, the things before it too: a rim that
    // shows mostly between them must not carry the item's contrast alone.
    double contrastBesideFront(const Pixels& drawn) const
    {
        return contrastOn(drawn, m_Ground, m_UnderFront, m_Placed.x, m_Placed.y);
    }

    Colour groundColourUnder(const Pixels& drawn) const
    {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int row = 0; row < drawn.height; row += 2)
            for (int col = 0; col < drawn.width; col += 2) {
                const int gx = m_Placed.x + col, gy = m_Placed.y + row;
                if (gx >= 0 && gy >= 0 && gx < m_Ground.width && gy < m_Ground.height) {
                    const uint32_t p = m_Ground.at(gx, gy);
                    r += ((p >> 16) & 0xFF) / 255.0;
                    g += ((p >> 8) & 0xFF) / 255.0;
                    b += (p & 0xFF) / 255.0;
                    ++n;
                }
            }
        return n > 0 ? Colour{r / n, g / n, b / n} : Colour{0.5, 0.5, 0.5};
    }

    // Brought into the band of contrast with the ground under it, never greyer. A colourful item
    // keeps its colour in the dark too; a pale colour in the dark greys, so it is taken a little
    // deeper as well. An item outside the band tries each round a step lighter and a step darker
    // and every lightness from dark to light, each also richer by a few degrees and with a softer or
    // a stronger outline, and one that glares a step towards its ground's colour; it keeps the one
    // that brings it nearest the band, as long as one brings it nearer.
    // A dark item (a black hat, a dark boot) is never lifted far above its own lightness to get
    // there: lifted grey, with its inner shading and its band, it reads as an empty glass. It meets
    // the band by a rim of light round its parts instead, as one in a dim spot at night may too.
    void intoBand(Pixels& drawn)
    {
        const double highest =
            m_Dark ? std::max(lightnessOf(hex(m_Item.picture.colour)), m_OwnLight) + kDarkLift : 0.9;
        std::vector<double> rims = {m_Ink.rim};
        if (m_Dark)
            for (double rim : {0.3, 0.45, 0.6})
                if (rim > m_Ink.rim)
                    rims.push_back(rim);
        const double low = kBandLow, high = FarwanderData::kContrastHigh - 4;
        auto outside = [&](double contrast) { return std::max({0.0, low - contrast, contrast - high}); };
        for (int round = 0; round < 10 && !m_Grey && meanSaturation(drawn) < FarwanderData::kMinSaturation + 0.03;
             ++round) {
            m_Ink.main = saturate(
                withLightness(m_Ink.main, std::max(0.4, lightnessOf(m_Ink.main) - (m_Night ? 0.06 : 0))), 1.2);
            m_Ink.accent = saturate(m_Ink.accent, 1.15);
            drawn = render(m_Ink);
        }
        double contrast = contrastOf(drawn);
        double off = outside(contrast);
        const ItemInk before = m_Ink;
        const Pixels beforeDrawn = drawn;
        nearerBand(drawn, highest, rims, contrast, off, outside, high);
        // A dark item that no rim brings into the band (a spider of thin legs) is lifted after all;
        // so is one whose rim shows mostly where something stands before it.
        if (highest < 0.9 && (off > 0 || contrastBesideFront(drawn) < kBandLow)) {
            m_Ink = before;
            drawn = beforeDrawn;
            contrast = contrastOf(drawn);
            off = outside(contrast);
            nearerBand(drawn, 0.9, {m_Ink.rim}, contrast, off, outside, high);
        }
    }

    template <typename Outside>
    void nearerBand(Pixels& drawn, double highest, const std::vector<double>& rims, double& contrast, double& off,
                    const Outside& outside, double high)
    {
        constexpr double kStep = 0.07;
        for (int round = 0; round < 20 && off > 0; ++round) {
            std::vector<ItemInk> ways;
            const double lightness = lightnessOf(m_Ink.main);
            std::vector<double> lightnesses = {lightness - kStep, lightness + kStep};
            for (double to = 0.12; to <= 0.9; to += 0.08)
                lightnesses.push_back(to);
            for (double to : lightnesses)
                for (double richer : {1.0, 1.3, 1.8, 2.4})
                    for (double rim : rims)
                        for (double outline : {m_Ink.outline, 0.15, 0.85}) {
                            // A rim stands in place of the outline: one outline is enough with it.
                            if (rim > 0 && outline != m_Ink.outline)
                                continue;
                            to = std::clamp(to, 0.12, std::min(0.9, highest));
                            if (std::fabs(to - lightness) < 1e-3 && richer == 1.0 && outline == m_Ink.outline &&
                                rim == m_Ink.rim)
                                continue;
                            ItemInk lit = m_Ink;
                            lit.main = saturate(withLightness(m_Ink.main, to), richer);
                            lit.accent = saturate(m_Ink.accent, std::sqrt(richer));
                            lit.outline = outline;
                            lit.rim = rim;
                            ways.push_back(lit);
                        }
            if (contrast > high) {
                ItemInk nearer = m_Ink;
                nearer.main = mix(m_Ink.main, m_GroundColour, 0.12);
                nearer.accent = mix(m_Ink.accent, m_GroundColour, 0.12);
                ways.push_back(nearer);
            }
            bool nearerBand = false;
            for (const ItemInk& tried : ways) {
                Pixels redrawn = render(tried);
                if (!m_Grey &&
                    meanSaturation(redrawn) < FarwanderData::kMinSaturation + (contrast > high ? 0.005 : 0.02))
                    continue;
                const double measured = contrastOf(redrawn);
                if (outside(measured) < off) {
                    off = outside(measured);
                    m_Ink = tried;
                    drawn = std::move(redrawn);
                    contrast = measured;
                    nearerBand = true;
                }
            }
            if (!nearerBand)
                break;
        }
    }

    // A blend takes hue and colourfulness from the ground and comes a little towards its lightness,
    // but is never lifted far above the item's own lightness: a black hat on a pale cloth stays a
    // dark hat, a blue teapot a mid blue. Lifted out of its band, a dark item keeps its inner
    // shading over a pale fill and reads as see-through glass. Taken darker (into a dim corner) it
    // reads as shadowed, which the things about it are too.
    ItemInk blended(double colourShare, double lightShare, double outline) const
    {
        const double groundLight = lightnessOf(m_GroundColour);
        const double now = lightnessOf(m_Ink.main);
        const double high = std::max(m_OwnLight, now) + kOwnBand;
        ItemInk tried = m_Ink;
        tried.main = mix(m_Ink.main, m_GroundColour, colourShare);
        tried.main = withLightness(
            tried.main,
            std::clamp(std::min(lightnessOf(tried.main) + (groundLight - lightnessOf(tried.main)) * lightShare, high),
                       0.1, 0.92));
        const double accentLight = lightnessOf(m_Ink.accent);
        tried.accent = mix(m_Ink.accent, m_GroundColour, colourShare);
        tried.accent = withLightness(tried.accent, std::min(lightnessOf(tried.accent), accentLight + kOwnBand));
        tried.outline = outline;
        // A rim softens as an outline does, to no less than half.
        if (m_Ink.rim > 0)
            tried.rim = m_Ink.rim * std::clamp(outline / std::max(m_Ink.outline, 0.2), 0.5, 1.0);
        return tried;
    }

    // How far a blend may lift an item's lightness above its own.
    static constexpr double kOwnBand = 0.04;
    // An item whose own colour is darker than this is a dark item; it is lifted no more than
    // kDarkLift above its own lightness to meet the band.
    static constexpr double kDarkItem = 0.3;
    static constexpr double kDarkLift = 0.14;
    // A ground darker than this at night is a dim spot; an item there is drawn with a rim this light.
    static constexpr double kDimGround = 0.2;
    static constexpr double kDimRim = 0.22;
    // How little lighter than its ground such an item is when its outline no longer shows.
    static constexpr double kNearGround = 0.12;

    // Whether a drawing keeps to the band and its colour; if so, it is kept when it stands out less.
    bool keepIfLess(const ItemInk& tried)
    {
        Pixels redrawn = render(tried);
        if ((!m_Grey && meanSaturation(redrawn) < FarwanderData::kMinSaturation + 0.015) ||
            contrastOf(redrawn) < kBandLow || (tried.rim > 0 && contrastBesideFront(redrawn) < kBandLow) ||
            !keepsOwnColour(redrawn))
            return false;
        Pixels picture = finished(redrawn);
        const double salience = itemSalience(m_World, m_Location, m_Night, m_Placed, picture, m_Near);
        if (salience < m_Salience) {
            m_Salience = salience;
            m_Best = std::move(picture);
        }
        return true;
    }

    // The way of an item's own colour in CIE Lab's colour plane (a unit step), none for a grey.
    static std::pair<double, double> ownHueOf(unsigned colour)
    {
        const FarwanderData::Lab lab = FarwanderData::labOf(colour);
        const double chroma = std::hypot(lab.a, lab.b);
        return chroma < 1e-6 ? std::make_pair(0.0, 0.0) : std::make_pair(lab.a / chroma, lab.b / chroma);
    }

    // How much of the item's own colour what is seen of a drawing shows: the mean of its seen
    // pixels' colourfulness along the item's own hue (Lab chroma; a part of another colour, a
    // medal's blue ribbon, adds nothing).
    double ownColourIn(const Pixels& drawn) const
    {
        const FarwanderData::LabPicture lab = FarwanderData::labPictureOf(drawn);
        double sum = 0;
        int n = 0;
        for (size_t i = 0; i < drawn.argb.size(); ++i)
            if ((drawn.argb[i] >> 24) >= 250 && !m_Covered[i]) {
                sum += std::max(0.0, lab.a[i] * m_OwnHue.first + lab.b[i] * m_OwnHue.second);
                ++n;
            }
        return n > 0 ? sum / n : 0;
    }

    // By night an item told by its gleam keeps its own colour where it takes on the colours about
    // it: a gold greyed to its ground's khaki reads as a log's cut end, a green glass bottle taken
    // to the colours about it as part of the bag beside it. It keeps no less than a gleam needs (or
    // all it had, if less) and comes nearer its ground by its lightness and outline instead.
    bool keepsOwnColour(const Pixels& drawn) const
    {
        if (!m_Gleams || m_Grey)
            return true;
        return ownColourIn(drawn) >= std::min(m_OwnColour, kGleamColour);
    }

    // How much of its own colour (Lab chroma along its hue) an item told by its gleam keeps by night;
    // below how much, drawn in the night's light, its shine is laid on after that light.
    static constexpr double kGleamColour = 12;
    static constexpr double kDullGleam = 18;
    // How strongly the shine on such an item shows after the night's light, of its strength by day,
    // and in what light.
    static constexpr double kNightShine = 0.7;
    static constexpr Colour kMoonShine{0.86, 0.9, 1.0};

    // The least contrast the finishing keeps to: a little inside the check's band.
    static constexpr double kBandLow = FarwanderData::kContrastLow + 1.5;

    const World& m_World;
    size_t m_Location;
    bool m_Night;
    const Item& m_Item;
    const PlannedItem& m_Placed;
    Flags m_Covered;
    Flags m_UnderFront; // the pixels of its picture that the front layer hides
    Pixels m_Near;
    const ScenePlan& m_Plan;
    PlaceColours m_Colours;
    const Pixels& m_Ground;
    bool m_Grey;
    bool m_Dark; // its own colour is dark (a black hat)
    bool m_DimGround = false; // it lies in a dim spot at night
    bool m_Gleams; // it is told by its gleam, and it is night
    bool m_ShineAfterLight = false; // its glints are laid on after the night's light
    ItemInk m_Ink;
    Colour m_GroundColour;
    std::pair<double, double> m_OwnHue{0, 0}; // the way of its own colour in Lab's colour plane
    double m_OwnColour = 0; // how much of its own colour it shows before taking on its ground's
    double m_OwnLight = 0.5; // the lightness of its own colour in the place's light
    Pixels m_Best;
    double m_Salience = 0;
};

// The median salience of the place's things of its items' scale that a player sees (not behind
// the front layer nor under an item), measured as the check measures it.
double levelThingSalience(const World& world, size_t location, bool night, const std::vector<ItemFinish>& items)
{
    const ScenePlan& plan = planOf(world, location, night);
    const std::vector<double>& saliences = thingSaliences(world, location, night);
    const Pixels& front = layerOf(world, location, night, 2);
    std::vector<double> extents;
    std::vector<FarwanderData::Box> boxes;
    for (const ItemFinish& item : items) {
        const Reach reach = reachOf(item.picture(), item.placed().x, item.placed().y);
        extents.push_back(reach.r * 2);
        boxes.push_back({double(item.placed().x), double(item.placed().y), double(item.placed().side),
                         double(item.placed().side)});
    }
    const double scale = FarwanderData::spreadOf(extents).median;
    std::vector<double> seen;
    for (size_t k = 0; k < plan.things.size(); ++k) {
        const FarwanderData::PlannedThing& thing = plan.things[k];
        const FarwanderData::Box box = FarwanderData::thingDrawnBox(thing, &itemOutlines());
        const double size = (box.w + box.h) / 2 * 0.9;
        const int tx = static_cast<int>(thing.x), ty = static_cast<int>(thing.y);
        bool hidden = tx >= 0 && ty >= 0 && tx < front.width && ty < front.height && (front.at(tx, ty) >> 24) >= 128;
        for (const FarwanderData::Box& item : boxes)
            hidden = hidden || item.contains(thing.x, thing.y);
        if (!hidden && size >= scale * 0.5 && size <= scale * 2)
            seen.push_back(saliences[k]);
    }
    return seen.empty() ? 1e9 : FarwanderData::spreadOf(seen).median;
}

// Every item of a place's form, finished together: each first takes the colours about it until
// it stands out no more than the things of its size about it; then, while the median item still
// stands out more than the median thing of the place, the items that stand out most blend further.
// An item whose telling part stays in sight blends as every other does: its part is plain to a
// careful look, not to a glance.
// By night they aim lower still: what little light there is shows them no better than their
// neighbours, and a first look over the dim picture passes them by.
const std::map<std::string, Pixels>& finishedItems(const World& world, size_t location, bool night)
{
    static std::map<PlaceKey, std::map<std::string, Pixels>> cache;
    auto found = cache.find({location, night});
    if (found != cache.end())
        return found->second;
    const ScenePlan& plan = planOf(world, location, night);
    const double aim = night ? 0.75 : 1.0;
    std::vector<ItemFinish> items;
    items.reserve(plan.items.size());
    for (const PlannedItem& placed : plan.items) {
        const Item* item = world.findItem(placed.image);
        if (!item)
            continue;
        Pixels near = nearThings(world, location, night, placed);
        Flags covered = coveredPixels(layerOf(world, location, night, 2), near, placed);
        items.emplace_back(world, location, night, *item, placed, std::move(covered), std::move(near));
        items.back().blend(localThingSalience(world, location, night, placed) * 0.85 * aim, false);
    }
    const double things = levelThingSalience(world, location, night, items);
    auto median = [&items] {
        std::vector<double> saliences;
        for (const ItemFinish& item : items)
            saliences.push_back(item.salience());
        return FarwanderData::spreadOf(saliences).median;
    };
    for (int round = 0; round < 5 && !items.empty() && median() > things * 0.95 * aim; ++round) {
        std::vector<ItemFinish*> order;
        for (ItemFinish& item : items)
            order.push_back(&item);
        std::sort(order.begin(), order.end(),
                  [](const ItemFinish* a, const ItemFinish* b) { return a->salience() > b->salience(); });
        for (ItemFinish* item : order)
            if (item->salience() > things * 0.95 * aim && median() > things * 0.95 * aim)
                item->blend(things * 0.9 * aim, true);
    }
    std::map<std::string, Pixels> pictures;
    for (const ItemFinish& item : items)
        pictures.emplace(item.placed().image, item.picture());
    return cache.emplace(PlaceKey{location, night}, std::move(pictures)).first->second;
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
    const auto& pictures = finishedItems(world, location, night);
    auto known = pictures.find(key);
    if (known == pictures.end())
        return {};
    const Pixels& picture = known->second;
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
