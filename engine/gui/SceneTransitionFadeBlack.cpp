/*
 * Fades through black in three phases, kept in m_Phase. Activation queues a modifier chain that
 * raises the rectangle's alpha and then moves the phase to black. From there tick counts the
 * label's times and asks the loader each frame, until it calls fadeFromBlack once. That queues a
 * second chain, whose last step calls finish.
 */
#include "gui/SceneTransitionFadeBlack.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/PropertyNode.h"
#include "gui/Label.h"
#include "platform/Platform.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierTextDots.h"

namespace VQ2 {

namespace {

// How long a frame of the black phase sleeps while the loader works.
constexpr uint32_t kLoaderWaitMs = 10;
// How long the loading label takes to fade in.
constexpr int kLabelFadeInMs = 300;

} // namespace

SceneTransitionFadeBlack::SceneTransitionFadeBlack(SceneManager* owner) : SceneTransition(owner)
{
    setLuaClass("SceneTransitionFadeBlack");
    Color black = Color::black;
    black.a = 0.0f;
    // The alpha was written straight into the field, so the packed form has to be brought up to
    // date before the colour is used.
    black.updatePacked();
    setColor(black);
    Application* application = getApplication();
    if (GameWindow* window = application ? application->getGameWindow() : nullptr)
        setSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
    setDrawMode(kDrawColor);
}

void SceneTransitionFadeBlack::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    SceneTransition::loadFromProperties(node);
    readMilliseconds(*node, "time", m_Time);
    readMilliseconds(*node, "showdelay", m_ShowDelay);
    readMilliseconds(*node, "showtime", m_ShowTime);
}

void SceneTransitionFadeBlack::set(const LuaVar& table)
{
    SceneTransition::set(table);
    if (!table.isTable())
        return;
    table.readIntField("time", m_Time);
    table.readIntField("showdelay", m_ShowDelay);
    table.readIntField("showtime", m_ShowTime);
}

void SceneTransitionFadeBlack::onActivate()
{
    const SmartPtr<GameNode> self(this);
    ModifierPtr step = newModifierGroup();
    appendAtEnd(step, makeModifierAlpha(this, 1.0f, m_Time, false));
    // The callback holds the transition weakly and does nothing once it is gone, so a queued step
    // does not keep it alive.
    WeakPtr<GameNode> weak(this);
    appendAtEnd(step, makeModifierFunction(self, [weak] {
                    auto* transition = dynamic_cast<SceneTransitionFadeBlack*>(weak.lock().get());
                    if (!transition)
                        return;
                    if (const SmartPtr<Scene> from = transition->getFrom())
                        from->deactivate();
                    transition->m_Phase = kBlack;
                }));
    if (const SmartPtr<Scene> from = getFrom())
        from->setVisible(true);
    auto* label = dynamic_cast<Label*>(findChild("LOADING_LABEL", true));
    if (!label)
        return;
    m_LoadingLabel = label;
    newModifierGroup()->add(ModifierTextDots::create(label, label->getText()));
    // With a delay the label starts transparent and tick fades it in later; without one it keeps
    // its alpha, and its show time counts from the first black tick.
    if (m_ShowDelay > 0)
        label->setAlpha(0.0f);
    GameNode::addChild(label, this);
}

void SceneTransitionFadeBlack::tick(int ms)
{
    if (m_Phase == kFadingToBlack) {
        // The scene left shows through until the black is whole.
        if (const SmartPtr<Scene> from = getFrom())
            from->setVisible(true);
        return;
    }
    if (m_Phase != kBlack)
        return;
    if (m_LoadingLabel) {
        if (m_ShowDelay > 0) {
            // With a delay of 1000 and ticks of 16 ms, the 63rd black tick brings it to -8 and
            // starts the label's fade. The show time is counted down from the tick after.
            m_ShowDelay -= ms;
            if (m_ShowDelay <= 0)
                newModifierGroup()->add(makeModifierAlphaFromTo(m_LoadingLabel, 0.0f, 1.0f, kLabelFadeInMs));
        } else {
            m_ShowTime -= ms;
        }
    }
    if (!loadingAllows()) {
        Platform::sleepMilliseconds(kLoaderWaitMs);
        // The phase stays black, so the next tick asks the loader again.
        return;
    }
    // A label that has faded in stays at least its show time.
    if (m_LoadingLabel && m_ShowDelay <= 0 && m_ShowTime > 0)
        return;
    // The phase changes first, so later ticks do not start the fade again. A delay still running
    // does not hold the target back: loading done 400 ms into a delay of 1000 leaves black with
    // the label still transparent.
    m_Phase = kFadingFromBlack;
    fadeFromBlack();
}

void SceneTransitionFadeBlack::fadeFromBlack()
{
    const SmartPtr<Scene> from = getFrom(), to = getTo();
    if (to)
        to->activate();
    ModifierPtr step = newModifierGroup();
    appendAtEnd(step, makeModifierAlphaFromTo(this, 1.0f, 0.0f, m_Time));
    WeakPtr<GameNode> weak(this);
    // Appended after the fade, so that the target becomes pending, which ends the transition, only
    // when the black is gone.
    appendAtEnd(step, makeModifierFunction(SmartPtr<GameNode>(this), [weak] {
                    if (auto* transition = dynamic_cast<SceneTransitionFadeBlack*>(weak.lock().get()))
                        transition->finish();
                }));
    if (from)
        from->setVisible(false);
    if (to)
        to->setVisible(true);
    if (m_LoadingLabel)
        newModifierGroup()->add(makeModifierAlpha(m_LoadingLabel, 0.0f, m_Time, false));
}

} // namespace VQ2
