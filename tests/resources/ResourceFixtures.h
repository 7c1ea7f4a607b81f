#pragma once

#include "app/Application.h"
#include "app/GameWindow.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "resources/FileArchive.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"
#include "resources/particles/ParticleManager.h"
#include "script/Factory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace VQ2Test {

// A resource kind of the tests ("Timed"): its load takes "ms" milliseconds, fails with the code
// "fail" when that is given, and reads "file" (when given) through the file layer. A load of a
// held resource, once begun, waits until the test lets it go, the manager is asked to stop, or
// three seconds pass, so that a test can pin the loader on one resource whatever the machine's load.
class TimedResource : public VQ2::ResourceObject {
public:
    void readProperties(VQ2::PropertyNode* node) override;
    void readTable(const VQ2::LuaVar& table) override;
    void load(VQ2::ResourceManager* manager) override;
    std::shared_ptr<VQ2::BaseObject> getObject() override { return sharedFromThis<VQ2::BaseObject>(); }

    int loadMs = 0;
    int failCode = -1;
    std::atomic<int> loads{0};
    std::atomic<bool> loadStarted{false};
    std::atomic<bool> held{false};
    std::atomic<uint32_t> loadThread{0};

    class _Factory : public VQ2::SharedFactory {
    public:
        void registerLuaClass(VQ2::LuaState* state) override;
        std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar& table) override;
        std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty* property) override;
    };
};

class ResourceApplication : public VQ2::Application {
public:
    ResourceApplication() : VQ2::Application("no-manifest.xml") {}
    using VQ2::Application::initScripting;
    // The managers that the manifest commands would make, given by a test.
    void installResourceManager(VQ2::ResourceManager* manager) { m_ResourceManager.reset(manager); }
    void installTexts(std::shared_ptr<VQ2::BasicProperties> texts) { m_BasicProperties = std::move(texts); }
    void installRenderer(VQ2::Renderer* renderer) { m_Renderer.reset(renderer); }
    void installParticleManager(VQ2::ParticleManager* manager) { m_ParticleManager.reset(manager); }
    void installArchive(VQ2::FileArchive* archive) { m_FileArchive.reset(archive); }
    // A window of the given game size, without a system window.
    void makeWindow(int width, int height)
    {
        m_GameWindow.reset(new VQ2::GameWindow());
        m_GameWindow->setGameSize(width, height);
    }
};

// An application with its Lua state (the repository's engine scripts), the class registry with
// the engine's factories and "Timed", running in a fresh temporary folder.
class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VQ2::LuaVar eval(const std::string& expression);
    VQ2::ObjectFactory* registry() const;

    CurrentDirGuard dirGuard;
    TempDir dir;
    std::unique_ptr<ResourceApplication> app;
    VQ2::LuaState* lua = nullptr;
};

} // namespace VQ2Test
