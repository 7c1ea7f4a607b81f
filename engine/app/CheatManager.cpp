/*
 * Turns key presses into cheat calls through a small state machine kept in m_Mode. onKeyDown adds
 * each typed text to m_Typed and hands it to matchName until a registered name is found, then to
 * collectExtra if that cheat wants a parameter. Both end in activate, which picks the target, runs
 * the callback and switches the mode off. The two stages share m_Typed, so it is emptied between
 * them.
 */
#include "app/CheatManager.h"

#include "app/InputHandler.h"
#include "core/KeyCodes.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "resources/Sound.h"
#include "scene/GameNode.h"

namespace VQ2 {

CheatManager::CheatManager(InputHandler* inputHandler, SceneManager* sceneManager)
    : m_InputHandler(inputHandler), m_SceneManager(sceneManager)
{
    if (m_InputHandler) {
        m_InputHandler->removeDirectListener(this);
        m_InputHandler->insertDirectListenerAtFront(this);
    }
}

CheatManager::~CheatManager()
{
    m_SuccessSound.reset();
    m_FailSound.reset();
    m_Pending.reset();
    m_Cheats.clear();
    // The listener base takes it out of the input handlers.
}

void CheatManager::addCheat(const std::string& name, int extraCount, GameNode* targetNode, Callback callback,
                            void* userData)
{
    auto cheat = std::make_shared<Cheat>();
    // Only the ASCII letters A to Z are folded, by adding 32, so 'G' (71) becomes 'g' (103).
    // matchName folds the typed text the same way, and the two must stay alike or names would no
    // longer be found. A name added twice keeps the later cheat.
    for (char c : name)
        cheat->name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    cheat->extraCount = extraCount;
    cheat->targetNode = targetNode;
    cheat->callback = std::move(callback);
    cheat->userData = userData;
    m_Cheats[cheat->name] = cheat;
}

void CheatManager::setFeedbackSounds(std::shared_ptr<Sound> success, std::shared_ptr<Sound> fail)
{
    m_SuccessSound = std::move(success);
    m_FailSound = std::move(fail);
}

// The result doubles as a validity test: activate refuses the cheat when it differs from the
// cheat's own target. With no current scene it is null, and a cheat without a target then gets
// null in its callback.
GameNode* CheatManager::targetFor(const Cheat& cheat) const
{
    Scene* scene = m_SceneManager ? m_SceneManager->getCurrentScene() : nullptr;
    if (!scene || !cheat.targetNode || dynamic_cast<Scene*>(cheat.targetNode))
        return scene;
    for (const SmartPtr<Dialog>& dialog : scene->getDialogs())
        if (dialog.get() == cheat.targetNode && dialog->isShown())
            return dialog.get();
    return scene;
}

void CheatManager::setStatus(const std::string& status)
{
    m_Status = status;
    logMessage(std::string(), status + "\n");
}

std::string CheatManager::prompt() const
{
    if (m_Pending && m_Pending->extraCount < 0)
        return "Type some extra characters: " + m_Typed;
    return "Type the " + std::to_string(m_Pending ? m_Pending->extraCount : 0) + " extra characters: " + m_Typed;
}

bool CheatManager::onKeyDown(const std::shared_ptr<KeyboardMessageData>& key)
{
    if (!key)
        return false;
    if (key->keyCode == KEY_F8 && isKeyDown(KEY_CONTROL)) {
        m_Pending.reset();
        m_Typed.clear();
        if (m_Mode == Off) {
            m_Mode = CollectingName;
            setStatus("Cheat mode ON.");
        } else {
            m_Mode = Off;
            setStatus("Cheat mode OFF.");
        }
        return false;
    }
    if (m_Mode == Off)
        return false;
    if (key->keyCode == KEY_RETURN) {
        // Return completes only a cheat with an open-ended parameter. One that wants 3 characters
        // is run by collectExtra when the third arrives, so Return before that cancels it.
        std::shared_ptr<Cheat> pending = m_Pending;
        if (m_Mode == CollectingExtra && pending && pending->extraCount <= 0)
            activate(pending, m_Typed);
        else
            setStatus("Cheat canceled.");
        m_Pending.reset();
        m_Mode = Off;
        return true;
    }
    if (key->keyCode == KEY_ESCAPE) {
        setStatus("Cheat canceled.");
        m_Pending.reset();
        m_Mode = Off;
        return true;
    }
    m_Typed += key->text;
    if (m_Mode == CollectingName)
        matchName();
    else
        collectExtra();
    return true;
}

void CheatManager::matchName()
{
    for (char& c : m_Typed)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    // Leading characters are dropped until the rest is a name or the start of one, so a wrong
    // start needs no retyping. With the cheat "god", "xgo" loses its x and waits as "go"; a
    // following d completes it.
    while (!m_Typed.empty()) {
        auto exact = m_Cheats.find(m_Typed);
        if (exact != m_Cheats.end()) {
            std::shared_ptr<Cheat> cheat = exact->second;
            if (cheat->extraCount != 0) {
                m_Pending = cheat;
                m_Typed.clear();
                m_Mode = CollectingExtra;
                setStatus(prompt());
            } else {
                activate(cheat, m_Typed);
            }
            return;
        }
        // A proper prefix of some name: wait for more.
        auto after = m_Cheats.upper_bound(m_Typed);
        // Names that begin with the typed text sort directly behind it, so looking at the first
        // greater name is enough.
        if (after != m_Cheats.end() && after->first.compare(0, m_Typed.size(), m_Typed) == 0)
            return;
        m_Typed.erase(0, 1);
    }
}

void CheatManager::collectExtra()
{
    if (!m_Pending) {
        m_Mode = CollectingName;
        return;
    }
    setStatus(prompt());
    const int wanted = m_Pending->extraCount;
    if (wanted > 0 && m_Typed.size() >= static_cast<size_t>(wanted)) {
        // The copy keeps the cheat alive through its callback even if m_Pending is reset
        // meanwhile.
        std::shared_ptr<Cheat> pending = m_Pending;
        activate(pending, m_Typed);
        m_Pending.reset();
        m_Mode = Off;
    }
}

void CheatManager::activate(const std::shared_ptr<Cheat>& cheat, const std::string& extra)
{
    GameNode* target = targetFor(*cheat);
    const std::string quotedName = "\"" + cheat->name + "\"";
    if (cheat->targetNode && target != cheat->targetNode) {
        setStatus("Cheat " + quotedName + " not valid here.");
        if (m_PlaySound && m_FailSound)
            m_FailSound->play(1.0f, 0.0f, 1.0f, false);
    } else {
        setStatus("Cheat " + quotedName + " activated with \"" + extra + "\" as extra parameter.");
        if (cheat->callback && cheat->callback(target, cheat->userData, extra)) {
            m_Activated = true;
            if (m_PlaySound && m_SuccessSound)
                m_SuccessSound->play(1.0f, 0.0f, 1.0f, false);
        }
    }
    // Callers pass m_Typed itself as extra, by reference, so it may be emptied only after the
    // callback and the status text have used it.
    m_Typed.clear();
    m_Mode = Off;
}

} // namespace VQ2
