#pragma once

#include "core/WeakPtr.h"
#include "scene/Modifier.h"

#include <functional>

namespace VQ2 {

// Calls a native function once, when its sequence reaches it (or when it is finished from
// outside), and passes the whole frame time on.
class ModifierFunction : public Modifier {
public:
    using Function = std::function<void()>;

    explicit ModifierFunction(Function function) : m_Function(std::move(function)) {}

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;

private:
    Function m_Function;
};

// The client is the node when one is given; an empty callable is simply not called.
std::shared_ptr<ModifierFunction> makeModifierFunction(SmartPtr<GameNode> node, ModifierFunction::Function function);
// The same (the sprite animation builder's name for it).
std::shared_ptr<ModifierFunction> createModifierFunction(SmartPtr<GameNode> node, ModifierFunction::Function function);
// Sets the rotation (radians) of the node's drawing attributes when reached.
std::shared_ptr<ModifierFunction> createModifierFunctionBound(SmartPtr<GameNode> node, float angle);

// Calls the node's member operation with the values when reached; a node that died by then is
// left alone.
template <typename Node, typename Class, typename... Params, typename... Values>
std::shared_ptr<ModifierFunction> createModifierFunctionBound2(SmartPtr<Node> node, void (Class::*operation)(Params...),
                                                               Values... values)
{
    WeakPtr<GameNode> weak(node.get());
    return createModifierFunction(SmartPtr<GameNode>(node.get()), [weak, operation, values...] {
        SmartPtr<GameNode> live = weak.lock();
        if (auto* target = dynamic_cast<Class*>(live.get()))
            (target->*operation)(values...);
    });
}

} // namespace VQ2
