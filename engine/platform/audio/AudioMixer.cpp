/*
 * Mixes samples and streams from a fixed set of channels into 16-bit stereo, for an SDL device, a
 * silent clock or a caller that renders by hand. Samples play straight from memory; a stream is
 * decoded by feedStream into its ring, from which mixChannel takes frames, resamples them and
 * queues the sync events that pollEvents delivers later. Callers hold ids that carry a generation,
 * so an id stops matching once its slot moves on. A stream's decoderLock is taken before the
 * mixer's m_Lock, never after it, and decoding runs without m_Lock so that the device callback is
 * not kept waiting.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/Platform.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFrameRing.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace VQ2 {

namespace {

// About three quarters of a second of decoded stream ahead of the mixer.
constexpr size_t kStreamRingFrames = 32768;
// Loop restarts a stream may have queued ahead of the mixer (matters for very short loops only).
constexpr size_t kLoopMarks = 64;
constexpr size_t kFeedChunk = 4096;
// Frames decoded at once after opening or seeking, a quarter of the ring; later feeding fills the
// rest.
constexpr size_t kPrefillFrames = 8192;
// The accumulator and the silent buffer are sized for this many frames, so longer requests are cut
// into blocks of it.
constexpr size_t kMixBlock = 4096;
constexpr size_t kEventCapacity = 256;
// Asked of SDL as the device buffer, and also the block length of render, which feeds the streams
// before each block.
constexpr int kDeviceBufferFrames = 1024;
// The pause between two feeding rounds, short against what a full ring holds, so a late round is
// seldom heard.
constexpr int kFeederIntervalMs = 5;

constexpr int kChannelIndexBits = 5;
// 26 bits of generation above 5 bits of slot make 31, which keeps the sign bit clear: a valid
// channel id is not negative.
constexpr uint32_t kChannelGenerationMask = 0x3FFFFFF;
constexpr int kSlotIndexBits = 16;
constexpr uint32_t kSlotIndexMask = 0xFFFF;
// 15 bits above the 16 of the index, again leaving the sign bit clear.
constexpr uint32_t kSlotGenerationMask = 0x7FFF;

static_assert((1 << kChannelIndexBits) == kAudioChannelCount, "channel ids hold the slot in their low bits");

// The index is stored plus one, so an id is never 0. Index 2 with generation 1 gives 65536 + 3 =
// 65539.
int32_t makeSlotId(size_t index, uint32_t generation)
{
    return static_cast<int32_t>(((generation & kSlotGenerationMask) << kSlotIndexBits) | (index + 1));
}

// Undoes makeSlotId: 65539 gives index 3 - 1 = 2 and generation 1. Ids that makeSlotId cannot
// produce are refused before the subtraction could wrap; whether the slot exists and the
// generation matches is for the caller to check.
bool splitSlotId(int32_t id, size_t& index, uint32_t& generation)
{
    if (id <= 0 || (static_cast<uint32_t>(id) & kSlotIndexMask) == 0)
        return false;
    index = (static_cast<uint32_t>(id) & kSlotIndexMask) - 1;
    generation = static_cast<uint32_t>(id) >> kSlotIndexBits;
    return true;
}

int clampInt(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

} // namespace

const char* audioErrorText(AudioError error)
{
    switch (error) {
    case AudioError::None:
        return "No error.";
    case AudioError::NoDevice:
        return "No audio device could be opened; sound is silent.";
    case AudioError::NotOpen:
        return "The sound layer is not open.";
    case AudioError::FileNotFound:
        return "The sound file could not be opened.";
    case AudioError::BadFormat:
        return "The sound data is not a WAV or Ogg Vorbis sound, or it is damaged.";
    case AudioError::InvalidHandle:
        return "The sample, stream or channel is unknown or no longer valid.";
    case AudioError::NoFreeChannel:
        return "Every channel is busy.";
    case AudioError::InvalidArgument:
        return "An argument is out of range.";
    }
    return "Unknown error.";
}

// One open stream, shared by three parties: the feeder, the mixer and the calling thread. Its
// fields are grouped by what guards them, and a new field belongs in the group of the lock its
// users hold. The ring, the marks and endAt are used without a common lock and rely on the order
// in which their atomics are stored.
struct AudioMixer::Stream {
    struct SyncPoint {
        uint32_t frame;
        std::string name;
    };

    Stream() : ring(kStreamRingFrames) {}

    // Feeder side, under decoderLock.
    std::mutex decoderLock;
    std::unique_ptr<AudioDecoder> decoder;
    // Zero right after a rewind. feedStream uses it to tell a loop that has reached its end from a
    // source that yields nothing at all.
    uint64_t decodedSinceLoopStart = 0;

    // Between feeder and mixer, lock-free.
    AudioFrameRing ring;
    uint64_t loopMarks[kLoopMarks] = {}; // ring counts at which the stream starts again from frame 0
    // These counters guard the plain loopMarks array: the feeder fills an entry before raising the
    // written count, and the mixer is done with it before raising the read count. Both only grow
    // until a seek, so their difference is the number of marks waiting.
    std::atomic<uint64_t> loopMarksWritten{0};
    std::atomic<uint64_t> loopMarksRead{0};
    std::atomic<int64_t> endAt{-1}; // ring count where a one-shot stream ends

    // Fixed at opening.
    AudioStreamId id = kNoAudioStream;
    bool loop = false;
    int rate = 0;
    int64_t totalFrames = -1;

    // Under the mixer lock.
    AudioChannelId channel = kNoAudioChannel;
    uint64_t playFrame = 0; // frames of the current loop handed to the mixer
    // Set when the sound has run out by itself, not when it was stopped; playStream then rewinds
    // before playing.
    bool ended = false;
    std::vector<SyncPoint> points; // in the order added
    std::vector<int> byFrame;      // indices of points in order of position
    size_t nextPoint = 0;          // first entry of byFrame not yet passed in this loop
    bool wantsEvents = false;
    AudioSyncCallback callback;

    // Finds the first point at or after playFrame, the next frame to be heard. With points at 50,
    // 100 and 200 and playFrame at 100, the cursor rests on 100, which is still to come. Needed
    // whenever the position jumps or the order of points changes.
    void placeCursor()
    {
        nextPoint = 0;
        while (nextPoint < byFrame.size() && points[static_cast<size_t>(byFrame[nextPoint])].frame < playFrame)
            ++nextPoint;
    }
};

// The slot outlives its stream: closing empties it and raises the generation, so ids given out
// earlier fail to match when the slot is used again.
struct AudioMixer::StreamSlot {
    uint32_t generation = 1;
    std::shared_ptr<Stream> stream;
};

struct AudioMixer::SampleSlot {
    uint32_t generation = 1;
    std::shared_ptr<AudioSampleData> data;
    bool loop = false;
};

// One voice, playing either a sample or a stream; the other pointer is null. Both are plain
// pointers, so freeSample, closeStream and clearAll end the channel before they let go of the data
// behind it.
struct AudioMixer::Channel {
    uint32_t generation = 0;
    bool active = false;
    bool paused = false;
    bool loop = false;
    bool absolute = false;
    int volume = kAudioVolumeMax;
    int pan = kAudioPanCentre;
    int frequency = kAudioOutputRate;

    // Sample playback.
    const AudioSampleData* sample = nullptr;
    // The position is split into a whole frame and a fraction below 1, so that a long sound does
    // not cost the fraction its precision.
    uint64_t index = 0;
    double frac = 0.0;

    // Stream playback: interpolating between frames a and b of the ring.
    Stream* stream = nullptr;
    float a[2] = {0, 0};
    float b[2] = {0, 0};
    // False until `a` holds a first frame; a seek clears it, so that the frames from before the
    // seek are not blended with the new ones.
    bool primed = false;
    // True when `b` has moved into `a` and its successor has not been fetched yet. It survives an
    // underrun, which is how the next block knows what to fetch.
    bool nextPending = false;
    bool bRestarts = false; // b is frame 0 of a new loop
    // Set when the ring has given its last frame and `b` is silence. The channel lives on until
    // the last real frame has faded into it.
    bool atEnd = false;

    // Generation 3 in slot 7 gives 3 * 32 + 7 = 103. channelLocked takes it apart the same way.
    AudioChannelId id(size_t slot) const
    {
        return static_cast<AudioChannelId>(((generation & kChannelGenerationMask) << kChannelIndexBits) | slot);
    }
};

AudioMixer::AudioMixer() : m_Channels(new Channel[kAudioChannelCount])
{
    // The event queue and the buffers get their full size here, because the mixing code runs in
    // the audio callback and must not allocate.
    m_Events.resize(kEventCapacity);
    m_Accumulator.resize(kMixBlock * 2);
    m_SilentBuffer.resize(kMixBlock * 2);
}

// The feeder thread and the device callback both use this object, so they have to be stopped
// before its members go.
AudioMixer::~AudioMixer()
{
    close();
}

// Returns false when no device opens, yet the mixer is usable then: in Silent mode pollEvents
// moves time on, so streams still advance, end and raise sync events. Whatever was open before is
// closed first, with its samples and streams.
bool AudioMixer::open()
{
    close();
    m_LastError = AudioError::None;
    m_DeviceError.clear();
    m_DeviceBufferFrames = 0;
    if (Platform::initSDL(SDL_INIT_AUDIO)) {
        SDL_AudioSpec want{};
        want.freq = kAudioOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kDeviceBufferFrames;
        want.callback = &AudioMixer::deviceCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts if the hardware differs, so the callback always gets this format.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_Device != 0) {
            m_DeviceBufferFrames = have.samples;
            m_Mode = AudioOutputMode::Device;
            // SDL opens a device paused, so the feeder is running before the first callback can
            // ask for sound.
            startFeeder();
            SDL_PauseAudioDevice(m_Device, 0);
            return true;
        }
        // The message is taken before quitSDL makes further SDL calls. quitSDL balances the
        // initSDL above, so close has no SDL work to do in Silent mode.
        m_DeviceError = SDL_GetError();
        Platform::quitSDL(SDL_INIT_AUDIO);
    } else {
        m_DeviceError = SDL_GetError();
    }
    m_Mode = AudioOutputMode::Silent;
    m_SilentClockStart = Platform::milliseconds();
    m_SilentFramesDone = 0;
    fail(AudioError::NoDevice);
    return false;
}

void AudioMixer::openManual()
{
    close();
    m_LastError = AudioError::None;
    m_Mode = AudioOutputMode::Manual;
}

// The order matters: first the callback ends, then the feeder thread, and only then are the
// samples and streams they use released. Calling it again when closed does nothing.
void AudioMixer::close()
{
    if (m_Mode == AudioOutputMode::Closed)
        return;
    if (m_Mode == AudioOutputMode::Device) {
        SDL_CloseAudioDevice(m_Device); // waits for a running callback
        m_Device = 0;
        Platform::quitSDL(SDL_INIT_AUDIO);
        stopFeeder();
    }
    clearAll();
    m_Mode = AudioOutputMode::Closed;
}

void AudioMixer::clearAll()
{
    // The slots are swapped into these vectors under the lock. Channels are reset first, as they
    // point into the data, and the vectors are destroyed after the lock is gone.
    std::vector<SampleSlot> samples;
    std::vector<StreamSlot> streams;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (int i = 0; i < kAudioChannelCount; ++i)
            m_Channels[i] = Channel{};
        samples.swap(m_Samples);
        streams.swap(m_Streams);
        m_EventHead = 0;
        m_EventCount = 0;
        m_DroppedEvents = 0;
        m_EffectsMaster = kAudioVolumeMax;
    }
    // Freed outside the lock: callbacks' captures may call back in.
}

// How long a full device buffer takes to play: 1024 frames at an output rate of 44,100 Hz would be
// about 23 ms.
double AudioMixer::outputLatencyMs() const
{
    return m_DeviceBufferFrames * 1000.0 / kAudioOutputRate;
}

// ---------------------------------------------------------------------------------------------
// Look-ups (mixer lock held)

AudioMixer::Channel* AudioMixer::channelLocked(AudioChannelId id)
{
    if (id < 0)
        return nullptr;
    // The channel count is a power of two, so the mask yields a slot inside the array for every
    // id. An id whose channel has ended, or has since been taken by another sound, is turned away
    // by the test below.
    Channel& channel = m_Channels[static_cast<uint32_t>(id) & (kAudioChannelCount - 1)];
    if (!channel.active ||
        (channel.generation & kChannelGenerationMask) != (static_cast<uint32_t>(id) >> kChannelIndexBits))
        return nullptr;
    return &channel;
}

const AudioMixer::Channel* AudioMixer::channelLocked(AudioChannelId id) const
{
    return const_cast<AudioMixer*>(this)->channelLocked(id);
}

// Null for an id that is malformed, freed or from an earlier use of the slot. The pointer goes
// into m_Samples, which may reallocate when a sample is added, so it is good only while the lock
// is held.
AudioMixer::SampleSlot* AudioMixer::sampleLocked(AudioSampleId id)
{
    size_t index;
    uint32_t generation;
    if (!splitSlotId(id, index, generation) || index >= m_Samples.size())
        return nullptr;
    SampleSlot& slot = m_Samples[index];
    if (!slot.data || (slot.generation & kSlotGenerationMask) != generation)
        return nullptr;
    return &slot;
}

const AudioMixer::SampleSlot* AudioMixer::sampleLocked(AudioSampleId id) const
{
    return const_cast<AudioMixer*>(this)->sampleLocked(id);
}

std::shared_ptr<AudioMixer::Stream> AudioMixer::streamLocked(AudioStreamId id) const
{
    // Hands out a shared pointer so that callers can release the mixer lock, wait for the decoder
    // lock and still have a live stream, even if closeStream runs in between.
    size_t index;
    uint32_t generation;
    if (!splitSlotId(id, index, generation) || index >= m_Streams.size())
        return nullptr;
    const StreamSlot& slot = m_Streams[index];
    if (!slot.stream || (slot.generation & kSlotGenerationMask) != generation)
        return nullptr;
    return slot.stream;
}

// ---------------------------------------------------------------------------------------------
// Samples

namespace {

constexpr size_t kNoSlot = static_cast<size_t>(-1);

// The first slot not in use, or a new one at the end; kNoSlot once ids would run out.
template <typename Slots, typename InUse> size_t takeFreeSlot(Slots& slots, InUse inUse)
{
    size_t index = 0;
    while (index < slots.size() && inUse(slots[index]))
        ++index;
    if (index == slots.size()) {
        // The last index allowed is 65534, stored in an id as 65535; one more would spill into the
        // generation bits.
        if (index >= kSlotIndexMask)
            return kNoSlot;
        // Growing may move the slots, but not the sample and stream objects, which the slots hold
        // by pointer; what playing channels point to stays put.
        slots.emplace_back();
    }
    return index;
}

} // namespace

AudioSampleId AudioMixer::addSample(std::unique_ptr<AudioSampleData> data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const size_t index = takeFreeSlot(m_Samples, [](const SampleSlot& slot) { return slot.data != nullptr; });
    if (index == kNoSlot) {
        fail(AudioError::InvalidArgument);
        return kNoAudioSample;
    }
    SampleSlot& slot = m_Samples[index];
    slot.data = std::move(data);
    // A reused slot still carries the loop flag of its former sample.
    slot.loop = false;
    return makeSlotId(index, slot.generation);
}

AudioSampleId AudioMixer::loadSample(const void* data, size_t size)
{
    if (!isOpen()) {
        fail(AudioError::NotOpen);
        return kNoAudioSample;
    }
    AudioError error = AudioError::None;
    // Decoded before addSample takes the lock, so a long sound does not hold up the mixer.
    std::unique_ptr<AudioSampleData> sample = decodeSample(data, size, &error);
    if (!sample) {
        fail(error);
        return kNoAudioSample;
    }
    return addSample(std::move(sample));
}

AudioSampleId AudioMixer::loadSampleFile(const std::string& path)
{
    if (!isOpen()) {
        fail(AudioError::NotOpen);
        return kNoAudioSample;
    }
    SDL_RWops* file = openAudioFile(path);
    if (!file) {
        fail(AudioError::FileNotFound);
        return kNoAudioSample;
    }
    std::vector<uint8_t> bytes;
    const Sint64 size = SDL_RWsize(file);
    // A source of unknown or zero size, a file of INT32_MAX bytes or more, and a short read all
    // leave `bytes` empty and end as BadFormat.
    if (size > 0 && size < INT32_MAX) {
        bytes.resize(static_cast<size_t>(size));
        if (SDL_RWread(file, bytes.data(), 1, bytes.size()) != bytes.size())
            bytes.clear();
    }
    SDL_RWclose(file);
    if (bytes.empty()) {
        fail(AudioError::BadFormat);
        return kNoAudioSample;
    }
    return loadSample(bytes.data(), bytes.size());
}

// Channels playing the sample are ended under the same lock that takes the data out of the slot,
// so the mixer cannot meet a dangling pointer. `data` is declared outside the locked block, which
// puts the release of the memory after the unlock.
bool AudioMixer::freeSample(AudioSampleId id)
{
    std::shared_ptr<AudioSampleData> data;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        SampleSlot* slot = sampleLocked(id);
        if (!slot) {
            fail(AudioError::InvalidHandle);
            return false;
        }
        for (int i = 0; i < kAudioChannelCount; ++i)
            if (m_Channels[i].active && m_Channels[i].sample == slot->data.get())
                endChannelLocked(m_Channels[i]);
        data.swap(slot->data);
        slot->generation = (slot->generation + 1) & kSlotGenerationMask;
    }
    return true;
}

// The flag is copied into a channel by play, so a change here reaches later plays only; setLoop
// changes a sample that is already sounding.
bool AudioMixer::setSampleLoop(AudioSampleId id, bool loop)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    SampleSlot* slot = sampleLocked(id);
    if (!slot) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    slot->loop = loop;
    return true;
}

uint32_t AudioMixer::sampleLength(AudioSampleId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const SampleSlot* slot = sampleLocked(id);
    return slot ? slot->data->frames : 0;
}

// Counts the decoded floats of the samples; the rings of the streams are not included.
size_t AudioMixer::sampleBytes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t bytes = 0;
    for (const SampleSlot& slot : m_Samples)
        if (slot.data)
            bytes += slot.data->samples.size() * sizeof(float);
    return bytes;
}

int AudioMixer::sampleRate(AudioSampleId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const SampleSlot* slot = sampleLocked(id);
    return slot ? slot->data->rate : 0;
}

int AudioMixer::sampleChannels(AudioSampleId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const SampleSlot* slot = sampleLocked(id);
    return slot ? slot->data->channels : 0;
}

// ---------------------------------------------------------------------------------------------
// Channels

AudioChannelId AudioMixer::play(AudioSampleId id, bool paused)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    SampleSlot* slot = sampleLocked(id);
    if (!slot) {
        // When the mixer is closed the slot list is empty, so the look-up fails then too; the mode
        // decides which of the two errors is told.
        fail(isOpen() ? AudioError::InvalidHandle : AudioError::NotOpen);
        return kNoAudioChannel;
    }
    for (int i = 0; i < kAudioChannelCount; ++i) {
        Channel& channel = m_Channels[i];
        if (channel.active)
            continue;
        // The generation is carried over the reset and raised, so ids of sounds that used this
        // channel earlier do not match the new one.
        const uint32_t generation = channel.generation + 1;
        channel = Channel{};
        channel.generation = generation;
        channel.active = true;
        channel.paused = paused;
        channel.loop = slot->loop;
        channel.frequency = clampInt(slot->data->rate, kAudioMinFrequency, kAudioMaxFrequency);
        channel.sample = slot->data.get();
        return channel.id(static_cast<size_t>(i));
    }
    fail(AudioError::NoFreeChannel);
    return kNoAudioChannel;
}

// Frees the channel for the next play and keeps its generation, which play and playStream count on
// from. A stream is marked as ended only if atEnd was set, which tells a natural end from a stop.
// The channel is blank afterwards, so callers must not go on using its sample or stream pointer.
void AudioMixer::endChannelLocked(Channel& channel)
{
    if (channel.stream) {
        channel.stream->channel = kNoAudioChannel;
        if (channel.atEnd)
            channel.stream->ended = true;
    }
    const uint32_t generation = channel.generation;
    channel = Channel{};
    channel.generation = generation;
}

// A sample's channel is ended on the spot. A stream must also be rewound, which needs its decoder
// lock, so only its id is taken here and stopStream is called once the mixer lock is free. If the
// stream ends on its own in between, the result is false.
bool AudioMixer::stop(AudioChannelId id)
{
    AudioStreamId stream = kNoAudioStream;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Channel* channel = channelLocked(id);
        if (!channel) {
            fail(AudioError::InvalidHandle);
            return false;
        }
        if (!channel->stream) {
            endChannelLocked(*channel);
            return true;
        }
        stream = channel->stream->id;
    }
    return stopStream(stream);
}

// As in stop, the streams are only noted under the lock and stopped after it, to keep the order of
// the two locks.
void AudioMixer::stopAll()
{
    std::vector<AudioStreamId> streams;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (int i = 0; i < kAudioChannelCount; ++i) {
            Channel& channel = m_Channels[i];
            if (!channel.active)
                continue;
            if (channel.stream)
                streams.push_back(channel.stream->id);
            else
                endChannelLocked(channel);
        }
    }
    for (AudioStreamId stream : streams)
        stopStream(stream);
}

// Runs `edit` on a live channel under the lock. An edit that returns false is reported as
// InvalidHandle, just like an unknown id; setLoop uses this to refuse streams.
template <typename Edit> bool AudioMixer::editChannel(AudioChannelId id, Edit&& edit)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Channel* channel = channelLocked(id);
    if (!channel || !edit(*channel)) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    return true;
}

// `missing` is what the caller gets for a channel that has ended, such as -1 for a volume, where 0
// is a real value.
template <typename T, typename Read> T AudioMixer::readChannel(AudioChannelId id, T missing, Read&& read) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Channel* channel = channelLocked(id);
    return channel ? read(*channel) : missing;
}

bool AudioMixer::setPaused(AudioChannelId id, bool paused)
{
    return editChannel(id, [&](Channel& c) {
        c.paused = paused;
        return true;
    });
}

// The absolute flag is set along with the volume, so the latest of setVolume and setVolumeAbsolute
// decides whether the effects master applies.
bool AudioMixer::setChannelVolume(AudioChannelId id, int volume, bool absolute)
{
    return editChannel(id, [&](Channel& c) {
        c.volume = clampInt(volume, 0, kAudioVolumeMax);
        c.absolute = absolute;
        return true;
    });
}

bool AudioMixer::setVolume(AudioChannelId id, int volume)
{
    return setChannelVolume(id, volume, false);
}

bool AudioMixer::setVolumeAbsolute(AudioChannelId id, int volume)
{
    return setChannelVolume(id, volume, true);
}

bool AudioMixer::setPan(AudioChannelId id, int pan)
{
    return editChannel(id, [&](Channel& c) {
        c.pan = clampInt(pan, kAudioPanLeft, kAudioPanRight);
        return true;
    });
}

bool AudioMixer::setFrequency(AudioChannelId id, int hz)
{
    return editChannel(id, [&](Channel& c) {
        c.frequency = clampInt(hz, kAudioMinFrequency, kAudioMaxFrequency);
        return true;
    });
}

bool AudioMixer::setLoop(AudioChannelId id, bool loop)
{
    return editChannel(id, [&](Channel& c) {
        // A stream's looping is fixed at opening, because the feeder has already decoded past the
        // loop point.
        if (c.stream)
            return false;
        c.loop = loop;
        return true;
    });
}

// True for a paused channel as well: it asks only whether the id still owns a channel.
bool AudioMixer::isPlaying(AudioChannelId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return channelLocked(id) != nullptr;
}

bool AudioMixer::isPaused(AudioChannelId id) const
{
    return readChannel(id, false, [](const Channel& c) { return c.paused; });
}

int AudioMixer::volume(AudioChannelId id) const
{
    return readChannel(id, -1, [](const Channel& c) { return c.volume; });
}

int AudioMixer::pan(AudioChannelId id) const
{
    return readChannel(id, -1, [](const Channel& c) { return c.pan; });
}

int AudioMixer::frequency(AudioChannelId id) const
{
    return readChannel(id, 0, [](const Channel& c) { return c.frequency; });
}

int AudioMixer::playingChannels() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int count = 0;
    for (int i = 0; i < kAudioChannelCount; ++i)
        count += m_Channels[i].active ? 1 : 0;
    return count;
}

// Scales the channels whose volume is not absolute, streams among them, and takes effect with the
// next block mixed.
void AudioMixer::setEffectsMasterVolume(int volume)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_EffectsMaster = clampInt(volume, 0, kAudioVolumeMax);
}

int AudioMixer::effectsMasterVolume() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_EffectsMaster;
}

// ---------------------------------------------------------------------------------------------
// Streams

AudioStreamId AudioMixer::addStream(std::unique_ptr<AudioDecoder> decoder, bool loop)
{
    auto stream = std::make_shared<Stream>();
    stream->loop = loop;
    stream->rate = decoder->rate();
    stream->totalFrames = decoder->totalFrames();
    stream->decoder = std::move(decoder);
    {
        // Decoded ahead before anyone can play it, so the first buffer is never empty; the rest
        // follows from the feeder (or from render without a device).
        std::lock_guard<std::mutex> decoding(stream->decoderLock);
        feedStream(*stream, kPrefillFrames);
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    const size_t index = takeFreeSlot(m_Streams, [](const StreamSlot& slot) { return slot.stream != nullptr; });
    if (index == kNoSlot) {
        fail(AudioError::InvalidArgument);
        return kNoAudioStream;
    }
    StreamSlot& slot = m_Streams[index];
    // The id is made only now, because it depends on the slot. The stream was unreachable for
    // other threads until this point, so its earlier setup needed no mixer lock.
    stream->id = makeSlotId(index, slot.generation);
    slot.stream = std::move(stream);
    return slot.stream->id;
}

AudioStreamId AudioMixer::openStream(const std::string& path, bool loop)
{
    if (!isOpen()) {
        fail(AudioError::NotOpen);
        return kNoAudioStream;
    }
    AudioError error = AudioError::None;
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(path, &error);
    if (!decoder) {
        fail(error);
        return kNoAudioStream;
    }
    return addStream(std::move(decoder), loop);
}

AudioStreamId AudioMixer::openStreamMemory(const void* data, size_t size, bool loop)
{
    if (!isOpen()) {
        fail(AudioError::NotOpen);
        return kNoAudioStream;
    }
    if (!data || size == 0) {
        fail(AudioError::InvalidArgument);
        return kNoAudioStream;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    AudioError error = AudioError::None;
    // The decoder gets its own copy of the bytes, so the caller may release `data` after the call.
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openMemory(std::vector<uint8_t>(bytes, bytes + size), &error);
    if (!decoder) {
        fail(error);
        return kNoAudioStream;
    }
    return addStream(std::move(decoder), loop);
}

// The channel is ended before the slot lets go of the stream, since it holds a plain pointer to
// it. The stream and its callback are moved to variables declared before the lock, so that their
// destructors, which may run code of the callback's owner, come after the unlock.
bool AudioMixer::closeStream(AudioStreamId id)
{
    std::shared_ptr<Stream> stream;
    AudioSyncCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        size_t index;
        uint32_t generation;
        stream = streamLocked(id);
        if (!stream || !splitSlotId(id, index, generation)) {
            fail(AudioError::InvalidHandle);
            return false;
        }
        if (Channel* channel = channelLocked(stream->channel))
            endChannelLocked(*channel);
        callback.swap(stream->callback);
        stream->wantsEvents = false;
        m_Streams[index].stream.reset();
        m_Streams[index].generation = (m_Streams[index].generation + 1) & kSlotGenerationMask;
    }
    // The feeder may still hold the stream for a moment; the last holder frees it.
    return true;
}

// The caller holds the stream's decoderLock and must not hold the mixer lock, which is taken here.
// On failure the ring and the playing position are left as they were.
bool AudioMixer::seekStreamLocked(Stream& stream, uint64_t frame)
{
    if (stream.totalFrames >= 0 && frame > static_cast<uint64_t>(stream.totalFrames))
        return false;
    if (!stream.decoder->seek(frame))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The decoder lock keeps the feeder away and the mixer lock the mixer, so both ends of the
        // ring can go back to zero. Marks and endAt are ring counts and lose their meaning with
        // the reset, so they are cleared in the same step.
        stream.ring.reset();
        stream.loopMarksRead = 0;
        stream.loopMarksWritten = 0;
        stream.endAt = -1;
        stream.playFrame = frame;
        stream.ended = false;
        stream.placeCursor();
        if (Channel* channel = channelLocked(stream.channel)) {
            // The channel keeps its id, volume and pause state and starts afresh from the first
            // frame in the ring. Until the prefill below has run it finds the ring empty and adds
            // silence.
            channel->primed = false;
            channel->nextPending = false;
            channel->atEnd = false;
            channel->frac = 0.0;
        }
    }
    // Counted as if all frames before this one had been decoded, so a looping stream sought
    // exactly to its end still wraps instead of being taken for empty.
    stream.decodedSinceLoopStart = frame;
    feedStream(stream, kPrefillFrames);
    return true;
}

// Starts from wherever the stream stands: frame 0 after opening or stopping, or the target of an
// earlier setStreamTime. A stream that is already playing keeps its channel, and `paused` is then
// ignored.
AudioChannelId AudioMixer::playStream(AudioStreamId id, bool paused)
{
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        stream = streamLocked(id);
    }
    if (!stream) {
        fail(isOpen() ? AudioError::InvalidHandle : AudioError::NotOpen);
        return kNoAudioChannel;
    }
    std::lock_guard<std::mutex> decoding(stream->decoderLock);
    bool ended;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ended = stream->ended;
    }
    // A stream that has run out has an empty ring and a set endAt, so without the rewind the new
    // channel would end at once.
    if (ended && !seekStreamLocked(*stream, 0)) {
        fail(AudioError::BadFormat);
        return kNoAudioChannel;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (channelLocked(stream->channel))
        return stream->channel;
    for (int i = 0; i < kAudioChannelCount; ++i) {
        Channel& channel = m_Channels[i];
        if (channel.active)
            continue;
        const uint32_t generation = channel.generation + 1;
        channel = Channel{};
        channel.generation = generation;
        channel.active = true;
        channel.paused = paused;
        channel.frequency = clampInt(stream->rate, kAudioMinFrequency, kAudioMaxFrequency);
        channel.stream = stream.get();
        stream->channel = channel.id(static_cast<size_t>(i));
        return stream->channel;
    }
    fail(AudioError::NoFreeChannel);
    return kNoAudioChannel;
}

// Ends the channel and rewinds, so that the next play starts from the top. The rewind also happens
// when nothing was playing; the result tells only whether a channel was stopped.
bool AudioMixer::stopStream(AudioStreamId id)
{
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        stream = streamLocked(id);
    }
    if (!stream) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    std::lock_guard<std::mutex> decoding(stream->decoderLock);
    bool wasPlaying = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (Channel* channel = channelLocked(stream->channel)) {
            endChannelLocked(*channel);
            wasPlaying = true;
        }
    }
    // Comes after the channel has ended, so none of the rewound frames are heard. It also clears
    // `ended`, which endChannelLocked may just have set.
    seekStreamLocked(*stream, 0);
    return wasPlaying;
}

AudioChannelId AudioMixer::streamChannel(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    return stream && channelLocked(stream->channel) ? stream->channel : kNoAudioChannel;
}

bool AudioMixer::setStreamTime(AudioStreamId id, uint32_t ms)
{
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        stream = streamLocked(id);
    }
    if (!stream) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    std::lock_guard<std::mutex> decoding(stream->decoderLock);
    // 1500 ms at 22,050 Hz is frame 33,075. The product is taken in 64 bits, as 200,000 ms at
    // 44,100 Hz already exceeds 32.
    const uint64_t frame = static_cast<uint64_t>(ms) * static_cast<uint64_t>(stream->rate) / 1000;
    if (!seekStreamLocked(*stream, frame)) {
        fail(AudioError::InvalidArgument);
        return false;
    }
    return true;
}

// playFrame returns to 0 with each loop, so this is the time within the current loop. It counts
// frames the mixer has taken, which the listener hears only after the device buffer.
uint32_t AudioMixer::streamTime(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    if (!stream || stream->rate <= 0)
        return 0;
    return static_cast<uint32_t>(stream->playFrame * 1000 / static_cast<uint64_t>(stream->rate));
}

// 0 stands for a length the format does not tell as well as for an unknown stream.
uint32_t AudioMixer::streamLength(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    if (!stream || stream->rate <= 0 || stream->totalFrames < 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(stream->totalFrames) * 1000 /
                                 static_cast<uint64_t>(stream->rate));
}

uint64_t AudioMixer::streamFramePosition(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    return stream ? stream->playFrame : 0;
}

int AudioMixer::streamRate(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    return stream ? stream->rate : 0;
}

bool AudioMixer::streamEnded(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    return stream && stream->ended;
}

bool AudioMixer::addSyncPoint(AudioStreamId id, uint32_t frame, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    if (!stream) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    stream->points.push_back({frame, name});
    stream->byFrame.push_back(static_cast<int>(stream->points.size() - 1));
    const auto& points = stream->points;
    // byFrame is sorted rather than the points, so a point keeps the index its events report. The
    // sort is stable: points on the same frame fire in the order they were added.
    std::stable_sort(stream->byFrame.begin(), stream->byFrame.end(), [&points](int left, int right) {
        return points[static_cast<size_t>(left)].frame < points[static_cast<size_t>(right)].frame;
    });
    // The new entry may have shifted the others, so the cursor is set again; a point behind the
    // current position waits for the next loop.
    stream->placeCursor();
    return true;
}

bool AudioMixer::clearSyncPoints(AudioStreamId id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    if (!stream) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    stream->points.clear();
    stream->byFrame.clear();
    stream->nextPoint = 0;
    return true;
}

int AudioMixer::syncPointCount(AudioStreamId id) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    return stream ? static_cast<int>(stream->points.size()) : 0;
}

bool AudioMixer::setSyncCallback(AudioStreamId id, AudioSyncCallback callback)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::shared_ptr<Stream> stream = streamLocked(id);
    if (!stream) {
        fail(AudioError::InvalidHandle);
        return false;
    }
    // frameHeard tests this flag in the mixer. Points passed while it is false raise no event and
    // are not made up for when a callback is set later.
    stream->wantsEvents = static_cast<bool>(callback);
    stream->callback.swap(callback);
    // The old callback is destroyed here, after the lock is released (declared before it).
    return true;
}

// Callbacks run on the thread that calls this, not on the audio thread. In Silent mode this call
// is also what makes time pass.
size_t AudioMixer::pollEvents()
{
    if (m_Mode == AudioOutputMode::Silent)
        advanceSilentClock();
    std::vector<PendingEvent> pending;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        pending.reserve(m_EventCount);
        // The queue is emptied in one go and the lock dropped, so callbacks may call the mixer.
        // Events raised meanwhile wait for the next poll.
        for (; m_EventCount > 0; --m_EventCount) {
            pending.push_back(m_Events[m_EventHead]);
            m_EventHead = (m_EventHead + 1) % m_Events.size();
        }
    }
    size_t delivered = 0;
    for (const PendingEvent& item : pending) {
        // Each event is looked up anew, because an earlier callback may have closed the stream.
        // The callback and the event are copies, so both stay valid even if the callback replaces
        // itself or clears the points.
        AudioSyncCallback callback;
        AudioSyncEvent event;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            std::shared_ptr<Stream> stream = streamLocked(item.stream);
            // A stream closed, a callback removed or points cleared since: nothing to tell.
            if (!stream || !stream->callback || static_cast<size_t>(item.index) >= stream->points.size())
                continue;
            callback = stream->callback;
            event.stream = item.stream;
            event.index = item.index;
            event.frame = stream->points[static_cast<size_t>(item.index)].frame;
            event.name = stream->points[static_cast<size_t>(item.index)].name;
        }
        callback(event);
        ++delivered;
    }
    return delivered;
}

uint64_t AudioMixer::droppedEvents() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_DroppedEvents;
}

void AudioMixer::advanceSilentClock()
{
    const uint64_t elapsedMs = Platform::milliseconds() - m_SilentClockStart;
    // Computed from the whole time since opening rather than from the last call, so rounding
    // errors do not add up. After a stall of 60 seconds, 59 are skipped and one is rendered;
    // streams do not advance through the skipped part.
    const uint64_t target = elapsedMs * kAudioOutputRate / 1000;
    if (target <= m_SilentFramesDone)
        return;
    // After a long stall the mix skips ahead rather than rendering minutes of silence.
    if (target - m_SilentFramesDone > static_cast<uint64_t>(kAudioOutputRate))
        m_SilentFramesDone = target - kAudioOutputRate;
    while (m_SilentFramesDone < target) {
        const size_t frames = static_cast<size_t>(std::min<uint64_t>(target - m_SilentFramesDone, kMixBlock));
        render(m_SilentBuffer.data(), frames);
        m_SilentFramesDone += frames;
    }
}

// ---------------------------------------------------------------------------------------------
// Feeding

void AudioMixer::feedStream(Stream& stream, size_t limit)
{
    if (!stream.decoder)
        return;
    // Needs the stream's decoderLock. It stops when the limit is reached, the ring is full, the
    // loop marks are used up or the end has been recorded.
    size_t fed = 0;
    while (stream.endAt.load(std::memory_order_relaxed) < 0 && fed < limit) {
        size_t room = 0;
        float* region = stream.ring.writeRegion(room);
        if (room == 0)
            return;
        // The region ends where the ring's storage does, so a full refill may take several rounds.
        const size_t got = stream.decoder->read(region, std::min({room, kFeedChunk, limit - fed}));
        fed += got;
        if (got > 0) {
            stream.ring.commit(got);
            stream.decodedSinceLoopStart += got;
            continue;
        }
        // Nothing decoded since the last start means the source is empty; rewinding it again would
        // spin here without end.
        if (stream.loop && stream.decodedSinceLoopStart > 0) {
            const uint64_t written = stream.loopMarksWritten.load(std::memory_order_relaxed);
            // A full ring of 32768 frames with 64 marks means that loops shorter than about 512
            // frames run out of marks before they run out of room.
            if (written - stream.loopMarksRead.load(std::memory_order_acquire) >= kLoopMarks)
                return; // the mixer has not reached the earlier restarts yet
            if (stream.decoder->seek(0)) {
                // The mark is the count of the first frame of the new loop, which is not in the
                // ring yet. It is published before that frame is committed, so a mixer that sees
                // the frame sees its mark too.
                stream.loopMarks[written % kLoopMarks] = stream.ring.written();
                stream.loopMarksWritten.store(written + 1, std::memory_order_release);
                stream.decodedSinceLoopStart = 0;
                continue;
            }
        }
        // The end of a one-shot stream, or a source that yields nothing (or cannot rewind).
        stream.endAt.store(static_cast<int64_t>(stream.ring.written()), std::memory_order_release);
    }
}

// The list is copied under the mixer lock and the decoding done without it. The shared pointers
// keep a stream alive that is closed meanwhile. Callers must hold neither the mixer lock nor a
// decoder lock.
void AudioMixer::feedStreams()
{
    std::vector<std::shared_ptr<Stream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        streams.reserve(m_Streams.size());
        for (const StreamSlot& slot : m_Streams)
            if (slot.stream)
                streams.push_back(slot.stream);
    }
    for (const std::shared_ptr<Stream>& stream : streams) {
        std::lock_guard<std::mutex> decoding(stream->decoderLock);
        feedStream(*stream);
    }
}

void AudioMixer::startFeeder()
{
    {
        std::lock_guard<std::mutex> lock(m_FeederLock);
        m_FeederStop = false;
    }
    m_Feeder = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_FeederLock);
        while (!m_FeederStop) {
            // The feeder's lock is free while decoding, so stopFeeder can set the flag at once and
            // the thread sees it before it waits.
            lock.unlock();
            feedStreams();
            lock.lock();
            m_FeederWake.wait_for(lock, std::chrono::milliseconds(kFeederIntervalMs), [this] { return m_FeederStop; });
        }
    });
}

// Does nothing if no thread runs. Setting the flag under the lock keeps the wake-up from slipping
// in between the thread's test and its wait; join then lets a round in progress finish.
void AudioMixer::stopFeeder()
{
    if (!m_Feeder.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_FeederLock);
        m_FeederStop = true;
    }
    m_FeederWake.notify_all();
    m_Feeder.join();
}

// ---------------------------------------------------------------------------------------------
// Mixing (mixer lock held; no allocation)

void AudioMixer::deviceCallback(void* self, uint8_t* out, int bytes)
{
    auto* mixer = static_cast<AudioMixer*>(self);
    std::lock_guard<std::mutex> lock(mixer->m_Lock);
    // A stereo frame of 16-bit samples is 4 bytes, so a buffer of 4096 bytes asks for 1024 frames.
    mixer->mixLocked(reinterpret_cast<int16_t*>(out), static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

// Feeds and mixes in turn on the calling thread, so Silent and Manual modes need no feeder thread.
// Feeding before each small block keeps a long request from draining the rings.
void AudioMixer::render(int16_t* out, size_t frames)
{
    while (frames > 0) {
        const size_t block = std::min(frames, static_cast<size_t>(kDeviceBufferFrames));
        feedStreams();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            mixLocked(out, block);
        }
        out += block * 2;
        frames -= block;
    }
}

// Channels are summed as floats and limited only at the end, so loud ones may exceed full scale on
// the way and still cancel out.
void AudioMixer::mixLocked(int16_t* out, size_t frames)
{
    while (frames > 0) {
        const size_t block = std::min(frames, kMixBlock);
        float* acc = m_Accumulator.data();
        std::fill(acc, acc + block * 2, 0.0f);
        for (int i = 0; i < kAudioChannelCount; ++i) {
            Channel& channel = m_Channels[i];
            if (channel.active && !channel.paused)
                mixChannel(channel, acc, block);
        }
        for (size_t i = 0; i < block * 2; ++i) {
            float value = acc[i] * 32767.0f;
            value = value > 32767.0f ? 32767.0f : value < -32768.0f ? -32768.0f : value;
            // The cast cuts towards zero, so half a step is added away from it to round: 0.5
            // becomes 16383.5 and then 16384.
            out[i] = static_cast<int16_t>(value >= 0.0f ? value + 0.5f : value - 0.5f);
        }
        out += block * 2;
        frames -= block;
    }
}

// Takes one frame and tells whether it opens a new loop. False when the ring is empty, which may
// mean an underrun or the end; the caller tells them apart.
bool AudioMixer::popStreamFrame(Stream& stream, float* frame, bool& restart)
{
    if (stream.ring.available() == 0)
        return false;
    // Frames are visible, so is any restart mark written before them.
    const uint64_t marksRead = stream.loopMarksRead.load(std::memory_order_relaxed);
    // The mark is compared with the count before the pop, which is the number of the frame about
    // to be taken. Only the oldest mark can match, because marks are written in rising order.
    restart = marksRead != stream.loopMarksWritten.load(std::memory_order_acquire) &&
              stream.loopMarks[marksRead % kLoopMarks] == stream.ring.consumed();
    if (restart)
        stream.loopMarksRead.store(marksRead + 1, std::memory_order_release);
    stream.ring.pop(frame[0], frame[1]);
    return true;
}

// Called once for each frame that becomes the current one, also for those skipped at high speed,
// so no sync point is lost to the resampling.
void AudioMixer::frameHeard(Stream& stream, bool restart)
{
    if (restart) {
        stream.playFrame = 0;
        stream.nextPoint = 0;
    }
    const uint64_t frame = stream.playFrame++;
    // Several points may be due at the same frame. The cursor moves past each of them whether or
    // not an event is queued, so a point fires at most once in a loop unless the position is set
    // again.
    while (stream.nextPoint < stream.byFrame.size()) {
        const int point = stream.byFrame[stream.nextPoint];
        if (stream.points[static_cast<size_t>(point)].frame > frame)
            break;
        ++stream.nextPoint;
        if (!stream.wantsEvents)
            continue;
        // A full queue drops the newest event and counts it, since the mixer can neither wait nor
        // allocate.
        if (m_EventCount == m_Events.size()) {
            ++m_DroppedEvents;
            continue;
        }
        m_Events[(m_EventHead + m_EventCount) % m_Events.size()] = {stream.id, point};
        ++m_EventCount;
    }
}

// Adds one block of the channel to `acc`, resampling by linear interpolation. May end the channel,
// after which its fields are blank; each path that does so returns at once.
void AudioMixer::mixChannel(Channel& channel, float* acc, size_t frames)
{
    const float gain =
        channel.volume / 255.0f * (channel.absolute ? 1.0f : static_cast<float>(m_EffectsMaster) / 255.0f);
    float pan = (channel.pan - kAudioPanCentre) / 127.0f;
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    // Panning only lowers the far side. An offset of 64 gives 64 / 127, about 0.5, so the left
    // side is halved and the right stays full. The limit above matters at -128, where the right
    // gain would turn slightly negative.
    const float gainLeft = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const float gainRight = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
    // Source frames per output frame: a sound at half the output rate has step 0.5, so each of its
    // frames spans two output frames.
    const double step = static_cast<double>(channel.frequency) / kAudioOutputRate;

    if (channel.sample) {
        const AudioSampleData& data = *channel.sample;
        const uint64_t length = data.frames;
        const float* samples = data.samples.data();
        const bool stereo = data.channels == 2;
        uint64_t index = channel.index;
        double frac = channel.frac;
        for (size_t i = 0; i < frames; ++i) {
            if (index >= length) {
                if (!channel.loop) {
                    endChannelLocked(channel);
                    return;
                }
                // A remainder instead of 0, so a step beyond the end keeps its offset: length 3
                // and index 4 continue at 1. decodeSample refuses sounds without frames, so the
                // length is not zero.
                index %= length;
            }
            uint64_t next = index + 1;
            // The last frame leads into the first when looping, which avoids a jump at the seam;
            // otherwise it is held until the sound ends.
            if (next >= length)
                next = channel.loop ? 0 : index;
            const float t = static_cast<float>(frac);
            float left, right;
            if (stereo) {
                left = samples[index * 2] + (samples[next * 2] - samples[index * 2]) * t;
                right = samples[index * 2 + 1] + (samples[next * 2 + 1] - samples[index * 2 + 1]) * t;
            } else {
                left = right = samples[index] + (samples[next] - samples[index]) * t;
            }
            acc[i * 2] += left * gainLeft;
            acc[i * 2 + 1] += right * gainRight;
            frac += step;
            const uint64_t advance = static_cast<uint64_t>(frac);
            index += advance;
            frac -= static_cast<double>(advance);
        }
        channel.index = index;
        channel.frac = frac;
        return;
    }

    // Stream: frames arrive one by one from the ring; `a` is the frame being heard, `b` the next.
    // On an underrun the rest of the buffer stays silent for this channel and it resumes where it was.
    Stream& stream = *channel.stream;
    // An empty ring alone proves nothing, since the feeder may just be late. Comparing counts also
    // covers the case where it adds the last frames and sets endAt right after a failed pop: those
    // frames are still to be taken.
    auto streamEnded = [&stream] {
        const int64_t end = stream.endAt.load(std::memory_order_acquire);
        return end >= 0 && stream.ring.consumed() == static_cast<uint64_t>(end);
    };
    // Fills `b` if it is due. False means an underrun, with nothing changed, so the same fetch is
    // tried again in the next block.
    auto fetchNext = [&]() -> bool {
        if (!channel.nextPending)
            return true;
        if (!popStreamFrame(stream, channel.b, channel.bRestarts)) {
            if (!streamEnded())
                return false;
            // The last frame fades into silence over its own length instead of breaking off.
            channel.b[0] = channel.b[1] = 0.0f;
            channel.atEnd = true;
        }
        channel.nextPending = false;
        return true;
    };
    // First block after a start or a seek. A stream that has nothing left ends here; one that is
    // only late stays and tries again.
    if (!channel.primed) {
        bool restart = false;
        if (!popStreamFrame(stream, channel.a, restart)) {
            if (streamEnded()) {
                channel.atEnd = true;
                endChannelLocked(channel);
            }
            return;
        }
        frameHeard(stream, restart);
        channel.primed = true;
        channel.nextPending = true;
        channel.frac = 0.0;
    }
    for (size_t i = 0; i < frames; ++i) {
        // With step 0.5 the fraction runs 0, 0.5, 1.0, and at 1.0 `b` becomes `a`. A step above 1
        // may pass several frames at once, each going through frameHeard.
        while (channel.frac >= 1.0) {
            if (!fetchNext())
                return;
            // Lowered only after the fetch has worked, so an underrun does not lose the position.
            channel.frac -= 1.0;
            if (channel.atEnd) {
                endChannelLocked(channel);
                return;
            }
            channel.a[0] = channel.b[0];
            channel.a[1] = channel.b[1];
            frameHeard(stream, channel.bRestarts);
            channel.nextPending = true;
        }
        // `b` is needed for the blend even while the fraction is still 0, so a channel falls
        // silent one frame before the ring's data is used up and carries on from there.
        if (!fetchNext())
            return;
        const float t = static_cast<float>(channel.frac);
        acc[i * 2] += (channel.a[0] + (channel.b[0] - channel.a[0]) * t) * gainLeft;
        acc[i * 2 + 1] += (channel.a[1] + (channel.b[1] - channel.a[1]) * t) * gainRight;
        channel.frac += step;
    }
}

} // namespace VQ2
