#pragma once

#include "Art.h"
#include "Dice.h"

#include <cairo.h>

#include <functional>
#include <initializer_list>

// The painting helpers the picture maker's parts share: colours, a cairo canvas that gives its
// pixels back, paths of simple shapes, and fills lit from one side.
namespace FarwanderArt {

using FarwanderData::Dice;

constexpr double kPi = 3.14159265358979323846;
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour hex(unsigned value);
Colour mix(const Colour& a, const Colour& b, double t);
Colour lighten(const Colour& c, double t);
Colour darken(const Colour& c, double t);
double luma(const Colour& c);
uint32_t packed(const Colour& c);
// The colour with its HSL lightness set (0 black to 1 white), hue and saturation kept.
Colour withLightness(const Colour& c, double lightness);
double lightnessOf(const Colour& c);
// The colour with its HSL saturation scaled, hue and lightness kept.
Colour saturate(const Colour& c, double factor);

void source(cairo_t* cr, const Colour& c, double alpha = 1.0);
void stop(cairo_pattern_t* pattern, double at, const Colour& c, double alpha = 1.0);

// A cairo surface to draw in, read back as unpremultiplied pixels.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Pixels pixels();
};

// Paints a picture into a canvas, scaled into the box.
void paintPixels(cairo_t* cr, const Pixels& pixels, double x, double y, double w, double h, double alpha = 1.0);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void polygon(cairo_t* cr, std::initializer_list<double> points);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = -kPi / 2);

// Fills the current path lit from the upper left over the box, with a darker outline, and keeps
// the path.
void shade(cairo_t* cr, const Colour& c, double x, double y, double w, double h, double outline = 2.0,
           double alpha = 1.0);
// The same lit from a direction (radians, the way the light travels), over the box; the outline is
// the colour darkened by outlineDarkness (0 none, 1 black).
void shadeFrom(cairo_t* cr, const Colour& c, double lightAngle, double x, double y, double w, double h, double outline,
               double alpha = 1.0, double outlineDarkness = 0.5);
// A soft round glow of light centred on a point.
void glowAt(cairo_t* cr, double x, double y, double radius, const Colour& colour, double strength);
// A soft darkening of a picture's edges, clear within the distance clear of its middle.
void darkenEdges(cairo_t* cr, double w, double h, double clear, double strength);
// A soft shadow of a path made by build, falling to the lower right.
void softShadow(cairo_t* cr, const std::function<void()>& build, double distance, double strength);

bool startsWith(const std::string& text, const std::string& prefix);
bool contains(const std::string& text, const std::string& part);

} // namespace FarwanderArt
