#pragma once

#include "ScenePlan.h"
#include "World.h"

#include <map>
#include <string>

namespace FarwanderData {

// The sounds and streams the sound maker wrote, by section and key: their kind ("Sound" or
// "Stream") and file. The engine keeps one section of a name, so they are listed in our
// resource file's sections rather than in a second file of their own.
struct SoundFile {
    std::string type;
    std::string file;
};
using SoundCatalogue = std::map<std::string, std::map<std::string, SoundFile>>;

// Reads the sound maker's resource file; an empty catalogue when it is missing or unreadable.
SoundCatalogue readSoundCatalogue(const std::string& path);

// The game's data files made from the world, by file name relative to the data folder, with the
// items placed by their outlines as the picture maker draws them. The same world, outlines and
// sounds always give the same bytes.
std::map<std::string, std::string> generateFiles(const World& world, const ItemOutlines& outlines,
                                                 const SoundCatalogue& sounds = {});

// Writes the files into the folder (made when missing); a file whose content is unchanged is not
// touched. False with a message when a file cannot be written.
bool writeFiles(const std::map<std::string, std::string>& files, const std::string& folder, std::string& error);

// The text-table key of an item's name, and of its plural.
std::string itemNameKey(const std::string& itemKey);
std::string itemPluralKey(const std::string& itemKey);

} // namespace FarwanderData
