#pragma once

#include "core/SmartPtr.h"
#include "dialogs/DialogFarwander.h"
#include "gui/Button.h"
#include "gui/Label.h"

#include <array>

// The list of players: six name slots made from the blueprint's templates, the current player
// selected, and buttons to add a player (while a slot is free) and to remove the selected one.
class DialogPlayerSelect : public DialogFarwander {
public:
    static constexpr int kSlots = 6;

    using DialogFarwander::DialogFarwander;
    ~DialogPlayerSelect() override;

    // The slots from "namebutton" (with its "spacing" and "namecentering") and "namelabel", the
    // buttons bound, and the list filled.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Fades in.
    void onShow() override { onShowWithFade(); }

    // The labels show the players in the store's order; the current player's slot is selected.
    void refreshList();
    // A filled slot makes its player current; an empty one asks for a new player.
    void nameClicked(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // Opens the name dialog while a slot is free.
    void addPlayer(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // Asks whether the selected player is to be removed.
    void askRemovePlayer(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // YES of that question: another player becomes current, the selected one is removed (its
    // files deleted, the list saved); with nobody left the name dialog opens.
    void removeSelectedPlayer(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // OK: the menu greets the current player; the dialog closes.
    void confirm(VQ2::BaseObject* target, VQ2::BaseObject* sender);

    int selectedIndex() const { return m_selectedIndex; }
    VQ2::Button* nameButton(int slot) const;
    VQ2::Label* nameLabel(int slot) const;

    // The Lua class "DialogPlayerSelect" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogPlayerSelect>;

private:
    void openNameDialog();

    std::array<VQ2::SmartPtr<VQ2::Button>, kSlots> m_nameButtons;
    std::array<VQ2::SmartPtr<VQ2::Label>, kSlots> m_nameLabels;
    int m_selectedIndex = -100;
    VQ2::SmartPtr<VQ2::Button> m_addButton;
    VQ2::SmartPtr<VQ2::Button> m_removeButton;
};
