#pragma once

#include <string>
#include <vector>

namespace FarwanderData {

// Checks the made files of a data folder through the engine's own readers: every file the
// resource file names exists; every image decodes and holds the frames it is cut into; every
// font definition builds with its layer pictures; every particle library reads with at least one
// emitter; the splash scene finds its first picture. Answers one line per fault; empty when all
// is sound.
std::vector<std::string> checkMedia(const std::string& dataFolder);

} // namespace FarwanderData
