/*
 * Delivers the command to the client once, then drops client and data; without a living client
 * nothing is sent, but the step still ends.
 */
#include "scene/ModifierLuaSendCommand.h"

#include "scene/GameNode.h"

namespace VQ2 {

void ModifierLuaSendCommand::finish()
{
    if (getIsDone())
        return;
    // Marked done before the handler runs, so a finish() called from inside it returns at the
    // check above and sends nothing twice.
    Modifier::finish();
    // Holds this modifier and its client: the handler may drop either.
    const ModifierPtr hold = self();
    SmartPtr<GameNode> client = lockClient();
    if (client)
        client->handleEvent(m_Command.bytes(), m_Data);
    clearClient();
    m_Data = nullptr;
}

std::string ModifierLuaSendCommand::describe() const
{
    return Modifier::describe() + "cmd=" + m_Command.bytes() + "; ";
}

ModifierPtr makeModifierLuaSendCommand(const UTF8String& command, void* data)
{
    return std::make_shared<ModifierLuaSendCommand>(command, data);
}

ModifierPtr makeModifierLuaSendCommand(SmartPtr<GameNode> target, const UTF8String& command, void* data)
{
    ModifierPtr m = makeModifierLuaSendCommand(command, data);
    m->setClientNode(target);
    return m;
}

} // namespace VQ2
