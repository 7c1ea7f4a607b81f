#pragma once
// The game's waits on the resource loader. Each ends once nothing is left queued, whether or not
// the loader thread runs: without the thread the queued sections are loaded at once, here. And
// the sending of loaded pictures to the device ahead of their first draw.

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {
class DataManager;
class Renderer;
class ResourceManager;
class ResourceSection;
} // namespace VQ2

// Whether nothing is left to load.
bool loaderIdle(VQ2::ResourceManager& resources);
// Whether the section is loaded, queueing it when it is not. False also for a section the data
// does not have (see hasSection).
bool sectionLoaded(VQ2::ResourceManager& resources, const std::string& section);
bool hasSection(VQ2::ResourceManager& resources, const std::string& section);

// The section loaded at start that every scene draws with: the fonts, the dialogs' button and
// sounds. A level's first frame is the first to draw some of its fonts.
constexpr const char* kSharedSection = "default";

// Bytes of a place's pictures sent to the device ahead of their first draw in one frame: a place's
// whole set, sent in the frame that first draws it, took several frames' time.
constexpr uint64_t kPictureBytesPerFrame = 1u << 20;
// Sends a loaded section's pictures (its images, its fonts' pages and the atlases of its particle
// effects) to the device while the budget lasts, taking what it sends off the budget; true once
// all are there, or when the section is not loaded.
bool sendSectionPictures(VQ2::ResourceManager& resources, VQ2::Renderer& renderer, const std::string& section,
                         uint64_t& budget);
// The pictures a dialog of the data draws with (its card and every image its nodes name with their
// section), gathered under the name dialogPicturesSection(dialog) into a section of their own, made
// once: the same resources as their sections hold, so that queueing it loads them in the background
// and unloading either section unloads them. Null when the data have no such dialog.
std::shared_ptr<VQ2::ResourceSection>
makeDialogPicturesSection(VQ2::ResourceManager& resources, const VQ2::DataManager& data, const std::string& dialog);
std::string dialogPicturesSection(const std::string& dialog);

// The same for a level: the shared section's pictures, then those of the level's sections, all
// from the one budget.
template <class Sections>
bool sendLevelPictures(VQ2::ResourceManager& resources, VQ2::Renderer& renderer, const Sections& sections,
                       uint64_t& budget)
{
    bool done = sendSectionPictures(resources, renderer, kSharedSection, budget);
    for (const std::string& section : sections)
        done = sendSectionPictures(resources, renderer, section, budget) && done;
    return done;
}
