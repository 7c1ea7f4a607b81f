#pragma once

#include "core/BaseObject.h"
#include "core/VQVector.h"
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class AudioMixer;

// One piece of music or other long sound, decoded by the sound layer while it plays. It carries
// its file, own volume and pan, the fade state the sound manager drives, and its sync points;
// the sound manager opens, plays and closes it.
class SoundStream : public BaseObject {
public:
    SoundStream() = default;
    // Closes the layer's stream.
    ~SoundStream() override;

    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Reads the sync points from syncPointsFile (a property file whose root holds a vector
    // "SyncPoints" of nodes with a "value"); an unreadable file gives none. Always true.
    bool loadSyncPoints();

    // --- the layer's stream (used by the sound manager)
    // A handle of a sound layer that has since stopped counts as closed.
    bool isOpen() const { return handle != kNoAudioStream && !m_Owner.expired(); }
    // Opens fileName (a plain file in the data folder), looping or once, adding the sync points
    // when asked. False when sound is not running or the file does not open.
    bool open(bool loop, bool addSyncPoints);
    // Plays on a free channel (the channel it already plays on, when it plays); the channel.
    AudioChannelId play();
    // Stops and closes the layer's stream: handle empty, channel -1. False when it was not open.
    bool stopAndClose();
    // The running mixer when it is the one that holds this stream.
    std::shared_ptr<AudioMixer> ownMixer() const;
    // The length of the open stream in milliseconds; 0 when it is not open or its length is not
    // known.
    int32_t lengthMs() const;

    AudioStreamId handle = kNoAudioStream;
    AudioChannelId channel = kNoAudioChannel;
    float volume = 1.0f;
    float pan = 0.0f;
    float fadeVolume = 1.0f;
    float fadeTarget = 1.0f;
    float fadeStep = 0.0f;
    std::string fileName;
    // The name of the resource that describes the stream; empty for a stream made otherwise.
    std::string name;
    std::string syncPointsFile;
    VQVector<int32_t> syncPoints;

private:
    std::weak_ptr<AudioMixer> m_Owner;
};

} // namespace VQ2
