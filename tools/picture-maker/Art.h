#pragma once

#include "World.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The game's pictures, drawn with cairo from the world description: the three layers of every
// location in its day and night forms, the items recoloured for the place they lie in, portals
// and the covers that show where they lead, the sleepers' portraits and the front end's and the
// HUD's pieces. What is drawn follows from the names the data generator wrote into the resource
// file; the same world always gives the same pixels.
namespace FarwanderArt {

// A picture as 0xAARRGGBB pixels, not premultiplied, rows one after the other.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// One picture the data names: its section, resource name, file (relative to the data folder) and
// frames (one under the other).
struct PictureJob {
    std::string section;
    std::string name;
    std::string file;
    int frames = 1;
};

// Where the location pictures lead and lie, read from the generated blueprints.
struct Placements {
    // section + "/" + cover image -> the location its portal leads to
    std::map<std::string, std::string> coverDestinations;
    // section + "/" + item image -> where the item lies (x, y)
    std::map<std::string, std::pair<int, int>> itemPlaces;
};

// Every image of the resource file in the data folder, and the splash pictures that the splash
// scene reads from the disk. False with a message when the resource file cannot be read.
bool readPictureJobs(const std::string& dataFolder, std::vector<PictureJob>& jobs, std::string& error);
Placements readPlacements(const std::string& dataFolder);

Pixels drawPicture(const FarwanderData::World& world, const Placements& placements, const PictureJob& job);

// A layer of a location by index (0 back, 1 middle, 2 front), in its day or night form.
Pixels drawLocationLayer(const FarwanderData::World& world, size_t location, size_t layer, bool night);
// An item as it is drawn in a location.
Pixels drawItem(const FarwanderData::World& world, const FarwanderData::Item& item, size_t location, bool night);

// Writes an RGBA PNG; false when it cannot be written.
bool writePicture(const std::string& path, const Pixels& pixels);

// The distance of two colours, 0 to 441 (the diagonal of the RGB cube).
double colourDistance(uint32_t a, uint32_t b);
// The mean colour of the pixels of top whose alpha is at least half, and the mean colour of bottom
// under them; their distance is how much an item stands out from its background.
double standOut(const Pixels& top, const Pixels& bottom, int x, int y);
// Lays top over bottom at (x, y) with its alpha.
void composite(Pixels& bottom, const Pixels& top, int x, int y);

} // namespace FarwanderArt
