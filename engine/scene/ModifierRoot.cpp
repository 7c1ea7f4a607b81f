/*
 * Builds roots that are done from construction and, unless removed, answer to their own name
 * before the base search is asked.
 */
#include "scene/ModifierRoot.h"

namespace VQ2 {

ModifierRoot::ModifierRoot(const std::string& name)
{
    m_Name = name;
    m_State |= kDone;
}

ModifierPtr ModifierRoot::findByName(const std::string& name)
{
    if (!m_Removed && m_Name == name)
        return self();
    return Modifier::findByName(name);
}

std::shared_ptr<ModifierRoot> makeModifierRoot(const std::string& name)
{
    return std::make_shared<ModifierRoot>(name);
}

} // namespace VQ2
