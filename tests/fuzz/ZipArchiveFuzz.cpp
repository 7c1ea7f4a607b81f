// The file layer's whole-file reads in every archive mode, over one file: the input is written as
// "data.!". Read enciphered from the folder (mode 4) it gives the input deciphered; opened as the
// zip archive, its directory is walked and every member read whole (mode 2), and each member whose
// name ends in ".!" read enciphered too (mode 6).
// A member read whole holds as many bytes as its directory entry says, and an enciphered read
// gives what the plain read of its file gives, deciphered.

#include "FuzzTarget.h"

#include "core/Decipher.h"
#include "resources/FileArchive.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

using VQ2::FileArchive;

// One folder per fuzzing process.
const std::string& folder()
{
    static const VQ2Test::TempDir dir;
    return dir.path();
}

std::string contents(const VQ2::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
}

std::string deciphered(std::string bytes)
{
    VQ2::cipherBuffer(&bytes[0], static_cast<int64_t>(bytes.size()));
    return bytes;
}

bool endsEnciphered(const std::string& name)
{
    return name.size() > 2 && name.compare(name.size() - 2, 2, ".!") == 0;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    const std::vector<std::pair<std::string, std::string>> members = {
        {"Images/Menu/bg.png", "zip member"},
        {"properties/data.xml", "<root><Integer id=\"a\">1</Integer></root>"},
        {"properties/hidden.xml.!", deciphered("<root><String id=\"b\">kept away</String></root>")},
        {"long.txt", std::string(3000, 'x') + "end"},
        {"long.txt.!", deciphered(std::string(700, 'y'))},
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
    seeds.emplace_back("enciphered-file", deciphered("<root><Integer id=\"a\">1</Integer></root>"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = VQ2Fuzz::text(data, size);
    const std::string plainName = folder() + "/data";
    const std::string path = plainName + ".!";
    VQ2Fuzz::writeFile(path, input);

    VQ2::MemoryBuffer file;
    const bool read = FileArchive::readFile(plainName, file, FileArchive::kModeEnciphered, nullptr);
    VQ2Fuzz::check(read == !input.empty() && (!read || contents(file) == deciphered(input)),
                   "an enciphered file reads as its bytes deciphered");

    // One archive for the run: setting its path closes it, and the next lookup opens the new file.
    static FileArchive archive(path, FileArchive::kModeZip);
    archive.setArchivePath(path);
    std::vector<std::string> names;
    // A member that fails to read closes the archive, and the next lookup walks its directory
    // again: a few members are enough.
    for (bool more = archive.goToFirstFile(); more && names.size() < 8; more = archive.goToNextFile())
        names.push_back(archive.getCurrentFileInfo().name);
    names.push_back("not/in/the/archive");
    const int zip = FileArchive::kModeZip, encipheredZip = FileArchive::kModeZip | FileArchive::kModeEnciphered;
    for (const std::string& name : names) {
        VQ2::MemoryBuffer buffer;
        const bool whole = FileArchive::readFile(name, buffer, zip, &archive);
        if (whole)
            VQ2Fuzz::check(static_cast<uint64_t>(buffer.size) == archive.getCurrentFileInfo().uncompressedSize,
                           "a member read whole has the size its directory entry gives");
        if (!endsEnciphered(name))
            continue;
        VQ2::MemoryBuffer enciphered;
        const bool readEnciphered =
            FileArchive::readFile(name.substr(0, name.size() - 2), enciphered, encipheredZip, &archive);
        VQ2Fuzz::check(readEnciphered == whole && (!whole || contents(enciphered) == deciphered(contents(buffer))),
                       "an enciphered member reads as the plain read of its file deciphered");
    }
    return 0;
}
