#pragma once
// The functions that the text buttons example's script calls, published by its runner (and by
// the test that runs the example's scene): say(text); startTooltips(description), which makes
// the tooltip service from a Lua table and runs it; bindLink(button), which gives a URL button a
// native callback, so that its click opens its address and is said; waveLetters(label), which
// moves the letters of a letter-by-letter label up and down one after another.

#include "common/ScriptedExample.h"

#include "app/Application.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/Task.h"
#include "gui/ButtonURL.h"
#include "gui/LabelLetters.h"
#include "gui/Tooltip.h"
#include "platform/WebBrowser.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace TextButtonsExample {

// Moves each letter of the label on a sine wave, each a little later than the one before it.
class LetterWave : public VQ2::iTask {
public:
    explicit LetterWave(VQ2::LabelLetters* label) : m_Label(label) {}
    void run(int elapsedMs) override
    {
        m_Time += elapsedMs;
        const auto& letters = m_Label->getLetters();
        for (int32_t i = 0; i < letters.size(); ++i) {
            VQ2::Sprite* letter = letters[i].get();
            auto found = m_BaseY.find(letter);
            if (found == m_BaseY.end())
                found = m_BaseY.emplace(letter, letter->getY()).first;
            letter->setY(found->second + 6.0f * std::sin(static_cast<float>(m_Time) / 180.0f - 0.55f * i));
        }
    }

private:
    VQ2::SmartPtr<VQ2::LabelLetters> m_Label;
    std::map<VQ2::Sprite*, float> m_BaseY;
    int m_Time = 0;
};

// What the functions made; kept until the application's managers are gone.
struct Services {
    std::shared_ptr<VQ2::Tooltip> tooltip;
    std::unique_ptr<LetterWave> wave;
};

inline void publishScriptFunctions(VQ2::Application& application, VQ2::LuaState& lua, Services& services,
                                   std::function<void(std::string)> say)
{
    using namespace VQ2;
    Examples::publishSay(lua, say);
    LuaVar globals = lua.getGlobals();
    LuaState::pushWrapper(&lua, std::function<void(LuaVar)>([&application, &services](LuaVar description) {
        ObjectFactory* registry = application.getObjectFactory();
        services.tooltip = std::dynamic_pointer_cast<Tooltip>(registry ? registry->createSharedFromTable(description)
                                                                       : std::shared_ptr<BaseObject>());
        if (!services.tooltip)
            return;
        if (TaskManager* tasks = application.getTaskManager())
            tasks->addTask(services.tooltip.get());
        if (InputHandler* input = application.getInputHandler())
            input->addDirectListener(services.tooltip.get());
    }));
    globals["startTooltips"].assignFromStack();
    LuaState::pushWrapper(&lua, std::function<void(GameNode*)>([say](GameNode* node) {
        auto* button = dynamic_cast<ButtonURL*>(node);
        if (!button)
            return;
        button->m_Callback = [say](BaseObject*, BaseObject* sender) {
            auto* link = dynamic_cast<ButtonURL*>(sender);
            if (link)
                say((Platform::isOpenableWebAddress(link->getUrl()) ? "opened " : "refused ") + link->getUrl());
        };
    }));
    globals["bindLink"].assignFromStack();
    LuaState::pushWrapper(&lua, std::function<void(GameNode*)>([&application, &services](GameNode* node) {
        auto* label = dynamic_cast<LabelLetters*>(node);
        if (!label)
            return;
        services.wave.reset(new LetterWave(label));
        if (TaskManager* tasks = application.getTaskManager())
            tasks->addTask(services.wave.get());
    }));
    globals["waveLetters"].assignFromStack();
}

// The example's application: the script's functions, and the services let go of only after
// the managers that run them.
class TextButtonsApplication : public Examples::ScriptedExample {
public:
    using ScriptedExample::ScriptedExample;

protected:
    void publishFunctions(VQ2::LuaState& lua) override
    {
        publishScriptFunctions(*this, lua, m_Services, Examples::logLine);
    }
    void teardown() override
    {
        ScriptedExample::teardown();
        m_Services = Services();
    }

private:
    Services m_Services;
};

} // namespace TextButtonsExample
