/*
 * Marks the step done without calling Modifier::finish, then asks for its client to be removed.
 */
#include "scene/ModifierObsolete.h"

namespace VQ2 {

void ModifierObsolete::finish()
{
    m_State |= kDone;
    removeClient();
}

std::shared_ptr<ModifierObsolete> makeModifierObsolete(SmartPtr<GameNode> node)
{
    auto m = std::make_shared<ModifierObsolete>();
    m->setClientNode(node);
    return m;
}

} // namespace VQ2
