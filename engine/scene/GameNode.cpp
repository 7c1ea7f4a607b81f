/*
 * Implements the basic scene node: an offset in a tree of sibling-linked children, with a Lua peer
 * and loading from tables or property nodes. The tree owns one reference to each linked child.
 * Every relinking first makes the child walks running on this thread hold their nodes, then
 * changes the links, and carries the subtree's listener and ticker counts up through the
 * ancestors. Those counts decide which children the cached listener and ticker lists contain, so
 * links and counts must change together.
 */
#include "scene/GameNode.h"

#include "app/Application.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"

#include "core/PropertyTree.h"
#include "render/Fans_t.h"
#include "script/LuaCall.h"
#include "script/ObjectFactory.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

namespace VQ2 {

namespace {

// Positions within this of zero count as zero: no matrix, no push.
constexpr float kZeroTolerance = 0.001f;

// The default maker: the application's class registry, looked up on each use because the
// application and its registry come and go.
class RegistryNodeMaker : public NodeMaker {
public:
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        // Without an application or a registry the result is an empty pointer, which set() and
        // loadFromProperties() skip.
        ObjectFactory* registry = applicationRegistry();
        return registry ? registry->createFromTable(table) : SmartPtr<GameNode>();
    }
    SmartPtr<GameNode> createFromNode(const PropertyNode& node) override
    {
        ObjectFactory* registry = applicationRegistry();
        // The registry takes the node as its loader's argument and does not change it.
        return registry ? registry->createFromNodeByName(node.getTypeName(), const_cast<PropertyNode*>(&node))
                        : SmartPtr<GameNode>();
    }

private:
    static ObjectFactory* applicationRegistry()
    {
        const Application* application = getApplication();
        return application ? application->getObjectFactory() : nullptr;
    }
};

RegistryNodeMaker g_RegistryNodeMaker;
NodeMaker* g_NodeMaker = &g_RegistryNodeMaker;

bool isZeroOffset(float x, float y)
{
    return std::fabs(x) <= kZeroTolerance && std::fabs(y) <= kZeroTolerance;
}

void unionBounds(BoxF& box, const BoxF& other)
{
    box.minX = std::min(box.minX, other.minX);
    box.minY = std::min(box.minY, other.minY);
    box.maxX = std::max(box.maxX, other.maxX);
    box.maxY = std::max(box.maxY, other.maxY);
}

// Writes the peer's own field "onTick" raw: an ordinary write would go through the class's
// property setter for "onTick", which is setOnTick itself.
void setPeerOnTick(const LuaVar& peer, const LuaVar& handler)
{
    lua_State* state = peer.rawState();
    if (!state || !peer.isTable())
        return;
    peer.pushValue();
    lua_pushliteral(state, "onTick");
    // An unbound handler is written as nil, and storing nil in a Lua table removes the field.
    if (handler.isBound())
        handler.pushOnto(state);
    else
        lua_pushnil(state);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

} // namespace

namespace {

// Nodes alive, for the soak tests and benches. Atomic: nodes are made on the loader's thread too.
std::atomic<long> g_LiveNodes{0};

} // namespace

long GameNode::liveCount()
{
    // Relaxed order is enough: the number stands alone and no other memory is published through
    // it.
    return g_LiveNodes.load(std::memory_order_relaxed);
}

GameNode::GameNode(const std::string& name) : m_Name(name)
{
    g_LiveNodes.fetch_add(1, std::memory_order_relaxed);
    createLuaPeer();
    setLuaClass("GameNode");
}

// The copy takes over the name, tag, offset and two flags. It gets its own reference count and its
// own peer; children, parent and the onTick handler stay with the original.
GameNode::GameNode(const GameNode& other)
    : BaseObject(), ToStringable(), iRefCountImpl(), LuaObject(), m_Name(other.m_Name), m_Tag(other.m_Tag),
      m_X(other.m_X), m_Y(other.m_Y), m_Suspended(other.m_Suspended), m_Visible(other.m_Visible)
{
    g_LiveNodes.fetch_add(1, std::memory_order_relaxed);
    createLuaPeer();
    setLuaClass("GameNode");
}

GameNode::~GameNode()
{
    removeAllChildren(this);
    cancelAnimations();
    detachFromLua();
    // A node can die while still marked. Without this the global count would keep reporting a node
    // that is gone, and anyMarkedRemoved() would stay true.
    markRemoved(false);
    g_LiveNodes.fetch_sub(1, std::memory_order_relaxed);
}

void GameNode::release()
{
    iRefCountImpl::release();
}

void GameNode::createLuaPeer()
{
    makeLuaPeer();
}

// --- virtual operations ---------------------------------------------------------------------

const std::shared_ptr<Fans_t>& GameNode::getClipShape() const
{
    // A reference is returned, so the empty pointer needs a home that outlives the call.
    static const std::shared_ptr<Fans_t> none;
    return none;
}

void GameNode::draw(Graphics&) {}

void GameNode::setLocation(float x, float y)
{
    setX(x);
    setY(y);
}

PointF GameNode::getLocationPoint() const
{
    return PointF(getX(), getY());
}

// A point is returned as it came when neither the node nor an ancestor has a transform. For a node
// at (10, 5) in a parent at (100, 50), the global point (112, 58) becomes (2, 3).
PointF GameNode::globalToLocal(float x, float y)
{
    Matrix3x3 m;
    if (getGlobalToLocalTransform(this, m, nullptr, true))
        m.apply(x, y);
    return PointF(x, y);
}

PointF GameNode::localToGlobal(float x, float y)
{
    Matrix3x3 m;
    if (getLocalToGlobalTransform(this, m, nullptr, true))
        m.apply(x, y);
    return PointF(x, y);
}

// False means "no transform": out is left untouched and the caller skips the multiplication. An
// offset of (0.0005, 0) counts as none, while (0.5, 0) gives a matrix.
bool GameNode::getTransform(Matrix3x3& out)
{
    if (isZeroOffset(m_X, m_Y))
        return false;
    out.identity();
    out.m02 = m_X;
    out.m12 = m_Y;
    return true;
}

// Undoes getTransform by negating the offset. A subclass that overrides one of the two has to keep
// the other its exact inverse, or globalToLocal and localToGlobal stop agreeing.
bool GameNode::getInverseTransform(Matrix3x3& out)
{
    if (isZeroOffset(m_X, m_Y))
        return false;
    out.identity();
    out.m02 = -m_X;
    out.m12 = -m_Y;
    return true;
}

BoxF GameNode::getBounds(const Matrix3x3&)
{
    return BoxF::empty();
}

bool GameNode::isInside(float, float)
{
    return false;
}

// Takes a global point and tests it against the clip of this node and of each ancestor; one miss
// is enough to fail. The point starts from its global value again for every clip. Without clips
// the answer is true.
bool GameNode::isWithinClips(float x, float y)
{
    for (GameNode* node = this; node; node = node->m_Parent) {
        const std::shared_ptr<Fans_t>& clip = node->getClipShape();
        if (!clip)
            continue;
        // A clip lies in the space of the node's parent, as it is drawn.
        Matrix3x3 m;
        PointF p(x, y);
        if (getGlobalToLocalTransform(node, m, nullptr, false))
            p = m.apply(p);
        if (!clip->contains(p))
            return false;
    }
    return true;
}

void GameNode::cancelAnimations()
{
    // Modifiers driving this node let go of it and are cancelled.
    const Application* application = getApplication();
    if (application && application->getAnimTree())
        application->getAnimTree()->onNodeRemoved(this);
}

void GameNode::handleEvent(const std::string&, void*) {}

void GameNode::tick(int) {}

// While a constructor runs, typeid names the class being constructed, so the answer is final only
// once the object is complete.
bool GameNode::hasNativeTick() const
{
    // The exact classes: a subclass may tick, also one whose tick calls this one. The tree's root
    // adds nothing to a plain node.
    return typeid(*this) != typeid(GameNode) && typeid(*this) != typeid(GameTree);
}

// Restores the node's own values; its children and its place in the tree are left alone.
void GameNode::reset()
{
    m_Name.clear();
    m_X = 0.0f;
    m_Y = 0.0f;
    m_Visible = true;
    // This only makes the next callOnTick look for a handler again; finding none, it switches the
    // flag back off.
    setOnTickEnabled(true);
    markRemoved(false);
    m_Suspended = false;
    m_Tag = 0;
    setPeerOnTick(m_LuaPeer, LuaVar());
}

// --- descriptions ---------------------------------------------------------------------------

std::string GameNode::describe() const
{
    std::string text = ToStringable::describe();
    if (!m_Name.empty())
        text += "\"" + m_Name + "\" ";
    return text;
}

std::string GameNode::toString() const
{
    std::string text = ToStringable::toString();
    if (!m_Name.empty())
        text += " \"" + m_Name + "\"";
    return text;
}

// --- properties -----------------------------------------------------------------------------

void GameNode::set(const LuaVar& table)
{
    setupFromTable(table);
    if (!table.isTable())
        return;
    table.readStringField("name", m_Name);
    float number = 0.0f;
    if (table.readNumberField("x", number))
        setX(number);
    if (table.readNumberField("y", number))
        setY(number);
    table.readBoolField("suspended", m_Suspended);
    bool flag = false;
    if (table.readBoolField("visible", flag))
        setVisible(flag);
    int tag = 0;
    if (table.readIntField("tag", tag))
        setTag(tag);
    const LuaVar children = table.getField("children");
    // These children are appended to the ones already there, whereas loadFromProperties replaces
    // them.
    if (children.isTable()) {
        for (const auto& entry : children) {
            const LuaVar description = entry.value();
            if (!description.isTable())
                continue;
            // addChild takes a reference for the tree, so the child outlives this local pointer.
            if (SmartPtr<GameNode> child = createChild(description))
                addChild(child.get(), this);
        }
    }
    const LuaVar onTick = table.getField("onTick");
    // An earlier tick without a handler may have switched the lookup off, so it is switched on
    // again along with storing the new one.
    if (onTick.isCallable() && m_LuaPeer.isTable()) {
        setOnTickEnabled(true);
        setPeerOnTick(m_LuaPeer, onTick);
    }
}

void GameNode::loadFromProperties(const PropertyNode* node)
{
    // The factory passes the result of a dynamic_cast, which is null for a property that is no
    // node; the new object then keeps its defaults.
    if (!node)
        return;
    if (node->hasProperty("name"))
        m_Name = propertyToString(node->getPropertyRef("name"));
    if (node->hasProperty("tag"))
        setTag(propertyToInt(node->getPropertyRef("tag")));
    if (node->hasProperty("x"))
        setX(propertyToFloat(node->getPropertyRef("x")));
    if (node->hasProperty("y"))
        setY(propertyToFloat(node->getPropertyRef("y")));
    if (node->hasProperty("suspended"))
        m_Suspended = propertyToBool(node->getPropertyRef("suspended"));
    if (node->hasProperty("visible"))
        setVisible(propertyToBool(node->getPropertyRef("visible")));
    if (node->hasProperty("children")) {
        const std::shared_ptr<PropertyVector> children = node->getVector("children");
        if (!children)
            return;
        // The old children go only after the new list has been obtained, so a "children" entry
        // that is no vector leaves them in place.
        removeAllChildren(this);
        for (int32_t i = 0; i < children->size(); ++i) {
            const std::shared_ptr<PropertyNode> description = children->getNodeAt(i);
            if (!description)
                continue;
            if (SmartPtr<GameNode> child = createChild(*description))
                addChild(child.get(), this);
        }
    }
}

// Writes only what differs from the defaults, apart from the class name: a visible, unnamed node
// at (0, 12) yields its class and "y". Children are not written.
void GameNode::writeProperties(LuaVar& table)
{
    table.ensureTable();
    if (m_LuaPeer.isTable()) {
        const LuaVar classTable = m_LuaPeer.getField("class");
        if (classTable.isTable())
            table["class"] = classTable.getField("classname");
    }
    if (!m_Name.empty())
        table["name"] = m_Name;
    if (getX() != 0.0f)
        table["x"] = static_cast<double>(getX());
    if (getY() != 0.0f)
        table["y"] = static_cast<double>(getY());
    if (m_Suspended)
        table["suspended"] = true;
    if (!m_Visible)
        table["visible"] = false;
    if (getTag() != 0)
        table["tag"] = getTag();
}

// --- the onTick hook ------------------------------------------------------------------------

void GameNode::callOnTick(int ms)
{
    if (m_OnTickEnabled) {
        const LuaVar handler = m_LuaPeer.isBound() ? m_LuaPeer.getField("onTick") : LuaVar();
        if (handler.isBound() && !handler.isNil()) {
            handler.callWith(m_LuaPeer, ms);
            return;
        }
        m_OnTickEnabled = false;
    }
    // The flag may just have changed above. A plain node then no longer counts as a ticker, and
    // updateTicker takes it out of its ancestors' counts.
    tick(ms);
    // The node stays alive here: the tree's reference is only dropped once its links change,
    // and then the walk that ticks it holds it.
    if (m_Ticker)
        updateTicker();
}

void GameNode::setOnTick(const LuaVar& handler)
{
    setOnTickEnabled(handler.isBound() && !handler.isNil());
    setPeerOnTick(m_LuaPeer, handler);
}

void GameNode::setOnTickEnabled(bool enabled)
{
    m_OnTickEnabled = enabled;
    updateTicker();
}

// m_Ticker records whether this node currently contributes 1 to its own ticker count and those
// above. Only a change of that state is passed on, so repeated calls cannot make the counts drift.
void GameNode::updateTicker()
{
    const bool ticker = m_OnTickEnabled || hasNativeTick();
    if (ticker == m_Ticker)
        return;
    m_Ticker = ticker;
    addSubtreeCounts(this, 0, ticker ? 1 : -1);
}

// --- tree operations ------------------------------------------------------------------------

namespace {

// The child walks in progress on this thread, innermost last.
thread_local std::vector<GameNode::ChildWalk*> t_ChildWalks;
// How many of them (from the innermost outward) still read the live list.
thread_local size_t t_LiveChildWalks = 0;
// Goes up with every change of a ticker count on this thread: a walk over the ticker children
// knows its list still holds.
thread_local uint64_t t_TickerVersion = 0;

} // namespace

GameNode::ChildWalk::ChildWalk(GameNode* parent) : m_Next(parent ? parent->m_FirstChild : nullptr)
{
    // New walks go to the end of the list, so the live ones always form its tail;
    // beforeLinksChange relies on this.
    t_ChildWalks.push_back(this);
    ++t_LiveChildWalks;
}

GameNode::ChildWalk::~ChildWalk()
{
    // Walks end innermost first.
    t_ChildWalks.pop_back();
    // A holding walk has already left the live count, which beforeLinksChange set to zero.
    if (!m_Holding)
        --t_LiveChildWalks;
    // The held children go last, after the walk has left the list of walks.
    std::vector<SmartPtr<GameNode>> held;
    // Dropping a last reference runs a destructor, which may remove children and reach
    // beforeLinksChange; by then this walk must be off the list.
    held.swap(m_Held);
}

GameNode::ChildWalk::ChildWalk(GameNode* parent, Tickers) : ChildWalk(parent)
{
    if (!parent)
        return;
    m_Parent = parent;
    // The pointer refers to the parent's cached vector, which is rebuilt in place. Whatever marks
    // a ticker list stale also raises the version, so an equal version means the vector is
    // unchanged.
    m_Index = &parent->getTickerChildren();
    m_Version = t_TickerVersion;
}

// Serves held copies once links have changed, the ticker index while its version stands, and the
// live sibling chain otherwise.
GameNode* GameNode::ChildWalk::next()
{
    if (m_Holding) {
        m_Current = m_HeldAt < m_Held.size() ? m_Held[m_HeldAt++].get() : nullptr;
        return m_Current;
    }
    if (m_Index) {
        if (m_Version == t_TickerVersion) {
            m_Current = m_IndexAt < m_Index->size() ? (*m_Index)[m_IndexAt++] : nullptr;
            return m_Current;
        }
        // A count changed: the rest of the whole list from here (no link changed, or the walk
        // would hold).
        leaveIndex();
    }
    m_Current = m_Next;
    if (m_Current)
        m_Next = m_Current->m_Sibling;
    return m_Current;
}

// Resumes behind the child last handed out, or at the first child if there was none. With children
// A, B, C and only A and C indexed, a change during A makes B the next one, though it may have no
// ticker.
void GameNode::ChildWalk::leaveIndex()
{
    m_Next = m_Current ? m_Current->m_Sibling : m_Parent->m_FirstChild;
    m_Index = nullptr;
}

// Copies the rest of the walk before any link changes. With children A, B, C, D and B current, it
// holds B, C, D and goes on with C. Holding B keeps it alive for the caller. Children added later
// are not visited, and those removed later still are.
void GameNode::ChildWalk::hold()
{
    if (m_Holding)
        return;
    if (m_Index)
        leaveIndex();
    if (m_Current)
        m_Held.emplace_back(m_Current);
    m_HeldAt = m_Held.size();
    for (GameNode* node = m_Next; node; node = node->m_Sibling)
        m_Held.emplace_back(node);
    m_Holding = true;
}

void GameNode::beforeLinksChange()
{
    // Walks that already hold stay as they are; a walk that reads the live list is never outside
    // one that holds, so only the innermost live ones need holding.
    if (t_LiveChildWalks == 0)
        return;
    const size_t count = t_ChildWalks.size();
    // With three walks of which two are live, this holds entries 1 and 2 of the list. It must run
    // while the sibling chain is intact, because hold() reads it.
    for (size_t i = count - t_LiveChildWalks; i < count; ++i)
        t_ChildWalks[i]->hold();
    t_LiveChildWalks = 0;
}

// A node counts as part of its own subtree, which is how the callers also refuse to put a node
// under itself.
bool GameNode::isInSubtree(const GameNode* node, const GameNode* ancestor)
{
    for (; node; node = node->m_Parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// Leaves the node outside any parent but with one reference that the caller must hand to the new
// parent. A linked node brings the reference its old parent held; a loose one is retained here for
// the purpose.
void GameNode::unlinkFromParent(GameNode* node)
{
    if (!node)
        return;
    beforeLinksChange();
    node->setRemoved(false);
    if (!node->m_Parent) {
        node->retain();
        return;
    }
    GameNode* parent = node->m_Parent;
    GameNode* before = nullptr;
    GameNode** link = &parent->m_FirstChild;
    while (*link && *link != node) {
        before = *link;
        link = &before->m_Sibling;
    }
    if (*link) {
        *link = node->m_Sibling;
        if (parent->m_LastChild == node)
            parent->m_LastChild = before;
    }
    // The whole subtree leaves, so its full counts are subtracted, the mirror image of what
    // linking added.
    addSubtreeCounts(parent, -node->m_ListenerCount, -node->m_TickerCount);
    node->m_Parent = nullptr;
    node->m_Sibling = nullptr;
}

bool GameNode::addChild(GameNode* node, GameNode* parent)
{
    // Refuses a parent that lies in the node's own subtree, since that link would close a cycle
    // and the upward walks would never end.
    if (!node || !parent || isInSubtree(parent, node))
        return false;
    beforeLinksChange();
    // This also covers a node already under this parent: it simply moves to the end of the list.
    unlinkFromParent(node);
    node->m_Parent = parent;
    if (parent->m_LastChild)
        parent->m_LastChild->m_Sibling = node;
    else
        parent->m_FirstChild = node;
    parent->m_LastChild = node;
    // The node's own listener share must be in its count before the count is added to the parent;
    // otherwise the later subtraction would not match.
    node->classifyListener();
    addSubtreeCounts(parent, node->m_ListenerCount, node->m_TickerCount);
    node->setRemoved(false);
    return true;
}

bool GameNode::insertBefore(GameNode* node, GameNode* sibling)
{
    if (!node || !sibling || node == sibling || !sibling->m_Parent || isInSubtree(sibling->m_Parent, node))
        return false;
    // Already in place, so neither links nor counts change.
    if (node->m_Sibling == sibling)
        return true;
    beforeLinksChange();
    unlinkFromParent(node);
    GameNode* parent = sibling->m_Parent;
    node->m_Parent = parent;
    node->m_Sibling = sibling;
    node->setRemoved(false);
    // The search starts after the unlinking, because the node may have come from this same list.
    // It needs no end test, as the sibling is known to be in the list. m_LastChild stays valid:
    // the node never ends up last.
    GameNode** link = &parent->m_FirstChild;
    while (*link != sibling)
        link = &(*link)->m_Sibling;
    *link = node;
    node->classifyListener();
    addSubtreeCounts(parent, node->m_ListenerCount, node->m_TickerCount);
    return true;
}

bool GameNode::insertAfter(GameNode* node, GameNode* sibling)
{
    if (!node || !sibling || node == sibling || !sibling->m_Parent || isInSubtree(sibling->m_Parent, node))
        return false;
    if (sibling->m_Sibling == node)
        return true;
    beforeLinksChange();
    unlinkFromParent(node);
    node->m_Parent = sibling->m_Parent;
    // Read only after the unlinking, which may have changed it. For A, B, C, placing A after C
    // first leaves B, C; then A follows C and becomes the last child.
    node->m_Sibling = sibling->m_Sibling;
    sibling->m_Sibling = node;
    if (node->m_Parent->m_LastChild == sibling)
        node->m_Parent->m_LastChild = node;
    node->classifyListener();
    addSubtreeCounts(node->m_Parent, node->m_ListenerCount, node->m_TickerCount);
    node->setRemoved(false);
    return true;
}

// Makes the same checks as addChild beforehand, so that a refused move leaves the offset
// untouched. The screen positions must be read while the node still hangs under its old parent. A
// node at (110, 60) moved under a parent at (30, 20) gets the offset (80, 40); this equals its
// local position where the new parent's chain only translates.
bool GameNode::reparentKeepingScreenPosition(GameNode* newParent, GameNode* node)
{
    if (!node || !newParent || isInSubtree(newParent, node))
        return false;
    node->setX(node->getScreenX() - newParent->getScreenX());
    node->setY(node->getScreenY() - newParent->getScreenY());
    return addChild(node, newParent);
}

// Each node counts as its own ancestor, so for a parent and its child the result is the parent.
// Nodes of separate trees have none.
GameNode* GameNode::findCommonAncestor(GameNode* a, GameNode* b)
{
    for (GameNode* p = a; p; p = p->m_Parent) {
        for (GameNode* q = b; q; q = q->m_Parent) {
            if (q == p)
                return p;
        }
    }
    return nullptr;
}

void GameNode::releaseChain(GameNode* first)
{
    // Reverse the chain in place so that it is released last child first, without recursion
    // over its length and without allocating.
    GameNode* reversed = nullptr;
    while (first) {
        GameNode* next = first->m_Sibling;
        first->m_Sibling = reversed;
        reversed = first;
        first = next;
    }
    while (reversed) {
        // The links are read and cleared before the release, which may delete the node. A node
        // that others still hold must not keep pointing at its former siblings.
        GameNode* next = reversed->m_Sibling;
        reversed->m_Parent = nullptr;
        reversed->m_Sibling = nullptr;
        reversed->release();
        reversed = next;
    }
}

void GameNode::removeAllChildren(GameNode* node)
{
    if (!node || !node->m_FirstChild)
        return;
    beforeLinksChange();
    // The list is detached before anything is released, so code run by a child's destruction finds
    // this node already empty. The counts are summed while the chain is still whole.
    GameNode* first = node->m_FirstChild;
    node->m_FirstChild = nullptr;
    node->m_LastChild = nullptr;
    int32_t listeners = 0, tickers = 0;
    for (GameNode* child = first; child; child = child->m_Sibling) {
        listeners += child->m_ListenerCount;
        tickers += child->m_TickerCount;
    }
    addSubtreeCounts(node, -listeners, -tickers);
    releaseChain(first);
}

// Searches depth first and returns the first match, looking at a child before its descendants. A
// child marked removed is skipped together with everything below it.
GameNode* GameNode::findChild(const std::string& name, bool recursive) const
{
    for (GameNode* child = m_FirstChild; child; child = child->m_Sibling) {
        if (child->m_Removed)
            continue;
        if (child->m_Name == name)
            return child;
        if (recursive) {
            if (GameNode* found = child->findChild(name, true))
                return found;
        }
    }
    return nullptr;
}

namespace {

GameNode::ListenerProbe g_ListenerProbe = nullptr;

} // namespace

void GameNode::setListenerProbe(ListenerProbe probe)
{
    g_ListenerProbe = probe;
}

// A negative kind means "not asked yet". The probe is asked once, when the node is first linked,
// so a probe set later does not affect nodes already classified. Without a probe the node counts
// as a listener.
void GameNode::classifyListener()
{
    if (m_ListenerKind >= 0)
        return;
    m_ListenerKind = (!g_ListenerProbe || g_ListenerProbe(*this)) ? 1 : 0;
    m_ListenerCount += m_ListenerKind;
}

// Adds the differences to the node and all its ancestors. Both parts are signed, so the same
// routine serves linking and unlinking.
void GameNode::addSubtreeCounts(GameNode* node, int32_t listeners, int32_t tickers)
{
    if (listeners == 0 && tickers == 0)
        return;
    // The node's children changed by a subtree with listeners; an ancestor that gains its first
    // listener or loses its last one changes its own parent's list.
    if (listeners != 0 && node)
        node->m_ListenerChildrenStale = true;
    if (tickers != 0 && node) {
        node->m_TickerChildrenStale = true;
        ++t_TickerVersion;
    }
    for (; node; node = node->m_Parent) {
        const bool hadListeners = node->m_ListenerCount != 0, hadTickers = node->m_TickerCount != 0;
        node->m_ListenerCount += listeners;
        node->m_TickerCount += tickers;
        if (GameNode* parent = node->m_Parent) {
            // Only crossing zero changes membership in the parent's list: going from 3 to 2 leaves
            // it valid, going from 1 to 0 marks it for rebuilding.
            if (hadListeners != (node->m_ListenerCount != 0))
                parent->m_ListenerChildrenStale = true;
            if (hadTickers != (node->m_TickerCount != 0))
                parent->m_TickerChildrenStale = true;
        }
    }
}

// Keeps, in sibling order, the children whose subtree contains a ticker, and rebuilds the list
// only when it is asked for after a change. The returned reference shows the new contents after a
// rebuild.
const std::vector<GameNode*>& GameNode::getTickerChildren()
{
    if (m_TickerChildrenStale) {
        m_TickerChildren.clear();
        for (GameNode* child = m_FirstChild; child; child = child->m_Sibling) {
            if (child->m_TickerCount != 0)
                m_TickerChildren.push_back(child);
        }
        m_TickerChildrenStale = false;
    }
    return m_TickerChildren;
}

const std::vector<GameNode*>& GameNode::getListenerChildren()
{
    if (m_ListenerChildrenStale) {
        m_ListenerChildren.clear();
        for (GameNode* child = m_FirstChild; child; child = child->m_Sibling) {
            if (child->m_ListenerCount != 0)
                m_ListenerChildren.push_back(child);
        }
        m_ListenerChildrenStale = false;
    }
    return m_ListenerChildren;
}

namespace {

// Living nodes whose removed mark is set. Atomic: nodes may be made and dropped on the loader's
// thread too.
std::atomic<long> g_MarkedRemoved{0};

} // namespace

void GameNode::markRemoved(bool removed)
{
    // Setting the same state twice must not count twice, or the global number would no longer
    // match the marked nodes.
    if (removed == m_Removed)
        return;
    m_Removed = removed;
    g_MarkedRemoved.fetch_add(removed ? 1 : -1, std::memory_order_relaxed);
}

// Answers without walking a tree. The count covers all living nodes, so true may come from a
// marked node that hangs in no tree.
bool GameNode::anyMarkedRemoved()
{
    return g_MarkedRemoved.load(std::memory_order_relaxed) != 0;
}

// Works from the leaves up, so marked descendants go even where their parent stays. In A, B, C
// with B and C marked, the link behind A stays put while both are cut out, and A becomes the last
// child.
void GameNode::purgeRemovedNodes(GameNode* node)
{
    if (!node)
        return;
    beforeLinksChange();
    GameNode** link = &node->m_FirstChild;
    GameNode* before = nullptr;
    while (GameNode* child = *link) {
        purgeRemovedNodes(child);
        if (*link != child)
            continue; // the list changed under the child's purge: look again at this place
        if (!child->m_Removed) {
            before = child;
            link = &child->m_Sibling;
            continue;
        }
        *link = child->m_Sibling;
        if (node->m_LastChild == child)
            node->m_LastChild = before;
        addSubtreeCounts(node, -child->m_ListenerCount, -child->m_TickerCount);
        child->m_Parent = nullptr;
        child->m_Sibling = nullptr;
        // Someone else may still hold the node and link it again, so it leaves without its mark.
        // The release comes last because it may delete the node.
        child->setRemoved(false);
        child->release();
    }
    // A marked node without a parent has no list to be taken out of; only its mark is cleared.
    if (node->m_Removed && !node->m_Parent)
        node->setRemoved(false);
}

// --- coordinates ----------------------------------------------------------------------------

bool GameNode::getLocalToGlobalTransform(GameNode* node, Matrix3x3& out, GameNode* stopAt, bool includeSelf)
{
    bool any = false;
    Matrix3x3 m;
    for (GameNode* n = includeSelf ? node : (node ? node->m_Parent : nullptr); n && n != stopAt; n = n->m_Parent) {
        // The scratch matrix still holds the previous level's values, so it is reset for overrides
        // that set only some entries.
        m.identity();
        if (n->getTransform(m)) {
            out = m * out;
            any = true;
        }
    }
    return any;
}

// Gathers the inverses in the opposite order, so a global point meets the root's inverse first and
// the node's last.
bool GameNode::getGlobalToLocalTransform(GameNode* node, Matrix3x3& out, GameNode* stopAt, bool includeSelf)
{
    bool any = false;
    Matrix3x3 m;
    for (GameNode* n = includeSelf ? node : (node ? node->m_Parent : nullptr); n && n != stopAt; n = n->m_Parent) {
        m.identity();
        if (n->getInverseTransform(m)) {
            out.multiply(m);
            any = true;
        }
    }
    return any;
}

PointF GameNode::getScreenPoint()
{
    Matrix3x3 m;
    getLocalToGlobalTransform(this, m, nullptr, true);
    // The translation column is where the local origin (0, 0) lands.
    return PointF(m.m02, m.m12);
}

float GameNode::getScreenX()
{
    return getScreenPoint().x;
}

float GameNode::getScreenY()
{
    return getScreenPoint().y;
}

float GameNode::getParentX()
{
    return m_Parent ? m_Parent->getScreenX() : 0.0f;
}

float GameNode::getParentY()
{
    return m_Parent ? m_Parent->getScreenY() : 0.0f;
}

// m describes the space of the node's parent: getBounds receives it as it is, while the children
// get it combined with the node's own transform. Hidden children and those marked removed are
// included too.
BoxF GameNode::getSubtreeBounds(GameNode* node, bool includeChildren, const Matrix3x3& m)
{
    if (!node)
        return BoxF::empty();
    BoxF box = node->getBounds(m);
    if (includeChildren && node->m_FirstChild) {
        Matrix3x3 own;
        Matrix3x3 childMatrix = m;
        if (node->getTransform(own))
            childMatrix.multiply(own);
        for (GameNode* child = node->m_FirstChild; child; child = child->m_Sibling)
            unionBounds(box, getSubtreeBounds(child, true, childMatrix));
    }
    return box;
}

BoxF GameNode::getScreenBounds(GameNode* node, bool includeChildren)
{
    // The node itself is left out of this matrix because getSubtreeBounds brings in its transform;
    // including it here would apply it twice to the children.
    Matrix3x3 m;
    if (node)
        getLocalToGlobalTransform(node, m, nullptr, false);
    return getSubtreeBounds(node, includeChildren, m);
}

// --- children by class name -----------------------------------------------------------------

void GameNode::setNodeMaker(NodeMaker* maker)
{
    // Null brings back the registry's maker. The pointer is only borrowed, so a maker must stay
    // alive for as long as it is set.
    g_NodeMaker = maker ? maker : &g_RegistryNodeMaker;
}

NodeMaker* GameNode::getNodeMaker()
{
    return g_NodeMaker;
}

SmartPtr<GameNode> GameNode::createChild(const LuaVar& table)
{
    return g_NodeMaker->createFromTable(table);
}

SmartPtr<GameNode> GameNode::createChild(const PropertyNode& node)
{
    return g_NodeMaker->createFromNode(node);
}

// --- the class registry's factory -----------------------------------------------------------

std::shared_ptr<Factory> GameNode::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void GameNode::_Factory::registerLuaClass(LuaState* state)
{
    GameNode::registerLuaClass(state);
}

SmartPtr<GameNode> GameNode::_Factory::createFromTable(const LuaVar& table)
{
    SmartPtr<GameNode> node(new GameNode());
    node->set(table);
    return node;
}

SmartPtr<GameNode> GameNode::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<GameNode> node(new GameNode());
    node->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return node;
}

} // namespace VQ2
