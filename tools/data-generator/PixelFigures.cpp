/*
 * Measures pictures pixel by pixel and turns the measures into fault lines and report lines.
 * Colours are compared in Lab; shapes are handled as flags, one byte per pixel, row by row, which
 * are grown, shrunk, filled and turned into small bit pictures for comparison. levelFigures brings
 * these together for the items of one level, and its result goes on to levelFaults, searchFaults
 * and describeFigures, while coverFaults and describeCover take the results of all levels at once.
 * Scale, salience, neighbours and mask holes are read by the later functions but not set by
 * levelFigures, so the caller has to fill them in between. A pixel counts as solid from an alpha
 * of 128 on.
 */
#include "PixelFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace FarwanderData {

namespace {

// The light of an sRGB channel's byte, from a table made once.
double linear(uint32_t byte)
{
    // A static local is built on the first call only, so the 256 powers are not worked out again
    // for each pixel.
    static const std::vector<double> table = [] {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            // The sRGB curve has a straight piece near black. Byte 10 is 0.0392 and takes it,
            // giving about 0.0030; byte 11 is 0.0431 and already takes the power.
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    // The mask lets callers pass a shifted colour without cutting off the higher channels first.
    return table[byte & 0xFF];
}

// The cube root is too steep near zero, so a straight line takes over there. The two pieces meet
// without a step: at 216/24389 both give 6/29. Zero gives 16/116, which labOf turns into a
// lightness of 0.
double labCurve(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}

} // namespace

Lab labOf(uint32_t rgb)
{
    // Alpha plays no part: linear() keeps only the lowest byte of what it is given, so bits above
    // the red channel are dropped.
    const double r = linear(rgb >> 16), g = linear(rgb >> 8), b = linear(rgb);
    // sRGB to XYZ under D65, over the white point.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    // The three weights add up to 1, the white point's own value, so no division is needed as it
    // is for x and z.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The straight distance between the two colours in Lab. Black and white are about 100 apart, which
// gives the scale for the contrast bounds.
double labDistance(uint32_t a, uint32_t b)
{
    const Lab p = labOf(a), q = labOf(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

SolidBounds solidBounds(const Raster& picture)
{
    // The bounds start inside out, so the first solid pixel sets all of them. A picture without a
    // solid pixel keeps them that way, which callers have to test for. Right and bottom are the
    // last solid column and row, so a width is right - left + 1.
    SolidBounds b{picture.width, picture.height, -1, -1};
    for (int row = 0; row < picture.height; ++row)
        for (int col = 0; col < picture.width; ++col)
            if ((picture.at(col, row) >> 24) >= 128) {
                b.left = std::min(b.left, col);
                b.right = std::max(b.right, col);
                b.top = std::min(b.top, row);
                b.bottom = std::max(b.bottom, row);
            }
    return b;
}

// Keeps each Lab channel in an array of its own, converted once, so that salienceAt can be asked
// for many places without converting colours again.
LabPicture labPictureOf(const Raster& picture)
{
    LabPicture out;
    out.width = picture.width;
    out.height = picture.height;
    const size_t n = picture.argb.size();
    out.l.resize(n);
    out.a.resize(n);
    out.b.resize(n);
    // The outermost pixels keep a change of 0, because the difference below needs a neighbour on
    // both sides.
    out.change.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Lab lab = labOf(picture.argb[i] & 0xFFFFFF);
        out.l[i] = static_cast<float>(lab.l);
        out.a[i] = static_cast<float>(lab.a);
        out.b[i] = static_cast<float>(lab.b);
    }
    const int w = picture.width, h = picture.height;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            // Half the difference between the two neighbours, so the lightness change per pixel:
            // neighbours of 40 and 60 give 10.
            const float dx = (out.l[i + 1] - out.l[i - 1]) / 2, dy = (out.l[i + w] - out.l[i - w]) / 2;
            out.change[i] = std::sqrt(dx * dx + dy * dy);
        }
    return out;
}

// Compares the mean colour of a disc with that of the ring round it and adds how busy the disc is.
// With r = 10 the disc reaches 8 pixels, the ring runs from 10 to 16, and the lightness change is
// averaged within 10.
double salienceAt(const LabPicture& picture, double cx, double cy, double r)
{
    double inner[3] = {0, 0, 0}, ring[3] = {0, 0, 0}, change = 0;
    int innerCount = 0, ringCount = 0, changeCount = 0;
    // Only the box round the ring is visited, clipped to the picture, so a place near the edge is
    // judged by the pixels that exist.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - r * 1.6))),
              x1 = std::min(picture.width - 1, static_cast<int>(std::ceil(cx + r * 1.6)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - r * 1.6))),
              y1 = std::min(picture.height - 1, static_cast<int>(std::ceil(cy + r * 1.6)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / std::max(r, 1.0);
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            // The band between 0.8 and 1 belongs to neither mean, so pixels at the rim, where both
            // sides mix, do not pull the two colours together.
            if (d <= 0.8) {
                inner[0] += picture.l[i];
                inner[1] += picture.a[i];
                inner[2] += picture.b[i];
                ++innerCount;
            } else if (d >= 1 && d <= 1.6) {
                ring[0] += picture.l[i];
                ring[1] += picture.a[i];
                ring[2] += picture.b[i];
                ++ringCount;
            }
            // A test of its own and not another else, since the pixels of the inner disc and of
            // the band count for the change as well.
            if (d <= 1) {
                change += picture.change[i];
                ++changeCount;
            }
        }
    // With the disc or the ring wholly outside the picture there is nothing to compare, and the
    // division below would be by zero.
    if (innerCount == 0 || ringCount == 0)
        return 0;
    double distance = 0;
    for (int c = 0; c < 3; ++c) {
        const double delta = inner[c] / innerCount - ring[c] / ringCount;
        distance += delta * delta;
    }
    // The mean change weighs four times: colours 12 apart with a mean change of 2 give 12 + 8 =
    // 20.
    return std::sqrt(distance) + 4 * change / std::max(changeCount, 1);
}

double hslSaturation(uint32_t rgb)
{
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    // Greys leave here. This also keeps black and white from the divisions below, where their
    // divisor would be 0.
    if (high - low < 1e-9)
        return 0;
    // The divisor is the largest spread possible at this lightness. For 200, 100, 100 the
    // lightness is above one half, so it is 100 / (510 - 300), about 0.48.
    return l <= 0.5 ? (high - low) / (high + low) : (high - low) / (2 - high - low);
}

// Sets every pixel within the radius of a set one. The result goes to a second array, for
// otherwise freshly set pixels would grow in their turn. The work rises with the square of the
// radius for each set pixel, so large radii go through squaredDistances instead.
std::vector<uint8_t> grownFlags(const std::vector<uint8_t>& flags, int width, int height, int radius)
{
    std::vector<uint8_t> out(flags.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!flags[static_cast<size_t>(y) * width + x])
                continue;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius && x + dx >= 0 && y + dy >= 0 && x + dx < width &&
                        y + dy < height)
                        out[static_cast<size_t>(y + dy) * width + x + dx] = 1;
        }
    return out;
}

namespace {

// Flags shrunk by a disc of the radius: a pixel stays set when every pixel within it is set
// (beyond the picture counts as clear).
std::vector<uint8_t> shrunkFlags(const std::vector<uint8_t>& flags, int width, int height, int radius)
{
    // Shrinking the set pixels is the same as growing the clear ones, so grownFlags does the work
    // on the inverted flags.
    std::vector<uint8_t> clear(flags.size());
    for (size_t i = 0; i < flags.size(); ++i)
        clear[i] = !flags[i];
    std::vector<uint8_t> out = grownFlags(clear, width, height, radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& flag = out[static_cast<size_t>(y) * width + x];
            // Growing sees no clear pixels beyond the picture, so the band along the edge that
            // they would reach is cleared by hand.
            const bool edge = x < radius || y < radius || x >= width - radius || y >= height - radius;
            flag = !flag && !edge;
        }
    return out;
}

// Flags with their holes filled: every clear pixel that the border cannot reach through clear
// pixels is set.
std::vector<uint8_t> holesFilled(const std::vector<uint8_t>& flags, int width, int height)
{
    std::vector<uint8_t> outside(flags.size(), 0);
    std::vector<int> todo;
    // A pixel is marked when it is put on the list and not when it is taken off, so none is listed
    // twice.
    auto visit = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * width + x;
        if (!flags[i] && !outside[i]) {
            outside[i] = 1;
            todo.push_back(static_cast<int>(i));
        }
    };
    // The flood starts from every clear pixel of the border. It moves only sideways, up and down,
    // so two set pixels that touch at a corner already hold it back.
    for (int x = 0; x < width; ++x) {
        visit(x, 0);
        visit(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        visit(0, y);
        visit(width - 1, y);
    }
    // An explicit list takes the place of recursion, whose depth could grow with the number of
    // clear pixels.
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % width, y = i / width;
        if (x > 0)
            visit(x - 1, y);
        if (x + 1 < width)
            visit(x + 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < height)
            visit(x, y + 1);
    }
    std::vector<uint8_t> out(flags.size());
    // Set pixels are never marked as outside, so they stay set and only the enclosed clear ones
    // are added.
    for (size_t i = 0; i < flags.size(); ++i)
        out[i] = !outside[i];
    return out;
}

// The squared distance along a line of every cell to the nearest set cell, from each cell's own
// value (0 where set, very large where clear): the lower envelope of the parabolas rooted at the
// cells, found in one pass.
void squaredDistancesAlong(const std::vector<int64_t>& values, std::vector<int64_t>& out)
{
    // The caller has to give out the same length as values; it is written by index and not resized
    // here.
    const int n = static_cast<int>(values.size());
    if (n == 0)
        return;
    std::vector<int> roots(n);
    std::vector<double> bounds(n + 1);
    // Where the parabolas rooted at q and r are equally high. Two set cells at 0 and 4 meet at 16
    // / 8 = 2. The callers below pass an r smaller than q, so the divisor is not 0.
    auto meeting = [&](int q, int r) {
        return ((values[q] + static_cast<double>(q) * q) - (values[r] + static_cast<double>(r) * r)) / (2.0 * (q - r));
    };
    // roots[0..k] are the parabolas of the envelope so far, and roots[k] is the lowest one between
    // bounds[k] and bounds[k + 1].
    int k = 0;
    bounds[0] = -1e300;
    bounds[1] = 1e300;
    for (int q = 1; q < n; ++q) {
        double s = meeting(q, roots[k]);
        // A new parabola that undercuts the last one before that one's range begins hides it
        // altogether, so the last one is dropped and the one before is tried. The first bound of
        // -1e300 stops this before k falls below 0.
        while (s <= bounds[k]) {
            --k;
            s = meeting(q, roots[k]);
        }
        ++k;
        roots[k] = q;
        bounds[k] = s;
        bounds[k + 1] = 1e300;
    }
    // The cells are asked in rising order, so k only moves forward and the pass stays linear.
    // Values of far, far, 0, far come out as 4, 1, 0, 1.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (bounds[k + 1] < q)
            ++k;
        const int64_t d = q - roots[k];
        out[q] = d * d + values[roots[k]];
    }
}

// The squared distance of every pixel to the nearest set one (very large where none is set).
std::vector<int64_t> squaredDistances(const std::vector<uint8_t>& flags, int width, int height)
{
    // Far above any squared distance in a picture of usual size, yet small enough that a double
    // still holds it exactly with a squared position added.
    constexpr int64_t kFar = int64_t(1) << 40;
    std::vector<int64_t> out(flags.size());
    std::vector<int64_t> line, result;
    // Columns come first, then rows over their results, since the squared distance is the sum of
    // its two parts. For a lone set pixel 3 across and 4 down, the columns give 16 and the rows
    // add 9, making 25.
    line.resize(height);
    result.resize(height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            line[y] = flags[static_cast<size_t>(y) * width + x] ? 0 : kFar;
        squaredDistancesAlong(line, result);
        for (int y = 0; y < height; ++y)
            out[static_cast<size_t>(y) * width + x] = result[y];
    }
    line.resize(width);
    result.resize(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            line[x] = std::min(out[static_cast<size_t>(y) * width + x], kFar);
        squaredDistancesAlong(line, result);
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * width + x] = result[x];
    }
    return out;
}

// Flags with their gaps and open hollows closed by a disc of the radius: grown by it, their
// holes filled, then shrunk by it again, on a canvas wide enough that the picture's edge cuts
// neither. A bay that the disc cannot enter is filled, and so is one behind a mouth too narrow
// for it however wide it is within; nothing outside the flags' convex hull is.
std::vector<uint8_t> hollowsClosed(const std::vector<uint8_t>& flags, int width, int height, int radius)
{
    // Growth reaches radius pixels, so one more leaves the outermost ring of the canvas clear.
    // holesFilled starts its flood there, and the shrinking finds clear pixels on all sides of a
    // figure that touches the picture's edge.
    const int pad = radius + 1;
    const int w = width + 2 * pad, h = height + 2 * pad;
    std::vector<uint8_t> canvas(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas[static_cast<size_t>(y + pad) * w + x + pad] = flags[static_cast<size_t>(y) * width + x];
    // Distances stay squared and are held against the squared radius, so no roots are taken and
    // the comparison is exact.
    const int64_t reach = static_cast<int64_t>(radius) * radius;
    const std::vector<int64_t> toSolid = squaredDistances(canvas, w, h);
    for (size_t i = 0; i < canvas.size(); ++i)
        canvas[i] = toSolid[i] <= reach;
    canvas = holesFilled(canvas, w, h);
    // squaredDistances measures to set pixels, so the flags are inverted to get the distance to
    // the nearest clear one.
    for (uint8_t& flag : canvas)
        flag = !flag;
    const std::vector<int64_t> toClear = squaredDistances(canvas, w, h);
    std::vector<uint8_t> out(flags.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            // A pixel stays when no clear one lies within the radius. The flags given are kept in
            // any case, so closing adds pixels and takes none away.
            out[i] = flags[i] || toClear[static_cast<size_t>(y + pad) * w + x + pad] > reach;
        }
    return out;
}

} // namespace

std::vector<uint8_t> filledOutline(const Raster& item)
{
    std::vector<uint8_t> solid(item.argb.size());
    int left = item.width, right = -1, top = item.height, bottom = -1;
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x)
            if ((solid[static_cast<size_t>(y) * item.width + x] = (item.at(x, y) >> 24) >= 128)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Nothing solid: the flags are all clear and there is no size to take a radius from.
    if (right < 0)
        return solid;
    // Gaps, and open hollows whose mouth is narrower than about three fifths of the item's larger
    // side, are closed: between a fork's tines or scissor blades, a horseshoe's middle, the inside
    // of a scarf's curl. A wide open side stays open, and the corner of an L fills only near its
    // angle.
    const int extent = std::max(right - left, bottom - top) + 1;
    // The radius follows the item's size, so the same shape drawn larger is closed in the same
    // way. The floor of 2 still closes narrow gaps in very small items.
    const int close = std::max(2, static_cast<int>(std::lround(extent * kHollowReach)));
    return holesFilled(hollowsClosed(solid, item.width, item.height, close), item.width, item.height);
}

// Answers the part by which a shape is known: its thin parts where it has enough of them, such as
// a handle or prongs, and otherwise the middle of its body. The answer holds only pixels that are
// solid.
std::vector<uint8_t> tellingPart(const std::vector<uint8_t>& solid, int width, int height)
{
    int left = width, right = -1, top = height, bottom = -1, count = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                sx += x;
                sy += y;
                ++count;
            }
    std::vector<uint8_t> out(solid.size(), 0);
    if (count == 0)
        return out;
    const int extent = std::max(right - left, bottom - top) + 1;
    const int radius = std::max(1, static_cast<int>(std::lround(extent * 0.12)));
    // Shrinking and then growing by the same disc brings back the thick parts but not those the
    // disc does not fit into. With an extent of 50 the radius is 6, so parts less than about 12
    // wide are lost and count as thin.
    const std::vector<uint8_t> opened =
        grownFlags(shrunkFlags(solid, width, height, radius), width, height, radius);
    int thin = 0;
    for (size_t i = 0; i < solid.size(); ++i)
        thin += (out[i] = solid[i] && !opened[i]);
    // Thin parts decide from a twentieth of the shape on: 50 pixels of 1000 are enough. Fewer are
    // mostly corners that the round disc cannot reach.
    if (thin * 20 >= count)
        return out;
    // Compact: the middle of its body.
    const double cx = sx / count, cy = sy / count, reach = extent * 0.3;
    // Writes every pixel of out anew, so the few thin pixels found above are dropped. What stays
    // lies within three tenths of the extent from the centre of mass.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            out[i] = solid[i] && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= reach * reach;
        }
    return out;
}

// Draws the shape into small square bit pictures at evenly spread turns, plain and then mirrored.
// Centred on its mass and scaled by its reach, the shape loses its place and size, so only the
// form is compared.
Silhouette silhouetteOf(const std::vector<uint8_t>& solid, int width, int height)
{
    Silhouette out;
    double n = 0, sx = 0, sy = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x]) {
                n += 1;
                sx += x + 0.5;
                sy += y + 0.5;
            }
    // A shape without pixels gets no views, which likeness answers with 0.
    if (n == 0)
        return out;
    const double cx = sx / n, cy = sy / n;
    // The distance from the centre to the farthest set pixel. Scaled to half the side of a view,
    // it keeps the shape within the view at every turn.
    double reach = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x])
                reach = std::max(reach, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    const int side = Silhouette::kSide;
    // Each cell of a view looks back into the picture, turned and perhaps mirrored.
    const double unit = std::max(reach, 1.0) / (side / 2.0);
    // The first view is the unturned, unmirrored one; likeness relies on that place in the order.
    for (int mirror = 0; mirror < 2; ++mirror)
        for (int turn = 0; turn < Silhouette::kTurns; ++turn) {
            const double a = turn * 2 * 3.14159265358979323846 / Silhouette::kTurns;
            const double c = std::cos(a), s = std::sin(a);
            std::vector<uint64_t> view(Silhouette::kWords, 0);
            for (int gy = 0; gy < side; ++gy)
                for (int gx = 0; gx < side; ++gx) {
                    double u = (gx + 0.5 - side / 2.0) * unit;
                    const double v = (gy + 0.5 - side / 2.0) * unit;
                    if (mirror)
                        u = -u;
                    // Going from the cell back to the picture gives each cell exactly one answer.
                    // Going forward would leave gaps where a small shape is drawn larger.
                    const int x = static_cast<int>(std::floor(cx + u * c - v * s));
                    const int y = static_cast<int>(std::floor(cy + u * s + v * c));
                    // The cells fill the words row by row, 64 to a word: cell 70 is bit 6 of word
                    // 1. kWords therefore has to cover kSide times kSide bits.
                    const size_t cell = static_cast<size_t>(gy) * side + gx;
                    if (x >= 0 && y >= 0 && x < width && y < height && solid[static_cast<size_t>(y) * width + x])
                        view[cell / 64] |= uint64_t(1) << (cell % 64);
                }
            out.views.push_back(std::move(view));
        }
    return out;
}

double likeness(const Silhouette& a, const Silhouette& b)
{
    if (a.views.empty() || b.views.empty())
        return 0;
    // One view of the first shape is enough: the views of the second already go through the turns
    // and the mirroring, and turning both would mostly repeat the same pairs.
    const std::vector<uint64_t>& fixed = a.views.front();
    double best = 0;
    for (const std::vector<uint64_t>& view : b.views) {
        int shared = 0, either = 0;
        for (size_t i = 0; i < fixed.size(); ++i) {
            shared += __builtin_popcountll(fixed[i] & view[i]);
            either += __builtin_popcountll(fixed[i] | view[i]);
        }
        // Cells set in both over cells set in either: 300 of 400 give 0.75. Two empty views are
        // passed over, as they would divide by zero.
        if (either > 0)
            best = std::max(best, double(shared) / either);
    }
    return best;
}

// The share of items that have at least two others in their row and one in their column, within 18
// pixels. Six items in two rows of three score 1; three in a single row score 0, since none has a
// neighbour in its column.
double gridScore(const std::vector<std::pair<double, double>>& middles)
{
    if (middles.empty())
        return 0;
    int aligned = 0;
    for (size_t i = 0; i < middles.size(); ++i) {
        int row = 0, column = 0;
        for (size_t j = 0; j < middles.size(); ++j) {
            if (i == j)
                continue;
            row += std::fabs(middles[i].second - middles[j].second) <= 18;
            column += std::fabs(middles[i].first - middles[j].first) <= 18;
        }
        aligned += row >= 2 && column >= 1;
    }
    return double(aligned) / middles.size();
}

namespace {

// How far the item's seen part reaches clear of what covers it: the largest distance (up to
// kMinSeenDepth) from one of its seen pixels to the nearest covered pixel. An item nothing covers
// reaches kMinSeenDepth.
double seenDepth(const LevelItem& item, const Raster& cover)
{
    const Raster& p = item.picture;
    // A place outside the front layer is not covered, so clearOfCover can ask beyond its edge.
    auto covered = [&](int gx, int gy) {
        return gx >= 0 && gy >= 0 && gx < cover.width && gy < cover.height && (cover.at(gx, gy) >> 24) >= 128;
    };
    double best = 0;
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
            if ((p.at(col, row) >> 24) < 128)
                continue;
            const int gx = item.x + col, gy = item.y + row;
            // Only pixels that can be seen are starting points; those off the front layer's area
            // are left out like the covered ones.
            if (gx < 0 || gy < 0 || gx >= cover.width || gy >= cover.height || covered(gx, gy))
                continue;
            best = std::max(best, clearOfCover(gx, gy, kMinSeenDepth, covered));
            // No pixel can give more than this bound, so the rest of the item need not be
            // searched.
            if (best >= kMinSeenDepth)
                return best;
        }
    return best;
}

} // namespace

// Goes over the items one by one for their own figures, then over pairs of them for likeness, and
// last over their middles for the grid. Items, outlines and middles share one index, so the three
// lists have to grow together.
LevelFigures levelFigures(const Raster& ground, const Raster& cover, const std::vector<LevelItem>& items)
{
    LevelFigures figures;
    std::vector<Silhouette> outlines;
    std::vector<std::pair<double, double>> middles;
    for (const LevelItem& item : items) {
        ItemFigures f;
        f.name = item.name;
        f.grey = item.grey;
        const Raster& p = item.picture;
        std::vector<uint8_t> solid(p.argb.size(), 0);
        double contrast = 0, saturation = 0;
        int drawn = 0, seen = 0;
        int left = p.width, right = -1, top = p.height, bottom = -1;
        for (int row = 0; row < p.height; ++row)
            for (int col = 0; col < p.width; ++col) {
                const uint32_t pixel = p.at(col, row);
                if ((pixel >> 24) < 128)
                    continue;
                solid[static_cast<size_t>(row) * p.width + col] = 1;
                ++drawn;
                // Saturation is taken over all drawn pixels, hidden ones included, while contrast
                // below counts only the seen ones.
                saturation += hslSaturation(pixel & 0xFFFFFF);
                const int gx = item.x + col, gy = item.y + row;
                // A pixel off the ground counts as drawn but not as seen, so an item reaching over
                // the edge comes out as partly hidden.
                if (gx < 0 || gy < 0 || gx >= ground.width || gy >= ground.height)
                    continue;
                if (gx < cover.width && gy < cover.height && (cover.at(gx, gy) >> 24) >= 128)
                    continue;
                ++seen;
                contrast += labDistance(pixel & 0xFFFFFF, ground.at(gx, gy) & 0xFFFFFF);
                left = std::min(left, col);
                right = std::max(right, col);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        f.contrast = seen ? contrast / seen : 0;
        f.saturation = drawn ? saturation / drawn : 0;
        // With 200 pixels drawn and 50 seen the item is 0.75 hidden. An item with no solid pixel
        // counts as wholly hidden.
        f.cover = drawn ? 1 - double(seen) / drawn : 1;
        // How much of what tells what it is lies under what covers it.
        const std::vector<uint8_t> telling = tellingPart(solid, p.width, p.height);
        int tells = 0, toldHidden = 0;
        for (int row = 0; row < p.height; ++row)
            for (int col = 0; col < p.width; ++col) {
                if (!telling[static_cast<size_t>(row) * p.width + col])
                    continue;
                ++tells;
                const int gx = item.x + col, gy = item.y + row;
                // Only the front layer counts here: a telling pixel off the picture is not taken
                // as hidden, unlike in the cover above.
                toldHidden += gx >= 0 && gy >= 0 && gx < cover.width && gy < cover.height &&
                              (cover.at(gx, gy) >> 24) >= 128;
            }
        f.tellingCover = tells ? double(toldHidden) / tells : 0;
        // The longer side of the box round the seen pixels. Gaps within it count too, which is why
        // seenDepth is measured besides.
        f.seenAcross = seen ? std::max(right - left + 1, bottom - top + 1) : 0;
        f.seenDepth = seen ? seenDepth(item, cover) : 0;
        figures.items.push_back(f);
        outlines.push_back(silhouetteOf(solid, p.width, p.height));
        middles.push_back({item.x + p.width / 2.0, item.y + p.height / 2.0});
    }
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            // Items with the same label are allowed to look alike and are not compared.
            if (items[i].label == items[j].label)
                continue;
            const double like = likeness(outlines[i], outlines[j]);
            // Only a greater likeness replaces the pair, so the first of several equal pairs is
            // the one named.
            if (like > figures.likeness) {
                figures.likeness = like;
                figures.likePair = items[i].name + "~" + items[j].name;
            }
        }
    figures.grid = gridScore(middles);
    return figures;
}

// Takes the values as a copy because it sorts them. With an even number the median is the mean of
// the middle two: 1, 2, 10 and 20 give 6. An empty list leaves the result at its defaults.
Spread spreadOf(std::vector<double> values)
{
    Spread out;
    if (values.empty())
        return out;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    out.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    out.low = values.front();
    out.high = values.back();
    return out;
}

// Holds one level's figures to the fixed bounds and writes a line for each one broken; an item can
// bring several. The bounds are held against the exact figures and the lines show rounded ones, so
// a figure just past a bound can print as the bound itself.
std::vector<std::string> levelFaults(const std::string& level, const LevelFigures& figures)
{
    std::vector<std::string> faults;
    // snprintf cuts a longer text off at the buffer's end, so a very long name shortens the line
    // and does not overrun it.
    char line[256];
    for (const ItemFigures& f : figures.items) {
        if (f.contrast < kContrastLow || f.contrast > kContrastHigh) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" stands %.1f from its ground, outside %.0f to %.0f",
                          level.c_str(), f.name.c_str(), f.contrast, kContrastLow, kContrastHigh);
            faults.push_back(line);
        }
        // An item marked as grey by its own colour is excused from the saturation bound only; the
        // other bounds hold for it as well.
        if (!f.grey && f.saturation < kMinSaturation) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" is greyed to a saturation of %.2f, below %.2f",
                          level.c_str(), f.name.c_str(), f.saturation, kMinSaturation);
            faults.push_back(line);
        }
        if (f.seenDepth < kMinSeenDepth) {
            std::snprintf(line, sizeof line,
                          "%s: the item \"%s\" is seen only in slivers, %.0f pixels at most clear of what covers it "
                          "(at least %.0f)",
                          level.c_str(), f.name.c_str(), f.seenDepth, kMinSeenDepth);
            faults.push_back(line);
        }
        // Two bounds share one line, so both figures are printed although only one of them may be
        // broken.
        if (f.cover > kMaxCover || f.seenAcross < kMinSeenAcross) {
            std::snprintf(line, sizeof line,
                          "%s: the item \"%s\" is %.0f%% hidden, %.0f pixels of it seen across (at most %.0f%%, at "
                          "least %.0f)",
                          level.c_str(), f.name.c_str(), f.cover * 100, f.seenAcross, kMaxCover * 100, kMinSeenAcross);
            faults.push_back(line);
        }
    }
    // Reaching this bound is already a fault, while the other figures have to go past theirs.
    if (figures.likeness >= kMaxLikeness) {
        std::snprintf(line, sizeof line, "%s: %s look alike (%.2f, at most %.2f)", level.c_str(),
                      figures.likePair.c_str(), figures.likeness, kMaxLikeness);
        faults.push_back(line);
    }
    if (figures.grid > kMaxGridScore) {
        std::snprintf(line, sizeof line,
                      "%s: the items stand on a grid (%.2f of them in rows and columns, at most %.2f)", level.c_str(),
                      figures.grid, kMaxGridScore);
        faults.push_back(line);
    }
    return faults;
}

std::vector<std::string> searchFaults(const std::string& level, const LevelFigures& figures)
{
    std::vector<std::string> faults;
    char line[256];
    std::vector<double> covers;
    for (const ItemFigures& f : figures.items) {
        covers.push_back(f.cover);
        if (f.scale > kMaxScaleAmongProps) {
            std::snprintf(line, sizeof line,
                          "%s: the item \"%s\" is %.2f times the size of the props about it, at "
                          "most %.2f",
                          level.c_str(), f.name.c_str(), f.scale, kMaxScaleAmongProps);
            faults.push_back(line);
        }
    }
    std::vector<double> saliences;
    for (const ItemFigures& f : figures.items) {
        // A negative salience stands for one that was not measured and would pull the median down.
        // The count of things near is treated in the same way below.
        if (f.salience >= 0)
            saliences.push_back(f.salience);
        if (f.near >= 0 && f.near < kMinThingsNear) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" has %d things of its size round it, at least %d wanted",
                          level.c_str(), f.name.c_str(), f.near, kMinThingsNear);
            faults.push_back(line);
        }
    }
    // The medians are compared and not the single items, so one striking item alone does not make
    // a fault. Without a figure for the things there is nothing to compare with.
    if (!saliences.empty() && figures.thingSalience >= 0 && spreadOf(saliences).median > figures.thingSalience) {
        std::snprintf(line, sizeof line,
                      "%s: the median item stands out %.1f from its surroundings, more than the median thing of "
                      "its scale (%.1f)",
                      level.c_str(), spreadOf(saliences).median, figures.thingSalience);
        faults.push_back(line);
    }
    const double median = spreadOf(covers).median;
    // The empty case is tested because a level without items has no meaningful median and would
    // otherwise be told as too little hidden.
    if (!covers.empty() && median < kMinLevelMedianCover) {
        std::snprintf(line, sizeof line, "%s: the median item is %.0f%% hidden, at least %.0f%% wanted", level.c_str(),
                      median * 100, kMinLevelMedianCover * 100);
        faults.push_back(line);
    }
    return faults;
}

std::string describeFigures(const std::string& level, const LevelFigures& figures)
{
    // The starting values lie outside the range of the figures, so the first item that counts
    // replaces them.
    double least = 1e9, hidden = -1, seen = 1e9;
    std::string leastName = "-", hiddenName = "-";
    std::vector<double> covers, contrasts, scales;
    int holed = 0;
    for (const ItemFigures& f : figures.items) {
        covers.push_back(f.cover);
        contrasts.push_back(f.contrast);
        if (f.scale > 0)
            scales.push_back(f.scale);
        holed += f.holes > 0;
        if (!f.grey && f.saturation < least) {
            least = f.saturation;
            leastName = f.name;
        }
        if (f.cover > hidden) {
            hidden = f.cover;
            hiddenName = f.name;
        }
        seen = std::min(seen, f.seenAcross);
    }
    const Spread cover = spreadOf(covers), contrast = spreadOf(contrasts), scale = spreadOf(scales);
    char holes[32] = "mask holes -";
    // The count is printed only when the masks were read; otherwise the dash stays, so that unread
    // masks are not taken for masks without holes.
    if (figures.masksRead)
        std::snprintf(holes, sizeof holes, "mask holes %d", holed);
    char sizes[64] = "size -";
    if (!scales.empty())
        std::snprintf(sizes, sizeof sizes, "size %.2f (%.2f..%.2f)", scale.median, scale.low, scale.high);
    char line[640];
    // The starting values must not reach the line: a level without items shows 0 pixels seen, and
    // one with only grey items shows a least saturation of 0 with a dash for the name.
    std::snprintf(line, sizeof line,
                  "%-13s %2zu items  hidden %2.0f%% (%2.0f..%2.0f%%, most %s, least seen %.0f px)  "
                  "contrast %4.1f (%4.1f..%4.1f)  %s  %s  least saturation %.2f (%s)  most alike %.2f (%s)  grid %.2f",
                  level.c_str(), figures.items.size(), cover.median * 100, cover.low * 100, cover.high * 100,
                  hiddenName.c_str(), figures.items.empty() ? 0.0 : seen, contrast.median, contrast.low, contrast.high,
                  sizes, holes, least > 1 ? 0 : least, leastName.c_str(), figures.likeness, figures.likePair.c_str(),
                  figures.grid);
    std::string out = line;
    std::vector<double> saliences, ranks, nears;
    int partly = 0, across = 0;
    for (const ItemFigures& f : figures.items) {
        if (f.salience >= 0) {
            saliences.push_back(f.salience);
            ranks.push_back(f.salienceRank);
        }
        if (f.near >= 0)
            nears.push_back(f.near);
        if (f.cover >= kPartlyHidden) {
            ++partly;
            // Counts an item whose telling part is hidden at least as much as the whole: 0.6
            // against 0.4 counts, 0.3 against 0.4 does not.
            across += f.tellingCover >= f.cover;
        }
    }
    if (!saliences.empty()) {
        const Spread salience = spreadOf(saliences), near = spreadOf(nears);
        std::snprintf(line, sizeof line, "  salience %.1f (things %.1f, rank %.2f)  near %.0f (%.0f..%.0f)",
                      salience.median, figures.thingSalience, spreadOf(ranks).median, near.median, near.low,
                      near.high);
        // The text is copied out here because the same buffer is written again below.
        out += line;
    }
    std::snprintf(line, sizeof line, "  across %d of %d", across, partly);
    return out + line;
}

namespace {

struct CoverTotals {
    // Counts over all levels together; well counts the items hidden by at least kWellHidden.
    size_t items = 0, well = 0;
    size_t partly = 0, across = 0; // items partly hidden, and hidden across what tells what they are
    Spread spread;
    double leastSeen = 0; // the least seen part of an item, across (pixels)
};

// Pools the items of all levels, so each item weighs the same and a level with many items counts
// for more than one with few. Both the report line and the faults are drawn from these totals, so
// they cannot disagree.
CoverTotals coverTotals(const std::vector<LevelFigures>& levels)
{
    CoverTotals totals;
    std::vector<double> covers;
    for (const LevelFigures& level : levels)
        for (const ItemFigures& f : level.items) {
            covers.push_back(f.cover);
            totals.well += f.cover >= kWellHidden;
            if (f.cover >= kPartlyHidden) {
                ++totals.partly;
                totals.across += f.tellingCover >= f.cover;
            }
            // The first item sets the value and later ones can only lower it; starting the
            // comparison from the default of 0 would keep it at 0.
            totals.leastSeen = covers.size() == 1 ? f.seenAcross : std::min(totals.leastSeen, f.seenAcross);
        }
    totals.items = covers.size();
    totals.spread = spreadOf(covers);
    return totals;
}

} // namespace

std::string describeCover(const std::vector<LevelFigures>& levels)
{
    const CoverTotals totals = coverTotals(levels);
    char line[256];
    // The two shares are worked out only when there is something to divide by, so an empty set of
    // levels prints 0%.
    std::snprintf(line, sizeof line,
                  "all levels    %zu items  hidden %.0f%% (%.0f..%.0f%%), %zu of them (%.0f%%) at least %.0f%% hidden, "
                  "the least seen %.0f px across; %zu of the %zu partly hidden (%.0f%%) hidden across what tells "
                  "what they are",
                  totals.items, totals.spread.median * 100, totals.spread.low * 100, totals.spread.high * 100,
                  totals.well, totals.items ? 100.0 * totals.well / totals.items : 0.0, kWellHidden * 100,
                  totals.leastSeen, totals.across, totals.partly,
                  totals.partly ? 100.0 * totals.across / totals.partly : 0.0);
    return line;
}

std::vector<std::string> coverFaults(const std::vector<LevelFigures>& levels)
{
    std::vector<std::string> faults;
    const CoverTotals totals = coverTotals(levels);
    // Without items the medians and shares say nothing, so no fault is told.
    if (totals.items == 0)
        return faults;
    char line[256];
    if (totals.spread.median < kMinMedianCover) {
        std::snprintf(line, sizeof line, "all levels: the median item is %.0f%% hidden, at least %.0f%% wanted",
                      totals.spread.median * 100, kMinMedianCover * 100);
        faults.push_back(line);
    }
    // The count is held against the share times the number of items, without rounding: a share of
    // one half of 9 items is 4.5, so 5 would be needed.
    if (totals.well < kMinWellHiddenShare * totals.items) {
        std::snprintf(line, sizeof line,
                      "all levels: %zu of %zu items are at least %.0f%% hidden, at least %.0f%% of them wanted",
                      totals.well, totals.items, kWellHidden * 100, kMinWellHiddenShare * 100);
        faults.push_back(line);
    }
    if (totals.partly > 0 && totals.across < kMinAcrossTellingShare * totals.partly) {
        std::snprintf(line, sizeof line,
                      "all levels: %zu of the %zu partly hidden items are hidden across what tells what they are, at "
                      "least %.0f%% of them wanted",
                      totals.across, totals.partly, kMinAcrossTellingShare * 100);
        faults.push_back(line);
    }
    return faults;
}

} // namespace FarwanderData
