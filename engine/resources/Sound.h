#pragma once

#include "core/BaseObject.h"
#include "core/ToStringable.h"
#include "platform/audio/AudioTypes.h"
#include "resources/iModifierSoundSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class AudioMixer;

// One sound effect held whole in the sound layer, with its own volume, pan and pitch factors that
// every play multiplies with the caller's. Everything does nothing while sound is not running.
class Sound : public BaseObject, public ToStringable, public iModifierSoundSource {
public:
    explicit Sound(float volume = 1.0f, float pan = 1.0f, float pitch = 1.0f);
    // Frees the sample (when the layer that holds it still runs).
    ~Sound() override;

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts the sound on a free channel: the channel, or -1 when nothing started. A negative
    // volume plays at the sound manager's music volume, ignoring the own volume.
    int play(float volume, float pan, float pitch, bool loop) override;
    // Reads the file whole (archive mode 1: the application's default) and decodes it. 0 on
    // success, also while sound is not running (nothing is read then); -1 when the file cannot be
    // read, -2 when it is no sound the layer decodes.
    int load(const std::string& fileName, int archiveMode);
    // From bytes in memory; the same results.
    int loadMemory(const void* data, size_t size);
    // Milliseconds at the sample's own rate; 0 without a sample or while sound is not running.
    uint32_t getLengthMs() const;
    int getLength() const override { return static_cast<int>(getLengthMs()); }

    bool hasSample() const;
    AudioSampleId getSample() const { return m_Sample; }
    float getVolume() const { return m_Volume; }
    float getPan() const { return m_Pan; }
    float getPitch() const { return m_Pitch; }

    std::string toString() const override { return ToStringable::toString(); }

    // The running mixer when it is the one that holds this sound's sample.
    std::shared_ptr<AudioMixer> ownMixer() const;

private:
    AudioSampleId m_Sample = kNoAudioSample;
    // The layer the sample lives in: a later sound manager's layer knows nothing of it.
    std::weak_ptr<AudioMixer> m_Owner;
    float m_Volume;
    float m_Pan;
    float m_Pitch;
};

} // namespace VQ2
