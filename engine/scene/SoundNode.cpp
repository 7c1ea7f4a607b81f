/*
 * Starts and stops a sound on a mixer channel and counts the users that share it. A play either
 * starts a new channel or, under the retrigger rules, only adds a user; a stop gives a user back
 * and silences the channel with the last one. m_Remaining is set at a start and counted down by
 * tick: it tells play how long ago the sound began and tells tick when a one-shot is over. Volume
 * and pan changes are passed on to the channel being held, and with m_ScreenPosPanning tick
 * derives the pan from the parent's place on the screen.
 */
#include "scene/SoundNode.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "platform/audio/AudioMixer.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "resources/SoundSystem.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <algorithm>

namespace VQ2 {

namespace {

// Gives null without an application or a resource manager; a node left without a sound refuses to
// play.
std::shared_ptr<Sound> lookUpSound(const std::string& name, const std::string& section)
{
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getSound(name, section) : nullptr;
}

float soundNodeClamp01(float value)
{
    return value <= 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

} // namespace

SoundNode::SoundNode()
{
    setLuaClass("SoundNode");
}

SoundNode::SoundNode(std::shared_ptr<Sound> sound) : m_Sound(std::move(sound))
{
    setLuaClass("SoundNode");
}

SoundNode::~SoundNode()
{
    if (m_Channel < 0)
        return;
    if (std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer())
        mixer->stop(m_Channel);
}

// Leaves screenX untouched without a parent, and tick then keeps the pan as it is.
bool SoundNode::parentScreenX(float& screenX) const
{
    if (!m_Parent)
        return false;
    screenX = m_Parent->getScreenX();
    return true;
}

void SoundNode::loadFromProperties(const PropertyNode* node)
{
    GameNode::loadFromProperties(node);
    if (!node)
        return;
    // Both keys are needed: with one alone the present sound stays, while a lookup that yields
    // null clears it.
    if (node->hasProperty("sound") && node->hasProperty("section"))
        m_Sound = lookUpSound(node->getString("sound"), node->getString("section"));
    auto readBool = [node](const char* key, bool& out) {
        if (node->hasProperty(key))
            out = propertyToBool(node->getPropertyRef(key));
    };
    auto readFloat = [node](const char* key, float& out) {
        if (node->hasProperty(key))
            out = propertyToFloat(node->getPropertyRef(key));
    };
    auto readInt = [node](const char* key, int32_t& out) {
        if (node->hasProperty(key))
            out = propertyToInt(node->getPropertyRef(key));
    };
    readBool("looped", m_Looped);
    readFloat("volume", m_Volume);
    readFloat("panning", m_Pan);
    readFloat("pitch", m_Pitch);
    readBool("screenpospanning", m_ScreenPosPanning);
    readInt("panminx", m_PanMinX);
    readInt("panmaxx", m_PanMaxX);
    readFloat("panminvalue", m_PanMinValue);
    readFloat("panmaxvalue", m_PanMaxValue);
    readBool("forcedrestart", m_ForcedRestart);
    readBool("forcedstop", m_ForcedStop);
    readInt("maxusers", m_MaxUsers);
    // The step through int64_t keeps a negative number defined, as a direct cast from float to
    // unsigned is not: -1 wraps to 4294967295.
    if (node->hasProperty("minstartinterval"))
        m_MinStartInterval =
            static_cast<uint32_t>(static_cast<int64_t>(propertyToFloat(node->getPropertyRef("minstartinterval"))));
}

void SoundNode::set(const LuaVar& table)
{
    GameNode::set(table);
    if (!table.isTable())
        return;
    const LuaVar sound = table.getField("sound");
    std::string name;
    std::string section;
    // A sound object goes before a name. A name counts only together with a section; otherwise the
    // present sound stays.
    if (auto* object = dynamic_cast<Sound*>(sound.getInterface())) {
        m_Sound = object->sharedFromThis<Sound>();
    } else if (sound.readString(name) && table.readStringField("section", section)) {
        m_Sound = lookUpSound(name, section);
    }
    table.readBoolField("looped", m_Looped);
    table.readNumberField("volume", m_Volume);
    table.readNumberField("panning", m_Pan);
    table.readNumberField("pitch", m_Pitch);
    table.readBoolField("screenPosPanning", m_ScreenPosPanning);
    table.readIntField("panMinX", m_PanMinX);
    table.readIntField("panMaxX", m_PanMaxX);
    table.readNumberField("panMinValue", m_PanMinValue);
    table.readNumberField("panMaxValue", m_PanMaxValue);
    table.readBoolField("forcedRestart", m_ForcedRestart);
    table.readBoolField("forcedStop", m_ForcedStop);
    table.readIntField("maxUsers", m_MaxUsers);
    float interval = 0.0f;
    if (table.readNumberField("minStartInterval", interval))
        m_MinStartInterval = static_cast<uint32_t>(static_cast<int64_t>(interval));
}

uint32_t SoundNode::getSoundLength() const
{
    return m_Sound ? m_Sound->getLengthMs() : 0;
}

int SoundNode::play(float volume, float pan, float pitch, bool loop)
{
    if (!SoundSystem::isRunning() || !m_Sound)
        return kNoAudioChannel;
    // Looping sticks: once a play has looped, m_Looped holds it for later plays too.
    loop = loop || m_Looped;
    if (!m_ForcedRestart && m_Users >= m_MaxUsers) {
        // The age of the running play. With a length of 1000 and 900 remaining it is 100, below
        // the default interval of 200, so the start is held back; with 700 remaining it is 300 and
        // the sound starts again. A looped play at the user limit is held back whatever its age.
        const uint32_t sinceStart = getSoundLength() - static_cast<uint32_t>(m_Remaining);
        if (loop || sinceStart < m_MinStartInterval) {
            // A play that was held back still counts, so it needs its own stop before the channel
            // falls silent.
            ++m_Users;
            return m_Channel;
        }
    }
    // The caller's volume, pan and pitch go out here; the stored m_Volume, m_Pan and m_Pitch are
    // not read.
    m_Channel = m_Sound->play(volume, pan, pitch, loop);
    m_Looped = loop;
    m_Remaining = static_cast<int32_t>(getSoundLength());
    ++m_Users;
    return m_Channel;
}

bool SoundNode::stop(bool force)
{
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    if (!mixer)
        return false;
    force = force || m_ForcedStop;
    // From 2 users a plain stop leaves 1 and the sound goes on; a forced one goes straight to 0
    // and on to the mixer.
    if (m_Users > 0) {
        m_Users = force ? 0 : std::max(m_Users - 1, 0);
    } else {
        // With no users left only a forced stop carries on, and it still ends a channel that is
        // held.
        if (!force)
            return false;
        m_Users = 0;
    }
    if (m_Users > 0)
        return false;
    // The id carries its slot's generation: a sound that already ended cannot stop another.
    const bool stopped = m_Channel >= 0 && mixer->stop(m_Channel);
    m_Channel = kNoAudioChannel;
    return stopped;
}

void SoundNode::tick(int ms)
{
    if (!SoundSystem::isRunning())
        return;
    // Counting stops at zero or below, so the end of a play is handled once per start. A looped
    // sound passes this point without giving up a user.
    if (m_Remaining > 0) {
        m_Remaining -= ms;
        if (!m_Looped && m_Remaining <= 0 && m_Users > 0)
            stop(false);
    }
    if (m_ScreenPosPanning) {
        Application* application = getApplication();
        GameWindow* window = application ? application->getGameWindow() : nullptr;
        // In a window 800 wide, a parent at 200 gives 2 * 200 / 800 - 1 = -0.5, which setPan then
        // clamps to the node's limits.
        float screenX = 0.0f;
        // The window's width spans the whole pan range: its left edge is full left (-1), its
        // middle the centre and its right edge full right.
        if (window && window->getWidth() > 0 && parentScreenX(screenX))
            setPan(2.0f * screenX / static_cast<float>(window->getWidth()) - 1.0f);
    }
}

void SoundNode::setVolume(float volume)
{
    m_Volume = soundNodeClamp01(volume);
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    // Maps 0..1 to the mixer's 0..255: a product of 0.5 becomes 127, as the cast cuts off the
    // fraction.
    if (mixer && m_Sound && m_Channel >= 0)
        mixer->setVolume(m_Channel, static_cast<int>(m_Sound->getVolume() * m_Volume * 255.0f));
}

void SoundNode::setPan(float pan)
{
    m_Pan = pan <= m_PanMinValue ? m_PanMinValue : std::min(pan, m_PanMaxValue);
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    // Centred on 128: a product of -1, 0 or 1 becomes 1, 128 or 255.
    if (mixer && m_Sound && m_Channel >= 0)
        mixer->setPan(m_Channel, static_cast<int>(m_Sound->getPan() * m_Pan * 127.0f + 128.0f));
}

std::shared_ptr<Factory> SoundNode::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void SoundNode::_Factory::registerLuaClass(LuaState* state)
{
    if (!ObjectFactory::luaClassExists(state, "GameNode"))
        ObjectFactory::registerLuaClass(state, "GameNode", std::string());
    ObjectFactory::registerLuaClass(state, "SoundNode", "GameNode");
}

SmartPtr<GameNode> SoundNode::_Factory::createFromTable(const LuaVar& table)
{
    SmartPtr<SoundNode> node(new SoundNode());
    node->set(table);
    return node;
}

SmartPtr<GameNode> SoundNode::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<SoundNode> node(new SoundNode());
    // A property that is no PropertyNode casts to null; the sound keys are then skipped and the
    // defaults stay.
    node->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return node;
}

} // namespace VQ2
