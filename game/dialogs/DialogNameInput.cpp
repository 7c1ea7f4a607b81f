/*
 * Runs the dialog that takes a typed name and turns it into a new current player. Loading finds
 * the field and binds its change and return events and the buttons; a change of the text then
 * rechecks the name through typedName and isAcceptableName to switch OK on or off. OK and Return
 * both end in confirm, which tests the name again, adds and saves the player, and closes the
 * dialogs. The field may be missing, so m_input is tested before it is used.
 */
#include "dialogs/DialogNameInput.h"

#include "app/Application.h"
#include "core/PropertyNode.h"
#include "dialogs/DialogYesNo.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iPlayerWelcome.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/Scene.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"

namespace {

VQ2::PlayerManager* players()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getPlayerManager() : nullptr;
}

// A callback that runs an operation of the name dialog it targets.
DialogFarwander::Callback toDialog(void (DialogNameInput::*operation)(VQ2::BaseObject*, VQ2::BaseObject*))
{
    // A target that is null or of another type makes the cast give null, and the call is dropped.
    return [operation](VQ2::BaseObject* target, VQ2::BaseObject* sender) {
        if (auto* dialog = dynamic_cast<DialogNameInput*>(target))
            (dialog->*operation)(target, sender);
    };
}

} // namespace

DialogNameInput::~DialogNameInput() = default;

void DialogNameInput::loadFromProperties(const VQ2::PropertyNode* node)
{
    DialogFarwander::loadFromProperties(node);
    m_input = dynamic_cast<VQ2::LabelInput*>(findChild("INPUT_NAME", true));
    if (m_input) {
        bindButton("INPUT_NAME", this, toDialog(&DialogNameInput::onNameChanged));
        m_input->returnEvent().setTarget(this);
        m_input->returnEvent().m_Callback = toDialog(&DialogNameInput::confirm);
        if (VQ2::Label* label = m_input->getLabel())
            label->setColorRGB(VQ2::Color(1.0f, 0xD5 / 255.0f, 0xB9 / 255.0f, 0x8C / 255.0f));
    }
    auto* ok = dynamic_cast<VQ2::Button*>(bindButton("BUTTON_OK", this, toDialog(&DialogNameInput::confirm)));
    // OK needs its first state here, since onNameChanged sets it only once the text changes.
    if (ok)
        ok->setEnabled(isAcceptableName(typedName(), m_input ? m_input->getMaxLength() : 0));
    if (FrontEnd::playerExists()) {
        bindButton("BUTTON_CANCEL", this, closeCallback());
    } else {
        // The first start: a name must be given.
        if (VQ2::GameNode* cancel = findChild("BUTTON_CANCEL", true))
            cancel->setRemoved(true);
        updatePaintedBackground();
        centreLoneButton(ok);
    }
}

void DialogNameInput::onShow()
{
    DialogFarwander::onShow();
    showWithFade();
    focusInput();
}

void DialogNameInput::focusInput()
{
    if (m_input)
        m_input->setFocused(true);
}

bool DialogNameInput::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    focusInput();
    return DialogFarwander::onMouseDown(mouse);
}

bool DialogNameInput::onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    focusInput();
    return DialogFarwander::onMouseUp(mouse);
}

VQ2::UTF8String DialogNameInput::typedName() const
{
    VQ2::UTF8String name = m_input ? m_input->getText() : VQ2::UTF8String();
    name.trimWhitespace(true);
    return name;
}

// With a maxLength of 12, a name of length 12 passes and one of 13 fails. With 0 the length is not
// limited, but the empty and control character tests still hold.
bool DialogNameInput::isAcceptableName(const VQ2::UTF8String& name, int maxLength)
{
    if (name.length() == 0 || (maxLength > 0 && name.length() > maxLength))
        return false;
    // Refused are the C0 controls below 0x20, DELETE at 0x7F and the C1 controls up to 0x9F. A
    // space, 0x20, passes, so a name may have several words.
    for (VQ2::UTF8String::Iterator it = name.iteratorAt(0); !it.atEnd(); ++it) {
        if (it.codePoint < 0x20 || (it.codePoint >= 0x7F && it.codePoint <= 0x9F))
            return false;
    }
    return true;
}

void DialogNameInput::onNameChanged(VQ2::BaseObject*, VQ2::BaseObject*)
{
    FrontEnd::playSound("SOUND_TICK", "default");
    if (auto* ok = dynamic_cast<VQ2::Button*>(findChild("BUTTON_OK", true)))
        ok->setEnabled(isAcceptableName(typedName(), m_input ? m_input->getMaxLength() : 0));
}

void DialogNameInput::confirm(VQ2::BaseObject*, VQ2::BaseObject*)
{
    const VQ2::UTF8String name = typedName();
    VQ2::PlayerManager* manager = players();
    VQ2::Scene* scene = FrontEnd::currentScene();
    // The return event calls confirm directly, without going through the OK button, so the enabled
    // state of OK is no guarantee and the name is checked again.
    if (manager && isAcceptableName(name, m_input ? m_input->getMaxLength() : 0)) {
        if (manager->isNameTaken(name)) {
            if (VQ2::SmartPtr<DialogYesNo> box =
                    DialogYesNo::openMessage("CTEXT_PLAYER_EXISTS_HEADER", "CTEXT_PLAYER_EXISTS", scene))
                scene->showDialog(box.get());
        } else {
            auto player = std::make_shared<FarwanderPlayer>(name);
            // The player has to be in the manager before it is chosen by name, and the save
            // follows both changes.
            manager->addPlayer(player);
            manager->setCurrentPlayer(name);
            manager->save();
            if (scene)
                scene->closeDialog(scene->getDialog("DIALOG_PLAYERSELECT"));
            if (auto* menu = dynamic_cast<iPlayerWelcome*>(scene))
                menu->updateWelcome();
            close(this, nullptr);
        }
    }
    // Reached on every path, so typing can go on after a refused name.
    focusInput();
}

VQ2::LuaVar DialogNameInput::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogNameInput", "DialogFarwander");
}
