/*
 * Drives the Direct3D renderer on scripted displays and a software device, and checks the chosen
 * mode, the pixels, the error codes and the calls that reach the device. Tests go through start(),
 * which scripts the machine before it builds window and renderer; most then draw with frame() and
 * read the result with backBuffer(). The renderer holds raw pointers to the window, the image
 * manager and the sender, so it has to go before them. The script and the armed faults are global
 * and last until TearDown.
 */
#include "render/GLTestWindow.h"

#include "app/TaskManager.h"

#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/iMessageListener.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/direct3d/BufferD3D.h"
#include "render/direct3d/ImageDataBufferD3D.h"
#include "render/direct3d/RendererD3D.h"
#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/SystemDisplays.h"
#include "resources/ImageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VQ2;
using namespace VQ2::SoftDevice;

namespace {

// Modes made here differ in size alone; the case that needs another format writes its mode out.
D3DDISPLAYMODE mode(UINT w, UINT h)
{
    return D3DDISPLAYMODE{w, h, 60, D3DFMT_X8R8G8B8};
}

AdapterInfo adapterWith(D3DDISPLAYMODE desktop, std::vector<D3DDISPLAYMODE> modes)
{
    AdapterInfo adapter = SystemDisplays::softwareAdapter();
    adapter.desktop = desktop;
    adapter.modes = std::move(modes);
    return adapter;
}

// A hidden window of the game's size, whose full-screen flag and cursor the tests set.
class TestWindow : public GLTestWindow {
public:
    TestWindow(int w, int h) : GLTestWindow(w, h) {}
    bool hasCustomCursor() const override { return cursor != nullptr; }
    std::shared_ptr<CustomCursor> currentCustomCursor() const override { return cursor; }
    // Null means no custom cursor. Setting it does not tell the renderer, so a test calls
    // updateCursor() afterwards.
    std::shared_ptr<CustomCursor> cursor;
};

// Keeps the ids in order of arrival, so comparing the whole list also catches a message sent
// twice.
class Recorder : public iMessageListener {
public:
    void onMessage(const Message& message) override { ids.push_back(message.id); }
    std::vector<int> ids;
};

class RendererD3DTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The renderer goes first, while the window it points to and the scripted displays are
        // still there.
        renderer.reset();
        window.reset();
        SystemDisplays::unscript();
        Faults::clear();
    }

    // A renderer on a scripted machine for a game of w x h, in a window or full screen.
    int start(const DisplaySetup& machine, int w, int h, bool fullscreen)
    {
        SystemDisplays::script(machine);
        // This destroys the window of an earlier start(), so a test that starts again resets its
        // renderer first.
        window = std::make_unique<TestWindow>(w, h);
        // -1 stands for a missing display and makes START_OR_SKIP skip the test; other results are
        // createDevice()'s codes, with 0 for success.
        if (!window->nativeWindow())
            return -1;
        // Has to be set before createDevice(), as the present parameters come out windowed or full
        // screen according to it.
        window->setFullscreenFlag(fullscreen);
        renderer = std::make_unique<RendererD3D>(window.get(), &images, &sender);
        return renderer->createDevice();
    }
    // windowAdapter is the index in adapters of the display the window is on.
    static DisplaySetup machineOf(std::vector<AdapterInfo> adapters, int windowAdapter = 0)
    {
        DisplaySetup machine;
        machine.adapters = std::move(adapters);
        machine.windowAdapter = windowAdapter;
        machine.driverName = "test";
        machine.settingsBits = {32};
        return machine;
    }

    // One frame of the render task: reset when lost, draw, present when drawn.
    template <typename Draw> bool frame(Draw draw)
    {
        if (renderer->isDeviceLost())
            renderer->resetDevice();
        // No graphics, or an end() that reports nothing drawn, gives false and presents nothing;
        // the loss test relies on this to see frames dropped.
        std::shared_ptr<Graphics> g = renderer->getWindowGraphics();
        if (!g)
            return false;
        g->begin();
        draw(*g);
        const bool drawn = g->end();
        if (drawn)
            renderer->present();
        return drawn;
    }
    static void fill(Graphics& g, const RectangleF& rect, const Color& color)
    {
        g.reset();
        g.setColor(color);
        g.setOwnQuad(rect);
        g.fillQuad();
    }
    // Sets no quad: an entry added right after reset() covers the whole game area.
    static void clearTo(Graphics& g, const Color& color)
    {
        g.reset();
        g.setColor(color);
        g.addBatchEntry();
    }
    // The back buffer's pixels as the back-end copies them.
    std::vector<uint32_t> backBuffer()
    {
        // The result is empty when there is no copy or it cannot be locked, so check its size
        // before indexing.
        std::shared_ptr<ImageData> copy = renderer->getBackBuffer();
        std::vector<uint32_t> pixels;
        if (!copy || !copy->lock(kLockRead))
            return pixels;
        // Copied row by row because a row in memory may be longer than the width. The result is
        // packed: pixel (x, y) is at y * width + x.
        for (int y = 0; y < copy->height; ++y)
            pixels.insert(pixels.end(), copy->getPixel(0, y), copy->getPixel(0, y) + copy->width);
        copy->unlock();
        return pixels;
    }

    // The frame clock of the image manager's idle purge.
    void frameAt(uint64_t t)
    {
        // Changing now is not enough: stamp() has to take it over as the time of the frame.
        now = t;
        tasks.stamp();
    }

    // Declaration order matters: the clock of tasks reads now, images points to tasks, and the
    // renderer, declared last, is destroyed first.
    uint64_t now = 1000;
    TaskManager tasks{TaskManager::Clock{[this] { return now; }, [](uint32_t) {}, nullptr}};
    ImageManager images{&tasks};
    MessageSender sender;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<RendererD3D> renderer;
};

// A macro because GTEST_SKIP and ASSERT_EQ return from the function they stand in; inside a helper
// they would leave the helper and the test would run on without a device. The call is evaluated
// once.
#define START_OR_SKIP(call)                                                                                            \
    do {                                                                                                               \
        const int code = (call);                                                                                       \
        if (code == -1)                                                                                                \
            GTEST_SKIP() << "no display for the device's window";                                                      \
        ASSERT_EQ(code, 0) << Renderer::errorText(code);                                                               \
    } while (0)

} // namespace

TEST_F(RendererD3DTest, FullScreenModeIsChosenAndTheGameCentredScaledOrLetterboxed)
{
    struct Case {
        const char* name;
        // The desktop counts as well as the list: at 1024 x 768 an offered 800 x 600 is taken,
        // while the 1280 x 800 desktop keeps its own size although 800 x 600 is offered there too.
        D3DDISPLAYMODE desktop;
        std::vector<D3DDISPLAYMODE> modes;
        int modeW, modeH;
        // Scale is game pixels per mode pixel, and the offset is in game pixels. For 800 x 600 on
        // 1280 x 800 the ratios are 800 / 1280 = 0.625 and 600 / 800 = 0.75. The larger one keeps
        // the whole game visible: the mode is then 1280 * 0.75 = 960 game pixels wide, which
        // leaves (960 - 800) / 2 = 80 on either side.
        float scaleX, scaleY, offsetX, offsetY;
    } cases[] = {
        {"the game's own size is offered",
         mode(1024, 768),
         {mode(640, 480), mode(800, 600), mode(1024, 768)},
         800,
         600,
         1.0f,
         1.0f,
         0.0f,
         0.0f},
        {"only a larger mode of the same shape",
         mode(1024, 768),
         {mode(1024, 768)},
         1024,
         768,
         0.78125f,
         0.78125f,
         0.0f,
         0.0f},
        {"a wide desktop",
         mode(1280, 800),
         {mode(800, 600), mode(1024, 768), mode(1280, 720), mode(1280, 800), mode(1440, 900)},
         1280,
         800,
         0.75f,
         0.75f,
         80.0f,
         0.0f},
        // Within 5 % of the mode: shown 1:1 in its middle.
        {"nearly the game's size", mode(832, 624), {mode(832, 624)}, 832, 624, 1.0f, 1.0f, 16.0f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        START_OR_SKIP(start(machineOf({adapterWith(c.desktop, c.modes)}), 800, 600, true));
        EXPECT_EQ(renderer->getFullscreenMode().width, c.modeW);
        EXPECT_EQ(renderer->getFullscreenMode().height, c.modeH);
        EXPECT_FLOAT_EQ(renderer->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(renderer->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(renderer->getOffsetX(), c.offsetX);
        EXPECT_FLOAT_EQ(renderer->getOffsetY(), c.offsetY);
        // The mouse is mapped the same way, and the back buffer has the mode's size.
        EXPECT_FLOAT_EQ(window->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(window->getOffsetX(), c.offsetX);
        EXPECT_EQ(renderer->getPresentParameters().BackBufferWidth, static_cast<UINT>(c.modeW));
        EXPECT_EQ(renderer->getPresentParameters().Windowed, 0);
        // The next start() replaces the window this renderer points to.
        renderer.reset();
    }
    // In a window the game is drawn 1:1 into a back buffer of its own size.
    START_OR_SKIP(start(machineOf({adapterWith(mode(1280, 800), {mode(1280, 800)})}), 800, 600, false));
    // The desktop is the one that gave 0.75 and 80 full screen, so the difference comes from the
    // window flag.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(renderer->getOffsetX(), 0.0f);
    EXPECT_EQ(renderer->getPresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(renderer->getPresentParameters().Windowed, 1);
}

TEST_F(RendererD3DTest, LetterboxedFramesGetBlackBarsOutsideTheGame)
{
    START_OR_SKIP(start(machineOf({adapterWith(mode(1280, 800), {mode(1280, 800)})}), 800, 600, true));
    // The red is drawn without a quad, so black pixels beside the game show that even a full clear
    // stays out of the bars.
    ASSERT_TRUE(frame([](Graphics& g) {
        clearTo(g, Color::red);
        fill(g, RectangleF(0, 0, 10, 10), Color::green);
    }));
    const std::vector<uint32_t> pixels = backBuffer();
    // Fatal, because at() indexes without a check and backBuffer() may return nothing.
    ASSERT_EQ(pixels.size(), 1280u * 800u);
    auto at = [&pixels](int x, int y) { return pixels[static_cast<size_t>(y) * 1280 + x]; };
    // Bars of ceil(80 / 0.75) = 107 pixels on either side; the game scaled by 4/3 between them.
    EXPECT_EQ(at(106, 400), 0xFF000000u);
    EXPECT_EQ(at(107, 400), 0xFFFF0000u);
    // The game's right edge is at 880 / 0.75 = 1173.33. The right bar takes the last 107 of 1280
    // columns, so it starts at 1173 and column 1172 is the last of the game.
    EXPECT_EQ(at(1172, 400), 0xFFFF0000u);
    EXPECT_EQ(at(1173, 400), 0xFF000000u);
    // The game's 10 x 10 corner covers 13 pixels from the bar on, from the top.
    EXPECT_EQ(at(107, 0), 0xFF00FF00u);
    // The corner ends at x = 90 / 0.75 = 120 and y = 10 / 0.75 = 13.33, so (119, 12) is its last
    // pixel both ways. The next check stays a pixel clear of the edge.
    EXPECT_EQ(at(119, 12), 0xFF00FF00u);
    EXPECT_EQ(at(121, 14), 0xFFFF0000u);
}

TEST_F(RendererD3DTest, TheWindowsAdapterIsPreferredAndKeptByResets)
{
    // Adapter 0 offers the game's exact size and adapter 1, where the window is, does not.
    // Choosing adapter 1 shows that the window's place outweighs a better fitting mode.
    DisplaySetup machine = machineOf({adapterWith(mode(1024, 768), {mode(1024, 768), mode(800, 600)}),
                                      adapterWith(mode(1280, 800), {mode(1280, 800)})},
                                     1);
    START_OR_SKIP(start(machine, 800, 600, true));
    EXPECT_EQ(renderer->getFullscreenMode().adapter, 1);
    EXPECT_EQ(renderer->getFullscreenMode().width, 1280);
    // A display change resets the device on the same adapter.
    machine.windowAdapter = 0;
    // The new script puts the window on adapter 0, so a reset that chose its adapter afresh would
    // move there. The message goes straight to the renderer, not through the sender.
    SystemDisplays::script(machine);
    renderer->onMessage(Message(kMessageDisplayChanged));
    EXPECT_FALSE(renderer->isDeviceLost());
    EXPECT_EQ(renderer->getFullscreenMode().adapter, 1);
}

TEST_F(RendererD3DTest, DeviceCreationFailuresGiveTheirCodes)
{
    struct Case {
        const char* name;
        int code;
        // Fault::Count means that no fault is armed and change spoils the machine instead; change
        // is null in the cases where a fault does the work.
        Fault fault;
        void (*change)(DisplaySetup&);
    } cases[] = {
        {"no device library", 2, Fault::LoadLibrary, nullptr},
        {"no creation function", 4, Fault::CreateFunction, nullptr},
        {"no object", 6, Fault::CreateObject, nullptr},
        {"no adapters", 7, Fault::Count, [](DisplaySetup& m) { m.adapters.clear(); }},
        {"no desktop mode", 8, Fault::Count, [](DisplaySetup& m) { m.adapters[0].desktopModeFails = true; }},
        {"no capabilities", 9, Fault::Count, [](DisplaySetup& m) { m.adapters[0].capsFail = true; }},
        {"small textures", 10, Fault::Count, [](DisplaySetup& m) { m.adapters[0].caps.MaxTextureWidth = 512; }},
        {"no mode of the desktop's format", 11, Fault::Count,
         [](DisplaySetup& m) {
             // The size is the game's own, but the desktop is X8R8G8B8, so the format alone rules
             // the mode out. The starts here are windowed, and a usable mode is still required.
             m.adapters[0].modes = {{800, 600, 60, D3DFMT_R5G6B5}};
         }},
        {"no identifier", 12, Fault::Count, [](DisplaySetup& m) { m.adapters[0].identifierFails = true; }},
        {"no device", 13, Fault::CreateDevice, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySetup machine = machineOf({adapterWith(mode(1024, 768), {mode(1024, 768)})});
        if (c.change)
            c.change(machine);
        // Armed before start(), which creates the device and leaves armed faults alone.
        if (c.fault != Fault::Count)
            Faults::inject(c.fault);
        const int code = start(machine, 800, 600, false);
        if (code == -1)
            GTEST_SKIP() << "no display";
        EXPECT_EQ(code, c.code) << Renderer::errorText(code);
        EXPECT_FALSE(renderer->isDeviceReady());
        renderer.reset();
        // A fault that was not used up would spoil the next case.
        Faults::clear();
    }
}

TEST_F(RendererD3DTest, StatesAreSentOnlyWhenTheyChange)
{
    START_OR_SKIP(start(machineOf({adapterWith(mode(1024, 768), {mode(1024, 768)})}), 64, 64, false));
    IDirect3DDevice9* device = renderer->getDevice();
    // Hides the fixture's frame() in this test, which sends its entries through drawBatch()
    // instead.
    auto frame = renderer->createImage("t", 2, 2, false)->getFirstFrame();
    auto mask = renderer->createImage("m", 2, 2, false)->getFirstFrame();
    // With maskOnly the texture gives alpha while the colour stays the vertex's; the steps below
    // count on this difference.
    mask->imageData->maskOnly = true;
    // Entries that set states but draw nothing.
    auto batch = [](int mode, bool blending, const std::shared_ptr<ImageData>& texture) {
        BatchEntry entry;
        entry.kind = kBatchLines;
        entry.blendMode = mode;
        entry.blending = blending;
        entry.texture = texture;
        return entry;
    };
    // calls is the number of state calls made on top of what the steps before left in effect, so
    // adding, removing or moving a step changes the counts after it. Mode 2, for instance, needs
    // no destination call because mode 1 has already set the same destination blend; its two calls
    // are the source blend and switching blending off.
    struct Step {
        BatchEntry entry;
        long calls;
    } steps[] = {
        {batch(0, true, frame->imageData), 0},  // the states the device starts with
        {batch(1, true, frame->imageData), 1},  // destination blend
        {batch(1, true, frame->imageData), 0},  // nothing changed
        {batch(2, false, frame->imageData), 2}, // source blend, blending off
        {batch(7, false, frame->imageData), 0}, // mode 7 keeps what is in effect
        {batch(6, true, frame->imageData), 5},  // both blends, separate alpha, its operation, blending
        {batch(6, true, frame->imageData), 0},  //
        {batch(0, true, nullptr), 5},           // separate alpha off; stage colour and alpha from the vertex
        {batch(0, true, mask->imageData), 2},   // stage alpha from the texture
        {batch(0, true, frame->imageData), 2},  // stage colour from the texture
        {batch(0, true, frame->imageData), 0},  //
    };
    // Starting the device may already have repeated a state, so the count is compared with its
    // value here, not with zero.
    const long repeatsBefore = device->repeatedStateCallCount();
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const long before = device->stateCallCount();
        renderer->drawBatch(steps[i].entry);
        EXPECT_EQ(device->stateCallCount() - before, steps[i].calls) << "step " << i;
    }
    EXPECT_EQ(device->repeatedStateCallCount(), repeatsBefore); // every call changed a state
    // Mode 7 left the blend states of mode 2.
    renderer->drawBatch(batch(2, true, nullptr));
    renderer->drawBatch(batch(7, true, nullptr));
    // Zero is not a D3DBLEND value, so a query that fails cannot pass for a match.
    DWORD source = 0, destination = 0;
    device->GetRenderState(D3DRS_SRCBLEND, &source);
    device->GetRenderState(D3DRS_DESTBLEND, &destination);
    EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(destination, static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(RendererD3DTest, ALostDeviceRecoversAndKeepsDrawingWithItsTexturesAndTargets)
{
    START_OR_SKIP(start(machineOf({adapterWith(mode(1024, 768), {mode(1024, 768)})}), 32, 32, false));
    // A managed texture and a render target with a picture drawn into it.
    auto sprite = renderer->createImage("sprite", 4, 4, false);
    ImageData& spriteData = *sprite->getFirstFrame()->imageData;
    ASSERT_TRUE(spriteData.lock(kLockWrite));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *spriteData.getPixel(x, y) = 0xFF3060C0u;
    spriteData.unlock();
    // The pixels written above have full alpha, and the flag is set to agree with them.
    spriteData.hasAlpha = false;
    auto target = renderer->createBufferImage("target", 8, 8);
    ASSERT_EQ(target->getFrameCount(), 1);
    // The image may have no graphics of its own; its pixel data is then asked for them as a render
    // target.
    std::shared_ptr<Graphics> tg = target->createGraphics();
    if (!tg)
        tg = std::dynamic_pointer_cast<iRenderTarget>(target->getFirstFrame()->imageData)->createGraphics();
    tg->begin();
    fill(*tg, RectangleF(0, 0, 8, 8), Color::green);
    // The target is painted once, before any frame, so its green after the reset can only come
    // from the copy kept in system memory.
    ASSERT_TRUE(tg->end());
    target->getFirstFrame()->imageData->hasAlpha = false;

    // The sprite is drawn last before the loss and first after it: the bind it needs again must
    // not be skipped as a repeat.
    bool spriteFirst = false;
    auto scene = [&](Graphics& g) {
        clearTo(g, Color::black);
        for (int i = 0; i < 2; ++i) {
            // With spriteFirst false, i = 0 gives the target and i = 1 the sprite; with true the
            // order is reversed. The scene captures by reference, so setting the flag later
            // changes the next frame.
            const bool spriteNow = (i == 0) == spriteFirst;
            g.reset();
            g.setImageFrame(spriteNow ? sprite->getFirstFrame() : target->getFirstFrame());
            g.setOwnQuad(spriteNow ? RectangleF(2, 2, 4, 4) : RectangleF(10, 10, 8, 8));
            g.drawImage();
        }
    };
    // The window shows the game 1:1, so (3, 3) lies in the sprite's quad from 2 to 5, (12, 12) in
    // the target's from 10 to 17, and (0, 0) on the cleared background.
    auto drawnAsExpected = [this]() {
        const std::vector<uint32_t> pixels = backBuffer();
        return pixels.size() == 32u * 32u && pixels[3 * 32 + 3] == 0xFF3060C0u && pixels[12 * 32 + 12] == 0xFF00FF00u &&
               pixels[0] == 0xFF000000u;
    };
    ASSERT_TRUE(frame(scene));
    EXPECT_TRUE(drawnAsExpected());

    renderer->getDevice()->simulateDeviceLoss();
    EXPECT_FALSE(frame(scene)); // nothing drawn or presented while lost
    EXPECT_TRUE(renderer->isDeviceLost());
    // The renderer now knows of the loss, so this frame begins with a reset, which cannot succeed
    // while the device is away.
    EXPECT_FALSE(frame(scene));
    // The return only makes a reset possible; the renderer counts as lost until the next frame has
    // done it.
    renderer->getDevice()->simulateDeviceReturn();
    spriteFirst = true;
    // The next frame resets the device and draws the same texture, now bound again, and the
    // render target rebuilt from its copy.
    EXPECT_TRUE(frame(scene));
    EXPECT_FALSE(renderer->isDeviceLost());
    EXPECT_TRUE(drawnAsExpected());
}

TEST_F(RendererD3DTest, PresentingSendsItsMessageAndCustomCursorsShowTheirFrameOnly)
{
    START_OR_SKIP(start(machineOf({adapterWith(mode(1024, 768), {mode(1024, 768)})}), 16, 16, false));
    Recorder recorder;
    // Added after the start, so messages sent while the device was created are not recorded.
    sender.addListener(&recorder);
    ASSERT_TRUE(frame([](Graphics& g) { clearTo(g, Color::blue); }));
    EXPECT_EQ(recorder.ids, std::vector<int>{MSG_FRAME_PRESENTED});
    // The sender belongs to the fixture and outlives the recorder, which is local to the test.
    sender.removeListener(&recorder);

    // Two 2 x 2 frames side by side in one texture; the cursor shows the second.
    auto image = renderer->createImage("cursor", 4, 2, false);
    ImageData& data = *image->getFirstFrame()->imageData;
    ASSERT_TRUE(data.lock(kLockWrite));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            *data.getPixel(x, y) = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    data.unlock();
    // Cuts the 4 x 2 texture into frames of 2 x 2, so frame 1 starts at x = 2, where the blue half
    // begins.
    auto cursorImage = std::make_shared<Image>(image->getFirstFrame()->imageData, 2, 2);
    window->cursor = std::make_shared<CustomCursor>();
    window->cursor->image = cursorImage;
    window->cursor->frameCount = 2;
    window->cursor->frameIndex = 1;
    window->cursor->hotSpotX = 1;
    renderer->updateCursor();
    // Four blue pixels are one 2 x 2 frame; a red one would mean that the neighbouring frame got
    // in.
    EXPECT_EQ(renderer->getDevice()->cursorPixels(), (std::vector<uint32_t>(4, 0xFF0000FFu)));
    // updateCursor() hands over the picture but does not show it; the cursor appears with the next
    // frame.
    EXPECT_FALSE(renderer->getDevice()->isCursorShown());
    ASSERT_TRUE(frame([](Graphics& g) { clearTo(g, Color::blue); }));
    EXPECT_TRUE(renderer->getDevice()->isCursorShown());
}

TEST_F(RendererD3DTest, ATargetDrawnEveryFrameStaysAndIsBoundAgainOnceMadeAnew)
{
    START_OR_SKIP(start(machineOf({adapterWith(mode(1024, 768), {mode(1024, 768)})}), 16, 16, false));
    auto target = renderer->createBufferImage("target", 4, 4);
    ASSERT_EQ(target->getFrameCount(), 1);
    auto& data = *target->getFirstFrame()->imageData;
    data.hasAlpha = false;
    // Asks for new graphics on each call, because the texture may have been released and made anew
    // since the last one.
    auto paint = [&](const Color& color) {
        std::shared_ptr<Graphics> tg =
            std::dynamic_pointer_cast<iRenderTarget>(target->getFirstFrame()->imageData)->createGraphics();
        tg->begin();
        fill(*tg, RectangleF(0, 0, 4, 4), color);
        return tg->end();
    };
    auto show = [&](Graphics& g) {
        g.reset();
        g.setImageFrame(target->getFirstFrame());
        g.setOwnQuad(RectangleF(0, 0, 4, 4));
        g.drawImage();
    };
    ASSERT_TRUE(paint(Color::green));
    // Drawn in frame after frame, it is never idle, though its texture is bound only once.
    for (uint64_t t = 1000; t <= 2600; t += 400) {
        // The clock goes from 1000 to 2600 in steps of 400. A last use noted only at the first
        // bind would be 1600 ms old by the end, so drawing has to refresh it even when the bind is
        // skipped.
        frameAt(t);
        ASSERT_TRUE(frame(show));
        images.run(16);
        EXPECT_FALSE(data.released) << t;
    }
    // Released all the same (as a reset does), painted again and shown: the new texture is bound.
    data.release();
    // Painting makes the released texture anew. Red instead of green shows whether the new picture
    // reaches the screen or the old binding was taken for still valid.
    ASSERT_TRUE(paint(Color::red));
    ASSERT_TRUE(frame(show));
    EXPECT_EQ(backBuffer()[1 * 16 + 1], 0xFFFF0000u);
}
