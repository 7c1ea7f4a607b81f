#include "Generator.h"
#include "Items.h"
#include "World.h"

#include <cstdio>

// farwander-data WORLD FOLDER: makes the game's data files in FOLDER from the world description,
// placing the items by their outlines as the picture maker draws them.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: farwander-data WORLD.lua DATA-FOLDER\n");
        return 2;
    }
    FarwanderData::World world;
    std::string error;
    if (!FarwanderData::loadWorld(argv[1], world, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<std::string> faults = FarwanderData::checkWorld(world);
    for (const std::string& fault : faults)
        std::fprintf(stderr, "%s: %s\n", argv[1], fault.c_str());
    if (!faults.empty())
        return 1;
    // The sound maker runs first; its sounds are listed in our resource sections.
    const FarwanderData::SoundCatalogue sounds =
        FarwanderData::readSoundCatalogue(std::string(argv[2]) + "/properties/sounds.xml");
    if (!FarwanderData::writeFiles(FarwanderData::generateFiles(world, FarwanderArt::itemOutlines(), sounds), argv[2],
                                   error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
