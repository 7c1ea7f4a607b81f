#pragma once

#include "dialogs/DialogFarwander.h"

#include <string>

namespace VQ2 {
class Scene;
}

// The game's question box: a header, a message and the buttons YES and NO, each with its own
// callback; with makeOkOnly it is a message box with one OK button. Question dialogs described in
// the data (the quit question among them) use its command handling directly: "quitApp" ends the
// main loop and "BUTTON_NO" closes the box.
class DialogYesNo : public DialogFarwander {
public:
    static constexpr const char* kBlueprint = "DIALOG_YESNO";
    using DialogFarwander::DialogFarwander;
    ~DialogYesNo() override;

    // A new box made from "DIALOG_YESNO" on the scene, named after the message key (a box of that
    // name on the scene is closed first) and set up with the texts of both keys. An empty YES
    // target means the box itself; empty callbacks close the box. The caller links it under the
    // scene and shows it. Null without a scene or a blueprint that makes a question box.
    static VQ2::SmartPtr<DialogYesNo> open(const std::string& messageKey, const std::string& headerKey,
                                           VQ2::BaseObject* yesTarget, Callback yesCallback, Callback noCallback,
                                           VQ2::Scene* scene);
    // A message box: open without callbacks, then makeOkOnly.
    static VQ2::SmartPtr<DialogYesNo> openMessage(const std::string& headerKey, const std::string& messageKey,
                                                  VQ2::Scene* scene);

    // Binds the controls, gives YES and NO their targets and callbacks and shows the texts.
    void setup(const std::string& messageText, const std::string& headerText, VQ2::BaseObject* yesTarget,
               Callback yesCallback, Callback noCallback);
    // Looks up "HEADER", "MESSAGE", "BUTTON_YES" and "BUTTON_NO" among the descendants.
    void bindControls();
    // Rebinds YES only: the target (or the box) and the callback (or close).
    void setAnswerHandler(Callback callback, VQ2::BaseObject* target);
    // NO hidden and disabled; YES anchored at its top centre at x = 360 with the image
    // "BUTTON_OK" of the section "default".
    void makeOkOnly();

    // Fades in like every question.
    void onShow() override { onShowWithFade(); }
    // "startStarTwinkling", "quitApp" and "BUTTON_NO"; anything else is ignored.
    void handleEvent(const std::string& command, void* data) override;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogYesNo>;

    VQ2::GameNode* header() const { return m_header.get(); }
    VQ2::GameNode* message() const { return m_message.get(); }
    VQ2::GameNode* yesButton() const { return m_yesButton.get(); }
    VQ2::GameNode* noButton() const { return m_noButton.get(); }

private:
    void bindButtonMethod(VQ2::GameNode* button, VQ2::BaseObject* target, Callback callback);

    VQ2::SmartPtr<VQ2::GameNode> m_header;
    VQ2::SmartPtr<VQ2::GameNode> m_message;
    VQ2::SmartPtr<VQ2::GameNode> m_yesButton;
    VQ2::SmartPtr<VQ2::GameNode> m_noButton;
};
