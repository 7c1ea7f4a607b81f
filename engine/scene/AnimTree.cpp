/*
 * Runs the tree of animation modifiers and builds sequences in it. frameStep hands the frame's
 * time and a new tick number to the children; complete and completeAll finish modifiers early
 * under a new number of their own. A sequence starts with beginSequence and grows by
 * addToAnimation, with beginSimultaneous and endSimultaneous around steps that belong together;
 * m_CurrentStep is where the next step is attached. Scene roots come from lookups that have to be
 * registered first. The free functions at the end work on the application's tree or on a given
 * modifier or root, and accept that it is absent.
 */
#include "scene/AnimTree.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "scene/GameNode.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"

namespace VQ2 {

namespace {

// A function-local static is made on first use, so a lookup can be registered whatever the order
// of static initialisation. It is empty until then.
AnimTree::SceneRootLookup& sceneRootLookup()
{
    static AnimTree::SceneRootLookup lookup;
    return lookup;
}

AnimTree::CurrentSceneRootLookup& currentSceneRootLookup()
{
    static AnimTree::CurrentSceneRootLookup lookup;
    return lookup;
}

std::shared_ptr<AnimTree> applicationTree()
{
    Application* application = getApplication();
    return application ? application->getAnimTree() : std::shared_ptr<AnimTree>();
}

} // namespace

AnimTree::AnimTree() : ModifierRoot("Animation Tree") {}

std::shared_ptr<SharedFactory> AnimTree::_Factory::make(LuaState* state)
{
    return std::make_shared<_Factory>(state);
}

std::shared_ptr<BaseObject> AnimTree::_Factory::createFromTable(const LuaVar& table)
{
    auto tree = std::make_shared<AnimTree>();
    tree->setup(table);
    return tree;
}

std::shared_ptr<BaseObject> AnimTree::_Factory::createFromNode(AbstractProperty* property)
{
    auto tree = std::make_shared<AnimTree>();
    auto* node = dynamic_cast<PropertyNode*>(property);
    tree->loadFromProperties(node ? node->sharedFromThis() : std::shared_ptr<PropertyNode>());
    return tree;
}

AnimTree::~AnimTree() = default;

void AnimTree::loadFromProperties(const std::shared_ptr<PropertyNode>&) {}

void AnimTree::setup(const LuaVar&) {}

int AnimTree::frameStep(int ms)
{
    // The tick number stands still while the tree is paused, and no child is ticked.
    if (m_Paused)
        return -1;
    ++m_TickCounter;
    return tickChildren(ms, m_TickCounter);
}

void AnimTree::complete(const ModifierPtr& m)
{
    // With a new number, modifiers ticked in the latest frame no longer carry the current one, so
    // completeBelow does not pass them over.
    ++m_TickCounter;
    if (m)
        completeBelow(m.get());
}

void AnimTree::completeAll()
{
    ++m_TickCounter;
    completeBelow(this);
}

// Finishes what lies under m, first a group's contents and then the children, but not m itself. A
// modifier that is done, removed or already ticked under the current number is not finished, yet
// the walk still goes below it.
void AnimTree::completeBelow(Modifier* m)
{
    auto walk = [this](const ModifierList& list) {
        // The loop runs over a copy, so it stays valid even if finish changes the list.
        const ModifierList snapshot(list);
        for (const ModifierPtr& c : snapshot) {
            if (!(c->getState() & kDone) && !c->isRemoved() && c->getLastTickId() != m_TickCounter)
                c->finish();
            completeBelow(c.get());
        }
    };
    if (auto* group = dynamic_cast<ModifierGroup*>(m)) {
        if (!group->getContents().empty())
            walk(group->getContents());
    }
    if (!m->getChildren().empty())
        walk(m->getChildren());
}

void AnimTree::beginSequence(const std::string& name, const ModifierPtr& group)
{
    if (!group) {
        logMessage("AnimTree", "beginSequence: there is no group to begin the sequence in.");
        return;
    }
    // The new group becomes the current step, so the steps added next go into it.
    m_CurrentStep = group->add(std::make_shared<ModifierGroup>(name));
    m_BlockLast.reset();
}

void AnimTree::beginSimultaneous()
{
    // An empty m_BlockLast marks the start of the block: the first step is attached to
    // m_CurrentStep, and each later one goes beside the step before it.
    m_BlockLast.reset();
    m_BlockLongest = 0;
    m_BlockOpen = true;
}

void AnimTree::endSimultaneous(SmartPtr<GameNode> node)
{
    if (!m_BlockLast) {
        // An empty block has nothing to run beside.
        logMessage("AnimTree", "endSimultaneous: the block holds no animation; it is closed empty.");
        m_BlockOpen = false;
        return;
    }
    // The delay lasts as long as the block's longest step and becomes the current step, so what
    // follows hangs on it and not on whichever step was added last. Durations of 300, 500 and 200
    // give a delay of 500.
    auto delay = std::make_shared<ModifierDelay>(m_BlockLongest);
    delay->setName("endSimultaneousAnimation");
    delay->setClientNode(node);
    m_BlockLast->also(delay);
    m_CurrentStep = delay;
    m_BlockOpen = false;
    m_BlockLast.reset();
}

ModifierPtr AnimTree::addToAnimation(SmartPtr<GameNode> node, const ModifierPtr& m, int duration)
{
    if (!m)
        return m;
    m->setClientNode(node);
    if (m_BlockOpen && m_BlockLast) {
        m_BlockLast->also(m);
    } else if (!m_CurrentStep) {
        // The caller still gets m back, with its client node set, but an open block does not
        // record it.
        logMessage("AnimTree", "addToAnimation: no animation was begun; the step is not added.");
        return m;
    } else {
        m_CurrentStep->add(m);
    }
    if (m_BlockOpen) {
        m_BlockLast = m;
        // duration matters only inside a block, where the largest one sets the closing delay.
        if (duration > m_BlockLongest)
            m_BlockLongest = duration;
    }
    return m;
}

void AnimTree::setSceneRootLookup(SceneRootLookup lookup)
{
    sceneRootLookup() = std::move(lookup);
}

std::shared_ptr<ModifierRoot> AnimTree::sceneRootOf(const LuaVar& scene)
{
    const SceneRootLookup& lookup = sceneRootLookup();
    return lookup ? lookup(scene) : std::shared_ptr<ModifierRoot>();
}

void AnimTree::setCurrentSceneRootLookup(CurrentSceneRootLookup lookup)
{
    currentSceneRootLookup() = std::move(lookup);
}

std::shared_ptr<ModifierRoot> AnimTree::currentSceneRoot()
{
    const CurrentSceneRootLookup& lookup = currentSceneRootLookup();
    return lookup ? lookup() : std::shared_ptr<ModifierRoot>();
}

namespace {

// The purge below one modifier; its caller keeps it alive (a list, a walk's hold, a pointer).
void purgeModifierTree(Modifier* m)
{
    // Contents and children come first, so a modifier is detached only after the purge has been
    // through everything below it.
    if (m->getHasContents()) {
        if (auto* group = dynamic_cast<ModifierGroup*>(m)) {
            // Purging an element can take it out of the very list being walked, which would
            // invalidate a plain iterator standing on it.
            Modifier::ListWalk walk(group->getContents());
            while (Modifier* content = walk.next())
                purgeModifierTree(content);
        }
    }
    if (!m->getChildren().empty()) {
        Modifier::ListWalk walk(m->getChildren());
        while (Modifier* child = walk.next())
            purgeModifierTree(child);
    }
    if (!m->isRemoved()) {
        // A modifier that may not be removed stays attached and its options are not applied,
        // though the purge has already been through what lies below it.
        if (!m->canBeRemoved())
            return;
        if (m->getOptions() & Modifier::cancelGroupWhenDone) {
            // Only the nearest group above is marked. If the purge came down through that group,
            // it next finds itself removed and goes straight to detaching, without its own
            // canBeRemoved test or options.
            for (ModifierPtr p = m->getParent(); p; p = p->getParent()) {
                if (auto* group = dynamic_cast<ModifierGroup*>(p.get())) {
                    group->setRemoved(true);
                    break;
                }
            }
        }
        if (m->getOptions() & Modifier::removeClientWhenDone)
            m->removeClient();
    }
    // The top of a tree has no list to leave; detaching it would only throw its children away.
    if (!m->getParent())
        return;
    m->detachFromParent();
}

} // namespace

void purgeModifiers(const ModifierPtr& m)
{
    if (m)
        purgeModifierTree(m.get());
}

ModifierPtr findAnimation(const std::string& name)
{
    std::shared_ptr<AnimTree> tree = applicationTree();
    return tree ? tree->findByName(name) : ModifierPtr();
}

void cancelAnimationsNamed(const std::string& name)
{
    // A cancelled group or root no longer answers to its name, so this ends.
    while (ModifierPtr m = findAnimation(name))
        cancelModifier(m);
}

// Finishes what lies under m, not m itself. The application's tree supplies the tick number, so
// without one nothing happens.
void completeModifier(const ModifierPtr& m)
{
    std::shared_ptr<AnimTree> tree = applicationTree();
    if (m && tree)
        tree->complete(m);
}

// Each call makes a new group, even when the root already has one of that name. Without a root the
// result is empty, so callers must test it.
ModifierPtr addModifierGroupToRoot(const std::shared_ptr<ModifierRoot>& root, const std::string& name)
{
    if (!root) {
        logMessage("AnimTree", "animation: there is no modifier root to add \"" + name + "\" to.");
        return ModifierPtr();
    }
    return root->add(std::make_shared<ModifierGroup>(name));
}

ModifierPtr addModifierGroupToCurrentScene(const std::string& name)
{
    return addModifierGroupToRoot(AnimTree::currentSceneRoot(), name);
}

} // namespace VQ2
