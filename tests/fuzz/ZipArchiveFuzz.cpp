// The zip archive: its directory is walked and every member read whole through the file layer.
// A member read whole holds as many bytes as its directory entry says.

#include "FuzzTarget.h"

#include "resources/FileArchive.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <unistd.h>

#include <fstream>

namespace {

// The archive is read from a file, as the game reads it; one per fuzzing process.
const std::string& archivePath()
{
    static const std::string path = [] {
        static VQ2Test::TempDir dir;
        return dir.path() + "/fuzz.zip";
    }();
    return path;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    const std::vector<std::pair<std::string, std::string>> members = {
        {"Images/Menu/bg.png", "zip member"},
        {"properties/data.xml", "<root><Integer id=\"a\">1</Integer></root>"},
        {"long.txt", std::string(3000, 'x') + "end"},
        {"empty", ""},
    };
    VQ2Test::TempDir dir;
    Seeds seeds;
    for (const bool stored : {false, true}) {
        const std::string path = dir.path() + "/seed.zip";
        VQ2Test::writeZip(path, members, stored);
        seeds.emplace_back(stored ? "stored.zip" : "deflated.zip", VQ2Test::readFileText(path));
        seeds.emplace_back(stored ? "stored64.zip" : "deflated64.zip", VQ2Test::zip64Bytes(members, stored));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(archivePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VQ2::FileArchive archive(archivePath(), VQ2::FileArchive::kModeZip);
    std::vector<std::string> names;
    for (bool more = archive.goToFirstFile(); more && names.size() < 64; more = archive.goToNextFile())
        names.push_back(archive.getCurrentFileInfo().name);
    names.push_back("not/in/the/archive");
    for (const std::string& name : names) {
        VQ2::MemoryBuffer buffer;
        if (!VQ2::FileArchive::readFile(name, buffer, VQ2::FileArchive::kModeZip, &archive))
            continue;
        VQ2Fuzz::check(static_cast<uint64_t>(buffer.size) == archive.getCurrentFileInfo().uncompressedSize,
                       "a member read whole has the size its directory entry gives");
    }
    return 0;
}
