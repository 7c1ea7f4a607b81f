// Load time and texture memory of the game's pictures, per location: the location's two
// sections (its normal and its night form) together with the play scene's own section (the
// HUD), each picture read through the engine's image resources as the resource loader reads it.
// The largest location is named last.

#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/FileArchive.h"
#include "resources/ResourceImage.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One Image element of the resource file. The file path is used relative to the current folder,
// which main() sets before anything is read.
struct Entry {
    std::string file;
    int frames = 1;
};

// The figures of one location. The zeros matter in main(), where an untouched Load is the starting
// point of the search for the largest.
struct Load {
    double ms = 0;
    double megabytes = 0;
    int pictures = 0;
};

// Loads every picture of the sections and sums the textures they make (each shared texture once).
Load loadSections(VQ2::RecordingRenderer& renderer, const std::map<std::string, std::vector<Entry>>& sections,
                  const std::vector<std::string>& names)
{
    Load load;
    // Keyed by address, so frames or pictures that share one ImageData add its texture once. The
    // pictures stay in kept until the sum is done.
    std::set<const VQ2::ImageData*> counted;
    std::vector<std::shared_ptr<VQ2::ResourceImage>> kept;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
        auto section = sections.find(name);
        // A location need not have every section: a name that is not in the map adds nothing, and
        // the others still count.
        if (section == sections.end())
            continue;
        for (const Entry& entry : section->second) {
            auto image = std::make_shared<VQ2::ResourceImage>(&renderer, entry.file, "", entry.frames, 2);
            image->setArchiveMode(VQ2::FileArchive::kModeFile);
            image->load(nullptr);
            kept.push_back(image);
            // Counts the entries asked for, even one whose getImage() turns out null; the sum
            // below passes over those.
            ++load.pictures;
        }
    }
    // The clock stops before the textures are summed, so the walk over the frames is not part of
    // the load time.
    load.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& image : kept)
        if (image->getImage())
            for (int f = 0; f < image->getImage()->getFrameCount(); ++f) {
                const auto frame = image->getImage()->getFrame(f);
                // The second member of insert()'s result is true only when the address is new. A
                // texture is reckoned at four bytes a pixel: 2048 x 1024 adds 8.0.
                if (frame && frame->imageData && counted.insert(frame->imageData.get()).second)
                    load.megabytes += double(frame->imageData->getTextureWidth()) *
                                      frame->imageData->getTextureHeight() * 4.0 / (1024.0 * 1024.0);
            }
    return load;
}

} // namespace

int main()
{
    // The engine reads relative to the current folder, as the game does in its data folder.
    std::filesystem::current_path(VQ2_GAME_DATA_DIR);
    TiXmlDocument document;
    if (!document.LoadFile("properties/resources.xml") || !document.RootElement()) {
        std::fprintf(stderr, "no resource file in %s: build the game's data first\n", VQ2_GAME_DATA_DIR);
        return 1;
    }
    // Sections of the same name, even under different Vector elements, run together into one list.
    std::map<std::string, std::vector<Entry>> sections;
    std::vector<std::string> locations;
    for (const TiXmlElement* vector = document.RootElement()->FirstChildElement("Vector"); vector;
         vector = vector->NextSiblingElement("Vector"))
        for (const TiXmlElement* section = vector->FirstChildElement("Section"); section;
             section = section->NextSiblingElement("Section")) {
            // Attribute() gives null when the attribute is missing, and a std::string cannot be
            // built from null.
            const std::string name = section->Attribute("name") ? section->Attribute("name") : "";
            for (const TiXmlElement* image = section->FirstChildElement("Image"); image;
                 image = image->NextSiblingElement("Image")) {
                Entry entry{image->Attribute("file") ? image->Attribute("file") : "", 1};
                // A missing framecount leaves the value at the 1 set above.
                image->QueryIntAttribute("framecount", &entry.frames);
                sections[name].push_back(entry);
            }
            // Only a location's normal section names it: scenegame_lake gives "lake", the prefix
            // being ten characters long. scenegame_lakeALT is left out here because its pictures
            // are loaded together with scenegame_lake.
            if (name.rfind("scenegame_", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, "ALT") != 0 &&
                name.find("_ani") == std::string::npos)
                locations.push_back(name.substr(10));
        }
    VQ2::RecordingRenderer renderer;
    std::string largest;
    Load most;
    std::printf("%-12s %8s %10s %12s\n", "location", "pictures", "load ms", "texture MB");
    for (const std::string& location : locations) {
        // The HUD's section is loaded afresh for each location, so its textures are in every row
        // and the rows cannot be added up.
        const Load load =
            loadSections(renderer, sections, {"scenegame", "scenegame_" + location, "scenegame_" + location + "ALT"});
        std::printf("%-12s %8d %10.1f %12.1f\n", location.c_str(), load.pictures, load.ms, load.megabytes);
        // On a tie the location listed first stays the largest.
        if (load.megabytes > most.megabytes) {
            most = load;
            largest = location;
        }
    }
    std::printf("largest location with the HUD, both forms: %s, %d pictures, %.1f MB of textures, loaded in %.1f ms\n",
                largest.c_str(), most.pictures, most.megabytes, most.ms);
    return 0;
}
