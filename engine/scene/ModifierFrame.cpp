/*
 * Steps a sprite through a run of frames by adding up tick time and spending one frame time per
 * step. The stored start and end may be negative; runEnds resolves them against the image and the
 * direction each time they are needed, so they follow a changed image or a turned run. The sprite
 * is looked up afresh through the client on each use, and without one the run goes on counting
 * from the frame last shown. Each tick shows only the frame it arrives at, not those it passed.
 */
#include "scene/ModifierFrame.h"

#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "scene/ModifierLuaBinding.h"
#include "scene/Sprite.h"

#include <algorithm>

namespace VQ2 {

namespace {

// In the order of the Direction enum, because the index found is stored as the direction.
const char* const kDirectionNames[] = {"forward", "backward", nullptr};

} // namespace

ModifierFrame::ModifierFrame() : ModifierFrame(100, -1, -1, -1, kForward, false) {}

ModifierFrame::ModifierFrame(int frameTime) : ModifierFrame(frameTime, -1, -1, -1, kForward, false) {}

ModifierFrame::ModifierFrame(int frameTime, int startFrame, int endFrame, int loops, int direction, bool pingPong)
    : m_Loops(loops), m_FrameTime(frameTime), m_StartFrame(startFrame), m_EndFrame(endFrame), m_Direction(direction),
      m_PingPong(pingPong)
{
}

// With a frame time of 0 the first tick shows frame 0 and finishes.
std::shared_ptr<ModifierFrame> ModifierFrame::create(SmartPtr<GameNode> sprite)
{
    return createRange(sprite, 0, 0, 0, 1, kForward, false);
}

std::shared_ptr<ModifierFrame> ModifierFrame::createWithFrameTime(SmartPtr<GameNode> sprite, int frameTime)
{
    auto m = std::make_shared<ModifierFrame>(frameTime);
    m->setClientNode(sprite);
    return m;
}

std::shared_ptr<ModifierFrame> ModifierFrame::createRange(SmartPtr<GameNode> sprite, int frameTime, int startFrame,
                                                          int endFrame, int loops, int direction, bool pingPong)
{
    auto m = std::make_shared<ModifierFrame>(frameTime, startFrame, endFrame, loops, direction, pingPong);
    m->setClientNode(sprite);
    return m;
}

// The cast gives null for a node of another kind, and the base then receives a null client.
void ModifierFrame::setClientNode(SmartPtr<GameNode> node)
{
    Modifier::setClientNode(SmartPtr<GameNode>(dynamic_cast<Sprite*>(node.get())));
}

// The returned pointer is good only while the caller keeps hold, which owns the reference.
Sprite* ModifierFrame::lockSprite(SmartPtr<GameNode>& hold) const
{
    hold = lockClient();
    return dynamic_cast<Sprite*>(hold.get());
}

// With last = 7 and both ends negative, a forward run goes from 0 to 7 and a backward one from 7
// to 0.
void ModifierFrame::runEnds(int last, int& s, int& e) const
{
    const bool backward = m_Direction == kBackward;
    s = m_StartFrame >= 0 ? m_StartFrame : (backward ? last : 0);
    e = m_EndFrame >= 0 ? m_EndFrame : (backward ? 0 : last);
}

void ModifierFrame::show(Sprite* sprite, int frame)
{
    m_Shown = frame;
    if (sprite)
        sprite->setFrame(frame);
}

void ModifierFrame::loadFromProperties(const std::shared_ptr<PropertyNode>& node)
{
    if (!node)
        return;
    if (node->hasProperty("loopcount"))
        m_Loops = propertyToInt(node->getPropertyRef("loopcount"));
    if (node->hasProperty("frametime"))
        m_FrameTime = propertyToInt(node->getPropertyRef("frametime"));
    m_Direction = node->getEnumIndex("framedirection", kDirectionNames, m_Direction);
}

void ModifierFrame::setup(const LuaVar& table)
{
    const LuaVar loops = table.getField("loopCount");
    if (loops.isNumber())
        m_Loops = LuaBind::toInt(loops.toNumber());
    const LuaVar frameTime = table.getField("frameTime");
    if (frameTime.isNumber())
        m_FrameTime = LuaBind::toInt(frameTime.toNumber());
    const int direction = table.readEnumField("frameDirection", kDirectionNames);
    if (direction >= 0)
        m_Direction = direction;
}

int ModifierFrame::tick(int ms)
{
    SmartPtr<GameNode> hold;
    Sprite* sprite = lockSprite(hold);
    const int last = sprite ? sprite->getFrameCount() - 1 : 0;
    int s, e;
    runEnds(last, s, e);
    // A negative frame time would never use up the time of a tick: it counts as 0.
    if (m_FrameTime <= 0) {
        show(sprite, s);
        finish();
        return ms;
    }
    if (m_FirstTick) {
        show(sprite, s);
        m_FirstTick = false;
    }
    // Read back from the sprite, so a frame set from outside between ticks is where the run
    // continues.
    int cur = sprite ? sprite->getFrame() : m_Shown;
    m_Elapsed += std::max(ms, 0);
    while (m_Elapsed >= m_FrameTime) {
        m_Elapsed -= m_FrameTime;
        // The end frame also gets its full time before the run ends or turns. Frames 0 to 2 at 100
        // ms, one loop, first tick 350: steps to 1 and 2, then finishes with 50 left.
        if (cur == e) {
            if (m_Loops == 1) {
                finish();
                // Capped at this tick's time, since setup may lower the frame time between ticks.
                // With 90 stored, a new frame time of 10 and a tick of 5 on the end frame, 85 is
                // left but only 5 is passed on.
                return std::min(ms, m_Elapsed);
            }
            // A count of 0 or less is never lowered, which makes it endless.
            if (m_Loops > 1)
                --m_Loops;
            if (!m_PingPong) {
                cur = s;
            } else {
                // Each leg of a ping-pong counts as one loop. The step goes straight to the
                // neighbour, so the turning frame is not played twice: with frames 0 to 3, a
                // forward run at 3 continues at 2. The old start is the fallback when there is no
                // higher frame to turn to, as in an image of one frame.
                const int oldStart = s;
                std::swap(m_StartFrame, m_EndFrame);
                if (m_Direction == kBackward) {
                    m_Direction = kForward;
                    cur = cur >= last ? oldStart : cur + 1;
                } else {
                    m_Direction = kBackward;
                    cur = cur > 0 ? cur - 1 : last;
                }
                // Swapping two negative ends changes nothing by itself; the new direction is what
                // reverses them, so they must be resolved again.
                runEnds(last, s, e);
            }
        } else if (m_Direction == kBackward) {
            // Steps past the image's edge wrap round, so a run may cross it. With last = 7,
            // backward from 1 to 6 plays 1, 0, 7, 6, and forward from 6 to 1 plays 6, 7, 0, 1.
            cur = (cur > e || cur > 0) ? cur - 1 : last;
        } else {
            cur = (cur < e || cur < last) ? cur + 1 : 0;
        }
    }
    show(sprite, cur);
    return -1;
}

// Resolves the ends anew, as this may be called from outside a tick. Without a sprite only the
// done flag is set.
void ModifierFrame::finish()
{
    m_State |= kDone;
    SmartPtr<GameNode> hold;
    if (Sprite* sprite = lockSprite(hold)) {
        int s, e;
        runEnds(sprite->getFrameCount() - 1, s, e);
        show(sprite, e);
    }
}

std::string ModifierFrame::describe() const
{
    std::string text = Modifier::describe();
    SmartPtr<GameNode> hold;
    if (Sprite* sprite = lockSprite(hold)) {
        int s, e;
        runEnds(sprite->getFrameCount() - 1, s, e);
        text += "[" + std::to_string(s) + " -> " + std::to_string(e) + "]";
    } else {
        text += "[?? -> ??]";
    }
    if (m_Loops > 1)
        text += "x" + std::to_string(m_Loops);
    else if (m_Loops < 0)
        text += " looped";
    return text + " " + (m_Direction == kBackward ? "backward" : "forward");
}

void ModifierFrame::registerLuaClass(LuaState* state)
{
    using namespace ModifierLuaBinding;
    if (!scriptClassExists(state, "Modifier"))
        Modifier::registerLuaClass(state);
    registerScriptClass(state, "ModifierFrame", "Modifier");
}

} // namespace VQ2
