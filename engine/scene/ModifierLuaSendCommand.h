#pragma once

#include "core/UTF8String.h"
#include "scene/Modifier.h"

namespace VQ2 {

// Hands a command text to its client's event handler, once, and then lets go of the client
// and the data so that it keeps no reference to its target.
class ModifierLuaSendCommand : public Modifier {
public:
    // The data is handed on with the command and not owned.
    ModifierLuaSendCommand(const UTF8String& command, void* data) : m_Data(data), m_Command(command) {}

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;
    std::string describe() const override;

    const UTF8String& getCommand() const { return m_Command; }
    void* getData() const { return m_Data; }

private:
    void* m_Data;
    UTF8String m_Command;
};

ModifierPtr makeModifierLuaSendCommand(const UTF8String& command, void* data);
// The same with the target as its client.
ModifierPtr makeModifierLuaSendCommand(SmartPtr<GameNode> target, const UTF8String& command, void* data);

} // namespace VQ2
