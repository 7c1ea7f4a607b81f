#pragma once
// Shared by the interface tests: an application with its Lua state and engine scripts, the class
// registry, a game tree, a window without a system window, the input handler listening to the
// window's messages, and images made on the recording renderer.

#include "app/Application.h"
#include "app/DataManager.h"
#include "app/GameWindow.h"
#include "app/InputHandler.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/PropertyStore.h"
#include "gui/Button.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace VQ2Test {

class GuiApplication : public VQ2::Application {
public:
    GuiApplication() : VQ2::Application("no-manifest.xml") {}
    using VQ2::Application::createBasicProperties;
    using VQ2::Application::createAnimTree;
    using VQ2::Application::createGameTree;
    using VQ2::Application::createInputHandler;
    using VQ2::Application::createResourceManager;
    using VQ2::Application::createSceneManager;
    using VQ2::Application::initScripting;
    using VQ2::Application::createPlayerManager;

    // A window of the game size without a system window, sending through the application.
    void makeWindow(int width, int height)
    {
        m_GameWindow.reset(new VQ2::GameWindow(m_MessageSender.get()));
        m_GameWindow->setGameSize(width, height);
    }
    // A data manager on the class registry, loaded from the files.
    void loadData(const std::vector<std::string>& files)
    {
        m_DataManager.reset(new VQ2::DataManager(m_ObjectFactory.get()));
        for (const std::string& file : files)
            m_DataManager->addFile(file);
        m_DataManager->load();
    }
    // The application's renderer.
    void setRenderer(VQ2::Renderer* renderer) { m_Renderer.reset(renderer); }
    // The input handler on the game tree and the window, registered as the window's listener.
    void startInput()
    {
        createInputHandler();
        m_MessageSender->addListener(m_InputHandler.get());
    }
};

class GuiFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        VQ2::LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        // The engine scripts are read relative to the data folder.
        ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/data"), 0);
        app.reset(new GuiApplication());
        VQ2::setApplication(app.get());
        app->initScripting();
        lua = app->getLuaState();
        for (const char* script : {"engine/sprites.lua", "engine/modifiers.lua"})
            lua->doFile(script);
        ASSERT_TRUE(lua->getGlobal("getClass").isFunction()) << "engine/core.lua did not load";
        app->createGameTree();
        app->makeWindow(800, 600);
        app->startInput();
        renderer = new VQ2::RecordingRenderer(nullptr, window(), 800, 600);
        app->setRenderer(renderer);
        ASSERT_EQ(renderer->createDevice(), 0);
    }
    void TearDown() override
    {
        if (lua && lua->rawState()) {
            EXPECT_EQ(lua_gettop(lua->rawState()), 0) << "a Lua operation left values on the stack";
        }
        app.reset();
        VQ2::setApplication(nullptr);
        VQ2::LuaState::setReportSink(nullptr);
    }

    VQ2::GameNode* root() const { return app->getGameTree().get(); }
    VQ2::GameWindow* window() const { return app->getGameWindow(); }
    VQ2::LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }
    void run(const std::string& source) { lua->doString(source); }
    void setGlobal(const std::string& name, const VQ2::LuaVar& value) { lua->getGlobals()[name] = value; }

    // One frame of input: the window's messages queued since the last frame are dispatched.
    void frame() { app->getInputHandler()->run(16); }
    // Messages as the window procedure sends them, each followed by a frame.
    void move(float x, float y, int buttons = 0)
    {
        window()->handleMouse(VQ2::MSG_MOUSE_MOVE, x, y, buttons, false);
        frame();
    }
    void press(float x, float y)
    {
        window()->handleMouse(VQ2::MSG_LEFT_DOWN, x, y, VQ2::MOUSE_LEFT, false);
        frame();
    }
    void release(float x, float y)
    {
        window()->handleMouse(VQ2::MSG_LEFT_UP, x, y, 0, false);
        frame();
    }
    void click(float x, float y)
    {
        press(x, y);
        release(x, y);
    }

    // The object the class registry makes from the XML element with id="n" (one element or
    // several side by side); the parsed text stays with the fixture.
    VQ2::SmartPtr<VQ2::GameNode> fromXml(const std::string& xml)
    {
        stores.push_back(std::make_unique<VQ2::PropertyStore>());
        EXPECT_TRUE(stores.back()->parse("<R>" + xml + "</R>")) << xml;
        return app->getObjectFactory()->createFromNode(stores.back()->getNode("n").get());
    }
    // The same from a Lua description table.
    VQ2::SmartPtr<VQ2::GameNode> fromLua(const std::string& table)
    {
        return app->getObjectFactory()->createFromTable(eval(table));
    }
    // note(text) in Lua appends the text to `notes`, in order with what native code notes there.
    void publishNote()
    {
        VQ2::LuaState::pushWrapper(
            lua, std::function<void(std::string)>([this](std::string text) { notes.push_back(std::move(text)); }));
        lua->getGlobals()["note"].assignFromStack();
    }
    // A wheel message from the window with the pointer at (x, y), followed by a frame.
    void wheel(float notches, float x, float y)
    {
        window()->handleWheel(notches, x, y);
        frame();
    }

    // An image of frameCount frames of w x h side by side; pixel(frame, x, y) gives each pixel.
    std::shared_ptr<VQ2::Image> makeImage(int frameCount, int w, int h,
                                          const std::function<uint32_t(int, int, int)>& pixel)
    {
        std::shared_ptr<VQ2::ImageData> data = renderer->createImageData("test", frameCount * w, h, true);
        EXPECT_TRUE(data && data->lock(VQ2::kLockWrite));
        if (!data)
            return nullptr;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frameCount * w; ++x)
                *data->getPixel(x, y) = pixel(x / w, x % w, y);
        data->unlock();
        return std::make_shared<VQ2::Image>(data, frameCount, frameCount);
    }
    // Opaque frames of one colour each.
    std::shared_ptr<VQ2::Image> makeOpaqueImage(int frameCount, int w, int h)
    {
        return makeImage(frameCount, w, h, [](int frame, int, int) { return 0xFF000000u | uint32_t(frame * 0x40); });
    }

    // A button of w x h with a four-frame image, linked under the parent; its clicks are noted
    // by name in `clicks` (through its native callback).
    VQ2::Button* addButton(const std::string& name, VQ2::GameNode* parent, float x, float y, int w, int h)
    {
        auto* button = new VQ2::Button(x, y, nullptr, VQ2::Button::Callback(), makeOpaqueImage(4, w, h));
        button->setName(name);
        button->m_Callback = [this, name](VQ2::BaseObject*, VQ2::BaseObject*) { clicks.push_back(name); };
        VQ2::GameNode::addChild(button, parent);
        return button;
    }

    CurrentDirGuard dirGuard;
    std::unique_ptr<GuiApplication> app;
    VQ2::LuaState* lua = nullptr;
    // The application's.
    VQ2::RecordingRenderer* renderer = nullptr;
    std::vector<std::string> reports;
    std::vector<std::string> clicks;
    std::vector<std::string> notes;
    std::vector<std::unique_ptr<VQ2::PropertyStore>> stores;
};

} // namespace VQ2Test
