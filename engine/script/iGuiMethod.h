#pragma once

#include "core/WeakPtr.h"

#include <functional>

namespace VQ2 {

class BaseObject;
class GameNode;
class LuaVar;

// How an interface element reports an event: to a Lua handler, called (sender, target), or
// else to a native callback, called (target, sender). A target that is a scene node is held
// weakly: once it is destroyed the callback stays silent.
class iGuiMethod {
public:
    using Callback = std::function<void(BaseObject* target, BaseObject* sender)>;

    explicit iGuiMethod(Callback callback = Callback(), BaseObject* target = nullptr);
    virtual ~iGuiMethod();

    virtual void callCallback(BaseObject* sender);
    // A callable Lua handler wins; otherwise the native callback.
    virtual void invoke(const LuaVar& handler, BaseObject* sender);
    virtual void invokeNative(BaseObject* sender);
    virtual void invokeLua(const LuaVar& handler, BaseObject* sender);

    void setTarget(BaseObject* target);
    // The live node target, else the plain target; null when a node target is gone.
    BaseObject* getTarget() const;
    bool hasTarget() const { return m_HasTarget; }

    // Public: the owner of an element binds it after setTarget.
    Callback m_Callback;

private:
    bool m_HasTarget = false;
    WeakPtr<GameNode> m_NodeTarget;
    BaseObject* m_RawTarget = nullptr;
};

} // namespace VQ2
