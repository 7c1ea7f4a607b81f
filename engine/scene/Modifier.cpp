/*
 * Runs and edits the tree of animation modifiers. A pass goes through a list of siblings, starts
 * and ticks those that are not done, and hands the time a finished one leaves over to its
 * children, so children are what follows their parent. Parents own their children, while the links
 * to the parent, the tree and the client node are weak. Code that changes a child list calls
 * beforeListsChange first, so that walks under way on the thread switch to a held copy and a later
 * purge knows there may be work.
 */
#include "scene/Modifier.h"

#include "app/Application.h"
#include "core/Log.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/ModifierGroup.h"
#include "script/LuaCall.h"
#include "script/LuaStackGuard.h"

#include <atomic>

namespace VQ2 {

namespace {

// Modifiers alive. Atomic: descriptions may be built on the loader's thread.
std::atomic<long> g_LiveModifiers{0};

// Set by anything a purge could act on; the first purge runs.
std::atomic<bool> g_ModifierPurgeWork{true};

// The innermost list walk in progress on the thread; each names the one it runs inside.
thread_local Modifier::ListWalk* t_ModifierListWalk = nullptr;

} // namespace

long Modifier::liveCount()
{
    // Relaxed order is enough because the count stands alone; no other data is published through
    // it.
    return g_LiveModifiers.load(std::memory_order_relaxed);
}

Modifier::Modifier()
{
    g_LiveModifiers.fetch_add(1, std::memory_order_relaxed);
    createLuaPeer();
    setLuaClass("Modifier");
}

Modifier::~Modifier()
{
    g_LiveModifiers.fetch_sub(1, std::memory_order_relaxed);
    detachFromLua();
    // Children go first, each destroyed when nothing else holds it; a long sequence is taken
    // apart link by link so that its destruction does not recurse once per link.
    ModifierList pending;
    beforeListsChange();
    pending.swap(m_Children);
    while (!pending.empty()) {
        ModifierPtr m = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that only this local pointer still holds the modifier, so it is about
        // to die. Its children move to the work list first, and it is then destroyed with an empty
        // list. A modifier held elsewhere keeps its children.
        if (m && m.use_count() == 1) {
            m->beforeListsChange();
            for (ModifierPtr& child : m->m_Children)
                pending.push_back(std::move(child));
            m->m_Children.clear();
        }
    }
}

void Modifier::loadFromProperties(const std::shared_ptr<PropertyNode>&) {}

void Modifier::setup(const LuaVar& table)
{
    setupFromTable(table);
    const LuaVar client = table.getField("client");
    if (auto* node = dynamic_cast<GameNode*>(client.getInterface()))
        setClientNode(SmartPtr<GameNode>(node));
    std::string name;
    if (table.readStringField("name", name))
        m_Name = name;
    // Stays on even when the table has no handler: the first tick looks for one on the peer and
    // switches the flag off if there is none.
    m_OnTickEnabled = true;
    const LuaVar onTick = table["onTick"];
    if (onTick.isCallable())
        setOnTick(onTick);
}

// Returns the time left over from ms. A number from the handler is that time, cut to an int, so
// 5.9 becomes 5. The value false finishes the modifier and leaves all of ms for its children. Any
// other result returns ms without finishing.
int Modifier::tick(int ms)
{
    if (!m_OnTickEnabled)
        return ms;
    const LuaVar handler = m_Peer.toBoolean() ? m_Peer.getField("onTick") : LuaVar();
    if (!handler.isBound() || handler.isNil()) {
        // Remembers that there is no handler, so later ticks skip the Lua lookup until setOnTick
        // switches the flag on again.
        m_OnTickEnabled = false;
        return ms;
    }
    // Holds this modifier: the handler may drop the last other reference to it.
    const ModifierPtr hold = self();
    const LuaVar result = handler.callWith(m_Peer, ms);
    if (result.isNumber())
        return static_cast<int>(result.toNumber());
    if (result.isBoolean() && !result.toBoolean())
        finish();
    return ms;
}

// Returns -1 while any branch still has something to run, otherwise the smallest time left over.
// With ms = 16 and two finished children that leave 10 and 4, the result is 4; if one of them were
// still running, it would be -1.
int Modifier::tickList(const ModifierList& list, int ms, int tickId)
{
    if (list.empty())
        return ms;
    // The list as it stands now: each child once, held only once a hook changes a list.
    ListWalk walk(list);
    int result = ms;
    while (Modifier* c = walk.next()) {
        // A paused modifier, or one stamped with this pass's id when it was added, is not run but
        // still counts as unfinished. A removed one, checked next, has no influence on the result.
        if (c->m_LastTickId == tickId || c->m_Paused) {
            result = -1;
            continue;
        }
        if (c->m_Removed)
            continue;
        int left = ms;
        // A modifier that was already done before this pass is not ticked again; all of ms goes on
        // to its children. Otherwise start runs once, just before the first tick.
        if (!(c->m_State & kDone)) {
            if (!(c->m_State & kStarted)) {
                c->start();
                c->m_State |= kStarted;
            }
            left = c->tick(ms);
            // A handler may return more than it was given. Cutting 20 back to 16 keeps the
            // children from running ahead of the pass.
            if (left >= ms)
                left = ms;
        }
        if (left < 0) {
            result = -1;
        } else if (c->getIsDone()) {
            const int d = c->tickChildren(left, tickId);
            if (d < result)
                result = d;
        } else {
            result = -1;
        }
    }
    return result;
}

int Modifier::tickChildren(int ms, int tickId)
{
    return tickList(m_Children, ms, tickId);
}

bool Modifier::getIsDone() const
{
    return (m_State & kDone) != 0;
}

void Modifier::setRemoved(bool removed)
{
    // Only marking for removal creates purge work; clearing the mark does not.
    if (removed)
        notePurgeWork();
    m_Removed = removed;
}

bool Modifier::takePurgeWork()
{
    // Reads and clears the flag in one atomic step, so work noted by another thread in the
    // meantime is either reported now or kept for the next call.
    return g_ModifierPurgeWork.exchange(false, std::memory_order_relaxed);
}

void Modifier::notePurgeWork()
{
    g_ModifierPurgeWork.store(true, std::memory_order_relaxed);
}

// Must run before the list is touched, because hold copies from the list as it stands. It goes
// through every walk on this thread, whichever list that walk is on, since a hook may change a
// list several levels further out.
void Modifier::beforeListsChange()
{
    notePurgeWork();
    for (ListWalk* walk = t_ModifierListWalk; walk; walk = walk->m_Outer)
        walk->hold();
}

Modifier::ListWalk::ListWalk(const ModifierList& list) : m_List(&list), m_Outer(t_ModifierListWalk)
{
    t_ModifierListWalk = this;
}

Modifier::ListWalk::~ListWalk()
{
    // Walks end innermost first; the held modifiers go last, after the walk has left the chain.
    t_ModifierListWalk = m_Outer;
    // Releasing a modifier can run its destructor, which calls beforeListsChange and goes through
    // the chain. By then this walk must no longer be on it.
    ModifierList held;
    held.swap(m_Held);
}

// The index moves on before the modifier is handed out, so during a visit the current one is at
// m_Index - 1; hold relies on this. Until a list changes, no reference counts are touched.
Modifier* Modifier::ListWalk::next()
{
    if (m_Holding)
        return m_HeldAt < m_Held.size() ? m_Held[m_HeldAt++].get() : nullptr;
    return m_Index < m_List->size() ? (*m_List)[m_Index++].get() : nullptr;
}

void Modifier::ListWalk::hold()
{
    if (m_Holding)
        return;
    // The modifier the walk is at stays alive to the end of its visit, then the rest in order.
    const size_t from = m_Index > 0 ? m_Index - 1 : 0;
    // With A, B, C, D and B being visited, m_Index is 2 and from is 1: B, C, D are copied and
    // m_HeldAt becomes 1, so the next one is C. From here on the original list is not read again,
    // and modifiers added to it later are not visited in this walk.
    m_Held.assign(m_List->begin() + static_cast<std::ptrdiff_t>(from), m_List->end());
    m_HeldAt = m_Index - from;
    m_Holding = true;
}

void Modifier::setClientNode(SmartPtr<GameNode> node)
{
    m_Client = node;
}

void Modifier::clearClient()
{
    m_Client.reset();
}

void Modifier::removeClient()
{
    if (SmartPtr<GameNode> client = m_Client.lock())
        client->setRemoved(true);
}

void Modifier::start()
{
    // A live client of its own wins. Otherwise the modifier takes over the one found through its
    // parents and keeps it from then on; if there is none, it starts without a client.
    if (lockClient())
        return;
    if (SmartPtr<GameNode> client = getEffectiveClient())
        setClientNode(client);
}

void Modifier::finish()
{
    m_State |= kDone;
}

bool Modifier::getHasContents() const
{
    return false;
}

bool Modifier::canBeRemoved() const
{
    return (m_State & kDone) != 0;
}

void Modifier::onNodeRemoved(GameNode* node)
{
    // Compares the bare address instead of locking, so the node does not have to be lockable at
    // this point. The modifier is only marked as removed and stays in its list for now.
    if (node && m_Client.unsafeGet() == node) {
        clearClient();
        setRemoved(true);
    }
    // Works on a copy because a child's reaction may change the list during the loop. The copy
    // also keeps the children alive until it ends.
    const ModifierList snapshot(m_Children);
    for (const ModifierPtr& child : snapshot)
        child->onNodeRemoved(node);
}

SmartPtr<GameNode> Modifier::getEffectiveClient()
{
    // This version does not look at the modifier's own client; it asks upwards, and the top of the
    // chain answers with an empty pointer.
    if (ModifierPtr parent = m_Parent.lock())
        return parent->getEffectiveClient();
    return SmartPtr<GameNode>();
}

ModifierPtr Modifier::add(const ModifierPtr& m)
{
    return addAtEnd(m);
}

ModifierPtr Modifier::findByName(const std::string& name)
{
    // The modifier's own name is not compared here; the first match among the children, in list
    // order, wins.
    for (const ModifierPtr& child : m_Children) {
        if (ModifierPtr found = child->findByName(name))
            return found;
    }
    return ModifierPtr();
}

// Takes out a single modifier and puts its children in its place. With A, B, C where B has X and
// Y, the list becomes A, X, Y, C, so what followed B still runs. To move a modifier together with
// its children, use unlinkChild.
bool Modifier::removeChild(Modifier* child)
{
    auto it =
        std::find_if(m_Children.begin(), m_Children.end(), [child](const ModifierPtr& c) { return c.get() == child; });
    if (it == m_Children.end())
        return false;
    const ModifierPtr held = *it; // the child lives until its successors are in place
    beforeListsChange();
    if (!child->m_Children.empty()) {
        const ModifierPtr me = self();
        for (const ModifierPtr& grandchild : child->m_Children)
            grandchild->m_Parent = me;
        // Inserting may move the vector's storage, so the returned iterator has to be used. It
        // points at the first grandchild; stepping over all of them brings it back to the child to
        // be erased.
        it = m_Children.insert(it, child->m_Children.begin(), child->m_Children.end());
        it += static_cast<std::ptrdiff_t>(child->m_Children.size());
    }
    m_Children.erase(it);
    return true;
}

// Changes only the list. Setting the child's parent link is up to the caller, as also does.
bool Modifier::insertChildAfter(Modifier* after, const ModifierPtr& child)
{
    auto it =
        std::find_if(m_Children.begin(), m_Children.end(), [after](const ModifierPtr& c) { return c.get() == after; });
    if (it == m_Children.end())
        return false;
    beforeListsChange();
    m_Children.insert(it + 1, child);
    return true;
}

bool Modifier::unlinkChild(Modifier* child)
{
    auto it =
        std::find_if(m_Children.begin(), m_Children.end(), [child](const ModifierPtr& c) { return c.get() == child; });
    if (it == m_Children.end())
        return false;
    // The child keeps its own children and its parent link; callers set a new parent afterwards.
    beforeListsChange();
    m_Children.erase(it);
    return true;
}

std::string Modifier::describe() const
{
    std::string text = ToStringable::describe();
    if (!m_Name.empty())
        text += "\"" + m_Name + "\"; ";
    if (SmartPtr<GameNode> client = m_Client.lock())
        text += "Client: <" + client->describe() + "> ";
    return text;
}

bool Modifier::isWithin(const Modifier* m) const
{
    // Holds each ancestor while looking at it: the chain is weak.
    if (this == m)
        return true;
    for (ModifierPtr p = m_Parent.lock(); p; p = p->m_Parent.lock()) {
        if (p.get() == m)
            return true;
    }
    return false;
}

bool Modifier::acceptsMove(const ModifierPtr& m, const char* operation)
{
    if (!m)
        return false;
    // Hanging a modifier below itself would close a ring of owning pointers, which would never be
    // freed and would make every descent endless.
    if (isWithin(m.get())) {
        logMessage("Modifier", std::string(operation) + ": a modifier cannot be placed below itself; nothing changed.");
        return false;
    }
    return true;
}

void Modifier::adopt(const ModifierPtr& m)
{
    // The roots are shared first, so that getRoot below can already find the tree m has just
    // joined. Only m gets the stamp, not its children, which are reached through it.
    shareRoot(m.get(), this);
    std::shared_ptr<AnimTree> tree = getRoot();
    // The tree's counter of this frame: a modifier added during a pass waits for the next one.
    m->m_LastTickId = tree ? tree->getTickCounter() : -1;
}

// Appends m as the last child, together with everything below it. A modifier that already is a
// child here moves to the end. The return value is m even when the move is refused, so it does not
// tell whether it worked.
ModifierPtr Modifier::addAtEnd(const ModifierPtr& m)
{
    if (!acceptsMove(m, "atEnd"))
        return m;
    if (ModifierPtr old = m->m_Parent.lock())
        old->unlinkChild(m.get());
    m->m_Parent = self();
    beforeListsChange();
    m_Children.push_back(m);
    adopt(m);
    return m;
}

ModifierPtr Modifier::also(const ModifierPtr& m)
{
    ModifierPtr parent = m_Parent.lock();
    if (!parent) {
        logMessage("Modifier", "also: the modifier has no parent to hold a sibling; nothing was added.");
        return m;
    }
    // m must not be this modifier or one of its ancestors.
    if (!m)
        return m;
    // Testing the parent's chain covers every ancestor, and the first comparison covers this
    // modifier itself, which is not in that chain.
    if (m.get() == this || parent->isWithin(m.get())) {
        logMessage("Modifier", "also: a modifier cannot be placed beside or below itself; nothing changed.");
        return m;
    }
    if (ModifierPtr old = m->m_Parent.lock())
        old->unlinkChild(m.get());
    // The old link is cleared before the insertion, so if that fails m is left without a parent
    // instead of naming one that no longer lists it.
    m->m_Parent.reset();
    if (!parent->insertChildAfter(this, m)) {
        logMessage("Modifier", "also: the modifier is not in its parent's lists; nothing was added.");
        return m;
    }
    m->m_Parent = parent;
    adopt(m);
    return m;
}

ModifierPtr Modifier::addGroup(const std::string& name)
{
    ModifierPtr group = std::make_shared<ModifierGroup>(name);
    return add(group);
}

ModifierPtr Modifier::atEndGroup(const std::string& name)
{
    ModifierPtr group = std::make_shared<ModifierGroup>(name);
    return addAtEnd(group);
}

std::shared_ptr<AnimTree> Modifier::getRoot() const
{
    // Falls back to the application's tree without storing it, so the modifier's own link stays
    // empty until shareRoot or setRoot fills it.
    if (std::shared_ptr<AnimTree> tree = m_Root.lock())
        return tree;
    Application* application = getApplication();
    return application ? application->getAnimTree() : std::shared_ptr<AnimTree>();
}

void Modifier::setRoot(const std::shared_ptr<AnimTree>& tree)
{
    // Iterative: a long sequence is one deep branch.
    std::vector<Modifier*> pending{this};
    while (!pending.empty()) {
        Modifier* m = pending.back();
        pending.pop_back();
        m->m_Root = tree;
        for (const ModifierPtr& child : m->m_Children)
            pending.push_back(child.get());
    }
}

void Modifier::shareRoot(Modifier* m, Modifier* anchor)
{
    if (!m || !anchor)
        return;
    std::shared_ptr<AnimTree> a = m->m_Root.lock();
    std::shared_ptr<AnimTree> b = anchor->m_Root.lock();
    // The side that has a tree passes it to the side that has none, along with everything below
    // that side. If both or neither have one, nothing changes.
    if (a && !b)
        anchor->setRoot(a);
    else if (b && !a)
        m->setRoot(b);
}

void Modifier::detachFromParent()
{
    // The parent may hold the last reference, so without this one the object could be destroyed
    // inside removeChild while this method is still running.
    const ModifierPtr hold = self();
    if (ModifierPtr parent = m_Parent.lock()) {
        parent->removeChild(this);
        m_Parent.reset();
    }
    // removeChild has already given the children to the parent, so clearing drops only this
    // modifier's own references. Without a parent, the children are released here.
    beforeListsChange();
    m_Children.clear();
}

ModifierPtr Modifier::self()
{
    // Builds a pointer that shares ownership with the existing owner. It is empty when no shared
    // pointer owns the object, which includes the time in the constructor and the destructor.
    std::shared_ptr<BaseObject> base = weak_from_this().lock();
    return base ? ModifierPtr(base, this) : ModifierPtr();
}

void Modifier::setOnTick(const LuaVar& handler)
{
    m_OnTickEnabled = handler.isBound() && !handler.isNil();
    setPeerFieldRaw("onTick", handler);
}

void Modifier::setPeerFieldRaw(const char* key, const LuaVar& value)
{
    lua_State* state = m_Peer.rawState();
    if (!m_Peer.isTable() || !state)
        return;
    // The guard restores the stack height on leaving, which takes care of the table that is still
    // there after the raw set.
    LuaStackGuard guard(state);
    m_Peer.pushValue();
    lua_pushstring(state, key);
    // A Lua value can be pushed only in the state it belongs to. One from another state, or an
    // unbound one, is stored as nil, which removes the key.
    if (value.isBound() && value.rawState() == state)
        value.pushValue();
    else
        lua_pushnil(state);
    // The table is at -3, below the key and the value. The raw set bypasses the metatable, so no
    // __newindex handler sees the assignment.
    lua_rawset(state, -3);
}

void setModifierPaused(const ModifierPtr& m, bool paused)
{
    if (m)
        m->setPaused(paused);
}

void cancelModifier(const ModifierPtr& m)
{
    if (m)
        m->setRemoved(true);
}

void appendAtEnd(ModifierPtr& holder, const ModifierPtr& m)
{
    if (!holder) {
        logMessage("Modifier", "appendAtEnd: there is no modifier to append to.");
        return;
    }
    // The holder moves on to what add returns, so repeated calls build a chain: starting at A,
    // adding B and then C gives C below B and B below A.
    holder = holder->add(m);
}

} // namespace VQ2
