/*
 * Keeps a second list, the contents, beside the children every modifier has, and ticks it first.
 * The list operations look in the contents and fall back to the base, so callers need not know
 * which list holds a modifier. Each change to the contents is announced through beforeListsChange
 * before the list is touched, and edits here must keep that order.
 */
#include "scene/ModifierGroup.h"

#include "scene/GameNode.h"

#include <algorithm>

namespace VQ2 {

namespace {

ModifierList::iterator findIn(ModifierList& list, const Modifier* m)
{
    return std::find_if(list.begin(), list.end(), [m](const ModifierPtr& c) { return c.get() == m; });
}

} // namespace

ModifierGroup::ModifierGroup(const std::string& name)
{
    setLuaClass("ModifierGroup");
    m_Name = name;
}

ModifierGroup::~ModifierGroup()
{
    removeContents();
}

void ModifierGroup::loadFromProperties(const std::shared_ptr<PropertyNode>&) {}

int ModifierGroup::tickChildren(int ms, int tickId)
{
    int result = ms;
    if (!m_Contents.empty())
        result = tickList(m_Contents, ms, tickId);
    // A negative result means the contents are still running, so the children wait. Once the
    // contents are done, the time they left over goes to the children; an empty group hands on the
    // whole tick.
    if (result >= 0 && !m_Children.empty())
        result = tickList(m_Children, result, tickId);
    return result;
}

void ModifierGroup::onNodeRemoved(GameNode* node)
{
    Modifier::onNodeRemoved(node);
    if (m_Removed)
        return;
    // A copy, because a content may leave the list while it is being told; the copy also keeps
    // each one alive during its call.
    const ModifierList snapshot(m_Contents);
    for (const ModifierPtr& content : snapshot)
        content->onNodeRemoved(node);
}

SmartPtr<GameNode> ModifierGroup::getEffectiveClient()
{
    if (SmartPtr<GameNode> client = lockClient())
        return client;
    return Modifier::getEffectiveClient();
}

ModifierPtr ModifierGroup::add(const ModifierPtr& m)
{
    if (!acceptsMove(m, "add"))
        return m;
    // Unlinked from the old parent first, so that it does not stand in two lists. Its own children
    // move along with it.
    if (ModifierPtr old = m->m_Parent.lock())
        old->unlinkChild(m.get());
    m->m_Parent = self();
    beforeListsChange();
    m_Contents.push_back(m);
    adopt(m);
    return m;
}

// The group's own name wins, then the contents in order, so the first match is returned when names
// repeat. A removed group skips both and leaves the search to the base.
ModifierPtr ModifierGroup::findByName(const std::string& name)
{
    if (!m_Removed) {
        if (m_Name == name)
            return self();
        for (const ModifierPtr& content : m_Contents) {
            if (ModifierPtr found = content->findByName(name))
                return found;
        }
    }
    return Modifier::findByName(name);
}

bool ModifierGroup::removeChild(Modifier* child)
{
    auto it = findIn(m_Contents, child);
    if (it == m_Contents.end())
        return Modifier::removeChild(child);
    const ModifierPtr held = *it;
    beforeListsChange();
    // The children take the removed one's place: if B in [A, B, C] has children X and Y, the
    // result is [A, X, Y, C]. Inserting may move the list's storage, so the position of B is found
    // again from the returned iterator plus the number inserted.
    if (!child->m_Children.empty()) {
        const ModifierPtr me = self();
        for (const ModifierPtr& grandchild : child->m_Children)
            grandchild->m_Parent = me;
        it = m_Contents.insert(it, child->m_Children.begin(), child->m_Children.end());
        it += static_cast<std::ptrdiff_t>(child->m_Children.size());
    }
    m_Contents.erase(it);
    return true;
}

bool ModifierGroup::insertChildAfter(Modifier* after, const ModifierPtr& child)
{
    auto it = findIn(m_Contents, after);
    if (it == m_Contents.end())
        return Modifier::insertChildAfter(after, child);
    beforeListsChange();
    m_Contents.insert(it + 1, child);
    return true;
}

// Unlike removeChild, this leaves the child's own children attached to it, as a move needs.
bool ModifierGroup::unlinkChild(Modifier* child)
{
    auto it = findIn(m_Contents, child);
    if (it == m_Contents.end())
        return Modifier::unlinkChild(child);
    beforeListsChange();
    m_Contents.erase(it);
    return true;
}

void ModifierGroup::removeContents()
{
    ModifierList gone;
    beforeListsChange();
    // Swapped out first, so the group is already empty while its contents are being released.
    gone.swap(m_Contents);
    for (const ModifierPtr& content : gone) {
        // A content that something else still holds no longer names this group as its parent.
        if (content->m_Parent.lock().get() == this)
            content->m_Parent.reset();
    }
}

ModifierPtr ModifierGroup::getContent(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Contents.size()))
        return ModifierPtr();
    return m_Contents[static_cast<size_t>(index)];
}

} // namespace VQ2
