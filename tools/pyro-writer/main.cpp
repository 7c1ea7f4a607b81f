// Writes a ".pyro" effect file from an effect description:
//   pyro-writer DESCRIPTION OUTPUT
// The description's format and the meaning of every curve and flag are in
// docs/particle-profile.md. Faults are printed as "DESCRIPTION:line N: ..." with exit code 1.

#include "EffectDescription.h"
#include "PyroWriter.h"
#include "TemporaryFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pyro-writer DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << input.rdbuf();
    PyroParticles::PyroFileData data;
    std::string error;
    if (!PyroWriter::parseEffectDescription(text.str(), data, error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
    // Written beside the target and renamed over it, so a failed run leaves no half file.
    if (!ToolFiles::replaceWhole(argv[2], ".part", bytes.data(), bytes.size())) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
