/*
 * Checks the archive reader on real files. The fixture fills a temporary folder with plain,
 * enciphered and empty files and a zip, then makes it the current directory so that the short
 * names in the tests resolve there. Reads go through the static FileArchive::readFile, which takes
 * a mode number and, for zip modes, an archive object that keeps its own path and current member.
 * Later tests write damaged, Zip64 and large archives, and the last one offers named pipes to
 * other file readers too.
 */
#include "resources/FileArchive.h"
#include "core/Decipher.h"
#include "core/PropertyStore.h"
#include "platform/audio/AudioDecoder.h"
#include "render/particles/PyroFile.h"
#include "resources/ImageLoader.h"
#include "script/LuaState.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::TempDir;
using VQ2Test::writeZip;

namespace {

// The text is taken by value because cipherBuffer works in place; the result has the same length
// as the input.
std::string enciphered(std::string text)
{
    cipherBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

std::string asText(const MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
}

// A data folder as the current directory, holding plain and enciphered files and a zip archive.
class ArchiveFixture : public ::testing::Test {
protected:
    // The default mode is a static shared by the whole process, so it is set to 0 here and again
    // in TearDown; a value left over from another test would change what mode 1 reads.
    void SetUp() override
    {
        data.write("plain/a.txt", "plain text");
        data.write("secret/b.txt.!", enciphered("secret text"));
        data.write("empty.txt", "");
        ASSERT_TRUE(writeZip(data.path() + "/data.zip", {{"Images/Menu/bg.png", "zip member"},
                                                         {"sec/c.txt.!", enciphered("enciphered member")},
                                                         {"zero.bin", ""}}));
        ASSERT_TRUE(Platform_setCwd(data.path()));
        FileArchive::s_DefaultMode = 0;
    }
    void TearDown() override { FileArchive::s_DefaultMode = 0; }
    static bool Platform_setCwd(const std::string& path) { return chdir(path.c_str()) == 0; }

    // Declared before data, so it exists before SetUp changes the directory and is destroyed after
    // the temporary folder object.
    CurrentDirGuard guard;
    TempDir data;
};

} // namespace

// Mode 6 is 2 for zip plus 4 for enciphered. The enciphered modes add the .! ending themselves:
// sec/c.txt in mode 6 finds the member sec/c.txt.! and returns its deciphered text. One zip name
// has backslashes and other capitals to show that both are folded.
TEST_F(ArchiveFixture, ReadsEachOfTheFourModes)
{
    FileArchive archive("data.zip", FileArchive::kModeZip);
    struct Case {
        const char* name;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {"plain/a.txt", 0, "plain text"},          {"secret/b.txt", 4, "secret text"},
        {"images\\menu\\BG.PNG", 2, "zip member"}, {"sec/c.txt", 6, "enciphered member"},
        {"./plain//a.txt", 1, "plain text"}, // default mode 0: a plain file
    };
    for (const Case& c : cases) {
        MemoryBuffer buffer;
        ASSERT_TRUE(FileArchive::readFile(c.name, buffer, c.mode, &archive)) << c.name;
        EXPECT_EQ(asText(buffer), c.expected) << c.name;
    }
}

// An empty file on disk is a failed read, while an empty zip member is a success with size 0, so a
// caller must look at the result and not only at the size.
TEST_F(ArchiveFixture, FailuresAreReportedByTheResult)
{
    FileArchive archive("data.zip", FileArchive::kModeZip);
    MemoryBuffer buffer;
    EXPECT_FALSE(FileArchive::readFile("empty.txt", buffer, 0, &archive));         // empty disk file
    EXPECT_FALSE(FileArchive::readFile("missing.txt", buffer, 0, &archive));       // no such file
    EXPECT_FALSE(FileArchive::readFile("plain/a.txt", buffer, 4, &archive));       // no ".!" form
    EXPECT_FALSE(FileArchive::readFile("Images/Menu/bg.png", buffer, 2, nullptr)); // no archive
    EXPECT_FALSE(FileArchive::readFile(std::string(256, 'a'), buffer, 2, &archive));
    ASSERT_TRUE(FileArchive::readFile("zero.bin", buffer, 2, &archive)); // an empty member is data
    EXPECT_EQ(buffer.size, 0);
}

// The first zip read fails to open the file, yet isArchiveOpen then answers true, because it tells
// that the opening was attempted. Setting a new path clears that state, so the next read opens
// data.zip. Mode 0 reads the disk and does not depend on the archive.
TEST_F(ArchiveFixture, AMissingZipFailsZipReadsButNotPlainOnes)
{
    FileArchive archive("nothere.zip", FileArchive::kModeZip);
    MemoryBuffer buffer;
    EXPECT_FALSE(FileArchive::readFile("zero.bin", buffer, 2, &archive));
    EXPECT_TRUE(archive.isArchiveOpen()); // no retry until the path changes
    EXPECT_TRUE(FileArchive::readFile("plain/a.txt", buffer, 0, &archive));
    archive.setArchivePath("data.zip");
    EXPECT_TRUE(FileArchive::readFile("zero.bin", buffer, 2, &archive));
}

// SetUp creates no data.dat, so the zip is copied under that name first. An empty path with the
// mode text "file" then selects data.dat and switches to zip mode, whereas the named archive keeps
// the mode its text gives: "encryptzip" is 2 + 4 = 6.
TEST_F(ArchiveFixture, DataDatIsTakenWhenNoFileIsNamed)
{
    data.write("data.dat", VQ2Test::readFileText(data.path() + "/data.zip"));
    FileArchive archive("", FileArchive::modeFromText("file"));
    EXPECT_EQ(archive.getArchivePath(), "data.dat");
    EXPECT_EQ(archive.getMode(), FileArchive::kModeZip);
    FileArchive named("data.zip", FileArchive::modeFromText("encryptzip"));
    EXPECT_EQ(named.getMode(), 6);
}

TEST_F(ArchiveFixture, DamagedZipsAreFailedReadsNotData)
{
    // A stored member whose bytes were changed: the checksum no longer matches.
    ASSERT_TRUE(writeZip(data.path() + "/stored.zip", {{"m.txt", "original content"}}, true));
    // The member was written stored, so its text stands uncompressed in the file and can be found
    // by a search.
    std::string bytes = VQ2Test::readFileText(data.path() + "/stored.zip");
    const size_t at = bytes.find("original");
    ASSERT_NE(at, std::string::npos);
    // One letter changes and the length does not, so the offsets in the zip still fit and only the
    // checksum can reveal the damage.
    bytes[at] = 'O';
    data.write("stored.zip", bytes);
    FileArchive archive("stored.zip", FileArchive::kModeZip);
    MemoryBuffer buffer;
    EXPECT_FALSE(FileArchive::readFile("m.txt", buffer, 2, &archive));

    // Truncated and garbage archives.
    data.write("cut.zip", bytes.substr(0, bytes.size() / 2));
    data.write("junk.zip", "this is not a zip file at all");
    for (const char* name : {"cut.zip", "junk.zip"}) {
        FileArchive broken(name, FileArchive::kModeZip);
        EXPECT_FALSE(FileArchive::readFile("m.txt", buffer, 2, &broken)) << name;
    }
}

TEST_F(ArchiveFixture, Zip64ArchivesAreRead)
{
    const std::string text(5000, 'z');
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        data.write("z64.zip",
                   VQ2Test::zip64Bytes({{"a.txt", "zip64 member"}, {"b/long.txt", text}, {"e", ""}}, stored));
        FileArchive archive("z64.zip", FileArchive::kModeZip);
        MemoryBuffer buffer;
        ASSERT_TRUE(FileArchive::readFile("a.txt", buffer, 2, &archive));
        EXPECT_EQ(asText(buffer), "zip64 member");
        ASSERT_TRUE(FileArchive::readFile("B/LONG.TXT", buffer, 2, &archive));
        EXPECT_EQ(asText(buffer), text);
        ASSERT_TRUE(FileArchive::readFile("e", buffer, 2, &archive));
        EXPECT_EQ(buffer.size, 0);
        EXPECT_EQ(archive.getCurrentFileInfo().uncompressedSize, 0u);
    }

    // The checksum is still checked, and sizes the bytes cannot hold are refused.
    std::string damaged = VQ2Test::zip64Bytes({{"m.txt", "original content"}}, true);
    damaged[damaged.find("original")] = 'O';
    std::string claim = VQ2Test::zip64Bytes({{"m.txt", "original content"}});
    // A central entry has 46 fixed bytes and then the name, here the 5 characters of m.txt. The
    // extra field opens with a 2-byte id and a 2-byte length, so the 64-bit unpacked size starts 4
    // bytes in.
    const size_t extra = claim.find("PK\x01\x02") + 46 + 5; // the central entry's extra field
    // Read as little-endian, these bytes are 0x7FFFFFF0, just under the largest signed 32-bit
    // number, claimed for 16 bytes of text. The length 8 is passed because the literal contains
    // zero bytes.
    claim.replace(extra + 4, 8, std::string("\xF0\xFF\xFF\x7F\0\0\0\0", 8));
    for (const std::string* bytes : {&damaged, &claim}) {
        data.write("bad64.zip", *bytes);
        FileArchive archive("bad64.zip", FileArchive::kModeZip);
        MemoryBuffer buffer;
        EXPECT_FALSE(FileArchive::readFile("m.txt", buffer, 2, &archive));
        if (bytes == &claim) {
            EXPECT_EQ(buffer.size, 0); // refused before anything was allocated
        }
    }
}

TEST_F(ArchiveFixture, WalksTheMembersInDirectoryOrder)
{
    FileArchive archive("data.zip", FileArchive::kModeZip);
    std::vector<std::string> names;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile())
        names.push_back(archive.getCurrentFileInfo().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Images/Menu/bg.png", "sec/c.txt.!", "zero.bin"}));
}

// The archive is read in blocks: a directory and members larger than a block, read out of order,
// give every member's own bytes.
TEST_F(ArchiveFixture, ReadsMembersAndDirectoriesLargerThanItsBlocks)
{
    std::vector<std::pair<std::string, std::string>> members;
    // The contents run from 0 to 36 bytes, so members 0, 37, 74, 111 and 148 are empty, and the
    // long names make the directory itself large.
    for (int i = 0; i < 150; ++i)
        members.emplace_back("folder/" + std::string(120, 'n') + "-" + std::to_string(i) + ".txt",
                             std::string(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26)));
    std::string big;
    for (int i = 0; i < 50000; ++i)
        big += static_cast<char>('0' + (i * 7919) % 75);
    members.emplace_back("big.bin", big);
    for (const bool stored : {false, true}) {
        ASSERT_TRUE(writeZip(data.path() + "/many.zip", members, stored));
        FileArchive archive("many.zip", FileArchive::kModeZip);
        for (size_t i = members.size(); i-- > 0;) {
            // There are 151 members, a prime number, so steps of 89 reach each one exactly once in
            // a jumping order: 62, 124, 35 and so on.
            const size_t at = (i * 89) % members.size();
            MemoryBuffer buffer;
            ASSERT_TRUE(FileArchive::readFile(members[at].first, buffer, 2, &archive)) << members[at].first;
            EXPECT_EQ(asText(buffer), members[at].second) << members[at].first;
        }
    }
}

// Both twins fold to dir/same.txt, and the one stored first must win whichever spelling is asked
// for. A failed locateFile leaves other.txt current, so code working on a member does not lose its
// place.
TEST_F(ArchiveFixture, LookupFoldsCaseFindsTheFirstMemberAndKeepsTheCurrentOneOnAMiss)
{
    ASSERT_TRUE(writeZip(data.path() + "/twins.zip",
                         {{"Dir/Same.txt", "first"}, {"dir/same.TXT", "second"}, {"other.txt", "other"}}));
    FileArchive archive("twins.zip", FileArchive::kModeZip);
    MemoryBuffer buffer;
    for (const char* name : {"dir/same.txt", "DIR\\\\SAME.TXT", "./Dir//same.txt"}) {
        ASSERT_TRUE(FileArchive::readFile(name, buffer, 2, &archive)) << name;
        EXPECT_EQ(asText(buffer), "first") << name;
    }
    ASSERT_TRUE(archive.locateFile("OTHER.txt"));
    EXPECT_FALSE(archive.locateFile("nothing.txt"));
    EXPECT_EQ(archive.getCurrentFileInfo().name, "other.txt");
    // Reopening the archive (after a new path) finds members again.
    archive.setArchivePath("data.zip");
    EXPECT_TRUE(archive.locateFile("images/menu/BG.PNG"));
    EXPECT_FALSE(archive.locateFile("other.txt"));
}

// Opening a folder for reading can succeed on Linux, so a successful open alone does not prove
// that there is a file.
TEST_F(ArchiveFixture, AFolderIsNotAFile)
{
    MemoryBuffer buffer;
    EXPECT_FALSE(FileArchive::readFile("plain", buffer, 0, nullptr));
}

TEST_F(ArchiveFixture, EveryReaderOfFilesRefusesANamedPipeWithoutWaiting)
{
    // A pipe that nobody writes to would hold a reader for ever: each must see that it is no file.
    struct Case {
        const char* reader;
        const char* pipe;
        std::function<bool()> read; // true when the reader took the pipe for data
    };
    const Case cases[] = {
        {"data file", "pipe.txt",
         [] {
             MemoryBuffer buffer;
             return FileArchive::readFile("pipe.txt", buffer, FileArchive::kModeFile, nullptr);
         }},
        {"zip archive", "pipe.zip",
         [] {
             FileArchive archive("pipe.zip", FileArchive::kModeZip);
             MemoryBuffer buffer;
             return FileArchive::readFile("member.txt", buffer, FileArchive::kModeZip, &archive);
         }},
        {"XML property file", "pipe.xml",
         [] {
             PropertyStore store;
             store.setQuiet(true);
             return store.loadFile("pipe.xml", FileArchive::kModeFile);
         }},
        {"image", "pipe.png", [] { return ImageLoader("pipe.png").load(); }},
        {"particle effect", "pipe.pyro",
         [] {
             try {
                 return PyroParticles::PyroFile::load(std::string("pipe.pyro"), nullptr) != nullptr;
             } catch (const std::exception&) {
                 return false;
             }
         }},
        {"sound", "pipe.ogg", [] { return AudioDecoder::openFile("pipe.ogg") != nullptr; }},
        {"script", "pipe.lua",
         [] {
             LuaState lua;
             lua.doFile("pipe.lua");
             return !lua.lastRunFailed();
         }},
    };
    for (const Case& c : cases) {
        bool tookIt = false;
        // tookIt starts as false and is set only once the reader returns, so the two checks tell a
        // reader that hangs from one that accepts the pipe.
        EXPECT_TRUE(VQ2Test::returnsBesideAnIdlePipe(data.path() + "/" + c.pipe, [&] { tookIt = c.read(); }))
            << "the " << c.reader << " reader waits on a named pipe";
        EXPECT_FALSE(tookIt) << c.reader;
    }
}
