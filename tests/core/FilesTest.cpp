/*
 * Checks the path helpers as plain text functions, then the file system calls against real
 * folders, links and a named pipe. The path tests run tables and touch no disk. The others mostly
 * work below a TempDir, so that nothing outside it is at stake when folders are deleted. The user
 * data test also changes XDG_DATA_HOME for the whole process and has to put it back before it
 * ends.
 */
#include "core/Files.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace VQ2;
using VQ2Test::TempDir;

namespace fs = std::filesystem;

TEST(Paths, NormaliseAndSplit)
{
    // The function is part of the row, so one loop serves the helpers that share this signature.
    struct Case {
        std::string (*fn)(const std::string&);
        const char* input;
        const char* expected;
    };
    // normalizePath drops "." parts and doubled separators but keeps "..": if "a" is a link,
    // "a/.." need not be the folder it started from. getDirectoryPart cuts at the last separator
    // of either kind and leaves the rest as written. A name without a dot comes back whole from
    // getExtensionLower, in its own case, while "name." gives an empty text.
    const Case cases[] = {
        {normalizePath, "data\\\\images//a.png", "data/images/a.png"},
        {normalizePath, "./a/./b.png", "a/b.png"},
        {normalizePath, "a/././b", "a/b"},
        {normalizePath, "../x", "../x"},
        {normalizePath, "a/../b/.//c", "a/../b/c"},
        {normalizePath, "", ""},
        {normalizeRelativePath, "/images/a.png", "images/a.png"},
        {normalizeRelativePath, "\\images\\a.png", "images/a.png"},
        {getExtensionLower, "A.PNG", "png"},
        {getExtensionLower, "name.", ""},
        {getExtensionLower, "README", "README"},
        {getExtensionLower, "dir.v2/File.Tar.GZ", "gz"},
        {getDirectoryPart, "a\\b\\c.png", "a\\b"},
        {getDirectoryPart, "c.png", ""},
        {getDirectoryPart, "", ""},
        {getDirectoryPart, "data//images/a.png", "data//images"},
        {getDirectoryPart, "a/./b/c.png", "a/./b"},
        {getDirectoryPart, "./a.png", "."},
        {getDirectoryPart, "a\\\\b/c.png", "a\\\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.input), c.expected) << c.input;
}

TEST(Paths, SanitizeFileName)
{
    // An escaped character becomes "#" and its code point in hexadecimal without filling, so a tab
    // is #9 and the euro sign #20AC. Dots and spaces are escaped by position: a leading dot or
    // space and a trailing dot, but not the space in "My Name". Device names such as CON lose
    // their first letter to an escape, also before an extension; "con" and "COM1x" stay as they
    // are.
    const std::pair<const char*, const char*> cases[] = {
        {"My Name", "My Name"},
        {".hidden", "#2Ehidden"},
        {"a:b", "a#3Ab"},
        {"CON", "#43ON"},
        {"CON.txt", "#43ON.txt"},
        {"con", "con"},
        {"x.", "x#2E"},
        {"caf\xC3\xA9", "caf#E9"},
        {"Game: Level 2", "Game#3A Level 2"},
        {"", ""},
        {"COM1x", "COM1x"},
        {"CLOCK$.a", "#43LOCK$.a"},
        {" lead", "#20lead"},
        {"a/b\\c", "a#2Fb#5Cc"},
        {"tab\there", "tab#9here"},
        {"\xE2\x82\xAC", "#20AC"},
        {"<untitled>", "#3Cuntitled#3E"},
        // Broken sequences: each bad byte is escaped and the bytes after it still count.
        {"\xE9x", "#E9x"},
        {"\xE9y", "#E9y"},
        {"a\xC3", "a#C3"},
        {"\xE2\x82x", "#E2#82x"},
        {"\x80.", "#80#2E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFileName(c.first), c.second) << c.first;
}

TEST(FileSystem, FileExistsIsFalseForFolders)
{
    TempDir dir;
    const std::string file = dir.write("a/b.txt", "x");
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.path() + "/a"));
    EXPECT_FALSE(fileExists(dir.path() + "/missing"));
}

TEST(FileSystem, CreateAndDeleteNestedFolders)
{
    TempDir dir;
    const std::string deep = dir.path() + "/x/y/z";
    createDirectories(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    // Files at two depths make the deletion go down into the subfolders and empty them before it
    // can remove a folder.
    dir.write("x/y/z/f.txt", "1");
    dir.write("x/g.txt", "2");
    EXPECT_TRUE(deleteDirectoryTree(dir.path() + "/x"));
    EXPECT_FALSE(fs::exists(dir.path() + "/x"));
    // The folder is already gone, so there is nothing to delete and the answer is false. The root
    // folder on the next line is refused outright.
    EXPECT_FALSE(deleteDirectoryTree(dir.path() + "/x"));
    EXPECT_FALSE(deleteDirectoryTree("/"));
}

TEST(FileSystem, DeleteNeverFollowsALinkOutOfTheTree)
{
    TempDir outside, tree;
    const std::string precious = outside.write("keep/precious.txt", "data");
    tree.write("sub/file.txt", "x");
    // This link sits inside the folder to be deleted. The link itself must go, while the folder it
    // names and the file in it must stay.
    ASSERT_EQ(symlink((outside.path() + "/keep").c_str(), (tree.path() + "/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(precious.c_str(), (tree.path() + "/filelink").c_str()), 0);
    // A link named as the folder itself, also with a trailing separator, is not a folder.
    ASSERT_EQ(symlink((outside.path() + "/keep").c_str(), (tree.path() + "/toplink").c_str()), 0);
    // With a trailing separator the system resolves a link to its target, so testing the path as
    // given would see a real folder and empty it.
    EXPECT_FALSE(deleteDirectoryTree(tree.path() + "/toplink/"));
    EXPECT_FALSE(deleteDirectoryTree(tree.path() + "/toplink"));
    EXPECT_TRUE(fs::exists(precious));
    EXPECT_TRUE(deleteDirectoryTree(tree.path() + "/sub"));
    // On a real folder the trailing separator does no harm: the tree goes, together with both
    // links still in it.
    EXPECT_TRUE(deleteDirectoryTree(tree.path() + "/"));
    EXPECT_FALSE(fs::exists(tree.path()));
    EXPECT_TRUE(fs::exists(precious));
}

TEST(FileSystem, FileExistsDoesNotWaitOnANamedPipe)
{
    TempDir dir;
    const std::string pipe = dir.path() + "/pipe";
    // Opening a pipe for reading normally waits until someone opens it for writing, so the check
    // must find its answer another way. Unlike a folder, a pipe counts as an existing file.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Would block for ever if it waited for a writer.
    EXPECT_TRUE(fileExists(pipe));
}

TEST(FileSystem, UserDataFolderFollowsXdgAndEscapesTheGameId)
{
    TempDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the text getenv returned. After
    // that, old just tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // Without an application the id is the default "<untitled>".
    const std::string dir = getSavedDataDir();
    EXPECT_EQ(dir, home.path() + "/Orvanta/Games/#3Cuntitled#3E");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(getTempDir(), dir + "/_temp");
    EXPECT_TRUE(fs::is_directory(dir + "/_temp"));
    struct stat info;
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IWOTH, 0u); // never world-writable
    // An unset variable and an empty one are different states, so each is restored in its own way.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(FileSystem, ExecutableDirHoldsTheTestProgram)
{
    EXPECT_TRUE(fileExists(getExecutablePath()));
    // Joining folder and file name with one separator must give the full path again, so
    // getExecutableDir returns no trailing separator.
    EXPECT_EQ(getExecutableDir() + "/" + fs::path(getExecutablePath()).filename().string(), getExecutablePath());
}
