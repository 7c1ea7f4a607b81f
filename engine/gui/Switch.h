#pragma once

#include "core/VQVector.h"
#include "gui/Button.h"

#include <memory>

namespace VQ2 {

// A button with a checked state: a click toggles it, and switches that share a group number act
// as radio buttons (checking one unchecks the others; a checked one stays checked when clicked).
// The checked frames are the second half of its image's frames; a change plays "on" or "off"
// and tells the peer's Lua "checkedChanged".
class Switch : public Button {
public:
    // No group.
    static constexpr int kNoGroup = -1;

    Switch(float x = 0.0f, float y = 0.0f, BaseObject* target = nullptr, Callback callback = Callback(),
           std::shared_ptr<Image> image = std::shared_ptr<Image>());
    ~Switch() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void reset() override;
    void writeProperties(LuaVar& table) override;
    // The button's frame, moved into the checked half while checked.
    void updateFrame() override;
    // Checking a grouped switch unchecks the others of its group first; every change fires the
    // peer's "checkedChanged".
    virtual void setChecked(bool checked);

    bool isChecked() const { return hasFlag(kChecked); }
    int getGroup() const { return m_Group; }
    // Unchecks nothing, even when two checked switches end up in one group.
    void setGroup(int group) { m_Group = group; }
    bool isGrouped() const { return m_Group != kNoGroup; }

    // Every switch alive, in the order of creation: the radio rule works over it, wherever the
    // switches are in the tree.
    static const VQVector<Switch*>& allSwitches();

    // The Lua class "Switch", base "Button".
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<Switch>;

protected:
    // Toggles (the checked switch of a group stays checked), then runs the native callback, the
    // sound and the Lua "onClick".
    void releasedOver() override;

private:
    int m_Group = kNoGroup;
};

} // namespace VQ2
