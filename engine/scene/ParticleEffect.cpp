#include "scene/ParticleEffect.h"

#include "app/Application.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "geometry/Matrix3x3.h"
#include "render/Graphics.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroParticles.h"
#include "resources/ResourceManager.h"
#include "resources/particles/ParticleLibrary.h"
#include "script/LuaVar.h"

namespace VQ2 {

namespace {

// Pre-warming runs the emitter ahead in steps no longer than this.
constexpr int kInitialStepMs = 20;

std::shared_ptr<ParticleLibrary> findLibrary(const std::string& name, const std::string& section)
{
    Application* application = getApplication();
    ResourceManager* manager = application ? application->getResourceManager() : nullptr;
    return manager ? manager->getParticleLibrary(name, section) : std::shared_ptr<ParticleLibrary>();
}

} // namespace

ParticleEffect::ParticleEffect(std::shared_ptr<ParticleLibrary> library) : Sprite(0.0f, 0.0f), m_Library(library)
{
    if (m_Library)
        selectEmitter(0);
    setLuaClass("ParticleEffect");
}

ParticleEffect::~ParticleEffect()
{
    m_FollowTarget.reset();
    m_Library.reset();
    m_Emitter.reset();
}

void ParticleEffect::stop()
{
    m_InitialTime = 0.0f;
    m_PlayTime = 0.0f;
    m_LastActiveTime = -1.0f;
    m_Emitter.reset();
}

void ParticleEffect::start()
{
    stop();
    if (m_Library && m_Library->hasEmitter(m_EmitterName))
        m_Emitter = m_Library->createEmitter(m_EmitterName);
}

void ParticleEffect::selectEmitter(int index)
{
    if (!m_Library || index < 0 || index >= m_Library->getEmitterCount())
        return;
    m_EmitterName = m_Library->getEmitterName(index);
}

void ParticleEffect::selectEmitter(const std::string& name)
{
    if (m_Library && m_Library->hasEmitter(name))
        m_EmitterName = name;
}

void ParticleEffect::setFollowTarget(SmartPtr<GameNode> target)
{
    m_FollowTarget = target;
}

void ParticleEffect::addInitialTime(int ms)
{
    if (!m_Emitter) {
        m_InitialTime += float(ms) / 1000.0f;
        return;
    }
    while (ms > 0) {
        const int step = ms < kInitialStepMs ? ms : kInitialStepMs;
        const float dt = float(step) / 1000.0f;
        m_InitialTime += dt;
        advanceEmitter(dt);
        ms -= kInitialStepMs;
    }
}

void ParticleEffect::advanceEmitter(float dt)
{
    // The emitter point is the offset in the effect's own frame. Following a node, the particles
    // live in that node's frame (draw places it), so the point is carried there through the
    // nearest node both hang under: they are born where the effect is and move with the node.
    PointF at(m_FollowOffsetX, m_FollowOffsetY);
    if (SmartPtr<GameNode> target = m_FollowTarget.lock()) {
        GameNode* ancestor = GameNode::findCommonAncestor(this, target.get());
        Matrix3x3 effectToAncestor, ancestorToTarget;
        GameNode::getLocalToGlobalTransform(this, effectToAncestor, ancestor, true);
        GameNode::getGlobalToLocalTransform(target.get(), ancestorToTarget, ancestor, true);
        at = (ancestorToTarget * effectToAncestor).apply(at);
    }
    const float t = effectTime();
    m_Emitter->advance(t, dt);
    m_Emitter->emit(t, dt, at.x, at.y, 0.0f, m_Emitting);
    if (m_Emitter->hasParticles())
        m_LastActiveTime = effectTime();
}

void ParticleEffect::tick(int ms)
{
    if (!m_Emitter)
        return;
    const float dt = float(ms) * m_Speed / 1000.0f;
    m_PlayTime += dt;
    advanceEmitter(dt);
    if (m_Emitter->hasParticles())
        return;
    // The life ends once the effect has been without particles for longer than the end delay,
    // counted in whole milliseconds of effect time.
    if (m_LastActiveTime < 0.0f)
        return;
    const float quiet = (effectTime() - m_LastActiveTime) * 1000.0f;
    if (!(float(int(m_EndDelay * 1000.0f)) * m_Speed < float(int(quiet))))
        return;
    stop();
    callCallback(this);
    if (m_RemoveWhenFinished)
        setRemoved(true);
}

void ParticleEffect::draw(Graphics& graphics)
{
    if (!m_Emitter || !m_Library || !m_Library->getManager())
        return;
    bool pushed = false;
    graphics.copyFrom(*this);
    graphics.setQuad(m_Quad);
    if (SmartPtr<GameNode> target = m_FollowTarget.lock()) {
        // From the target's frame to the frame the effect is drawn in (its parent's), through
        // the nearest node both hang under.
        GameNode* ancestor = GameNode::findCommonAncestor(this, target.get());
        Matrix3x3 targetToAncestor, ancestorToParent;
        GameNode::getLocalToGlobalTransform(target.get(), targetToAncestor, ancestor, true);
        GameNode::getGlobalToLocalTransform(this, ancestorToParent, ancestor, false);
        graphics.pushTransform(ancestorToParent * targetToAncestor);
        pushed = true;
        // The target's frame alone places the particles.
        graphics.setPosition(0.0f, 0.0f);
        graphics.setRotation(0.0f);
        graphics.setScaleUniform(1.0f);
        graphics.setSkewX(0.0f);
        graphics.setSkewY(0.0f);
    } else {
        graphics.setPosition(getX(), getY());
    }
    std::shared_ptr<Graphics> shared = graphics.sharedFromThis<Graphics>();
    if (!shared) {
        // A context not held by a shared pointer is lent for the render only.
        shared = std::shared_ptr<Graphics>(&graphics, [](Graphics*) {});
    }
    m_Library->setGraphics(shared);
    try {
        m_Emitter->render();
    } catch (const PyroParticles::PyroError& error) {
        logMessage("ParticleEffect", error.what());
    }
    m_Library->setGraphics(std::shared_ptr<Graphics>());
    if (pushed)
        graphics.popTransform();
}

void ParticleEffect::replaceLibrary(std::shared_ptr<ParticleLibrary> library)
{
    if (library != m_Library)
        stop();
    m_Library = std::move(library);
}

void ParticleEffect::set(const LuaVar& table)
{
    Sprite::set(table);
    if (!table.isTable())
        return;
    replaceLibrary(findLibrary(table.getField("library").toString(), table.getField("section").toString()));
    const LuaVar emitter = table.getField("emitter|default");
    if (emitter.isString())
        selectEmitter(emitter.toString());
    else if (emitter.isNumber())
        selectEmitter(static_cast<int>(emitter.toNumber()));
    else
        selectEmitter(0);
    const LuaVar remove = table.getField("removeWhenFinished");
    if (remove.isBoolean())
        m_RemoveWhenFinished = remove.toBoolean();
    const LuaVar play = table.getField("play|start");
    if (play.isBoolean() && play.toBoolean())
        start();
}

void ParticleEffect::loadFromProperties(const PropertyNode* node)
{
    Sprite::loadFromProperties(node);
    if (!node)
        return;
    if (node->hasProperty("library")) {
        VQ2_ASSERT_TEXT(node->hasProperty("section"), "Missing property: section");
        replaceLibrary(findLibrary(node->getString("library"), node->getString("section")));
    }
    if (node->hasProperty("default"))
        selectEmitter(node->getString("default"));
    else
        selectEmitter(0);
}

} // namespace VQ2
