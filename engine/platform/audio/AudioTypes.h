#pragma once
// Handles, limits and error codes shared by the sound layer and its callers.

#include <cstdint>
#include <functional>
#include <string>

namespace VQ2 {

// A loaded sample; 0 is no sample.
using AudioSampleId = int32_t;
// An open stream; 0 is no stream.
using AudioStreamId = int32_t;
// A playing channel; negative means nothing was started. The id carries the slot's generation,
// so an id kept after its sound ended never reaches the sound that reuses the slot.
using AudioChannelId = int32_t;

constexpr AudioSampleId kNoAudioSample = 0;
constexpr AudioStreamId kNoAudioStream = 0;
constexpr AudioChannelId kNoAudioChannel = -1;

constexpr int kAudioOutputRate = 44100;
constexpr int kAudioChannelCount = 32;
constexpr int kAudioMinFrequency = 100;
constexpr int kAudioMaxFrequency = 705600;
constexpr int kAudioVolumeMax = 255;
constexpr int kAudioPanLeft = 0;
constexpr int kAudioPanCentre = 128;
constexpr int kAudioPanRight = 255;

enum class AudioError {
    None,
    NoDevice,       // no audio device opened; the layer runs silent
    NotOpen,        // the mixer is not open
    FileNotFound,   // a file could not be opened
    BadFormat,      // the bytes are neither WAV nor Ogg Vorbis, or are broken
    InvalidHandle,  // a sample, stream or channel id that is unknown or no longer valid
    NoFreeChannel,  // every channel is busy
    InvalidArgument // e.g. a sync point beyond reach or an empty buffer
};

const char* audioErrorText(AudioError error);

// A stream passed one of its sync points. Delivered by AudioMixer::pollEvents on the thread that
// polls, in the order the points were played.
struct AudioSyncEvent {
    AudioStreamId stream = kNoAudioStream;
    int index = 0;      // position of the point in the order it was added
    uint32_t frame = 0; // its offset in sample frames of the stream
    std::string name;   // the name given when it was added
};

using AudioSyncCallback = std::function<void(const AudioSyncEvent&)>;

} // namespace VQ2
