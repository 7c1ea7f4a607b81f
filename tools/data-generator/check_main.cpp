#include "DataCheck.h"
#include "Items.h"
#include "LevelCheck.h"
#include "MediaCheck.h"
#include "World.h"

#include <cstdio>

// data-check FOLDER [WORLD]: names every fault of the game data in FOLDER, the made pictures,
// fonts, effects and sounds among them, and prints the figures of every level's pictures (with
// the world description, an item whose own colour is grey is not held to the colour bound, and
// each level to its place's plan: the things round its items); exit code 1 when there is a fault.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: data-check DATA-FOLDER [WORLD]\n");
        return 2;
    }
    FarwanderData::World world;
    std::string error;
    if (argc == 3 && !FarwanderData::loadWorld(argv[2], world, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::vector<std::string> faults = FarwanderData::checkData(argv[1]);
    for (const std::string& fault : FarwanderData::checkMedia(argv[1]))
        faults.push_back(fault);
    const FarwanderData::LevelReport levels = FarwanderData::checkLevels(argv[1], argc == 3 ? &world : nullptr, &FarwanderArt::itemOutlines());
    for (const std::string& line : levels.figures)
        std::printf("%s\n", line.c_str());
    for (const std::string& fault : levels.faults)
        faults.push_back(fault);
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    if (faults.empty())
        std::printf("data-check: %s is sound\n", argv[1]);
    return faults.empty() ? 0 : 1;
}
