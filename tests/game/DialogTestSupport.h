#pragma once
// Shared by the tests of the game's dialogs: the interface fixture with the game's classes, a
// current scene, the scripts' decoration functions replaced by ones that note their calls, and
// a dialog class that notes the sounds it plays instead of playing them.

#include "../gui/SceneTestSupport.h"

#include "app/GameClasses.h"
#include "core/Rand.h"
#include "dialogs/DialogFarwander.h"
#include "resources/BasicProperties.h"

#include <string>
#include <vector>

namespace VQ2Test {

// The sounds the noting dialogs asked for, as "NAME@ms" with the fixture's clock.
struct DialogSounds {
    static std::vector<std::string>& played()
    {
        static std::vector<std::string> list;
        return list;
    }
    static int& clock()
    {
        static int ms = 0;
        return ms;
    }
};

// A game dialog that notes its sounds; made by the class name "NotingDialog".
class NotingDialog : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state)
    {
        return VQ2::registerLuaClassOn<DialogFarwander>(state, "NotingDialog", "DialogFarwander");
    }

protected:
    void playDialogSound(const std::string& name) override
    {
        DialogSounds::played().push_back(name + "@" + std::to_string(DialogSounds::clock()));
    }
};

class GameDialogFixture : public SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        registerGameClasses(*app->getObjectFactory());
        app->getObjectFactory()->registerFactory("NotingDialog", GameClassFactory<NotingDialog>::make(lua));
        app->createBasicProperties();
        makeManager();
        DialogSounds::played().clear();
        DialogSounds::clock() = 0;
        VQ2::setRandom(std::make_shared<VQ2::Random>(20261214));
        run("DIALOG_FADE_TIME = 250\n"
            "scriptCalls = {}\n"
            "local function name(node) return node and node:getName() or 'nil' end\n"
            "function floatDialogClouds(c1, c2, c3, width, index)\n"
            "  table.insert(scriptCalls, 'float ' .. (c1 and 'c' or 'nil') .. ' ' .. (c2 and 'c' or 'nil') .. ' '"
            "    .. (c3 and 'c' or 'nil') .. ' ' .. width .. ' ' .. index) end\n"
            "function floatCloud(cloud, width, row)\n"
            "  table.insert(scriptCalls, 'cloud ' .. width .. ' ' .. row) end\n"
            "function twinkleDialogStar(star, shimmer)\n"
            "  table.insert(scriptCalls, 'twinkle ' .. name(star) .. ' ' .. name(shimmer)) end\n");
        scene = addScene("A");
        manager->setPendingScene(scene);
        step();
        step();
        ASSERT_EQ(manager->getCurrentScene(), scene);
        take();
    }
    void TearDown() override
    {
        VQ2::setRandom(nullptr);
        SceneFixture::TearDown();
    }

    // Frames of 10 ms (the last one shorter) until that much time has passed.
    void advance(int ms)
    {
        while (ms > 0) {
            const int frame = ms < 10 ? ms : 10;
            DialogSounds::clock() += frame;
            step(frame);
            ms -= frame;
        }
    }
    // The script calls since the last call.
    std::vector<std::string> takeScriptCalls()
    {
        std::vector<std::string> calls;
        const VQ2::LuaVar list = eval("scriptCalls");
        for (int i = 1; !list[i].isNil(); ++i)
            calls.push_back(list[i].toString());
        run("scriptCalls = {}");
        return calls;
    }
    // A dialog made from the blueprint of that name on the scene, linked under it and shown.
    template <typename D = DialogFarwander> D* open(const std::string& name)
    {
        VQ2::Dialog* dialog = scene->createDialogByName(name);
        EXPECT_NE(dialog, nullptr) << name;
        if (!dialog)
            return nullptr;
        scene->showDialog(dialog);
        return dynamic_cast<D*>(dialog);
    }
    VQ2::BasicProperties& texts() { return *app->getBasicProperties(); }

    NotingScene* scene = nullptr;
};

} // namespace VQ2Test
