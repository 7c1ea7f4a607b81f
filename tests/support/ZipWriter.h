#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VQ2Test {

// Writes a zip file with the given members (name, content), deflated or stored. False on failure.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              bool stored = false);

// The bytes of a zip64 archive as streaming writers make them: each member's sizes are in its
// zip64 extra field, with 0xFFFFFFFF in the 32-bit fields, and the directory is found through
// the zip64 end records. Members are deflated or stored.
std::string zip64Bytes(const std::vector<std::pair<std::string, std::string>>& members, bool stored = false);

} // namespace VQ2Test
