#include "PixelFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace FarwanderData {

namespace {

struct Lab {
    double l, a, b;
};

// The light of an sRGB channel's byte, from a table made once.
double linear(uint32_t byte)
{
    static const std::vector<double> table = [] {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[byte & 0xFF];
}

double labCurve(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}

Lab labOf(uint32_t rgb)
{
    const double r = linear(rgb >> 16), g = linear(rgb >> 8), b = linear(rgb);
    // sRGB to XYZ under D65, over the white point.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

} // namespace

double labDistance(uint32_t a, uint32_t b)
{
    const Lab p = labOf(a), q = labOf(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

double hslSaturation(uint32_t rgb)
{
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    if (high - low < 1e-9)
        return 0;
    return l <= 0.5 ? (high - low) / (high + low) : (high - low) / (2 - high - low);
}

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
    if (n == 0)
        return out;
    const double cx = sx / n, cy = sy / n;
    double reach = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x])
                reach = std::max(reach, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    const int side = Silhouette::kSide;
    // Each cell of a view looks back into the picture, turned and perhaps mirrored.
    const double unit = std::max(reach, 1.0) / (side / 2.0);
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
                    const int x = static_cast<int>(std::floor(cx + u * c - v * s));
                    const int y = static_cast<int>(std::floor(cy + u * s + v * c));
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
    const std::vector<uint64_t>& fixed = a.views.front();
    double best = 0;
    for (const std::vector<uint64_t>& view : b.views) {
        int shared = 0, either = 0;
        for (size_t i = 0; i < fixed.size(); ++i) {
            shared += __builtin_popcountll(fixed[i] & view[i]);
            either += __builtin_popcountll(fixed[i] | view[i]);
        }
        if (either > 0)
            best = std::max(best, double(shared) / either);
    }
    return best;
}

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

LevelFigures levelFigures(const Raster& ground, const Raster& front, const std::vector<LevelItem>& items)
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
                saturation += hslSaturation(pixel & 0xFFFFFF);
                const int gx = item.x + col, gy = item.y + row;
                if (gx < 0 || gy < 0 || gx >= ground.width || gy >= ground.height)
                    continue;
                if (gx < front.width && gy < front.height && (front.at(gx, gy) >> 24) >= 128)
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
        f.cover = drawn ? 1 - double(seen) / drawn : 1;
        f.seenAcross = seen ? std::max(right - left + 1, bottom - top + 1) : 0;
        figures.items.push_back(f);
        outlines.push_back(silhouetteOf(solid, p.width, p.height));
        middles.push_back({item.x + p.width / 2.0, item.y + p.height / 2.0});
    }
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (items[i].label == items[j].label)
                continue;
            const double like = likeness(outlines[i], outlines[j]);
            if (like > figures.likeness) {
                figures.likeness = like;
                figures.likePair = items[i].name + "~" + items[j].name;
            }
        }
    figures.grid = gridScore(middles);
    return figures;
}

std::vector<std::string> levelFaults(const std::string& level, const LevelFigures& figures)
{
    std::vector<std::string> faults;
    char line[256];
    for (const ItemFigures& f : figures.items) {
        if (f.contrast < kContrastLow || f.contrast > kContrastHigh) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" stands %.1f from its ground, outside %.0f to %.0f",
                          level.c_str(), f.name.c_str(), f.contrast, kContrastLow, kContrastHigh);
            faults.push_back(line);
        }
        if (!f.grey && f.saturation < kMinSaturation) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" is greyed to a saturation of %.2f, below %.2f",
                          level.c_str(), f.name.c_str(), f.saturation, kMinSaturation);
            faults.push_back(line);
        }
        if (f.cover > kMaxCover || f.seenAcross < kMinSeenAcross) {
            std::snprintf(line, sizeof line, "%s: the item \"%s\" is %.0f%% hidden, %.0f pixels of it seen across",
                          level.c_str(), f.name.c_str(), f.cover * 100, f.seenAcross);
            faults.push_back(line);
        }
    }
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

std::string describeFigures(const std::string& level, const LevelFigures& figures)
{
    double low = 1e9, high = 0, least = 1e9, hidden = 0;
    std::string leastName = "-", hiddenName = "-";
    for (const ItemFigures& f : figures.items) {
        low = std::min(low, f.contrast);
        high = std::max(high, f.contrast);
        if (!f.grey && f.saturation < least) {
            least = f.saturation;
            leastName = f.name;
        }
        if (f.cover > hidden) {
            hidden = f.cover;
            hiddenName = f.name;
        }
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "%-13s %2zu items  contrast %5.1f..%5.1f  least saturation %.2f (%s)  most alike %.2f (%s)  "
                  "grid %.2f  most hidden %2.0f%% (%s)",
                  level.c_str(), figures.items.size(), figures.items.empty() ? 0 : low, high, least > 1 ? 0 : least,
                  leastName.c_str(), figures.likeness, figures.likePair.c_str(), figures.grid, hidden * 100,
                  hiddenName.c_str());
    return line;
}

} // namespace FarwanderData
