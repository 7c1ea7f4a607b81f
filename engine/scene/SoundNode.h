#pragma once

#include "platform/audio/AudioTypes.h"
#include "scene/GameNode.h"
#include "scene/ModifierSound.h"
#include "script/Factory.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class LuaVar;
class PropertyNode;
class Sound;

// A scene node that plays a sound for its owner (sound steps of animations, the play scene). It
// limits how often it restarts its sound: once maxUsers plays are running, a further play only
// counts a user unless minStartInterval has passed since the last start. Its tick ends a finished
// play and, when asked, pans the sound by its parent's position on the screen.
class SoundNode : public GameNode, public iModifierSoundNode {
public:
    SoundNode();
    explicit SoundNode(std::shared_ptr<Sound> sound);
    // Stops the last channel.
    ~SoundNode() override;

    // After the node's own keys: "sound" with "section", "looped", "volume", "panning", "pitch"
    // and the retrigger and panning keys (all in lower case); each only when present.
    void loadFromProperties(const PropertyNode* node) override;
    // The same keys from a Lua table (camel case), after the node's own; "sound" may also hold a
    // sound object.
    void set(const LuaVar& table) override;
    void tick(int ms) override;

    // The channel started, or the current one when the retrigger rules held the start back; -1
    // while sound does not run or without a sound.
    int play(float volume, float pan, float pitch, bool loop) override;
    // Drops one user (all with force or forcedStop) and stops the channel with the last.
    bool stop(bool force) override;
    int getLength() const override { return static_cast<int>(getSoundLength()); }
    void setVolume(float volume);
    // Clamped to panMinValue..panMaxValue.
    void setPan(float pan);
    uint32_t getSoundLength() const;

    const std::shared_ptr<Sound>& getSound() const { return m_Sound; }
    void setSound(std::shared_ptr<Sound> sound) { m_Sound = std::move(sound); }
    AudioChannelId getChannel() const { return m_Channel; }
    bool isLooped() const { return m_Looped; }
    int32_t getUsers() const { return m_Users; }
    float getVolume() const { return m_Volume; }
    float getPan() const { return m_Pan; }
    float getPitch() const { return m_Pitch; }
    int32_t getRemaining() const { return m_Remaining; }

    bool m_ScreenPosPanning = false;
    int32_t m_PanMinX = -1; // stored; the panning rule does not use it
    int32_t m_PanMaxX = -1; // stored; the panning rule does not use it
    float m_PanMinValue = -1.0f;
    float m_PanMaxValue = 1.0f;
    bool m_ForcedRestart = false;
    bool m_ForcedStop = false;
    int32_t m_MaxUsers = 1;
    uint32_t m_MinStartInterval = 200;

    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };

private:
    bool parentScreenX(float& screenX) const;

    std::shared_ptr<Sound> m_Sound;
    AudioChannelId m_Channel = kNoAudioChannel;
    bool m_Looped = false;
    int32_t m_Users = 0;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    float m_Pitch = 1.0f;
    int32_t m_Remaining = 0;
};

} // namespace VQ2
