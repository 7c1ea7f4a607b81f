#pragma once

#include "PixelFigures.h"
#include "World.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The game's pictures, drawn with cairo from the world description: the three layers of every
// location in its day and night forms as its plan composes them, the items drawn where they lie in
// the place's light with their hit masks, portals and their misty covers, the monocle's views of
// where each leads, the sleepers' portraits, the story's vignettes and the front end's and the
// HUD's pieces. What is drawn follows from the names the data generator wrote into the resource
// file; the same world always gives the same pixels.
namespace FarwanderArt {

// A picture as 0xAARRGGBB pixels, not premultiplied, rows one after the other.
using Pixels = FarwanderData::Raster;

// One picture the data names: its section, resource name, file (relative to the data folder) and
// frames (one under the other).
struct PictureJob {
    std::string section;
    std::string name;
    std::string file;
    int frames = 1;
};

// Where the portal covers lead, read from the generated blueprints (the covers themselves do not
// show it: the monocle's views do).
struct Placements {
    // section + "/" + cover image -> the location its portal leads to
    std::map<std::string, std::string> coverDestinations;
};

// Every image and hit mask of the resource file in the data folder, and the splash pictures that
// the splash scene reads from the disk. False with a message when the resource file cannot be read.
bool readPictureJobs(const std::string& dataFolder, std::vector<PictureJob>& jobs, std::string& error);
Placements readPlacements(const std::string& dataFolder);

Pixels drawPicture(const FarwanderData::World& world, const Placements& placements, const PictureJob& job);

// Writes an RGBA PNG; false when it cannot be written.
bool writePicture(const std::string& path, const Pixels& pixels);

// Lays top over bottom at (x, y) with its alpha.
void composite(Pixels& bottom, const Pixels& top, int x, int y);

} // namespace FarwanderArt
