#include "SplashPictures.h"

#include "Picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace FarwanderData {

namespace {

using VQ2Tools::Picture;
using VQ2Tools::rgb;

constexpr double kPi = 3.14159265358979323846;

// Lays the colour over the pixel with the coverage (0..1) as its opacity.
void blend(Picture& picture, int x, int y, uint32_t color, double coverage)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height || coverage <= 0.0)
        return;
    coverage = std::min(coverage, 1.0) * double(color >> 24) / 255.0;
    const uint32_t under = picture.get(x, y);
    const double underAlpha = double(under >> 24) / 255.0;
    const double alpha = coverage + underAlpha * (1.0 - coverage);
    auto channel = [&](int shift) {
        const double top = double((color >> shift) & 0xff), bottom = double((under >> shift) & 0xff);
        const double mixed = alpha > 0.0 ? (top * coverage + bottom * underAlpha * (1.0 - coverage)) / alpha : 0.0;
        return static_cast<int>(std::lround(mixed));
    };
    picture.set(x, y, rgb(channel(16), channel(8), channel(0), static_cast<int>(std::lround(alpha * 255.0))));
}

// Every pixel gets the colour with the coverage the shape function gives it: a signed distance in
// pixels, negative inside, smoothed over one pixel at the edge.
template <typename Distance> void fill(Picture& picture, uint32_t color, Distance distance)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            blend(picture, x, y, color, std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0));
}

double circle(double x, double y, double cx, double cy, double r)
{
    return std::hypot(x - cx, y - cy) - r;
}

// A star of the number of points, its points at radius outer and its notches at radius inner.
double star(double x, double y, double cx, double cy, double outer, double inner, int points, double turn)
{
    const double angle = std::atan2(y - cy, x - cx) - turn;
    const double sector = 2.0 * kPi / points;
    double local = std::fmod(angle, sector);
    if (local < 0)
        local += sector;
    const double t = std::fabs(local - sector / 2.0) / (sector / 2.0); // 0 at a notch, 1 at a point
    return std::hypot(x - cx, y - cy) - (inner + (outer - inner) * t);
}

// The maker's mark: a golden ring around an eight-pointed compass star.
Picture makersMark()
{
    Picture picture(360, 360);
    const double c = 180.0;
    const uint32_t gold = rgb(232, 190, 92), pale = rgb(255, 240, 200);
    fill(picture, gold, [&](double x, double y) { return std::fabs(circle(x, y, c, c, 150.0)) - 9.0; });
    fill(picture, gold, [&](double x, double y) { return std::fabs(circle(x, y, c, c, 126.0)) - 3.0; });
    fill(picture, gold, [&](double x, double y) { return star(x, y, c, c, 116.0, 26.0, 4, -kPi / 2); });
    fill(picture, pale, [&](double x, double y) { return star(x, y, c, c, 78.0, 20.0, 4, -kPi / 4); });
    fill(picture, rgb(120, 80, 30), [&](double x, double y) { return circle(x, y, c, c, 12.0); });
    return picture;
}

// The title picture: a night-blue band with a crescent moon, stars and a path of light dots
// drifting across it towards a distant door.
Picture titlePicture()
{
    Picture picture(720, 300);
    const uint32_t night = rgb(22, 30, 72), moon = rgb(250, 236, 170), glow = rgb(180, 200, 255);
    fill(picture, night, [&](double x, double y) {
        const double dx = std::max({40.0 - x, x - 680.0, 0.0}), dy = std::max({40.0 - y, y - 260.0, 0.0});
        return std::hypot(dx, dy) - 40.0;
    });
    fill(picture, moon, [&](double x, double y) {
        return std::max(circle(x, y, 150.0, 130.0, 70.0), -circle(x, y, 182.0, 112.0, 62.0));
    });
    const double stars[][3] = {{300, 70, 14}, {420, 110, 9}, {520, 60, 12}, {610, 140, 8}, {250, 200, 7}, {470, 205, 10}};
    for (const auto& s : stars)
        fill(picture, glow, [&](double x, double y) { return star(x, y, s[0], s[1], s[2], s[2] * 0.35, 5, -kPi / 2); });
    for (int i = 0; i < 14; ++i) {
        const double t = i / 13.0;
        const double px = 90.0 + t * 520.0, py = 250.0 - 60.0 * std::sin(t * kPi) - 40.0 * t;
        fill(picture, moon, [&](double x, double y) { return circle(x, y, px, py, 3.0 + 3.0 * t); });
    }
    fill(picture, moon, [&](double x, double y) {
        const double dx = std::fabs(x - 640.0) - 16.0, dy = std::fabs(y - 150.0) - 30.0;
        return std::max(dx, dy);
    });
    return picture;
}

} // namespace

bool writeSplashPictures(const std::string& folder, std::string& error)
{
    const std::string dir = folder + "/splash";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + dir + ": " + std::strerror(errno);
        return false;
    }
    const struct {
        const char* file;
        Picture picture;
    } pictures[] = {{"/splash1.png", makersMark()}, {"/splash2.png", titlePicture()}};
    for (const auto& entry : pictures) {
        const std::string path = dir + entry.file;
        const std::string temporary = path + ".new";
        if (!VQ2Tools::writePng(temporary, entry.picture, false) || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

} // namespace FarwanderData
