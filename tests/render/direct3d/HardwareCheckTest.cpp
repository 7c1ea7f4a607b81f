/*
 * Runs the hardware check on scripted machines with injected device faults and compares the tag it
 * leaves with the expected one. Tests start from a machine that passes and spoil something, so a
 * tag can be traced to its cause. tagOf() scripts the machine, arms the faults and then runs a new
 * check, in that order. Script and faults are global state, which TearDown puts back.
 */
#include "render/direct3d/HardwareCheck.h"
#include "core/Log.h"
#include "render/softdevice/Faults.h"
#include "render/softdevice/SystemDisplays.h"

#include <gtest/gtest.h>

#include <string>

using namespace VQ2;
using namespace VQ2::SoftDevice;

namespace {

// The desktop mode is also the one mode listed, so a test that changes desktop.Format leaves the
// list in the old format.
AdapterInfo goodAdapter()
{
    AdapterInfo adapter = SystemDisplays::softwareAdapter();
    adapter.desktop = D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8};
    adapter.modes = {adapter.desktop};
    return adapter;
}

DisplaySetup goodMachine()
{
    DisplaySetup machine;
    machine.adapters = {goodAdapter()};
    machine.driverName = "x11";
    machine.settingsBits = {16, 32};
    return machine;
}

// The first skip calls go through, then count calls fail: {LockRect, 1, 1} passes the first lock
// and fails the second.
struct Armed {
    Fault fault;
    int count;
    int skip;
};

class HardwareCheckTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SystemDisplays::unscript();
        Faults::clear();
    }
    // The tag of a check run on the machine with the faults armed; empty when it passed.
    std::string tagOf(const DisplaySetup& machine, std::initializer_list<Armed> faults, bool usingBuffering)
    {
        // Faults are cleared as well as set here because the table test calls this many times; one
        // armed but never reached would otherwise hit the next case.
        SystemDisplays::script(machine);
        Faults::clear();
        for (const Armed& armed : faults)
            Faults::inject(armed.fault, armed.count, armed.skip);
        HardwareCheck check(nullptr);
        const bool passed = check.run(usingBuffering);
        EXPECT_EQ(passed, check.failureTag().empty());
        return check.failureTag();
    }
};

} // namespace

TEST_F(HardwareCheckTest, AGoodMachinePassesWithAndWithoutTheRenderTargetTests)
{
    EXPECT_EQ(tagOf(goodMachine(), {}, true), "");
    // Without "using_buffering" the render-target tests are not run, so their failures do not count.
    EXPECT_EQ(tagOf(goodMachine(), {{Fault::CreateTextureDefault, -1, 0}, {Fault::GetRenderTargetData, -1, 0}}, false),
              "");
}

TEST_F(HardwareCheckTest, EachFailureGivesItsTag)
{
    // Takes a plain function pointer, so the lambdas passed in must not capture. A fresh good
    // machine per call keeps changes from piling up.
    auto with = [](void (*change)(DisplaySetup&)) {
        DisplaySetup machine = goodMachine();
        change(machine);
        return machine;
    };
    const DisplaySetup good = goodMachine();
    struct Case {
        DisplaySetup machine;
        // A view of an array that lives as long as the table, because the table is
        // brace-initialised in place. A Case returned from a helper would be left with a dangling
        // view.
        std::initializer_list<Armed> faults;
        bool usingBuffering;
        const char* tag;
    } cases[] = {
        {with([](DisplaySetup& m) { m.driverName = "framebuf"; }), {}, true, "ND"},
        {with([](DisplaySetup& m) { m.settingsFail = true; }), {}, true, "ND"},
        {good, {{Fault::LoadLibrary, 1, 0}}, true, "DX"},
        {good, {{Fault::CreateFunction, 1, 0}}, true, "HS1"},
        {good, {{Fault::CreateObject, 1, 0}}, true, "HS2"},
        {with([](DisplaySetup& m) { m.adapters.clear(); }), {}, true, "HS3"},
        {with([](DisplaySetup& m) { m.adapters[0].capsFail = true; }), {}, true, "HS4"},
        {with([](DisplaySetup& m) {
             m.settingsBits = {8, 16};
         }),
         {},
         true,
         "HS5"},
        {with([](DisplaySetup& m) { m.adapters[0].caps.MaxTextureHeight = 512; }), {}, true, "HS6"},
        {with([](DisplaySetup& m) { m.adapters[0].desktop.Format = D3DFMT_P8; }), {}, true, "HS7"},
        {with([](DisplaySetup& m) { m.adapters[0].renderTargetTexturesFail = true; }), {}, true, "HS8"},
        {with([](DisplaySetup& m) { m.adapters[0].createDeviceFails = true; }), {}, true, "HS9"},
        // The adapter that got furthest decides: a device that could not be made beats small textures.
        {with([](DisplaySetup& m) {
             m.adapters[0].caps.MaxTextureWidth = 512;
             m.adapters.push_back(goodAdapter());
             m.adapters[1].createDeviceFails = true;
         }),
         {},
         true,
         "HS9"},
        {good, {{Fault::Clear, 1, 0}}, true, "HS10"},
        {good, {{Fault::CreateTextureDefault, 10, 0}}, true, "WD1"},
        {good, {{Fault::GetSurfaceLevel, 1, 0}}, true, "WD2"},
        {good, {{Fault::CreateTextureSystemMem, 10, 0}}, false, "WD3"},
        {good, {{Fault::LockRect, 1, 0}}, true, "WD5"},
        {good, {{Fault::UnlockRect, 1, 0}}, true, "WD6"},
        {good, {{Fault::UpdateTexture, 1, 0}}, true, "WD7"},
        {good, {{Fault::CreateTextureManaged, 1, 0}}, false, "WD8"},
        {good, {{Fault::LockRect, 1, 1}}, true, "WD9"},
        {good, {{Fault::UnlockRect, 1, 1}}, true, "WD10"},
        {good, {{Fault::GetRenderTargetData, 1, 0}}, true, "WD11"},
    };
    // Where a call is made twice, skip picks the step: LockRect failing at once gives WD5, one
    // call later WD9. WD3 and WD8 are run without buffering, so they do not depend on the
    // render-target tests.
    for (const Case& c : cases)
        EXPECT_EQ(tagOf(c.machine, c.faults, c.usingBuffering), c.tag);
    // Nine failed attempts at a texture are tried again; the tenth goes through.
    EXPECT_EQ(tagOf(good, {{Fault::CreateTextureDefault, 9, 0}}, true), "");
}

TEST_F(HardwareCheckTest, AFailureIsShownWithItsTextsAndLoggedWithoutThem)
{
    DisplaySetup machine = goodMachine();
    machine.adapters[0].createDeviceFails = true;
    SystemDisplays::script(machine);
    std::string logged;
    // The callback writes to a local string, so the previous one has to be back before the test
    // returns.
    const LogCallback previous = setLogCallback([&logged](const std::string& text) { logged += text; });
    {
        HardwareCheck check(nullptr);
        EXPECT_FALSE(check.run(false));
    }
    EXPECT_NE(logged.find("HS9"), std::string::npos) << logged;
    EXPECT_NE(logged.find("CTEXT_ERROR_NO_HARDWARESUPPORT"), std::string::npos) << logged;

    testing::internal::CaptureStderr();
    {
        // The brackets tell a looked-up text from a bare key; without a lookup, as above, the log
        // holds the bare key.
        HardwareCheck check([](const std::string& key) { return "<" + key + ">"; });
        EXPECT_FALSE(check.run(false));
    }
    const std::string shown = testing::internal::GetCapturedStderr();
    setLogCallback(previous);
    EXPECT_NE(shown.find("<CTEXT_ERROR>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("<CTEXT_ERROR_NO_HARDWARESUPPORT>\n\n<CTEXT_ERROR_HELP> HS9"), std::string::npos) << shown;
}
