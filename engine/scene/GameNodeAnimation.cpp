// Animation descriptions: the keys every node understands (moves, paths, removal, visibility,
// sounds, new children, calls, commands and delays), each turned into one modifier.
#include "render/PolygonF.h"
#include "scene/AnimTree.h"
#include "scene/AnimationDescription.h"
#include "scene/GameNode.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierLocationPolygonicPath.h"
#include "scene/ModifierLuaFunction.h"
#include "scene/ModifierLuaNewChild.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierSound.h"
#include "scene/ModifierVisible.h"
#include "script/LuaWrapper.h"

#include <algorithm>

namespace VQ2 {

namespace {

// More smoothing steps than this per path segment would only cost memory.
constexpr int kMaxSmoothSteps = 1000;

// A point of a path: "x" and "y", or the numbers at positions 1 and 2.
bool readPathPoint(const LuaVar& value, float& x, float& y)
{
    if (!value.isTable())
        return false;
    // Each coordinate falls back on its own: {x = 1, 5, 7} has no "y", so it reads as (1, 7). The
    // outputs are written only once both numbers are found, so a rejected entry leaves the
    // caller's values alone.
    LuaVar px = value.getField("x");
    if (!px.isNumber())
        px = value.get(1);
    LuaVar py = value.getField("y");
    if (!py.isNumber())
        py = value.get(2);
    if (!px.isNumber() || !py.isNumber())
        return false;
    x = static_cast<float>(px.toNumber());
    y = static_cast<float>(py.toNumber());
    return true;
}

// Visibility: flip or invert toggles, any other text shows, else the value's Lua truth.
int visibleValue(const LuaVar& value)
{
    // The result is a mode: 0 hides, 1 shows, 2 toggles. Text is tested before truth, so even the
    // string "false" gives 1.
    if (value.isString())
        return value.equalsString("flip") || value.equalsString("invert") ? 2 : 1;
    return value.toBoolean() ? 1 : 0;
}

// "name:section" split at the first colon; without one the name is empty.
void splitSoundName(const std::string& text, std::string& name, std::string& section)
{
    // Later colons stay in the section: "ui:click:2" gives the name "ui" and the section
    // "click:2". Both outputs are overwritten either way, which lets the caller reuse the same two
    // strings.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        name.clear();
        section = text;
    } else {
        name = text.substr(0, colon);
        section = text.substr(colon + 1);
    }
}

} // namespace

int GameNode::readAnimationStyle(const LuaVar& description)
{
    return readAnimationStyle(AnimationDescription(description));
}

// Codes the easing as 0 to 3 for the move and path modifiers. A missing, non-text or unknown style
// is not an error; it gives 0, the same as no style at all.
int GameNode::readAnimationStyle(const AnimationDescription& description)
{
    LuaVar style;
    if (!description.find("style", style) || !style.isString())
        return 0;
    if (style.equalsString("easeInOut") || style.equalsString("easeinout"))
        return 1;
    if (style.equalsString("easeIn") || style.equalsString("easein"))
        return 2;
    if (style.equalsString("easeOut") || style.equalsString("easeout"))
        return 3;
    return 0;
}

void GameNode::buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent, const LuaVar& description,
                              int duration)
{
    buildAnimation(result, parent, AnimationDescription(description), duration);
}

// The keys do not exclude each other: every recognized one attaches its own modifier, in the order
// of the checks below and not in the order of the table. Each attachment overwrites result, so the
// caller ends up with the last modifier made. If no key matches, result keeps the value it came in
// with.
void GameNode::buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent,
                              const AnimationDescription& description, int duration)
{
    if (!description.isTable())
        return;
    SmartPtr<GameNode> self(this);
    auto attach = [&](const SmartPtr<GameNode>& client, const ModifierPtr& m, int expected) {
        result = parent.addToAnimation(client, m, expected);
    };
    const int style = readAnimationStyle(description);

    // A straight move: absolute targets, or offsets that make it relative.
    float x = getX();
    // The current position is the starting value, so an axis the description leaves out has a
    // target equal to where the node already is.
    float y = getY();
    bool moveX = false, moveY = false, relative = false;
    if (description.getNumber("x", x))
        moveX = true;
    if (description.getNumber("y", y))
        moveY = true;
    // One offset makes the whole move relative, so the other axis has to become an offset too. For
    // a node at (100, 50), {dX = 10, y = 70} gives x = 10 and y = 70 - 50 = 20; without "y" it
    // gives 50 - 50 = 0.
    if (description.getNumber("dX|dx", x)) {
        moveX = true;
        relative = true;
        y -= getY();
    }
    if (description.getNumber("dY|dy", y)) {
        moveY = true;
        // Converts x only when "dX" has not already made it an offset; subtracting the position a
        // second time would spoil it. With "dY" alone, x becomes getX() - getX() = 0.
        if (!relative) {
            x -= getX();
            relative = true;
        }
    }
    if (moveX || moveY) {
        auto line = makeModifierLocationLine(self, x, y, duration, relative, style);
        // Tells the modifier which axes the description named: {dY = 5} passes false for x and
        // true for y.
        line->setWrite(moveX, moveY);
        attach(self, line, duration);
    }

    // A path, smoothed, run one or more times.
    LuaVar value;
    if (description.find("path", value) && value.isTable()) {
        const LuaVar pathTable = value;
        auto path = std::make_shared<PolygonF>();
        // Entries that are not points are skipped, so the default range below counts only the
        // points that were accepted.
        for (const auto& entry : pathTable) {
            float px = 0.0f, py = 0.0f;
            if (readPathPoint(entry.value(), px, py))
                path->addPoint(px, py);
        }
        const bool closed = description.getFlag("closed");
        path->closed = closed;
        const int first = description.getInt("pathStart|pathstart", 0);
        // A closed path has one segment more than an open one: four points give 4 when closed and
        // 3 when open.
        const int last = description.getInt("pathEnd|pathend", closed ? path->count() : path->count() - 1);
        // Zero or a negative number skips the smoothing and keeps the points as given; 5000 is cut
        // to 1000. The smoothing writes back into the same polygon.
        const int smooth = std::min(description.getInt("smooth", 10), kMaxSmoothSteps);
        if (smooth > 0)
            PolygonF::smoothPath(*path, *path, first, last, smooth, description.getFlag("sharp"));
        const int loops = description.getInt("pathLoops|pathloops", 1);
        // The product is taken in 64 bits and capped at the largest int: 500 with 3 loops becomes
        // 1500, while 3000000 with 1000 loops stops at 2147483647. The parameter itself changes,
        // so the keys handled further down also pass the multiplied duration.
        if (loops > 0)
            duration = static_cast<int>(std::min<long long>(static_cast<long long>(duration) * loops, 2147483647));
        attach(self, makeModifierPath(self, path, duration, loops, style), duration);
    }

    // Only the presence of the key counts here; its value is not looked at.
    if (description.find("remove", value))
        attach(self, makeModifierObsolete(self), duration);

    if (description.find("visible", value))
        attach(self, makeModifierVisible(self, visibleValue(value)), duration);

    const bool loop = description.getFlag("loop");
    std::string name, section;
    if (description.find("play|sound", value) && value.isString()) {
        // The last argument of the sound modifier combines waiting and looping: 0 plays, 1 plays
        // looped, 2 waits, 3 waits looped.
        splitSoundName(value.toString(), name, section);
        attach(self, makeModifierSound(name, section, loop ? 1 : 0), duration);
    }
    if (description.find("playAndWait|playandwait", value) && value.isString()) {
        splitSoundName(value.toString(), name, section);
        // A waiting sound is attached with the length of the sound itself, not with the
        // description's duration.
        attach(self, makeModifierSound(name, section, loop ? 3 : 2), ModifierSound::findSoundLength(name, section));
    }

    if (description.find("newChild|newchild", value) && value.isTable())
        attach(self, makeModifierLuaNewChild(self, value), duration);

    if (description.find("call", value) && value.isCallable())
        attach(self, makeModifierLuaFunction(value), duration);
    if (description.find("command", value) && value.isString()) {
        // The command may go to another node. A "target" that is absent or is not a GameNode gives
        // a null cast, and the command then goes to this node. The modifier is attached to the
        // target as its client, while this node is still passed along as the last argument.
        SmartPtr<GameNode> target(dynamic_cast<GameNode*>(description.get("target").getInterface()));
        if (!target)
            target = self;
        attach(target, makeModifierLuaSendCommand(target, UTF8String(value.toString()), this), duration);
    }
    if (description.find("delay", value)) {
        // A function and a number make different kinds of delay; a value of another type attaches
        // nothing.
        if (value.isCallable())
            attach(self, makeModifierLuaFunctionDelay(value), duration);
        else if (value.isNumber())
            attach(self, makeModifierDelay(LuaBind::toInt(value.toNumber())), duration);
    }
}

} // namespace VQ2
