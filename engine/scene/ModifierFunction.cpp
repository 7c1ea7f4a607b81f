/*
 * Runs a stored callable at most once, guarded by the done flag, and builds such modifiers for a
 * node.
 */
#include "scene/ModifierFunction.h"

#include "render/GraphicsSettings.h"

namespace VQ2 {

void ModifierFunction::finish()
{
    if (m_State & kDone)
        return;
    // Set before the call, so that a function which finishes this modifier again does not run
    // twice.
    m_State |= kDone;
    if (m_Function) {
        // The function may drop the last other reference to this modifier.
        const ModifierPtr hold = self();
        m_Function();
    }
}

std::shared_ptr<ModifierFunction> makeModifierFunction(SmartPtr<GameNode> node, ModifierFunction::Function function)
{
    auto m = std::make_shared<ModifierFunction>(std::move(function));
    if (node)
        m->setClientNode(node);
    return m;
}

std::shared_ptr<ModifierFunction> createModifierFunction(SmartPtr<GameNode> node, ModifierFunction::Function function)
{
    return makeModifierFunction(std::move(node), std::move(function));
}

std::shared_ptr<ModifierFunction> createModifierFunctionBound(SmartPtr<GameNode> node, float angle)
{
    // Captured weakly, so the stored function does not keep the node alive; if the node is gone
    // when the function runs, nothing is set.
    WeakPtr<GameNode> weak(node.get());
    return createModifierFunction(node, [weak, angle] {
        SmartPtr<GameNode> live = weak.lock();
        if (GraphicsSettings* settings = live ? live->getGraphicsSettings() : nullptr)
            settings->setRotation(angle);
    });
}

} // namespace VQ2
