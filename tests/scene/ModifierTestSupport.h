#pragma once

#include "app/Application.h"
#include "core/Log.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierSound.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

// An application that only holds an animation tree (and, on request, a Lua state).
class AnimApplication : public VQ2::Application {
public:
    AnimApplication() : VQ2::Application("no-manifest.xml") {}
    void makeTree()
    {
        m_AnimTree = std::make_shared<VQ2::AnimTree>();
        m_AnimTree->setRoot(m_AnimTree);
    }
    void dropTree() { m_AnimTree.reset(); }
};

// A plain scene node: its destructor tells the animation tree that it dies.
class DyingNode : public VQ2::GameNode {
public:
    explicit DyingNode(const std::string& name = std::string()) : VQ2::GameNode(name) {}
};

// Notes every position written to it, once both coordinates of a write are in.
class TrackedNode : public VQ2::GameNode {
public:
    void setX(float x) override
    {
        VQ2::GameNode::setX(x);
        ++xWrites;
    }
    void setY(float y) override
    {
        VQ2::GameNode::setY(y);
        ++yWrites;
        visits.push_back(VQ2::PointF(getX(), getY()));
    }
    int xWrites = 0;
    int yWrites = 0;
    std::vector<VQ2::PointF> visits;
};

// A sound of a fixed length that only counts how it is played.
class FakeSound : public VQ2::iModifierSoundSource {
public:
    explicit FakeSound(int length) : m_Length(length) {}
    int play(float, float, float, bool loop) override
    {
        plays.push_back(loop);
        return 1;
    }
    int getLength() const override { return m_Length; }
    std::string toString() const override { return "FakeSound"; }
    std::vector<bool> plays;

private:
    int m_Length;
};

// A delay that writes what happens to it into a shared log.
class RecordingDelay : public VQ2::ModifierDelay {
public:
    RecordingDelay(std::vector<std::string>& log, std::string tag, int ms)
        : VQ2::ModifierDelay(ms), m_Log(log), m_Tag(std::move(tag))
    {
    }
    void start() override
    {
        m_Log.push_back("start " + m_Tag);
        VQ2::ModifierDelay::start();
    }
    int tick(int ms) override
    {
        const int left = VQ2::ModifierDelay::tick(ms);
        m_Log.push_back(m_Tag + " " + std::to_string(ms) + "->" + std::to_string(left));
        return left;
    }
    void finish() override
    {
        if (!getIsDone())
            m_Log.push_back("finish " + m_Tag);
        VQ2::ModifierDelay::finish();
    }

private:
    std::vector<std::string>& m_Log;
    std::string m_Tag;
};

// Fixed milliseconds per frame: frame() runs the tick step and then the purge, as the frame
// tasks do, and gives the tick pass's result.
class AnimTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.reset(new AnimApplication());
        VQ2::setApplication(app.get());
        app->makeTree();
        tree = app->getAnimTree();
        previousLog = VQ2::setLogCallback([this](const std::string& text) { logged.push_back(text); });
    }
    void TearDown() override
    {
        VQ2::setLogCallback(previousLog);
        tree.reset();
        app.reset();
        VQ2::setApplication(nullptr);
    }

    int frame(int ms = 100)
    {
        const int result = tree->frameStep(ms);
        VQ2::purgeModifiers(tree);
        return result;
    }
    std::shared_ptr<RecordingDelay> delay(const std::string& tag, int ms)
    {
        return std::make_shared<RecordingDelay>(events, tag, ms);
    }
    bool loggedSomething(const std::string& part) const
    {
        for (const std::string& text : logged) {
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<AnimApplication> app;
    std::shared_ptr<VQ2::AnimTree> tree;
    std::vector<std::string> events;
    std::vector<std::string> logged;
    VQ2::LogCallback previousLog;
};

// An application with its Lua state, the engine scripts, the class registry and the animation
// tree made as the manifest command makes it.
class ScriptApplication : public VQ2::Application {
public:
    ScriptApplication() : VQ2::Application("no-manifest.xml") {}
    using VQ2::Application::createAnimTree;
    using VQ2::Application::initScripting;
};

class ScriptAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VQ2::LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        previousLog = VQ2::setLogCallback([this](const std::string& text) { logged.push_back(text); });
        app.reset(new ScriptApplication());
        VQ2::setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        for (const char* script : {"core.lua", "sprites.lua", "modifiers.lua"})
            lua->doFile(std::string(VQ2_SOURCE_DIR) + "/data/engine/" + script);
        app->initScripting();
        app->createAnimTree();
        tree = app->getAnimTree();
        ASSERT_TRUE(tree);
    }
    void TearDown() override
    {
        tree.reset();
        app.reset();
        VQ2::setApplication(nullptr);
        VQ2::setLogCallback(previousLog);
        VQ2::LuaState::setReportSink(nullptr);
    }

    int frame(int ms)
    {
        const int result = tree->frameStep(ms);
        VQ2::purgeModifiers(tree);
        return result;
    }
    void run(const std::string& source) { lua->doString(source); }
    VQ2::LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }
    // Makes the object's peer the global of that name.
    void publish(const char* name, VQ2::LuaObject* object) { lua->getGlobals()[name] = object->getLuaVar(); }

    std::unique_ptr<ScriptApplication> app;
    VQ2::LuaState* lua = nullptr;
    std::shared_ptr<VQ2::AnimTree> tree;
    std::vector<std::string> reports;
    std::vector<std::string> logged;
    VQ2::LogCallback previousLog;
};

} // namespace VQ2Test
