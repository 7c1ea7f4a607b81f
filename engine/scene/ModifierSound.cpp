/*
 * Starts a sound at most once per step and decides from the mode when the step is done. The sound
 * is given directly or found through one lookup shared by all steps, and it goes before a sound
 * node. Both tick() and finish() start it through play(), which ends the step when there is
 * neither. The lookup must be set before a step is built by name, since the constructor asks it
 * just once.
 */
#include "scene/ModifierSound.h"

#include "core/Log.h"
#include "scene/GameNode.h"

namespace VQ2 {

namespace {

// Built on first use, so it can be set at any point of static initialization; it is empty until
// then.
ModifierSound::SoundLookup& soundLookup()
{
    static ModifierSound::SoundLookup lookup;
    return lookup;
}

} // namespace

void ModifierSound::setSoundLookup(SoundLookup lookup)
{
    soundLookup() = std::move(lookup);
}

int ModifierSound::findSoundLength(const std::string& name, const std::string& section)
{
    const SoundLookup& lookup = soundLookup();
    const SoundPtr sound = lookup ? lookup(name, section) : SoundPtr();
    return sound ? sound->getLength() : 0;
}

ModifierSound::ModifierSound(const std::string& name, const std::string& section, int mode) : m_Mode(mode)
{
    const SoundLookup& lookup = soundLookup();
    if (lookup)
        m_Sound = lookup(name, section);
}

ModifierSound::ModifierSound(SoundPtr sound, int mode) : m_Sound(std::move(sound)), m_Mode(mode) {}

ModifierSound::~ModifierSound()
{
    if (m_Mode == 3) {
        if (iModifierSoundNode* node = soundNode())
            node->stop(true);
    }
}

iModifierSoundNode* ModifierSound::soundNode() const
{
    return dynamic_cast<iModifierSoundNode*>(m_SoundNode.get());
}

void ModifierSound::setSoundNode(SmartPtr<GameNode> node)
{
    if (node && !dynamic_cast<iModifierSoundNode*>(node.get())) {
        logMessage("ModifierSound", "setSoundNode: the node plays no sound; it is not used.");
        return;
    }
    m_SoundNode = node;
    setClientNode(node);
}

void ModifierSound::play()
{
    if (m_Played)
        return;
    if (m_Sound) {
        m_Sound->play(1.0f, 0.0f, 1.0f, loops());
        m_Remaining = m_Sound->getLength();
    } else if (iModifierSoundNode* node = soundNode()) {
        node->stop(false);
        node->play(1.0f, 0.0f, 1.0f, loops());
        m_Remaining = node->getLength();
    } else {
        Modifier::finish();
        return;
    }
    m_Played = true;
}

int ModifierSound::tick(int ms)
{
    play();
    if (getIsDone())
        return ms; // nothing to play
    if (m_Mode == 3)
        return -1;
    // Modes other than 2 and 3 do not wait for the sound and hand the whole tick back.
    if (m_Mode != 2) {
        finish();
        return ms;
    }
    // The tick that starts the sound counts too: with a length of 500, ticks of 200 leave 300, 100
    // and -100, and the last returns 100.
    m_Remaining -= ms;
    if (m_Remaining > 0)
        return -1;
    finish();
    return -m_Remaining;
}

void ModifierSound::finish()
{
    if (getIsDone())
        return;
    Modifier::finish();
    // A step finished before its first tick still starts its sound here; after one, m_Played makes
    // this do nothing.
    play();
}

void ModifierSound::setRemoved(bool removed)
{
    if (removed && m_Mode == 3) {
        if (iModifierSoundNode* node = soundNode())
            node->stop(true);
    }
    Modifier::setRemoved(removed);
}

std::string ModifierSound::describe() const
{
    std::string text = Modifier::describe();
    if (!isRemoved())
        text += "Sound: <" + (m_Sound ? m_Sound->toString() : std::string("NULL")) + ">";
    return text;
}

ModifierPtr makeModifierSound(const std::string& name, const std::string& section, int mode)
{
    return std::make_shared<ModifierSound>(name, section, mode);
}

} // namespace VQ2
