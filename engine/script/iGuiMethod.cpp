/*
 * Routes an event to one receiver. invoke picks the Lua or the native branch, and both ask
 * getTarget only when the event arrives, so a node destroyed since setTarget is noticed then.
 */
#include "script/iGuiMethod.h"

#include "scene/GameNode.h"
#include "script/LuaCall.h"
#include "script/LuaVar.h"

namespace VQ2 {

iGuiMethod::iGuiMethod(Callback callback, BaseObject* target) : m_Callback(std::move(callback))
{
    setTarget(target);
}

iGuiMethod::~iGuiMethod() = default;

void iGuiMethod::setTarget(BaseObject* target)
{
    if (!target) {
        m_HasTarget = false;
        m_NodeTarget.reset();
        m_RawTarget = nullptr;
        return;
    }
    m_HasTarget = true;
    if (auto* node = dynamic_cast<GameNode*>(target)) {
        // Weakly, without a passing strong reference: a node nobody owns yet would be
        // deleted by releasing one.
        m_NodeTarget.assign(node);
        m_RawTarget = nullptr;
    } else {
        m_NodeTarget.reset();
        // Nothing tracks the lifetime of a target that is no GameNode, so it must outlive its use
        // here or be replaced through setTarget.
        m_RawTarget = target;
    }
}

BaseObject* iGuiMethod::getTarget() const
{
    if (SmartPtr<GameNode> node = m_NodeTarget.lock())
        return node.get();
    return m_RawTarget;
}

void iGuiMethod::callCallback(BaseObject* sender)
{
    if (!m_Callback)
        return;
    BaseObject* target = getTarget();
    // m_HasTarget tells a target never set, where the callback runs with null, from a node that
    // has died since.
    if (target || !m_HasTarget)
        m_Callback(target, sender);
}

void iGuiMethod::invokeNative(BaseObject* sender)
{
    if (m_Callback)
        callCallback(sender);
}

void iGuiMethod::invoke(const LuaVar& handler, BaseObject* sender)
{
    if (handler.isCallable())
        invokeLua(LuaVar(handler), sender);
    else
        invokeNative(sender);
}

void iGuiMethod::invokeLua(const LuaVar& handler, BaseObject* sender)
{
    if (!handler.isCallable())
        return;
    // The handler still runs after a node target is gone and then gets a null target.
    Interface* senderArgument = sender;
    Interface* targetArgument = getTarget();
    handler.callWith(senderArgument, targetArgument);
}

} // namespace VQ2
