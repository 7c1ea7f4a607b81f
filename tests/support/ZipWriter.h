#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VQ2Test {

// Writes a zip file with the given members (name, content), deflated or stored. False on failure.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              bool stored = false);

} // namespace VQ2Test
