#pragma once

#include "World.h"

#include <map>
#include <string>

namespace FarwanderData {

// The game's data files made from the world, by file name relative to the data folder. The same
// world always gives the same bytes.
std::map<std::string, std::string> generateFiles(const World& world);

// Writes the files into the folder (made when missing); a file whose content is unchanged is not
// touched. False with a message when a file cannot be written.
bool writeFiles(const std::map<std::string, std::string>& files, const std::string& folder, std::string& error);

// The text-table key of an item's name, and of its plural.
std::string itemNameKey(const std::string& itemKey);
std::string itemPluralKey(const std::string& itemKey);

} // namespace FarwanderData
