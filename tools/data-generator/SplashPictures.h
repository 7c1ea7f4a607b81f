#pragma once

#include <string>

namespace FarwanderData {

// The pictures the splash scene shows after the opening animation, drawn here: the maker's mark
// (splash/splash1.png) and the game's title picture (splash/splash2.png), in the data folder.
bool writeSplashPictures(const std::string& folder, std::string& error);

} // namespace FarwanderData
