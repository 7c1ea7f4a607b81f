#pragma once

#include "core/BaseObject.h"
#include "core/BlockPool.h"
#include "core/RefCountable.h"
#include "core/SmartPtr.h"
#include "core/ToStringable.h"
#include "geometry/Box_t.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Point_t.h"
#include "script/Factory.h"
#include "script/LuaObject.h"
#include "script/LuaVar.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class AbstractProperty;
class AnimTree;
class AnimationDescription;
class Modifier;
class Graphics;
class GraphicsSettings;
class GameNode;
class LuaState;
class PropertyNode;
struct Fans_t;

// Makes nodes by class name for the "children" of a description and for newChild. By default
// the application's class registry makes them; without an application or registry no child is
// made.
class NodeMaker {
public:
    virtual ~NodeMaker() = default;
    // The class is the table's "class" ("Sprite" when absent).
    virtual SmartPtr<GameNode> createFromTable(const LuaVar& table) = 0;
    // The class is the node's type name (its element name).
    virtual SmartPtr<GameNode> createFromNode(const PropertyNode& node) = 0;
};

// A node of the scene tree. Owned through its reference count: a parent holds one reference
// of each child (taken when a parentless node is first linked, kept while it moves between
// parents, given back by the purge or when the parent dies); SmartPtr holds further ones.
class GameNode : public BaseObject, public ToStringable, public iRefCountImpl, public LuaObject {
public:
    explicit GameNode(const std::string& name = std::string());
    // Copies position, tag, the suspended and visible flags and the name; the copy is unlinked
    // and has a peer of its own.
    GameNode(const GameNode& other);
    GameNode& operator=(const GameNode&) = delete;
    // Releases the children (a child nobody else holds dies with it), then detaches the peer.
    ~GameNode() override;

    // Nodes live in the block pool: the ones a program makes one after another lie side by side,
    // each starting on a cache line, so a walk over them reads memory in order.
    static void* operator new(size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockPool::release(block, size); }

    // Description forms: a property node of a property file, and Lua tables.
    virtual void loadFromProperties(const PropertyNode* node);
    virtual void set(const LuaVar& table);
    // Defaults back, links unchanged; the peer's "onTick" is cleared.
    virtual void reset();
    // Writes what differs from the defaults; the value becomes a table when it is not one.
    virtual void writeProperties(LuaVar& table);

    // The region the node and its subtree are clipped to; always empty for a plain node.
    virtual const std::shared_ptr<Fans_t>& getClipShape() const;
    // False when getClipShape is known to give no shape: the draw walk then does not ask for it,
    // which would read a line of a sprite's memory that its draw leaves alone. True unless a class
    // says otherwise, so that any class giving a shape of its own is asked.
    bool mayHaveClipShape() const { return m_MayHaveClipShape; }
    virtual void draw(Graphics& graphics);
    // Asks the processor early for memory that draw reads beyond the node itself (a hint only;
    // called by the draw walk on the node that it draws next).
    virtual void prefetchForDraw() const {}
    // The drawing attributes of nodes that have them; null for a plain node.
    virtual GraphicsSettings* getGraphicsSettings() { return nullptr; }

    virtual float getX() const { return m_X; }
    virtual void setX(float x) { m_X = x; }
    virtual float getY() const { return m_Y; }
    virtual void setY(float y) { m_Y = y; }
    virtual void setLocation(float x, float y);
    virtual PointF getLocationPoint() const;

    // A screen point in the node's own coordinates, and back.
    virtual PointF globalToLocal(float x, float y);
    virtual PointF localToGlobal(float x, float y);
    // The node's own transform (local to parent) and its inverse; false (and out untouched)
    // when it is the identity. A plain node is a translation by its position.
    virtual bool getTransform(Matrix3x3& out);
    virtual bool getInverseTransform(Matrix3x3& out);
    // The node's extent under the transform; empty for a plain node.
    virtual BoxF getBounds(const Matrix3x3& m);
    // Whether a screen point lies on the node.
    virtual bool isInside(float x, float y);
    // Whether a screen point lies within the clip shape of the node and of each of its ancestors:
    // what a clip hides is not there for the pointer either.
    bool isWithinClips(float x, float y);

    virtual int getTag() const { return m_Tag; }
    virtual void setTag(int tag) { m_Tag = tag; }
    virtual void setRemoved(bool removed) { markRemoved(removed); }
    virtual void setVisible(bool visible) { m_Visible = visible; }
    virtual bool hasTooltip() const { return false; }
    // Whether the input walk takes the node as an input listener (nodes that are also listeners).
    virtual bool acceptsInput() const { return false; }
    // Drops any hover or press state; the input walk calls it on the listener nodes it skips.
    // Only input listeners keep such state: the walk passes over subtrees without listeners.
    virtual void resetInput() {}
    // Commands sent to the node (scenes and dialogs dispatch them).
    virtual void handleEvent(const std::string& command, void* data);
    // The node's native per-frame work; nothing for a plain node.
    virtual void tick(int ms);
    // Whether tick may do something: false only for classes known to keep the empty tick, a plain
    // node and the tree's root here; a derived class answers for itself alone, so that its own
    // subclasses answer true.
    virtual bool hasNativeTick() const;
    // Turns one animation description (a Lua table) into modifiers, each handed to the tree's
    // attach step with this node (or the description's target) as client; result receives the
    // last one made, empty when no key applied. Derived classes handle their own keys after
    // this one's. duration is the description's, in milliseconds.
    void buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent, const LuaVar& description, int duration);
    virtual void buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent,
                                const AnimationDescription& description, int duration);

    // ToStringable: the default text, then the name in quotes when there is one.
    std::string describe() const override;
    std::string toString() const override;

    // Out of line, so that callers never see the destruction inlined at a base's offset.
    void release() override;

    // LuaObject.
    LuaVar& getLuaVar() override { return m_LuaPeer; }
    void createLuaPeer() override;

    // The tick walk's hook: the peer's Lua "onTick" (peer, ms) when there is one, else tick.
    // A node whose peer has no handler stops looking until a handler is installed again.
    void callOnTick(int ms);
    // Installs a Lua handler (nil removes it).
    void setOnTick(const LuaVar& handler);
    bool isOnTickEnabled() const { return m_OnTickEnabled; }
    // Tells the animation tree that the node goes away: the modifiers acting on it let go.
    void cancelAnimations();

    const std::string& getName() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }
    GameNode* getParent() const { return m_Parent; }
    GameNode* getSibling() const { return m_Sibling; }
    GameNode* getFirstChild() const { return m_FirstChild; }
    GameNode* getLastChild() const { return m_LastChild; }
    bool isRemoved() const { return m_Removed; }
    bool isSuspended() const { return m_Suspended; }
    void setSuspended(bool suspended) { m_Suspended = suspended; }
    bool isVisible() const { return m_Visible; }

    // The first child of that name, in list order, skipping removed nodes with their subtrees;
    // recursive searches a child's subtree before its next sibling.
    GameNode* findChild(const std::string& name, bool recursive) const;

    // Tree operations. A move that would put a node inside its own subtree, before or after
    // itself, or beside a node without a parent is refused and changes nothing.
    // Appends the node as the parent's last child (drawn on top); true when linked.
    static bool addChild(GameNode* node, GameNode* parent);
    // Links the node directly before / after the sibling (drawn behind / in front of it).
    static bool insertBefore(GameNode* node, GameNode* sibling);
    static bool insertAfter(GameNode* node, GameNode* sibling);
    // Takes the node out of its parent's list, keeping the reference for whoever links it next;
    // a parentless node gets the tree's reference here instead.
    static void unlinkFromParent(GameNode* node);
    // Moves the node under the new parent, keeping where its origin lies on the screen.
    static bool reparentKeepingScreenPosition(GameNode* newParent, GameNode* node);
    static GameNode* findCommonAncestor(GameNode* a, GameNode* b);
    // Releases every child, last first; the list's length does not matter.
    static void removeAllChildren(GameNode* node);
    // Whether the node is the ancestor or the node itself.
    static bool isInSubtree(const GameNode* node, const GameNode* ancestor);

    // Coordinates. out must hold the transform to start from (normally the identity); the
    // walk goes up from the node (or its parent) to stopAt, excluded. True when any node
    // contributed.
    static bool getLocalToGlobalTransform(GameNode* node, Matrix3x3& out, GameNode* stopAt, bool includeSelf);
    static bool getGlobalToLocalTransform(GameNode* node, Matrix3x3& out, GameNode* stopAt, bool includeSelf);
    float getScreenX();
    float getScreenY();
    PointF getScreenPoint();
    float getParentX();
    float getParentY();
    // The node's bounds under m, grown by its children's (removed and invisible ones too).
    static BoxF getSubtreeBounds(GameNode* node, bool includeChildren, const Matrix3x3& m);
    static BoxF getScreenBounds(GameNode* node, bool includeChildren);

    // Unlinks and releases removed nodes below the node, children before their parents. A
    // removed node without a parent (the root) only has its flag cleared: whoever holds the
    // root keeps it.
    static void purgeRemovedNodes(GameNode* node);
    // Whether any living node is marked removed: while none is, a purge has nothing to drop and
    // the frame's purge skips its walk over the tree.
    static bool anyMarkedRemoved();
    // How many nodes are alive (made and not yet destroyed), of every kind; read-only, for the
    // soak tests and benches that watch for leaks.
    static long liveCount();

    // A walk over a node's children as the list stands when the walk begins: each of them once,
    // in that order, whatever the visits move, unlink or drop; children added meanwhile are not
    // met. Nothing is held while the tree stays as it is: the first change of a link anywhere
    // holds what is left of every walk in progress on the thread (and the child it is at).
    class ChildWalk {
    public:
        explicit ChildWalk(GameNode* parent);
        // Meets only the children whose subtrees hold tickers (getTickerCount above 0), passing
        // over the rest without stepping through them; once a visit changes a count or a link it
        // goes on as the walk over every child does, so that it meets the same children.
        struct Tickers {};
        ChildWalk(GameNode* parent, Tickers);
        ~ChildWalk();
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;
        // The next child, null after the last.
        GameNode* next();

    private:
        friend class GameNode;
        void hold();
        // Goes on over the whole list after the child the walk is at.
        void leaveIndex();

        GameNode* m_Current = nullptr;
        GameNode* m_Next;
        GameNode* m_Parent = nullptr;
        const std::vector<GameNode*>* m_Index = nullptr;
        size_t m_IndexAt = 0;
        uint64_t m_Version = 0;
        bool m_Holding = false;
        size_t m_HeldAt = 0;
        std::vector<SmartPtr<GameNode>> m_Held;
    };

    // The input listeners in the node's subtree, the node itself included once it has been linked:
    // the input walk passes over a subtree that has none. Kept up to date by the tree operations.
    int32_t getListenerCount() const { return m_ListenerCount; }
    // The children whose subtrees hold input listeners, in drawing order, so that the input walk
    // need not step through a long list of children without any. Built again after such a child
    // is linked, unlinked or gains or loses its listeners.
    const std::vector<GameNode*>& getListenerChildren();
    // Tells the tree which nodes are input listeners (the input layer installs it); a node linked
    // while none is installed counts as a listener.
    using ListenerProbe = bool (*)(const GameNode& node);
    static void setListenerProbe(ListenerProbe probe);

    // The nodes in the node's subtree, the node itself included, that the tick walk calls: those
    // whose Lua onTick is installed or not looked up yet, and those whose class may have per-frame
    // work of its own (hasNativeTick). The walk passes over a subtree without any; a node that is
    // none of them would only have ticked the empty native tick. Kept up to date by the tree
    // operations and by every change of the hook.
    int32_t getTickerCount() const { return m_TickerCount; }
    // The children whose subtrees hold tickers, in drawing order; built again after such a child
    // is linked, unlinked or gains or loses its tickers.
    const std::vector<GameNode*>& getTickerChildren();
    bool isTicker() const { return m_Ticker; }

    // The maker of nodes by class name that "children" use; null restores the default, the
    // application's class registry.
    static void setNodeMaker(NodeMaker* maker);
    static NodeMaker* getNodeMaker();
    static SmartPtr<GameNode> createChild(const LuaVar& table);
    static SmartPtr<GameNode> createChild(const PropertyNode& node);

    // The easing style of an animation description's "style": 0 linear, 1 ease in and out,
    // 2 ease in, 3 ease out.
    static int readAnimationStyle(const AnimationDescription& description);
    static int readAnimationStyle(const LuaVar& description);

    // The Lua class "GameNode": registers it (root class) and fills its method table.
    static LuaVar registerLuaClass(LuaState* state);
    static void registerLuaMethods(LuaVar classTable);

    // Makes plain nodes by the class name "GameNode" for the class registry.
    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };

protected:
    // The members come in two groups. First what the draw and tick walks leave alone: the name,
    // the Lua peer, the tag and the walks' indexes of listeners and tickers.
    std::string m_Name;
    LuaVar m_LuaPeer;
    int m_Tag = 0;

private:
    static void releaseChain(GameNode* first);
    // Called before any link changes: the walks in progress hold what is left of their lists.
    static void beforeLinksChange();
    // Adds to the listener and ticker counts of the node and of each of its ancestors.
    static void addSubtreeCounts(GameNode* node, int32_t listeners, int32_t tickers);
    // Sets the hook's lookup flag and counts the node as a ticker or not.
    void setOnTickEnabled(bool enabled);
    void updateTicker();
    // Counts the node itself the first time it is linked (its class is complete by then).
    void classifyListener();
    // Sets the removed mark, keeping the count of marked nodes that anyMarkedRemoved reads.
    void markRemoved(bool removed);
    int32_t m_ListenerCount = 0;
    int32_t m_TickerCount = 1;
    int8_t m_ListenerKind = -1;
    bool m_ListenerChildrenStale = false;
    bool m_TickerChildrenStale = false;
    bool m_Ticker = true;
    std::vector<GameNode*> m_ListenerChildren;
    std::vector<GameNode*> m_TickerChildren;

protected:
    // Then, last, what a walk reads of every node it passes: the links, the flags and the
    // position. In a node with drawing attributes they share one line of memory with the
    // transform's dirty flag that follows them, so that drawing a sprite and moving it touch
    // neither the name nor the peer's line.
    GameNode* m_Parent = nullptr;
    GameNode* m_Sibling = nullptr;
    GameNode* m_FirstChild = nullptr;
    // The end of the child list, so that appending does not walk it.
    GameNode* m_LastChild = nullptr;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Removed = false;
    bool m_Suspended = false;
    bool m_Visible = true;
    bool m_OnTickEnabled = true;
    // Cleared by a class that knows its getClipShape gives no shape (see mayHaveClipShape).
    bool m_MayHaveClipShape = true;
};

} // namespace VQ2
