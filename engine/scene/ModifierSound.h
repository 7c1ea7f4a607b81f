#pragma once

#include "resources/iModifierSoundSource.h"
#include "scene/Modifier.h"

namespace VQ2 {

// What the sound step needs of a sound node (a scene node that plays under its own rules).
class iModifierSoundNode {
public:
    virtual ~iModifierSoundNode() = default;
    // The channel started (or still playing), or -1.
    virtual int play(float volume, float pan, float pitch, bool loop) = 0;
    // With force stops at once; otherwise drops one user and stops at the last. True when a
    // channel was stopped.
    virtual bool stop(bool force) = 0;
    virtual int getLength() const = 0;
};

// Plays a sound: once (mode 0), looped (1), once waiting for its end (2), or looped until the
// step is cancelled (3).
class ModifierSound : public Modifier {
public:
    using SoundPtr = std::shared_ptr<iModifierSoundSource>;
    // Finds a loaded sound by name and section; empty when there is none.
    using SoundLookup = std::function<SoundPtr(const std::string& name, const std::string& section)>;

    ModifierSound(const std::string& name, const std::string& section, int mode);
    ModifierSound(SoundPtr sound, int mode);
    ~ModifierSound() override;

    int tick(int ms) override;
    void finish() override;
    void setRemoved(bool removed) override;
    std::string describe() const override;

    // Plays through the node, which also becomes the client. The node must be a sound node.
    void setSoundNode(SmartPtr<GameNode> node);
    bool hasPlayed() const { return m_Played; }

    // The resource manager plugs its sound lookup in here.
    static void setSoundLookup(SoundLookup lookup);
    // The length in milliseconds of the loaded sound of that name; 0 when there is none.
    static int findSoundLength(const std::string& name, const std::string& section);

private:
    bool loops() const { return m_Mode == 1 || m_Mode == 3; }
    void play();
    iModifierSoundNode* soundNode() const;

    SmartPtr<GameNode> m_SoundNode;
    SoundPtr m_Sound;
    bool m_Played = false;
    int m_Mode;
    int m_Remaining = 0;
};

ModifierPtr makeModifierSound(const std::string& name, const std::string& section, int mode);

} // namespace VQ2
