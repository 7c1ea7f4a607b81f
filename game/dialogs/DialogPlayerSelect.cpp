/*
 * Shows the stored players in a fixed set of slots and lets the user choose, add or remove one.
 * Loading builds the slot buttons and labels from two templates, binds the other buttons and ends
 * with refreshList, which fills the labels from the player manager and works out m_selectedIndex.
 * Clicks change the manager's current player and the index together, and removal works on that
 * index. Slot numbers double as positions in the manager's list, so the list must be refreshed
 * after it changes. Adding is left to the separate name dialog.
 */
#include "dialogs/DialogPlayerSelect.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "dialogs/DialogYesNo.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iPlayerWelcome.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "highscores/AbstractPlayer.h"
#include "highscores/PlayerManager.h"
#include "script/ObjectFactory.h"

namespace {

VQ2::PlayerManager* playerSelectPlayers()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getPlayerManager() : nullptr;
}

int playerCount()
{
    VQ2::PlayerManager* manager = playerSelectPlayers();
    return manager ? static_cast<int>(manager->getPlayers().size()) : 0;
}

// A missing manager, an index outside the list or an empty entry all give an empty name, so
// callers need no check of their own.
VQ2::UTF8String playerName(int index)
{
    VQ2::PlayerManager* manager = playerSelectPlayers();
    if (!manager || index < 0 || index >= static_cast<int>(manager->getPlayers().size()))
        return VQ2::UTF8String();
    const auto& player = manager->getPlayers()[static_cast<size_t>(index)];
    return player ? player->getName() : VQ2::UTF8String();
}

// A missing key counts as 0; without "spacing", for instance, all slot buttons keep the template's
// height and lie over one another.
float floatOf(const VQ2::PropertyNode& node, const char* key)
{
    return node.hasProperty(key) ? VQ2::propertyToFloat(node.getPropertyRef(key)) : 0.0f;
}

DialogFarwander::Callback toDialog(void (DialogPlayerSelect::*operation)(VQ2::BaseObject*, VQ2::BaseObject*))
{
    return [operation](VQ2::BaseObject* target, VQ2::BaseObject* sender) {
        if (auto* dialog = dynamic_cast<DialogPlayerSelect*>(target))
            (dialog->*operation)(target, sender);
    };
}

} // namespace

DialogPlayerSelect::~DialogPlayerSelect() = default;

void DialogPlayerSelect::loadFromProperties(const VQ2::PropertyNode* node)
{
    DialogFarwander::loadFromProperties(node);
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    const std::shared_ptr<VQ2::PropertyNode> buttonTemplate = node ? node->getNode("namebutton") : nullptr;
    const std::shared_ptr<VQ2::PropertyNode> labelTemplate = node ? node->getNode("namelabel") : nullptr;
    if (registry && buttonTemplate) {
        const float spacing = floatOf(*buttonTemplate, "spacing");
        const float centering = floatOf(*buttonTemplate, "namecentering");
        for (int i = 0; i < kSlots; ++i) {
            VQ2::SmartPtr<VQ2::GameNode> made = registry->createFromNode(buttonTemplate.get());
            m_nameButtons[i] = dynamic_cast<VQ2::Button*>(made.get());
            VQ2::Button* button = m_nameButtons[i].get();
            // A template that does not make a button leaves this slot null, without a label; the
            // other methods therefore test the slot's pointer before using it.
            if (!button)
                continue;
            addComponent(button, true);
            button->setX(centering);
            // Slots are stacked from the template's own position: with a y of 100 and a spacing of
            // 40, slot 0 is at 100 and slot 3 at 220.
            button->setY(button->getY() + static_cast<float>(i) * spacing);
            button->setTarget(this);
            button->m_Callback = toDialog(&DialogPlayerSelect::nameClicked);
            if (labelTemplate) {
                VQ2::SmartPtr<VQ2::GameNode> label = registry->createFromNode(labelTemplate.get());
                m_nameLabels[i] = dynamic_cast<VQ2::Label*>(label.get());
                if (m_nameLabels[i])
                    VQ2::GameNode::addChild(m_nameLabels[i].get(), button);
            }
        }
    }
    m_addButton = dynamic_cast<VQ2::Button*>(bindButton("BUTTON_ADD", this, toDialog(&DialogPlayerSelect::addPlayer)));
    m_removeButton =
        dynamic_cast<VQ2::Button*>(bindButton("BUTTON_REMOVE", this, toDialog(&DialogPlayerSelect::askRemovePlayer)));
    bindButton("BUTTON_OK", this, toDialog(&DialogPlayerSelect::confirm));
    // Must come last, because it writes to the labels and to the add and remove buttons set up
    // above.
    refreshList();
}

VQ2::Button* DialogPlayerSelect::nameButton(int slot) const
{
    // Valid slots are 0 to 5; anything else gives null instead of reading past the array.
    return slot >= 0 && slot < kSlots ? m_nameButtons[slot].get() : nullptr;
}

VQ2::Label* DialogPlayerSelect::nameLabel(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_nameLabels[slot].get() : nullptr;
}

void DialogPlayerSelect::refreshList()
{
    const int count = playerCount();
    VQ2::PlayerManager* manager = playerSelectPlayers();
    const VQ2::AbstractPlayer* current = manager ? manager->getCurrentPlayer().get() : nullptr;
    // Stays at -1 when there is no current player or when it is not among the slots, and
    // removeSelectedPlayer then does nothing.
    m_selectedIndex = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (i < count && manager) {
            FrontEnd::showPlayerText(m_nameLabels[i].get(), std::string(), playerName(i));
            // Compares the player objects themselves, not their names; the extra test keeps a null
            // entry from matching when there is no current player.
            if (manager->getPlayers()[static_cast<size_t>(i)].get() == current && current)
                m_selectedIndex = i;
        } else {
            FrontEnd::showText(m_nameLabels[i].get(), VQ2::UTF8String());
        }
    }
    // With five players a sixth can still be added; with six the button is off.
    if (m_addButton)
        m_addButton->setEnabled(count < kSlots);
    if (m_removeButton)
        m_removeButton->setEnabled(count > 0);
}

void DialogPlayerSelect::nameClicked(VQ2::BaseObject*, VQ2::BaseObject* sender)
{
    const int count = playerCount();
    for (const VQ2::SmartPtr<VQ2::Button>& button : m_nameButtons) {
        if (button)
            button->setFrame(0);
    }
    for (int i = 0; i < kSlots; ++i) {
        VQ2::Button* button = m_nameButtons[i].get();
        if (!button)
            continue;
        // The buttons other than the clicked one are enabled again, so that a different slot can
        // be chosen next.
        if (static_cast<VQ2::BaseObject*>(button) != sender) {
            button->setEnabled(true);
        } else if (i < count) {
            // The index and the manager's current player are changed together, since
            // removeSelectedPlayer reads both.
            m_selectedIndex = i;
            if (VQ2::PlayerManager* manager = playerSelectPlayers())
                manager->setCurrentPlayer(playerName(i));
        } else {
            addPlayer(this, sender);
        }
    }
}

void DialogPlayerSelect::openNameDialog()
{
    FrontEnd::openDialog(FrontEnd::currentScene(), "DIALOG_NEWPLAYER");
    FrontEnd::startLoading("scenevignette");
    FrontEnd::startLoading("shared_selection_map");
}

void DialogPlayerSelect::addPlayer(VQ2::BaseObject*, VQ2::BaseObject*)
{
    // Checked here as well as on the button, because a click on an empty slot also leads here.
    if (playerCount() < kSlots)
        openNameDialog();
}

void DialogPlayerSelect::askRemovePlayer(VQ2::BaseObject*, VQ2::BaseObject*)
{
    VQ2::Scene* scene = FrontEnd::currentScene();
    // The first string is also the name by which removeSelectedPlayer finds this box to hide it,
    // so the two must stay the same. The empty callback means that the other answer runs nothing
    // of this dialog.
    VQ2::SmartPtr<DialogYesNo> box =
        DialogYesNo::open("CTEXT_REMOVE_PLAYER", "CTEXT_REMOVE_PLAYER_HEADER", this,
                          toDialog(&DialogPlayerSelect::removeSelectedPlayer), Callback(), scene);
    if (box)
        scene->showDialog(box.get());
}

void DialogPlayerSelect::removeSelectedPlayer(VQ2::BaseObject*, VQ2::BaseObject*)
{
    VQ2::PlayerManager* manager = playerSelectPlayers();
    const int count = playerCount();
    if (!manager || m_selectedIndex < 0 || m_selectedIndex >= count)
        return;
    // The name is taken before anything changes, because positions in the list shift once a player
    // is removed.
    const VQ2::UTF8String name = playerName(m_selectedIndex);
    const VQ2::AbstractPlayer* current = manager->getCurrentPlayer().get();
    if (current && current->getName() == name) {
        // The next player below takes over, or the one above when the last slot goes.
        int next = m_selectedIndex + 1;
        // With three players and slot 2 selected, next becomes 3, equals the count and turns into
        // 1. With slot 0 selected it is simply 1. With a single player it ends as -1, and no
        // successor is set.
        if (next == count)
            next = count - 2;
        if (next >= 0)
            manager->setCurrentPlayer(playerName(next));
    }
    // Removal comes after the successor is chosen, as next refers to the old list; the refresh
    // then finds the new current player and its new slot.
    manager->removePlayer(name);
    refreshList();
    VQ2::Scene* scene = FrontEnd::currentScene();
    if (auto* box = dynamic_cast<DialogFarwander*>(scene ? scene->getDialog("CTEXT_REMOVE_PLAYER") : nullptr))
        box->hideWithFade();
    // The count is read again, since the one taken above still includes the removed player.
    if (playerCount() == 0)
        openNameDialog();
}

void DialogPlayerSelect::confirm(VQ2::BaseObject*, VQ2::BaseObject*)
{
    // The greeting is updated before closing; a scene without iPlayerWelcome is just passed over.
    if (auto* menu = dynamic_cast<iPlayerWelcome*>(FrontEnd::currentScene()))
        menu->updateWelcome();
    close(this, nullptr);
}

VQ2::LuaVar DialogPlayerSelect::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogPlayerSelect", "DialogFarwander");
}
