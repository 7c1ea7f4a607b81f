// The main of every test program: GoogleTest's own, with the drivers of a test run chosen first
// and the skipped tests told to CTest.
#include <gtest/gtest.h>

#include <cstdlib>

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

namespace {

// CTest reads this exit code as "skipped" (SKIP_RETURN_CODE in cmake/ListTestSuites.cmake).
constexpr int kSkippedExitCode = 77;

void setIfUnset(const char* name, const char* value)
{
    const char* present = std::getenv(name);
    if (!present || !*present)
        setenv(name, value, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Under a display (xvfb-run gives only DISPLAY) the windows take the X11 driver: left to
    // itself, SDL falls back to an off-screen driver without a word when X fails. Sound goes
    // nowhere, and message boxes print instead of waiting for a click.
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        setIfUnset("SDL_VIDEODRIVER", "x11");
    setIfUnset("SDL_AUDIODRIVER", "dummy");
    setIfUnset("VQ2_NONINTERACTIVE", "1");
    // xvfb-run's server, unlike the test script's, resets whenever its last client leaves and
    // drops a client that connects meanwhile: a connection held for the whole run keeps it up
    // between one test's window and the next.
    Display* held = display && *display ? XOpenDisplay(nullptr) : nullptr;

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (held)
        XCloseDisplay(held);
    // A test that could not run here is no pass: a run with skipped tests and no failure is
    // skipped as a whole.
    if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return kSkippedExitCode;
    return result;
}
