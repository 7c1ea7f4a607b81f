/*
 * Marks the step done and then changes the visibility of its client, if that is still alive.
 */
#include "scene/ModifierVisible.h"

#include "scene/GameNode.h"

namespace VQ2 {

void ModifierVisible::finish()
{
    Modifier::finish();
    SmartPtr<GameNode> client = lockClient();
    if (!client)
        return;
    // A value other than 0 and 1 reads the state at this moment, so two toggles in a row restore
    // the first one.
    if (m_Value == 0)
        client->setVisible(false);
    else if (m_Value == 1)
        client->setVisible(true);
    else
        client->setVisible(!client->isVisible());
}

std::string ModifierVisible::describe() const
{
    const char* what = m_Value == 0 ? "hide" : m_Value == 1 ? "show" : "flip";
    return Modifier::describe() + what + "; ";
}

ModifierPtr makeModifierVisible(int value)
{
    return std::make_shared<ModifierVisible>(value);
}

ModifierPtr makeModifierVisible(SmartPtr<GameNode> node, int value)
{
    ModifierPtr m = makeModifierVisible(value);
    m->setClientNode(node);
    return m;
}

} // namespace VQ2
