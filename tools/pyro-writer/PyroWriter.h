#pragma once

#include "render/particles/PyroFileData.h"

#include <cstdint>
#include <vector>

namespace PyroWriter {

// The bytes of a ".pyro" file holding the data, laid out exactly as the engine's reader takes
// them; every carried field is written as it stands. Strings take their shortest length prefix.
std::vector<uint8_t> writePyroFile(const PyroParticles::PyroFileData& data);

} // namespace PyroWriter
