/*
 * Adds a node built from a Lua description to the client when the step finishes. The step counts
 * as finished whatever comes of it: a missing client ends it silently, while a bad description, a
 * failed creation, a node that is no sprite or a refused parent is logged.
 */
#include "scene/ModifierLuaNewChild.h"

#include "core/Log.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"

#include <cstdio>

namespace VQ2 {

void ModifierLuaNewChild::finish()
{
    // Keeps a second call from adding a second node.
    if (getIsDone())
        return;
    Modifier::finish();
    SmartPtr<GameNode> client = lockClient();
    if (!client)
        return;
    if (!m_Description.isTable()) {
        logMessage("Modifier", "The new-child step holds no description table: " + m_Description.typeName());
        return;
    }
    // The node maker is the class registry's seam; the new node is only kept by its parent.
    SmartPtr<GameNode> child = GameNode::createChild(m_Description);
    if (!child) {
        logMessage("Modifier", "The new-child step made no node from " + m_Description.toDebugString());
        return;
    }
    if (!dynamic_cast<Sprite*>(child.get())) {
        logMessage("Modifier", "The new-child step adds sprites only; dropped " + m_Description.toDebugString());
        return;
    }
    if (!GameNode::addChild(child.get(), client.get()))
        logMessage("Modifier", "The new-child step could not add its node to " + client->getName());
}

std::string ModifierLuaNewChild::describe() const
{
    // The description as a number: a table counts as 0.
    const double number = m_Description.isNumber() ? m_Description.toNumber() : 0.0;
    char text[32];
    // The range test precedes the cast because converting a negative or too large double to
    // unsigned is undefined. So 255 prints as FF, while -1, NaN and 4294967296 print as 0.
    std::snprintf(text, sizeof text, "%X", number >= 0.0 && number < 4294967296.0 ? static_cast<unsigned>(number) : 0u);
    return Modifier::describe() + text + "; ";
}

ModifierPtr makeModifierLuaNewChild(const LuaVar& description)
{
    return std::make_shared<ModifierLuaNewChild>(description);
}

ModifierPtr makeModifierLuaNewChild(SmartPtr<GameNode> node, const LuaVar& description)
{
    ModifierPtr m = makeModifierLuaNewChild(description);
    m->setClientNode(node);
    return m;
}

} // namespace VQ2
