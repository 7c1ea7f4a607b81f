#pragma once
// The game's waits on the resource loader. Each ends once nothing is left queued, whether or not
// the loader thread runs: without the thread the queued sections are loaded at once, here.

#include <string>

namespace VQ2 {
class ResourceManager;
}

// Whether nothing is left to load.
bool loaderIdle(VQ2::ResourceManager& resources);
// Whether the section is loaded, queueing it when it is not. False also for a section the data
// does not have (see hasSection).
bool sectionLoaded(VQ2::ResourceManager& resources, const std::string& section);
bool hasSection(VQ2::ResourceManager& resources, const std::string& section);
