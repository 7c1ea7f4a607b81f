/*
 * Runs the settings functions against real files, with the user and machine folders redirected
 * through XDG environment variables into temporary folders. The fixture sets the variables before
 * each test and puts them back afterwards, so the functions must look up the environment after
 * SetUp has run. Writes land in the user folder, while the tests place machine files by hand. The
 * cases cover key paths, escaping, file permissions, damaged or unreadable input, and what a save
 * does with its temporary name.
 */
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace VQ2::Platform;
using VQ2Test::TempDir;

namespace {

// Points both settings folders into a temporary folder for one test.
class SettingsFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        save("XDG_CONFIG_HOME", user.path());
        // The variable holds a list split at colons; machine paths are expected under its first
        // entry, so "/unused" need not exist.
        save("XDG_CONFIG_DIRS", machine.path() + ":/unused");
    }
    void TearDown() override
    {
        // An empty saved value stands for a variable that was not set, so it is removed instead of
        // being set to "".
        for (auto& entry : saved)
            entry.second.empty() ? unsetenv(entry.first.c_str()) : setenv(entry.first.c_str(), entry.second.c_str(), 1);
    }
    void save(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive a change to that variable.
        saved.emplace_back(name, old ? old : "");
        setenv(name, value.c_str(), 1);
    }
    TempDir user, machine;
    std::vector<std::pair<std::string, std::string>> saved;
    const std::string key = "Software\\Orvanta\\Games\\Test Game";
};

} // namespace

TEST_F(SettingsFolders, KeyPathsMapToFilesInsideTheirFolder)
{
    EXPECT_EQ(settingsFilePath(SettingsScope::User, key), user.path() + "/Software/Orvanta/Games/Test Game");
    EXPECT_EQ(settingsFilePath(SettingsScope::Machine, key), machine.path() + "/Software/Orvanta/Games/Test Game");
    // The ".." parts are dropped and a slash inside a part becomes "_", so no key can climb out of
    // the folder.
    EXPECT_EQ(settingsFilePath(SettingsScope::User, "Software\\..\\..\\x/y"), user.path() + "/Software/x_y");
}

TEST_F(SettingsFolders, WritesAtomicallyAndReadsBackInOrder)
{
    // Each value strains the line format: an "=", a line break and a backslash inside a value, and
    // a name whose "#" would otherwise start a comment.
    const SettingsValues values = {{"fullscreen", "boolean:true"},
                                   {"name", "string:a=b\nline two\\end"},
                                   {"#notacomment", "number:1.000000"},
                                   {"soundvolume", "number:0.500000"}};
    ASSERT_EQ(writeSettings(key, values), 0);
    EXPECT_EQ(readSettings(SettingsScope::User, key), values);
    const std::string path = settingsFilePath(SettingsScope::User, key);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 077 keeps the group and other bits: mode 0600 gives 0, while 0644 would give 044
    // and fail.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_NE(stat((path + ".tmp").c_str(), &info), 0);
    // A rewrite replaces the whole set.
    ASSERT_EQ(writeSettings(key, {{"a", "string:1"}}), 0);
    EXPECT_EQ(readSettings(SettingsScope::User, key), (SettingsValues{{"a", "string:1"}}));
}

TEST_F(SettingsFolders, MissingOrBrokenFilesReadAsNothing)
{
    EXPECT_TRUE(readSettings(SettingsScope::Machine, key).empty());
    machine.write("Software/Orvanta/Games/Test Game", "# comment\nno equals sign\n=no name\nok=string:x\n");
    EXPECT_EQ(readSettings(SettingsScope::Machine, key), (SettingsValues{{"ok", "string:x"}}));
}

TEST_F(SettingsFolders, APipeOrAFolderInPlaceOfTheFileReadsAsNothingWithALogLine)
{
    const std::string path = settingsFilePath(SettingsScope::User, key);
    // Writing a neighbour first makes the parent folders, which mkfifo and mkdir do not create
    // themselves.
    user.write("Software/Orvanta/Games/placeholder", "");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(readSettings(SettingsScope::User, key).empty()); // never waits for a writer
    EXPECT_NE(testing::internal::GetCapturedStderr().find("was not read"), std::string::npos);
    ::unlink(path.c_str());
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(readSettings(SettingsScope::User, key).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("was not read"), std::string::npos);
}

TEST_F(SettingsFolders, AFailedWriteIsReported)
{
    // With a plain file named "Software", the folder of that name cannot be made, whatever rights
    // the test runs with.
    user.write("Software", "a file where a folder must be");
    EXPECT_NE(writeSettings(key, {{"a", "string:1"}}), 0);
}

// A link planted where the save writes its temporary file is neither followed nor left in the way:
// the file it points to stays as it was, and the settings are written.
TEST_F(SettingsFolders, AWriteNeverGoesThroughALinkAtItsTemporaryName)
{
    const std::string path = settingsFilePath(SettingsScope::User, key);
    user.write("Software/Orvanta/Games/placeholder", "");
    const std::string victim = user.path() + "/victim";
    user.write("victim", "not the settings");
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_EQ(writeSettings(key, {{"a", "string:1"}}), 0);
    EXPECT_EQ(VQ2Test::readFileText(victim), "not the settings");
    EXPECT_EQ(readSettings(SettingsScope::User, key), (SettingsValues{{"a", "string:1"}}));
    struct stat info;
    // lstat looks at the link itself, so even a link whose target is gone would be noticed.
    EXPECT_NE(::lstat((path + ".tmp").c_str(), &info), 0) << "nothing is left at the temporary name";
    // A left-over file of a save that died is replaced, not written through.
    user.write("Software/Orvanta/Games/Test Game.tmp", "a half-written save");
    ASSERT_EQ(writeSettings(key, {{"b", "string:2"}}), 0);
    EXPECT_EQ(readSettings(SettingsScope::User, key), (SettingsValues{{"b", "string:2"}}));
}

TEST_F(SettingsFolders, LinesEndingInCarriageReturnAndNewLineReadAsTheirValues)
{
    // A file edited on another system ends its lines in "\r\n": neither names nor values keep
    // the "\r", while one written escaped stays part of its value.
    machine.write("Software/Orvanta/Games/Test Game",
                  "# comment\r\nfullscreen=boolean:true\r\nno equals sign\r\n=no name\r\n"
                  "name\\=with=string:a\\r\r\n\r\nlast=number:0.5\r");
    // The escaped "=" joins the name, giving "name=with"; the escaped "\r" stays in the value
    // while the raw one after it goes. The last line loses its "\r" even without a newline.
    EXPECT_EQ(readSettings(SettingsScope::Machine, key),
              (SettingsValues{{"fullscreen", "boolean:true"}, {"name=with", "string:a\r"}, {"last", "number:0.5"}}));

    const struct {
        const char* text;
        SettingsValues values;
    } cases[] = {
        {"a=b\r\n", {{"a", "b"}}},
        {"a=\r\n", {{"a", ""}}},
        {"a=1\nb=2\r\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(parseSettings(entry.text), entry.values) << entry.text;
}
