/*
 * Decodes a sound into the running mixer and plays it on mixer channels. A Sound holds only a
 * sample id and a weak reference to the mixer that issued it; play and getLengthMs go through
 * ownMixer, which refuses when that mixer is no longer the running one. Loading reads the whole
 * file into memory and passes the bytes to loadMemory.
 */
#include "resources/Sound.h"

#include "platform/audio/AudioMixer.h"
#include "resources/FileArchive.h"
#include "resources/SoundManager.h"
#include "resources/SoundSystem.h"

#include <cmath>

namespace VQ2 {

namespace {

float clampFloat(float value, float low, float high)
{
    return value <= low ? low : value > high ? high : value;
}

} // namespace

Sound::Sound(float volume, float pan, float pitch) : m_Volume(volume), m_Pan(pan), m_Pitch(pitch) {}

Sound::~Sound()
{
    if (m_Sample == kNoAudioSample)
        return;
    // The weak reference no longer locks once the mixer is destroyed, and then there is nothing to
    // free.
    if (std::shared_ptr<AudioMixer> mixer = m_Owner.lock())
        mixer->freeSample(m_Sample);
}

std::shared_ptr<AudioMixer> Sound::ownMixer() const
{
    if (m_Sample == kNoAudioSample)
        return nullptr;
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    // A sample id means something only to the mixer that issued it; a later mixer could use the
    // same id for another sound.
    if (!mixer || mixer != m_Owner.lock())
        return nullptr;
    return mixer;
}

bool Sound::hasSample() const
{
    return static_cast<bool>(ownMixer());
}

int Sound::play(float volume, float pan, float pitch, bool loop)
{
    std::shared_ptr<AudioMixer> mixer = ownMixer();
    if (!mixer)
        return kNoAudioChannel;
    if (volume < 0.0f) {
        SoundManager* manager = SoundSystem::manager();
        volume = manager ? manager->getMusicVolume() : 1.0f;
    } else {
        volume = clampFloat(volume * m_Volume, 0.0f, 1.0f);
    }
    pan = clampFloat(pan * m_Pan, -1.0f, 1.0f);
    pitch *= m_Pitch;

    // Started paused so that loop mode, level, pan and rate are all in place before it sounds.
    const AudioChannelId channel = mixer->play(m_Sample, true);
    if (channel < 0)
        return kNoAudioChannel;
    mixer->setLoop(channel, loop);
    // With all three within 0.001 of neutral (volume 1, pan 0, pitch 1) the new channel keeps the
    // settings the mixer gave it.
    if (std::fabs(volume - 1.0f) > 0.001f || std::fabs(pan) > 0.001f || std::fabs(pitch - 1.0f) > 0.001f) {
        // In double so that a huge pitch cannot overflow before the clamp.
        const double hz = std::trunc(static_cast<double>(mixer->sampleRate(m_Sample)) * pitch);
        const int frequency = hz <= kAudioMinFrequency  ? kAudioMinFrequency
                              : hz > kAudioMaxFrequency ? kAudioMaxFrequency
                                                        : static_cast<int>(hz);
        // Volume maps to 0..255 and pan to 1..255 with 128 as the centre: volume 0.5 gives 127,
        // pan -1 gives 1, pan 1 gives 255.
        mixer->setVolume(channel, static_cast<int>(volume * 255.0f));
        mixer->setPan(channel, static_cast<int>(pan * 127.0f + 128.0f));
        mixer->setFrequency(channel, frequency);
    }
    mixer->setPaused(channel, false);
    return channel;
}

int Sound::load(const std::string& fileName, int archiveMode)
{
    if (!SoundSystem::isRunning())
        return 0;
    if (archiveMode == FileArchive::kModeDefault)
        archiveMode = FileArchive::s_DefaultMode;
    MemoryBuffer buffer;
    if (!FileArchive::readFile(fileName, buffer, archiveMode))
        return -1;
    return loadMemory(buffer.data, static_cast<size_t>(buffer.size));
}

int Sound::loadMemory(const void* data, size_t size)
{
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    if (!mixer)
        return 0;
    // The new sample is decoded before the old one is freed, so data that cannot be decoded leaves
    // the previous sound playable.
    const AudioSampleId sample = mixer->loadSample(data, size);
    if (sample == kNoAudioSample)
        return -2;
    if (std::shared_ptr<AudioMixer> old = m_Owner.lock())
        if (m_Sample != kNoAudioSample)
            old->freeSample(m_Sample);
    m_Sample = sample;
    m_Owner = mixer;
    return 0;
}

uint32_t Sound::getLengthMs() const
{
    std::shared_ptr<AudioMixer> mixer = ownMixer();
    if (!mixer)
        return 0;
    const int rate = mixer->sampleRate(m_Sample);
    if (rate <= 0)
        return 0;
    // Multiplied in 64 bits: 5,000,000 samples times 1000 exceeds 32 bits, and at a rate of 44100
    // gives 113378 ms.
    return static_cast<uint32_t>(static_cast<uint64_t>(mixer->sampleLength(m_Sample)) * 1000u /
                                 static_cast<uint64_t>(rate));
}

} // namespace VQ2
