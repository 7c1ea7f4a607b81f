// The Lua class "GameNode": its method table, property tables and the Lua-facing tree operations.

#include "app/Application.h"
#include "scene/AnimTree.h"
#include "scene/AnimationDescription.h"
#include "scene/GameNode.h"
#include "script/LuaCall.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// The adaptors below are bound as free functions, so they check their node themselves, with
// the report and the zero result of a method called without its object.
bool hasSelf(const GameNode* node)
{
    // A false result means the error has already been reported, so callers just return their empty
    // value.
    if (node)
        return true;
    LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject, std::string());
    return false;
}

void argumentError(int position, const std::string& detail)
{
    LuaWrapperBase::reportArgumentError(position, detail);
}

// A point as a new table {x, y} in the node's Lua state.
LuaVar pointTable(GameNode* node, const PointF& point)
{
    // Prefers the state the node's peer lives in and falls back to the application's for a node
    // without one. If neither exists, the result is an unbound LuaVar rather than a table.
    LuaState* state = node->getLuaVar().getState();
    if (!state) {
        Application* application = getApplication();
        state = application ? application->getLuaState() : nullptr;
    }
    LuaVar table(state);
    if (!table.isBound())
        return table;
    table.setNewTable();
    table["x"] = static_cast<double>(point.x);
    table["y"] = static_cast<double>(point.y);
    return table;
}

} // namespace

// The Lua-facing operations, apart from the node's own members of the same names.
namespace Lua {
namespace {

LuaVar getLocation(GameNode* n)
{
    // Gives the node's own x and y, while getScreenLocation gives its screen point. Both build a
    // new table on each call, so a script that changes the result does not move the node.
    return hasSelf(n) ? pointTable(n, PointF(n->getX(), n->getY())) : LuaVar();
}

LuaVar getScreenLocation(GameNode* n)
{
    return hasSelf(n) ? pointTable(n, n->getScreenPoint()) : LuaVar();
}

// Nodes have no tooltip of their own; sprites publish theirs.
void getTooltip() {}

void removeFromParent(GameNode* n)
{
    // Goes through the removed flag instead of taking the node out of its parent's list here.
    if (hasSelf(n))
        n->setRemoved(true);
}

GameNode* newChild(GameNode* n, const LuaVar& description)
{
    if (!hasSelf(n))
        return nullptr;
    if (!description.isTable()) {
        argumentError(2, "Missing new child description.");
        return nullptr;
    }
    // The smart pointer holds the child until the parent has taken it. When addChild refuses, that
    // hold ends with this function, so null is returned instead of a pointer that may no longer be
    // valid.
    SmartPtr<GameNode> child = GameNode::createChild(description);
    if (!child || !GameNode::addChild(child.get(), n))
        return nullptr;
    // The parent's reference keeps the child once this pointer goes.
    return child.get();
}

void becomeChildOf(GameNode* n, GameNode* parent)
{
    if (!hasSelf(n))
        return;
    if (!parent) {
        argumentError(2, "Missing 'parent'.");
        return;
    }
    // The new parent comes first and the moved node second, the reverse of addChild, which takes
    // the child first.
    GameNode::reparentKeepingScreenPosition(parent, n);
}

void bringToFront(GameNode* n)
{
    if (!hasSelf(n))
        return;
    // Front and back are an order among siblings, so a node without a parent is reported as a bad
    // first argument, which is the node itself.
    if (!n->getParent()) {
        argumentError(1, "This node doesn't have a parent.");
        return;
    }
    // Adding the node again to the parent it already has is what moves it to the front.
    GameNode::addChild(n, n->getParent());
}

void moveBehind(GameNode* n, GameNode* sibling)
{
    if (!hasSelf(n))
        return;
    if (!sibling) {
        argumentError(2, "Missing 'sibling'.");
        return;
    }
    // Being behind means coming earlier in the sibling order, so this inserts before the sibling
    // and moveInFrontOf inserts after it.
    GameNode::insertBefore(n, sibling);
}

void moveInFrontOf(GameNode* n, GameNode* sibling)
{
    if (!hasSelf(n))
        return;
    if (!sibling) {
        argumentError(2, "Missing 'sibling'.");
        return;
    }
    GameNode::insertAfter(n, sibling);
}

void cancelAnimations(GameNode* n, const LuaVar& keyword)
{
    if (!hasSelf(n))
        return;
    // Without an animation tree there is nothing to cancel, and the call returns before it looks
    // at the keyword.
    Application* application = getApplication();
    if (!application || !application->getAnimTree())
        return;
    // The keyword is only validated. An unknown string is reported and cancels nothing, while a
    // missing or non-text keyword passes.
    if (keyword.isString() && !keyword.equalsString("all") && !keyword.equalsString("tree") &&
        !keyword.equalsString("node")) {
        argumentError(2, "Unrecognized keyword.");
        return;
    }
    n->cancelAnimations();
}

LuaVar toLocal(GameNode* n, float x, float y)
{
    // The conversion gives a new {x, y} table, like the location getters; toGlobal is its
    // counterpart in the other direction.
    return hasSelf(n) ? pointTable(n, n->globalToLocal(x, y)) : LuaVar();
}

LuaVar toGlobal(GameNode* n, float x, float y)
{
    return hasSelf(n) ? pointTable(n, n->localToGlobal(x, y)) : LuaVar();
}

// A name (searched recursively) or a table {name, recursive}; extra arguments arrive packed
// into such a table.
GameNode* getChild(GameNode* n, const LuaVar& argument)
{
    if (!hasSelf(n))
        return nullptr;
    if (argument.isString())
        return n->findChild(argument.toString(), true);
    if (argument.isTable()) {
        const LuaVar name = argument.get(1);
        if (name.isString()) {
            // Recursion is the default and only an explicit second element can switch it off:
            // {"door"} has length 1 and searches the whole subtree, while {"door", false} has
            // length 2 and passes false.
            const bool recursive = argument.length() < 2 || argument.get(2).toBoolean();
            return n->findChild(name.toString(), recursive);
        }
    }
    argumentError(2, std::string());
    return nullptr;
}

// Null when there is no application or it has no tree yet. The animation functions below check for
// that and then quietly do nothing.
std::shared_ptr<AnimTree> animationTree()
{
    Application* application = getApplication();
    return application ? application->getAnimTree() : std::shared_ptr<AnimTree>();
}

// Starts a named sequence in a new group of the current scene: "Lua animation", " on " and the
// node's name, unless a name (or a table whose first element is one) is given.
void beginAnimation(GameNode* n, const LuaVar& nameArgument)
{
    // The node serves only to make up the default name, so it may be null here, unlike in the
    // functions that call hasSelf.
    std::shared_ptr<AnimTree> tree = animationTree();
    std::shared_ptr<ModifierRoot> scene = AnimTree::currentSceneRoot();
    if (!tree || !scene)
        return;
    // A node called "door" gives "Lua animation on door". A name passed by the script replaces the
    // whole text, not just the part after "on".
    std::string name = "Lua animation";
    if (n && !n->getName().empty())
        name += " on " + n->getName();
    if (nameArgument.isString())
        name = nameArgument.toString();
    else if (nameArgument.isTable() && nameArgument.get(1).isString())
        name = nameArgument.get(1).toString();
    // The group is created under the scene root for this sequence alone, so its steps do not end
    // up among those of an earlier sequence.
    tree->beginSequence(name, addModifierGroupToRoot(scene, std::string()));
}

// The node parameter is unused; it takes up the self that a script passes when it calls this as a
// method.
void beginSimultaneousAnimation(GameNode*)
{
    if (std::shared_ptr<AnimTree> tree = animationTree())
        tree->beginSimultaneous();
}

void endSimultaneousAnimation(GameNode* n)
{
    // The node may be null, in which case the tree receives an empty pointer.
    if (std::shared_ptr<AnimTree> tree = animationTree())
        tree->endSimultaneous(SmartPtr<GameNode>(n));
}

// One step of the sequence, built from a description; the next step starts after the last
// modifier it made.
void addSequentialAnimation(GameNode* n, int number, const LuaVar& description)
{
    std::shared_ptr<AnimTree> tree = animationTree();
    if (!tree)
        return;
    // Position 3 is the description, after self at 1 and the step number at 2.
    if (!description.isTable()) {
        argumentError(3, "Missing description table.");
        return;
    }
    const AnimationDescription steps(description);
    // A node named in the description wins over self, which is why self is not checked first. An
    // error is reported only when both are missing.
    SmartPtr<GameNode> target(dynamic_cast<GameNode*>(steps.get("client|sprite").getInterface()));
    if (!target)
        target = n;
    if (!target) {
        LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject,
                                            "Failed to provide self pointer or a 'target' field.");
        return;
    }
    ModifierPtr result;
    // A description without "duration" builds its modifiers with 0.
    target->buildAnimation(result, *tree, steps, steps.getInt("duration", 0));
    // The result is the last modifier attached. For {x = 100, visible = true} the move is made
    // first and the visibility change second, so the visibility change becomes the current step
    // that the next call continues from.
    if (result) {
        tree->setCurrentStep(result);
        return;
    }
    // Nothing was built, so the sequence stays at its previous step. Lua stores no key for a nil
    // value, so {x = nil} arrives as an empty table; listing the keys that did arrive, with their
    // types, shows a misspelt or lost one. The step number is used only for this message.
    std::string text = "Animation sequence " + std::to_string(number) + " may be invalid or have only nil values:\n";
    for (const auto& entry : description)
        text += "\t\t" + entry.key().asUTF8String() + " = (" + entry.value().typeName() + ") " +
                entry.value().asUTF8String() + "\n";
    LuaState::report(text);
}

} // namespace
} // namespace Lua

LuaVar GameNode::registerLuaClass(LuaState* state)
{
    // Without a live state there is nowhere to put a class, so the caller gets an unbound value
    // and nothing is registered.
    if (!state || !state->rawState())
        return LuaVar();
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "GameNode", std::string());
    if (!classTable.isTable()) {
        // The methods then reach no class, as with any class the scripts do not know.
        classTable = LuaVar(state);
        classTable.setNewTable();
    }
    registerLuaMethods(classTable);
    return classTable;
}

void GameNode::registerLuaMethods(LuaVar classTable)
{
    // Each binding is a pair of calls: the push leaves a function on the Lua stack and
    // bindClassMember right after it stores that function. Keep the two together and in this
    // order, since another push in between would bind the wrong function.
    LuaState* state = classTable.getState();
    if (!classTable.isTable() || !state)
        return;

    // Setters are bound under two names, as a method and as a property, so node:setX(5) and node.x
    // = 5 reach the same function.
    LuaVar setters = classTable.getSetters();
    LuaState::pushMethod(state, &GameNode::setX);
    bindClassMember(classTable, &setters, "setX", "x");
    LuaState::pushMethod(state, &GameNode::setY);
    bindClassMember(classTable, &setters, "setY", "y");
    LuaState::pushMethod(state, &GameNode::setName);
    bindClassMember(classTable, &setters, "setName", "name");
    LuaState::pushMethod(state, &GameNode::setLocation);
    bindClassMember(classTable, &setters, "setLocation", "location").addParameter().addParameter("x").addParameter("y");
    LuaState::pushMethod(state, &GameNode::setSuspended);
    bindClassMember(classTable, &setters, "setSuspended", "suspended");
    LuaState::pushMethod(state, &GameNode::setVisible);
    bindClassMember(classTable, &setters, "setVisible", "visible");
    LuaState::pushMethod(state, &GameNode::setTag);
    bindClassMember(classTable, &setters, "setTag", "tag");
    // These properties cannot be assigned. Both the property and a matching method, such as
    // "parent" and "setParent", lead to invalidCall.
    for (const char* readOnly : {"parent", "child", "sibling", "tooltip"}) {
        std::string method = std::string("set") + readOnly;
        // Turns the first letter after "set" into a capital: 'p' is 112, and 112 - 97 + 65 = 80 is
        // 'P'. This works only for names that start with a lower-case ASCII letter.
        method[3] = static_cast<char>(method[3] - 'a' + 'A');
        LuaState::pushFunction(state, &LuaWrapperBase::invalidCall);
        bindClassMember(classTable, &setters, method.c_str(), readOnly);
    }
    LuaState::pushMethod(state, &GameNode::setOnTick);
    bindClassMember(classTable, &setters, "setOnTick", "onTick");

    // The getters mirror the setters, with some differences: parentX, parentY, screenX, screenY
    // and screenLocation have no setter entry above, and onTick has a setter but no getter here.
    LuaVar getters = classTable.getGetters();
    LuaState::pushMethod(state, &GameNode::getX);
    bindClassMember(classTable, &getters, "getX", "x");
    LuaState::pushMethod(state, &GameNode::getY);
    bindClassMember(classTable, &getters, "getY", "y");
    LuaState::pushMethod(state, &GameNode::getName);
    bindClassMember(classTable, &getters, "getName", "name");
    LuaState::pushMethod(state, &GameNode::getParentX);
    bindClassMember(classTable, &getters, "getParentX", "parentX");
    LuaState::pushMethod(state, &GameNode::getParentY);
    bindClassMember(classTable, &getters, "getParentY", "parentY");
    LuaState::pushMethod(state, &GameNode::getScreenX);
    bindClassMember(classTable, &getters, "getScreenX", "screenX");
    LuaState::pushMethod(state, &GameNode::getScreenY);
    bindClassMember(classTable, &getters, "getScreenY", "screenY");
    LuaState::pushFunction(state, &Lua::getLocation);
    bindClassMember(classTable, &getters, "getLocation", "location");
    LuaState::pushFunction(state, &Lua::getScreenLocation);
    bindClassMember(classTable, &getters, "getScreenLocation", "screenLocation");
    LuaState::pushMethod(state, &GameNode::isSuspended);
    bindClassMember(classTable, &getters, "isSuspended", "suspended");
    LuaState::pushMethod(state, &GameNode::isVisible);
    bindClassMember(classTable, &getters, "isVisible", "visible");
    LuaState::pushMethod(state, &GameNode::getTag);
    bindClassMember(classTable, &getters, "getTag", "tag");
    LuaState::pushMethod(state, &GameNode::getParent);
    bindClassMember(classTable, &getters, "getParent", "parent");
    LuaState::pushMethod(state, &GameNode::getSibling);
    bindClassMember(classTable, &getters, "getSibling", "sibling");
    LuaState::pushFunction(state, &Lua::getTooltip);
    bindClassMember(classTable, &getters, "getTooltip", "tooltip");

    // A null property table binds a plain method: scripts must call it, and no property of that
    // name is registered.
    LuaState::pushFunction(state, &luaValueToString);
    bindClassMember(classTable, nullptr, "__tostring");
    LuaState::pushMethod(state, &GameNode::reset);
    bindClassMember(classTable, nullptr, "reset");
    LuaState::pushMethod(state, &GameNode::set);
    bindClassMember(classTable, nullptr, "set");
    LuaState::pushMethod(state, &GameNode::tick);
    bindClassMember(classTable, nullptr, "tick");
    LuaState::pushFunction(state, &Lua::removeFromParent);
    bindClassMember(classTable, nullptr, "removeFromParent");
    LuaState::pushFunction(state, &Lua::newChild);
    bindClassMember(classTable, nullptr, "newChild");
    LuaState::pushFunction(state, &Lua::becomeChildOf);
    bindClassMember(classTable, nullptr, "becomeChildOf");
    LuaState::pushFunction(state, &Lua::bringToFront);
    bindClassMember(classTable, nullptr, "bringToFront");
    LuaState::pushFunction(state, &Lua::moveBehind);
    bindClassMember(classTable, nullptr, "moveBehind");
    LuaState::pushFunction(state, &Lua::moveInFrontOf);
    bindClassMember(classTable, nullptr, "moveInFrontOf");
    LuaState::pushFunction(state, &Lua::cancelAnimations);
    bindClassMember(classTable, nullptr, "cancelAnimations");
    LuaState::pushFunction(state, &Lua::toLocal);
    // The three entries follow toLocal's own arguments: the node without a name, then x and y by
    // name. toGlobal and isInside are declared the same way.
    bindClassMember(classTable, nullptr, "toLocal").addParameter().addParameter("x").addParameter("y");
    LuaState::pushFunction(state, &Lua::toGlobal);
    bindClassMember(classTable, nullptr, "toGlobal").addParameter().addParameter("x").addParameter("y");
    LuaState::pushMethod(state, &GameNode::isInside);
    bindClassMember(classTable, nullptr, "isInside").addParameter().addParameter("x").addParameter("y");
    LuaState::pushFunction(state, &Lua::getChild);
    bindClassMember(classTable, nullptr, "getChild");
    // Makes node:child("door") the same as node:getChild("door"). It reads the field bound just
    // above, so it has to stay after that binding.
    classTable["child"] = classTable.getField("getChild");
    // Bound under a shorter name than the C++ method and without a property, so scripts write
    // node:firstChild().
    LuaState::pushMethod(state, &GameNode::getFirstChild);
    bindClassMember(classTable, nullptr, "firstChild");
    // Free functions: these take a missing self the way animation descriptions say.
    LuaState::pushFunction(state, &Lua::beginAnimation);
    bindClassMember(classTable, nullptr, "beginAnimation");
    LuaState::pushFunction(state, &Lua::beginSimultaneousAnimation);
    bindClassMember(classTable, nullptr, "beginSimultaneousAnimation");
    LuaState::pushFunction(state, &Lua::endSimultaneousAnimation);
    bindClassMember(classTable, nullptr, "endSimultaneousAnimation");
    LuaState::pushFunction(state, &Lua::addSequentialAnimation);
    bindClassMember(classTable, nullptr, "addSequentialAnimation");
}

} // namespace VQ2
