#include "DataCheck.h"
#include "MediaCheck.h"

#include <cstdio>

// data-check FOLDER: names every fault of the game data in FOLDER, the made pictures, fonts,
// effects and sounds among them; exit code 1 when there is one.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: data-check DATA-FOLDER\n");
        return 2;
    }
    std::vector<std::string> faults = FarwanderData::checkData(argv[1]);
    for (const std::string& fault : FarwanderData::checkMedia(argv[1]))
        faults.push_back(fault);
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    if (faults.empty())
        std::printf("data-check: %s is sound\n", argv[1]);
    return faults.empty() ? 0 : 1;
}
