// The main of the test programs (tests/support/TestMain.cpp), seen through a child run of this
// program: under a display given by DISPLAY alone the window tests find it through the X11
// driver, and a run whose tests were skipped ends with the code CTest counts as skipped.
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>

using namespace VQ2;

namespace TestProgramMainTest {
namespace {

struct ChildRun {
    int code = -1;
    std::string output;
};

// Runs the probe below in a child of this program with SDL's driver variables unset and the
// given changes to the environment (arguments of env).
ChildRun runProbe(const std::string& environment)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER " + environment + " '" + self +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=TestProgramMainProbe.DISABLED_OpensAWindowUnderADisplay 2>&1";
    ChildRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

// The child: a window test in its smallest form, skipped as the window tests are.
TEST(TestProgramMainProbe, DISABLED_OpensAWindowUnderADisplay)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
    ASSERT_TRUE(Platform::initSDL(SDL_INIT_VIDEO));
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Platform::quitSDL(SDL_INIT_VIDEO);
}

TEST(TestProgramMain, WindowTestsFindTheDisplayAndSkippedRunsAreToldApart)
{
    const ChildRun headless = runProbe("-u DISPLAY");
    EXPECT_EQ(headless.code, 77) << headless.output;
    EXPECT_NE(headless.output.find("[  SKIPPED ]"), std::string::npos) << headless.output;

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display to find";
    const ChildRun displayed = runProbe(std::string("DISPLAY=") + display);
    EXPECT_EQ(displayed.code, 0) << displayed.output;
    EXPECT_EQ(displayed.output.find("[  SKIPPED ]"), std::string::npos) << displayed.output;
    EXPECT_NE(displayed.output.find("[  PASSED  ] 1 test"), std::string::npos) << displayed.output;
}

} // namespace TestProgramMainTest
