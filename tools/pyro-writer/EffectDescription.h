#pragma once

#include "render/particles/PyroFileData.h"

#include <string>

namespace PyroWriter {

// Builds the data of a ".pyro" file from an effect description (the text format of
// docs/particle-profile.md): shapes with procedurally drawn frames, emitters and their layers,
// with every curve and flag placed as the particle profile says. False, with "line N: ..." in
// error, for the first line that cannot be used.
bool parseEffectDescription(const std::string& text, PyroParticles::PyroFileData& out, std::string& error);

} // namespace PyroWriter
