#pragma once
// Every sound the maker writes: its key, the resource section it belongs to, its file (relative
// to the data folder) and whether it is a sample (held in memory) or a stream (music).

#include "Table.h"

#include <string>
#include <vector>

namespace SoundMaker {

enum class SoundKind { Sample, Stream };

struct CatalogueEntry {
    std::string key;
    std::string section;
    std::string file;
    SoundKind kind = SoundKind::Sample;
    bool loops = false; // played in a loop: its end must join its start
};

std::vector<CatalogueEntry> catalogue(const MakerInput& input);
std::string upper(std::string text);
std::string lower(std::string text);

// The resource file of the sounds: one "Section" per section, its "Sound" and "Stream" resources
// in catalogue order.
std::string resourceFileXml(const std::vector<CatalogueEntry>& entries);

} // namespace SoundMaker
