#pragma once
// Shared by the tests of the game's scene objects: the scene fixture with the game's classes,
// sixteen sleepers in Lua, a player store whose current player is a new profile, and a current
// scene that keeps the items pressed on it and notes the commands it hears.

#include "../app/AppTestSupport.h"
#include "../gui/SceneTestSupport.h"

#include "app/GameClasses.h"
#include "core/Message.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "scenes/FindableItem.h"
#include "scenes/iItemPressTarget.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

// A play scene as the items see it: it takes presses unless paused, and notes "press" when the
// press reaches it and "event COMMAND" for each command.
class PressScene : public VQ2::Scene, public iItemPressTarget {
public:
    PressScene(VQ2::SceneManager* owner, Journal& journal) : VQ2::Scene(owner), m_Journal(journal) {}
    bool acceptsItemPresses() const override { return takesPresses; }
    void addPressedItem(FindableItem* item) override { pressed.push_back(item->getName()); }
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override
    {
        m_Journal.push_back("press");
        return VQ2::Scene::onMouseDown(mouse);
    }
    void handleEvent(const std::string& command, void*) override { m_Journal.push_back("event " + command); }

    bool takesPresses = true;
    std::vector<std::string> pressed;

private:
    Journal& m_Journal;
};

class SceneObjectFixture : public SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        registerGameClasses(*app->getObjectFactory());
        run("sleepers = {} for i = 1, 16 do sleepers[i] = { name = 'SLEEPER_' .. i, internalName = 'sleeper' .. i, "
            "description = 'DESC_' .. i, startLevel = 'Level' .. i } end "
            "calls = {} "
            "function completeSleeper(b) table.insert(calls, 'completeSleeper ' .. b:getName()) end "
            "function completeBonus(b) table.insert(calls, 'completeBonus ' .. b:getName()) end");
        VQ2::PropertyNode command("playermanager", "Node");
        app->createPlayerManager(command);
        profile = std::make_shared<FarwanderPlayer>(VQ2::UTF8String("Ada"));
        app->getPlayerManager()->addPlayer(profile);
        makeManager();
        scene = new PressScene(manager, journal);
        manager->registerScene(scene, "SCENE_PLAY");
        manager->setPendingScene(scene);
        step();
        take();
    }

    // The profile lets go of its Lua peer before the application's Lua state goes.
    void TearDown() override
    {
        profile.reset();
        SceneFixture::TearDown();
    }

    // The object made from the XML element with id="n", linked into the current scene.
    template <typename T> T* place(const std::string& xml)
    {
        VQ2::SmartPtr<VQ2::GameNode> node = fromXml(xml);
        T* object = dynamic_cast<T*>(node.get());
        EXPECT_NE(object, nullptr) << xml;
        if (object)
            VQ2::GameNode::addChild(object, scene);
        return object;
    }
    // What the script functions completeSleeper and completeBonus were called with.
    std::vector<std::string> scriptCalls()
    {
        std::vector<std::string> found;
        VQ2::LuaVar calls = eval("calls");
        for (int i = 1; !VQ2::LuaVar(calls[i]).isNil(); ++i)
            found.push_back(VQ2::LuaVar(calls[i]).toString());
        return found;
    }
    // The current player's sleeper states as the player store has them on disk.
    std::vector<int> storedStates()
    {
        VQ2::PlayerManager store(app->getPlayerManager()->getVersion());
        store.load();
        std::vector<int> states;
        if (store.getPlayers().size() == 1)
            if (auto* stored = dynamic_cast<FarwanderPlayer*>(store.getPlayers()[0].get()))
                for (const FarwanderPlayer::SleeperData& sleeper : stored->m_sleepers)
                    states.push_back(sleeper.m_sleeperState);
        return states;
    }

    UserFoldersGuard folders;
    std::shared_ptr<FarwanderPlayer> profile;
    PressScene* scene = nullptr;
};

} // namespace VQ2Test
