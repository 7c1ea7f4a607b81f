#pragma once

#include "app/BaseObject.h"
#include "app/ToStringable.h"
#include "scene/RefCountable.h"

#include <string>

namespace VQ2 {

// A node of the scene tree. Owned through its reference count: a parent holds one reference
// of each child; SmartPtr holds further ones.
class GameNode : public BaseObject, public ToStringable, public iRefCountImpl {
public:
    explicit GameNode(const std::string& name = std::string()) : m_Name(name) {}
    ~GameNode() override = default;

    // The node's native per-frame work; nothing for a plain node.
    virtual void tick(int ms) { (void)ms; }
    // The per-frame hook of the tick walk.
    void callOnTick(int ms) { tick(ms); }

    GameNode* getParent() const { return m_Parent; }
    GameNode* getSibling() const { return m_Sibling; }
    GameNode* getFirstChild() const { return m_FirstChild; }
    const std::string& getName() const { return m_Name; }
    bool isRemoved() const { return m_Removed; }
    bool isSuspended() const { return m_Suspended; }
    bool isVisible() const { return m_Visible; }
    void setRemoved(bool removed) { m_Removed = removed; }
    void setSuspended(bool suspended) { m_Suspended = suspended; }
    void setVisible(bool visible) { m_Visible = visible; }

    // Whether the input walk takes the node as an input listener (nodes that are also listeners).
    virtual bool acceptsInput() const { return false; }
    // Drops any hover or press state.
    virtual void resetInput() {}

protected:
    GameNode* m_Parent = nullptr;
    GameNode* m_Sibling = nullptr;
    GameNode* m_FirstChild = nullptr;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    int m_Tag = 0;
    bool m_Removed = false;
    bool m_Suspended = false;
    bool m_Visible = true;
    std::string m_Name;
};

} // namespace VQ2
