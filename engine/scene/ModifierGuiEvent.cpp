/*
 * Invokes a GUI callback at most once when finished, passing this modifier as the sender, and
 * makes the target the client if it is a node.
 */
#include "scene/ModifierGuiEvent.h"

namespace VQ2 {

ModifierGuiEvent::ModifierGuiEvent(BaseObject* target, Callback callback)
    : iGuiMethod(std::move(callback), target), m_Sender(this)
{
}

void ModifierGuiEvent::finish()
{
    if (m_State & kDone)
        return;
    // Set before the callback, so that finishing again from inside it does nothing.
    m_State |= kDone;
    const ModifierPtr hold = self();
    invokeNative(m_Sender);
}

std::shared_ptr<ModifierGuiEvent> makeModifierGuiEvent(BaseObject* target, iGuiMethod::Callback callback)
{
    auto m = std::make_shared<ModifierGuiEvent>(target, std::move(callback));
    if (auto* node = dynamic_cast<GameNode*>(target))
        m->setClientNode(SmartPtr<GameNode>(node));
    return m;
}

} // namespace VQ2
