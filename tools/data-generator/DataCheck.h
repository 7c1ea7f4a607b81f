#pragma once

#include <string>
#include <vector>

namespace FarwanderData {

// Checks a data folder (the generated files, with the eight scripts under script/) against what
// the game reads: every scene, transition, dialog, node, click string, blueprint, section,
// resource, text key, constant, script function and script table, and the amounts the levels
// need. Answers one line per fault; empty when the data is sound.
std::vector<std::string> checkData(const std::string& dataFolder);

} // namespace FarwanderData
