#pragma once

#include "core/Message.h"
#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "dialogs/DialogFarwander.h"
#include "gui/LabelInput.h"

// Asks for the name of a new player and makes the player's profile. On the very first start it
// has no Cancel: a name must be given.
class DialogNameInput : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    ~DialogNameInput() override;

    // The name field, OK and (with a player already there) Cancel, bound to this dialog.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Fades in with the keyboard on the name field.
    void onShow() override;
    // A press or release anywhere on the dialog leaves the keyboard on the name field.
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;
    bool onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    // Every change of the field: the tick sound, and OK only for a name that may be taken.
    void onNameChanged(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // OK or Return: a new player of the typed name, made current and saved; a name in use is
    // refused with a message.
    void confirm(VQ2::BaseObject* target, VQ2::BaseObject* sender);

    // The typed name without the blanks around it.
    VQ2::UTF8String typedName() const;
    // A name a player may have: not empty, no control characters, and no longer than the
    // field allows (maxLength, 0 or less for no limit).
    static bool isAcceptableName(const VQ2::UTF8String& name, int maxLength);

    VQ2::LabelInput* input() const { return m_input.get(); }

    // The Lua class "DialogNameInput" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogNameInput>;

private:
    void focusInput();

    VQ2::SmartPtr<VQ2::LabelInput> m_input;
};
