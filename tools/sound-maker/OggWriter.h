#pragma once

#include "Dsp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SoundMaker {

// Ogg Vorbis bytes of the sound through libvorbisenc (variable bit rate at the given quality,
// -0.1 .. 1). The stream's serial number is given, so the same sound gives the same bytes.
std::vector<uint8_t> encodeOgg(const Audio& audio, float quality, int serial);

// Writes the bytes unless the file already holds exactly them (a file that is rewritten goes
// through a temporary beside it, so a reader never sees half of it). Makes missing folders.
bool writeIfChanged(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace SoundMaker
