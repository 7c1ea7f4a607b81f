// Animation descriptions of sprites: after the keys every node understands, the keys that act
// on the drawing attributes, each turned into one modifier on the sprite.
#include "scene/AnimTree.h"
#include "scene/AnimationDescription.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierBlink.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierSkew.h"
#include "scene/Sprite.h"
#include "script/LuaWrapper.h"

#include <algorithm>

namespace VQ2 {

namespace {

// Descriptions give angles in degrees and the sprite holds radians, so 90 becomes about 1.5708.
constexpr double kDegreesToRadians = 0.01745329238474369;

// A number of the table under the key, else at the position, else the fallback.
float keyOrElement(const LuaVar& table, const char* key, int position, float fallback)
{
    float value = fallback;
    // A numeric key wins over the position, so a table may mix both forms; value keeps the
    // fallback when neither holds a number.
    if (!table.readNumberField(key, value))
        table.readIndexedNumberField(position, value);
    return value;
}

// The axes a description sets of a pair of attributes: "name", then "nameX" and "nameY" (each
// key listing its spellings); the targets start from the given values.
struct AxisTargets {
    float x, y;
    bool setX = false, setY = false;

    // The shared key is read first so that the axis keys can override it: scale = 2 with scaleY =
    // 3 gives x = 2, y = 3. With only scaleX, y keeps its start value and setY stays false, which
    // later tells the modifier to leave that axis alone.
    AxisTargets(float startX, float startY, const AnimationDescription& description, const char* both,
                const char* xKeys, const char* yKeys)
        : x(startX), y(startY)
    {
        float value = 0.0f;
        if (description.getNumber(both, value)) {
            x = y = value;
            setX = setY = true;
        }
        if (description.getNumber(xKeys, x))
            setX = true;
        if (description.getNumber(yKeys, y))
            setY = true;
    }
    bool any() const { return setX || setY; }
};

} // namespace

// Each key found adds its own modifier through attach, so one table can animate several attributes
// at once. A description that is not a table gets only what the node's own keys produced. The keys
// are independent except that rotation is either a number or a string.
void Sprite::buildAnimation(std::shared_ptr<Modifier>& result, AnimTree& parent,
                            const AnimationDescription& description, int duration)
{
    GameNode::buildAnimation(result, parent, description, duration);
    if (!description.isTable())
        return;
    SmartPtr<GameNode> self(this);
    // Every attach overwrites result, so the caller ends up with what the last addToAnimation
    // returned; if no key here matches, the result of the GameNode call stands.
    auto attach = [&](const ModifierPtr& m, int expected) { result = parent.addToAnimation(self, m, expected); };
    const int style = readAnimationStyle(description);
    const EasingPair easing = selectEasing(style);

    float number = 0.0f;
    if (description.getNumber("alpha", number)) {
        auto alpha = makeModifierAlpha(this, number, duration, false);
        alpha->setEasing(easing);
        attach(alpha, duration);
    }

    LuaVar colorValue;
    if (description.find("color", colorValue) && (colorValue.isNumber() || colorValue.isTable())) {
        // Starting from the current color lets the channels that fromLua does not write keep their
        // present values.
        Color color = getColor();
        Color::fromLua(colorValue, color);
        color.updatePacked();
        // A plain number counts as a color with alpha; a table does so only with a numeric alpha
        // or a key, or a number at position 1. Otherwise the sprite's alpha must stay as it is, as
        // another modifier may be driving it.
        const bool withAlpha =
            colorValue.isNumber() || colorValue.getField("alpha|a").isNumber() || colorValue.get(1).isNumber();
        if (duration != 0) {
            auto tint = makeModifierColor(this, color, duration, withAlpha);
            tint->setEasing(easing);
            attach(tint, duration);
        } else {
            // Without a duration the color is set by a function modifier. It holds a weak pointer,
            // so a waiting animation does not keep the sprite alive; once the sprite is gone the
            // cast yields null and neither branch runs.
            attach(createModifierFunction(self,
                                          [weak = WeakPtr<GameNode>(this), color, withAlpha] {
                                              SmartPtr<GameNode> live = weak.lock();
                                              auto* sprite = dynamic_cast<Sprite*>(live.get());
                                              if (sprite && withAlpha)
                                                  sprite->setColor(color);
                                              else if (sprite)
                                                  sprite->setColorRGB(color);
                                          }),
                   duration);
        }
    }

    LuaVar rotation;
    description.find("rotation", rotation);
    // A number is a target angle, a string an endless kind of direction choice: "clockwise" is the
    // one spelling tested, and any other string selects the opposite flag.
    if (rotation.isNumber()) {
        const float angle = static_cast<float>(rotation.toNumber() * kDegreesToRadians);
        if (duration != 0) {
            auto turn = makeModifierRotationTo(EasingPair(), this, angle, duration, false);
            turn->setEasing(easing);
            attach(turn, duration);
        } else {
            attach(createModifierFunctionBound(self, angle), duration);
        }
    } else if (rotation.isString()) {
        const bool clockwise = rotation.equalsString("clockwise");
        attach(makeModifierRotation(EasingPair(), this, duration, clockwise, 0.0f), duration);
    }

    if (description.getNumber("dRotation|drotation", number)) {
        const float angle = static_cast<float>(number * kDegreesToRadians);
        // With a duration the modifier is told that the angle is relative. Without one, the target
        // is fixed here from the rotation at build time: 30 degrees plus a dRotation of 45 gives
        // 75.
        if (duration != 0)
            attach(makeModifierRotationTo(easing, this, angle, duration, true), duration);
        else
            attach(createModifierFunctionBound(self, getRotation() + angle), duration);
    }

    // Absolute scale starts from the current values, so an axis without a key has a target equal
    // to what it already shows.
    const AxisTargets scale(getScaleX(), getScaleY(), description, "scale", "scaleX|scalex", "scaleY|scaley");
    if (scale.any()) {
        auto m = makeModifierScaleXY(this, scale.x, scale.y, duration, false, style);
        m->setWrite(scale.setX, scale.setY);
        attach(m, duration);
    }
    // Factors start from 1, the neutral value of a multiplication: rScaleX = 2 gives (2, 1), and
    // setWrite then limits the modifier to x.
    const AxisTargets factors(1.0f, 1.0f, description, "rScale|rscale", "rScaleX|rScalex|rscaleX|rscalex",
                              "rScaleY|rScaley|rscaleY|rscaley");
    if (factors.any()) {
        auto m = makeModifierScaleXY(this, factors.x, factors.y, duration, true, style);
        m->setWrite(factors.setX, factors.setY);
        attach(m, duration);
    }
    const AxisTargets skew(getSkewX(), getSkewY(), description, "skew", "skewX|skewx", "skewY|skewy");
    if (skew.any()) {
        auto m = std::make_shared<ModifierSkew>(duration, easing, skew.x, skew.y);
        m->setGraphicsTarget(this);
        m->setWrite(skew.setX, skew.setY);
        attach(m, duration);
    }

    LuaVar frame;
    if (description.find("frame", frame) && frame.isNumber())
        attach(createModifierFunctionBound2(self, &Sprite::setFrame, LuaBind::toInt(frame.toNumber())), duration);

    LuaVar startFrame;
    if (description.find("startFrame|startframe", startFrame) && startFrame.isNumber()) {
        // The clamp keeps the default end frame at 0 when the frame count is 0.
        const int last = std::max(getFrameCount() - 1, 0);
        const int endFrame = description.getInt("endFrame|endframe", last);
        const int frameTime = description.getInt("frameTime|frametime", 40);
        const LuaVar loop = description.get("loop");
        // The words for an endless run map to -1; otherwise the count is read as a number under
        // loops or loop, and one pass is the default.
        const int loops = loop.isString() && (loop.equalsString("forever") || loop.equalsString("infinite"))
                              ? -1
                              : description.getInt("loops|loop", 1);
        const LuaVar direction = description.get("direction");
        const LuaVar type = description.get("type");
        attach(ModifierFrame::createRange(self, frameTime, LuaBind::toInt(startFrame.toNumber()), endFrame, loops,
                                          direction.equalsString("backward") ? ModifierFrame::kBackward
                                                                             : ModifierFrame::kForward,
                                          type.equalsString("pingpong")),
               duration);
    }

    LuaVar blink;
    if (description.find("blink", blink) && blink.isTable()) {
        // The positional form follows this order: start alpha, end alpha, fade in, fade out, two
        // hold times, loops.
        const float startAlpha = keyOrElement(blink, "startAlpha|startalpha", 1, 1.0f);
        const float endAlpha = keyOrElement(blink, "endAlpha|endalpha", 2, 0.0f);
        const int fadeIn = LuaBind::toInt(keyOrElement(blink, "fadeIn|fadein", 3, 0.0f));
        const int fadeOut = LuaBind::toInt(keyOrElement(blink, "fadeOut|fadeout", 4, 0.0f));
        // The fifth value serves only as the fallback of the sixth, so fadedIn = 200 alone gives a
        // hold of 200, while a given fadedOut replaces it.
        const float heldIn = keyOrElement(blink, "fadedIn|fadedin", 5, 0.0f);
        const int hold = LuaBind::toInt(keyOrElement(blink, "fadedOut|fadedout", 6, heldIn));
        const int loops = LuaBind::toInt(keyOrElement(blink, "loops", 7, -1.0f));
        const long long cycle = static_cast<long long>(fadeIn) + fadeOut + hold;
        // A finite blink reports its own length: 200 in, 200 out and 100 hold over 3 loops give
        // 1500. The clamp brings long totals back into int range; with zero or negative loops the
        // caller's duration is passed on.
        const int expected =
            loops > 0 ? static_cast<int>(std::clamp<long long>(cycle * loops, -2147483647, 2147483647)) : duration;
        attach(makeModifierBlink(self, startAlpha, endAlpha, fadeIn, fadeOut, hold, 0, loops), expected);
    }
}

} // namespace VQ2
