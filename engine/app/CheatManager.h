#pragma once

#include "core/BaseObject.h"
#include "gui/iInputListener.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace VQ2 {

class GameNode;
class InputHandler;
class SceneManager;
class Sound;

// Developer cheat codes typed on the keyboard: Ctrl+F8 switches cheat mode on and off; in cheat
// mode the typed characters are matched against the named cheats, and a matched cheat runs its
// callback on the current scene (or on the dialog it belongs to), optionally after extra
// characters typed as its parameter.
class CheatManager : public BaseObject, public iInputListener {
public:
    enum Mode { Off = 0, CollectingName = 1, CollectingExtra = 2 };

    // Returns true when the cheat did what it should.
    using Callback = std::function<bool(GameNode* target, void* userData, const std::string& extra)>;

    struct Cheat {
        std::string name;
        // Extra characters wanted: 0 none, a negative count any number ended by Return.
        int extraCount = 0;
        // The dialog the cheat belongs to; none for a cheat of the current scene.
        GameNode* targetNode = nullptr;
        Callback callback;
        void* userData = nullptr;
    };

    // Puts itself at the front of the input handler's direct listeners, so it sees keys first.
    CheatManager(InputHandler* inputHandler, SceneManager* sceneManager);
    ~CheatManager() override;

    void addCheat(const std::string& name, int extraCount, GameNode* targetNode, Callback callback,
                  void* userData = nullptr);
    // The feedback sounds, played at full volume, centred, when playSound is set: success when a
    // cheat's callback reports it did its work, fail when a cheat is not valid where it is typed.
    void setFeedbackSounds(std::shared_ptr<Sound> success, std::shared_ptr<Sound> fail);
    void setPlaySound(bool playSound) { m_PlaySound = playSound; }
    bool getPlaySound() const { return m_PlaySound; }

    bool onKeyDown(const std::shared_ptr<KeyboardMessageData>& key) override;

    int getMode() const { return m_Mode; }
    const std::string& getTyped() const { return m_Typed; }
    bool wasActivated() const { return m_Activated; }
    // The last status or prompt text (also written to the log).
    const std::string& getStatus() const { return m_Status; }

private:
    // What a cheat runs on: the scene manager's current scene, or the cheat's dialog while that is
    // one of the scene's open dialogs and shown.
    GameNode* targetFor(const Cheat& cheat) const;
    void matchName();
    void collectExtra();
    void activate(const std::shared_ptr<Cheat>& cheat, const std::string& extra);
    void setStatus(const std::string& status);
    std::string prompt() const;

    InputHandler* m_InputHandler = nullptr;
    SceneManager* m_SceneManager = nullptr;
    std::map<std::string, std::shared_ptr<Cheat>> m_Cheats;
    std::string m_Typed;
    bool m_PlaySound = false;
    std::shared_ptr<Sound> m_SuccessSound;
    std::shared_ptr<Sound> m_FailSound;
    int m_Mode = Off;
    std::shared_ptr<Cheat> m_Pending;
    bool m_Activated = false;
    std::string m_Status;
};

} // namespace VQ2
