// The README's two commands, tools/run.sh and tools/test.sh, run one after the other on copies of
// themselves, with stand-ins for cmake and ctest that keep a build folder's settings as CMake's
// cache does and log what each step would do: either order builds each thing once, the tests
// are built and run whatever the folder had, and a run that finds no test fails. A stand-in X
// server that starts slowly or not at all shows that the tests wait for their display.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace VQ2Test;

namespace BuildScriptsTest {
namespace {

// cmake: "-S . -B DIR -Dkey=value..." merges the settings into DIR/cache (later ones win, as in
// CMake's cache); "--build DIR ARGS" logs whether the settings that make the objects changed
// since the folder's last build (then everything is compiled again) and leaves a stand-in game.
const char* const kCmake = R"(#!/usr/bin/env bash
set -eu
if [ "$1" = "--build" ]; then
  dir=$2; shift 2
  grep -v '^VQ2_BUILD_TESTS=' "$dir/cache" > "$dir/objects"
  what=everything
  cmp -s "$dir/objects" "$dir/built" 2>/dev/null && what=changes
  cp "$dir/objects" "$dir/built"
  echo "build $what $*" >> "$STUB_LOG"
  mkdir -p "$dir/game"
  printf '#!/bin/sh\necho started >> "%s"\n' "$STUB_LOG" > "$dir/game/farwander"
  chmod +x "$dir/game/farwander"
  exit 0
fi
dir=""
settings=()
while [ $# -gt 0 ]; do
  case "$1" in
    -B) dir=$2; shift ;;
    -G) settings+=("generator=$2"); shift ;;
    -D*) settings+=("${1#-D}") ;;
  esac
  shift
done
mkdir -p "$dir"
touch "$dir/cache"
for s in "${settings[@]}"; do
  grep -v "^${s%%=*}=" "$dir/cache" > "$dir/cache.new" || true
  echo "$s" >> "$dir/cache.new"
  sort "$dir/cache.new" > "$dir/cache"
done
grep -q '^VQ2_BUILD_TESTS=' "$dir/cache" || echo VQ2_BUILD_TESTS=ON >> "$dir/cache"
)";

// ctest: finds tests only when the folder builds them and STUB_NO_TESTS is not set; a run that
// finds none succeeds, as CTest's does, unless asked to fail.
const char* const kCtest = R"(#!/usr/bin/env bash
dir=""
jobs=""
for a in "$@"; do
  [ "${prev:-}" = "--test-dir" ] && dir=$a
  case "$a" in -j*) jobs=$a ;; esac
  prev=$a
done
if grep -q '^VQ2_BUILD_TESTS=OFF' "$dir/cache" || [ -n "${STUB_NO_TESTS:-}" ]; then
  echo "No tests were found!!!"
  case " $* " in *" --no-tests=error "*) exit 8 ;; esac
  exit 0
fi
[ -z "${VQ2_KEEP_DISPLAY:-}" ] && echo "display $DISPLAY" >> "$STUB_LOG"
echo "tests run $jobs" >> "$STUB_LOG"
)";

// Xvfb: writes its display number to the -displayfd descriptor once it takes connections, after
// STUB_XVFB_DELAY seconds; with STUB_XVFB_FAILS it says why and ends before that, as a server
// that cannot start does.
const char* const kXvfb = R"(#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  [ "$1" = "-displayfd" ] && fd=$2
  shift
done
sleep "${STUB_XVFB_DELAY:-0}"
if [ -n "${STUB_XVFB_FAILS:-}" ]; then
  echo "no screens found" >&2
  exit 1
fi
echo 42 >&"$fd"
exec sleep 600
)";

// The number of jobs that uses every core, as the scripts count them.
std::string everyCore()
{
    FILE* pipe = popen("nproc", "r");
    char text[32] = {};
    const bool read = pipe && std::fgets(text, sizeof(text), pipe);
    if (pipe)
        pclose(pipe);
    return read ? "-j" + std::to_string(std::atoi(text)) : std::string("-j?");
}

class BuildScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.write("tools/install-deps.sh", "true\n");
        for (const char* script : {"run.sh", "test.sh", "build-config.sh"})
            std::filesystem::copy_file(std::string(VQ2_SOURCE_DIR) + "/tools/" + script,
                                       tree.path() + "/tools/" + script);
        for (const auto& [name, text] :
             {std::make_pair("cmake", kCmake), std::make_pair("ctest", kCtest), std::make_pair("Xvfb", kXvfb)})
            chmod(tree.write(std::string("bin/") + name, text).c_str(), 0755);
    }
    // Runs the script (its arguments after it) with the stand-ins first on the path; its exit code.
    // A job count set for the run that started these tests is not the scripts' default. The test
    // command keeps the display of the run that started it unless the environment says
    // "VQ2_KEEP_DISPLAY=". What the script prints goes to output().
    int run(const std::string& script, const std::string& environment = std::string())
    {
        const std::string command = "unset VQ2_BUILD_JOBS; cd '" + tree.path() + "' && PATH='" + tree.path() + "/bin':\"$PATH\" STUB_LOG='" +
                                    log() + "' VQ2_KEEP_DISPLAY=1 " + environment + " bash tools/" + script + " >'" +
                                    output() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const { return tree.path() + "/log"; }
    std::string output() const { return tree.path() + "/output"; }

    TempDir tree;
};

} // namespace

TEST_F(BuildScripts, EitherOrderBuildsOnceAndTheTestCommandRunsTheTests)
{
    const std::string cores = everyCore();
    struct Case {
        const char* what;
        std::vector<const char*> scripts;
        const char* cache;    // the build folder's settings before (empty: no folder)
        const char* expected; // the log
    };
    const Case cases[] = {
        {"the game, then the tests",
         {"run.sh", "test.sh"},
         "",
         "build everything CORES --target farwander data-check player-stores\nstarted\n"
         "build changes CORES\ntests run CORES\n"},
        {"the tests, then the game",
         {"test.sh", "run.sh"},
         "",
         "build everything CORES\ntests run CORES\n"
         "build changes CORES --target farwander data-check player-stores\nstarted\n"},
        {"a folder that an earlier game command set to build no tests",
         {"test.sh"},
         "VQ2_BUILD_TESTS=OFF\n",
         "build everything CORES\ntests run CORES\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.path() + "/build");
        std::filesystem::remove(log());
        if (*c.cache)
            tree.write("build/cache", c.cache);
        for (const char* script : c.scripts)
            EXPECT_EQ(run(script), 0) << script;
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("CORES")) != std::string::npos;)
            expected.replace(at, 5, cores);
        EXPECT_EQ(readFileText(log()), expected);
    }
}

TEST_F(BuildScripts, ATestRunThatFindsNoTestFails)
{
    EXPECT_NE(run("test.sh", "STUB_NO_TESTS=1"), 0);
}

// The tests wait for their X server however long it takes to start, and run on it; a server that
// ends without starting stops the command with its own words, before any test runs.
TEST_F(BuildScripts, TheTestsWaitForTheirDisplayOrSayItDidNotStart)
{
    const std::string cores = everyCore();
    // Longer than the test command ever waited by the clock.
    ASSERT_EQ(run("test.sh", "VQ2_KEEP_DISPLAY= STUB_XVFB_DELAY=12"), 0) << readFileText(output());
    EXPECT_EQ(readFileText(log()), "build everything " + cores + "\ndisplay :42\ntests run " + cores + "\n");

    std::filesystem::remove(log());
    EXPECT_NE(run("test.sh", "VQ2_KEEP_DISPLAY= STUB_XVFB_FAILS=1"), 0);
    EXPECT_EQ(readFileText(log()), "build changes " + cores + "\n");
    const std::string said = readFileText(output());
    EXPECT_NE(said.find("The X server for the tests did not start"), std::string::npos) << said;
    EXPECT_NE(said.find("no screens found"), std::string::npos) << said;
}

} // namespace BuildScriptsTest
