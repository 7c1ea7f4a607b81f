#include "gui/Switch.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "render/Image.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

namespace {

// Never destroyed: a switch that outlives the other statics still finds it.
VQVector<Switch*>& switchList()
{
    static auto* list = new VQVector<Switch*>();
    return *list;
}

} // namespace

const VQVector<Switch*>& Switch::allSwitches()
{
    return switchList();
}

Switch::Switch(float x, float y, BaseObject* target, Callback callback, std::shared_ptr<Image> image)
    : Button(x, y, target, std::move(callback), std::move(image))
{
    setLuaClass("Switch");
    switchList().push_back(this);
}

Switch::~Switch()
{
    switchList().remove(this);
}

void Switch::updateFrame()
{
    Button::updateFrame();
    if (isChecked())
        setFrame(getFrame() + (m_Image ? m_Image->getFrameCount() / 2 : 0));
}

void Switch::setChecked(bool checked)
{
    if (isChecked() == checked)
        return;
    if (checked && isGrouped()) {
        // By index, read afresh each time: a handler may make or destroy switches meanwhile.
        VQVector<Switch*>& list = switchList();
        for (int32_t i = 0; i < list.size(); ++i) {
            Switch* other = list[i];
            if (other != this && other->m_Group == m_Group)
                other->setChecked(false);
        }
    }
    setFlag(kChecked, checked);
    if (m_LuaPeer.isTable())
        invokeLua(m_LuaPeer.getField("checkedChanged"), this);
}

// The disabled sound came with the press (the button's): the release stays quiet.
void Switch::releasedOver()
{
    // The checked switch of a group stays checked, silently and without its callback.
    if (!isGrouped() || !isChecked()) {
        setChecked(!isChecked());
        invokeNative(this);
        if (isChecked())
            playSound("on");
        else if (!isGrouped())
            playSound("off");
    }
    // Both runs on a toggling click, unlike a button's.
    invokeLua(m_LuaPeer.getField("onClick"), this);
}

// --- descriptions -------------------------------------------------------------------------------

void Switch::reset()
{
    Button::reset();
    m_Group = kNoGroup;
}

void Switch::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Button::loadFromProperties(node);
    if (node->hasProperty("groupid"))
        m_Group = stringToInt(propertyToString(node->getPropertyRef("groupid")));
    // After the group: a switch loaded checked unchecks the switches of its group made before it.
    if (node->hasProperty("checked"))
        setChecked(propertyToBool(node->getPropertyRef("checked")));
    if (node->hasProperty("onsound"))
        setSoundId("on", node->getString("onsound"));
    if (node->hasProperty("offsound"))
        setSoundId("off", node->getString("offsound"));
}

void Switch::set(const LuaVar& table)
{
    Button::set(table);
    if (!table.isTable())
        return;
    table.readIntField("group", m_Group);
    bool checked = false;
    if (table.readBoolField("checked", checked))
        setChecked(checked);
    std::string id;
    if (table.readStringField("onSound", id))
        setSoundId("on", id);
    if (table.readStringField("offSound", id))
        setSoundId("off", id);
}

void Switch::writeProperties(LuaVar& table)
{
    Button::writeProperties(table);
    if (isGrouped())
        table["group"] = m_Group;
    if (isChecked())
        table["checked"] = true;
}

} // namespace VQ2
