#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Calls a Lua function once, with the client's peer when the client lives, and ends.
class ModifierLuaFunction : public Modifier {
public:
    explicit ModifierLuaFunction(const LuaVar& function) : m_Function(function) {}

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;
    std::string describe() const override;

protected:
    enum class CallResult { kFalse, kTrue, kFailed };
    // A protected call of the function; a failure is logged here.
    CallResult callFunction();
    void abandonLuaValues() override { m_Function.abandon(); }

    LuaVar m_Function;
};

// Calls a Lua function every tick while it answers true. A call that fails ends it (a
// function that keeps failing would otherwise run for ever).
class ModifierLuaFunctionDelay : public ModifierLuaFunction {
public:
    explicit ModifierLuaFunctionDelay(const LuaVar& function) : ModifierLuaFunction(function) {}

    int tick(int ms) override;
};

ModifierPtr makeModifierLuaFunction(const LuaVar& function);
ModifierPtr makeModifierLuaFunctionDelay(const LuaVar& function);

} // namespace VQ2
