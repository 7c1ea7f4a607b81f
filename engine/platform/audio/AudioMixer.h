#pragma once
// The engine's own sound layer: 32 software channels mixed in float at 44.1 kHz stereo and written
// as 16-bit samples, fed by an SDL audio callback. Samples are decoded whole into memory; streams
// (WAV, Ogg Vorbis) are decoded a little at a time ahead of the mixer and can loop and carry sync points.
//
// Output modes:
// - Device: an SDL audio device plays the mix; a feeder thread keeps the streams decoded ahead.
// - Silent: open() found no device. Every call works as with a device; pollEvents() advances the
//   mix by the wall clock (into nothing), so positions move, one-shot sounds end and sync points
//   fire as if heard.
// - Manual: openManual(), for tests and measurements. Nothing moves until render() is called.
//
// Threads: every public call is safe from any thread (open, close and pollEvents belong to the
// owner's thread; sample loading may run on a loader thread). State shared with the mixing side (channels,
// stream positions, sync flags, the event queue) is guarded by one mutex; the audio callback holds
// it only while mixing one buffer and never allocates or frees under it. Decoded stream frames pass
// from the feeder to the mixer through lock-free single-producer rings; each stream's decoder is
// guarded by its own mutex (feeder against seek). Sync callbacks are never called from the audio
// thread: they are queued and run by pollEvents() on the thread that calls it (the frame task), so
// they may call any function here, including stopping and closing streams. A point therefore
// reaches its callback up to one poll interval (a frame) after it was heard.

#include "platform/audio/AudioTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VQ2 {

struct AudioSampleData;

enum class AudioOutputMode { Closed, Device, Silent, Manual };

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the audio device (SDL_AUDIODRIVER decides the driver). True when a device plays the mix;
    // false when none opened: the mixer then runs silent (lastError() is NoDevice, deviceError()
    // tells why). Either way the mixer is open afterwards.
    bool open();
    // Opens without a device or clock; render() drives the mix.
    void openManual();
    // Stops output, frees every sample and stream, and returns to Closed.
    void close();

    AudioOutputMode mode() const { return m_Mode.load(); }
    bool isOpen() const { return m_Mode != AudioOutputMode::Closed; }
    bool hasDevice() const { return m_Mode == AudioOutputMode::Device; }
    const std::string& deviceError() const { return m_DeviceError; }
    int outputRate() const { return kAudioOutputRate; }
    int channelCount() const { return kAudioChannelCount; }
    // Frames in one device buffer and the latency they add (0 without a device).
    int deviceBufferFrames() const { return m_DeviceBufferFrames; }
    double outputLatencyMs() const;

    // Why the most recent failing call failed (successful calls leave it as it was).
    AudioError lastError() const { return m_LastError.load(); }

    // --- Samples: whole sounds in memory. ---
    AudioSampleId loadSample(const void* data, size_t size);
    AudioSampleId loadSampleFile(const std::string& path);
    // Stops the channels playing it, then frees it. False for an unknown id.
    bool freeSample(AudioSampleId sample);
    // Loop mode copied to every channel started from the sample afterwards (off after loading).
    bool setSampleLoop(AudioSampleId sample, bool loop);
    uint32_t sampleLength(AudioSampleId sample) const; // sample frames; 0 for an unknown id
    int sampleRate(AudioSampleId sample) const;        // the sample's own rate (its default frequency)
    int sampleChannels(AudioSampleId sample) const;
    // Bytes of the decoded samples held; read-only, for the benches.
    size_t sampleBytes() const;

    // --- Channels. ---
    // Starts the sample on a free channel (optionally paused) at volume 255, pan centre, the sample's
    // rate and loop mode. kNoAudioChannel when every channel is busy or the id is unknown.
    AudioChannelId play(AudioSampleId sample, bool paused = false);
    // True when the id named a sounding channel (a stream's channel stops and rewinds its stream).
    bool stop(AudioChannelId channel);
    void stopAll();
    bool setPaused(AudioChannelId channel, bool paused);
    // Volume 0..255, scaled by the effects master volume.
    bool setVolume(AudioChannelId channel, int volume);
    // Volume 0..255, not scaled by the effects master volume (music).
    bool setVolumeAbsolute(AudioChannelId channel, int volume);
    // Pan 0 (left) .. 128 (centre) .. 255 (right). At centre both sides play at full level; towards
    // one side the other side fades out linearly.
    bool setPan(AudioChannelId channel, int pan);
    // Playback rate in Hz, clamped to 100..705600.
    bool setFrequency(AudioChannelId channel, int hz);
    bool setLoop(AudioChannelId channel, bool loop);
    bool isPlaying(AudioChannelId channel) const; // started, not ended or stopped (paused counts)
    bool isPaused(AudioChannelId channel) const;
    int volume(AudioChannelId channel) const;    // -1 for an id that is not playing
    int pan(AudioChannelId channel) const;       // -1 likewise
    int frequency(AudioChannelId channel) const; // 0 likewise
    int playingChannels() const;

    // Master volume 0..255 of every channel whose volume was not set as absolute.
    void setEffectsMasterVolume(int volume);
    int effectsMasterVolume() const;

    // --- Streams: decoded while they play. ---
    // Opens a WAV or Ogg Vorbis stream from a file, or from a copy of the given bytes.
    AudioStreamId openStream(const std::string& path, bool loop);
    AudioStreamId openStreamMemory(const void* data, size_t size, bool loop);
    // Stops and frees the stream; its id becomes invalid.
    bool closeStream(AudioStreamId stream);
    // Starts the stream on a free channel from its position (from the start after it ended). A stream
    // already on a channel keeps playing there and that channel is returned.
    AudioChannelId playStream(AudioStreamId stream, bool paused = false);
    // Stops its channel and rewinds it to the start.
    bool stopStream(AudioStreamId stream);
    AudioChannelId streamChannel(AudioStreamId stream) const; // kNoAudioChannel when not playing
    // Position in milliseconds of the stream's own time; with looping it restarts at 0 each loop.
    bool setStreamTime(AudioStreamId stream, uint32_t ms);
    uint32_t streamTime(AudioStreamId stream) const;
    uint32_t streamLength(AudioStreamId stream) const;        // ms; 0 when unknown
    uint64_t streamFramePosition(AudioStreamId stream) const; // sample frames
    int streamRate(AudioStreamId stream) const;
    bool streamEnded(AudioStreamId stream) const; // a one-shot stream played to its end

    // Sync points at offsets in sample frames of the stream (at its own rate). Each fires when
    // playback reaches it, every loop, in order of position; a point before the position a seek moves
    // to does not fire until the next loop.
    bool addSyncPoint(AudioStreamId stream, uint32_t frame, const std::string& name = std::string());
    bool clearSyncPoints(AudioStreamId stream);
    int syncPointCount(AudioStreamId stream) const;
    // Points are only recorded while a callback is set; an empty callback removes it.
    bool setSyncCallback(AudioStreamId stream, AudioSyncCallback callback);

    // Runs the queued sync callbacks in order, on the calling thread; in silent mode first advances
    // the mix by the time passed since the last call (at most one second). Returns the callbacks run.
    // Meant for one thread: the frame task of the sound manager.
    size_t pollEvents();
    // Sync events lost because the queue was full (nobody polled).
    uint64_t droppedEvents() const;

    // Renders interleaved stereo 16-bit frames. Without a device this is what moves the mix; it also
    // decodes the streams ahead itself. With a device the callback calls the mixing part.
    void render(int16_t* out, size_t frames);
    // The feeder's work: decode every open stream ahead until its ring is full.
    void feedStreams();

private:
    struct Channel;
    struct SampleSlot;
    struct Stream;
    struct StreamSlot;
    struct PendingEvent {
        AudioStreamId stream;
        int index;
    };

    static void deviceCallback(void* self, uint8_t* out, int bytes);
    void mixLocked(int16_t* out, size_t frames);
    void mixChannel(Channel& channel, float* acc, size_t frames);
    bool popStreamFrame(Stream& stream, float* frame, bool& restart);
    void frameHeard(Stream& stream, bool restart);
    void endChannelLocked(Channel& channel);
    void feedStream(Stream& stream, size_t limit = SIZE_MAX);
    void advanceSilentClock();
    void startFeeder();
    void stopFeeder();
    void clearAll();

    Channel* channelLocked(AudioChannelId id);
    const Channel* channelLocked(AudioChannelId id) const;
    // Changes a live channel under the lock; false (and the invalid-handle error) when the id
    // addresses none, or when the edit refuses the channel.
    template <typename Edit> bool editChannel(AudioChannelId id, Edit&& edit);
    // Reads a live channel under the lock; `missing` when the id addresses none.
    template <typename T, typename Read> T readChannel(AudioChannelId id, T missing, Read&& read) const;
    SampleSlot* sampleLocked(AudioSampleId id);
    const SampleSlot* sampleLocked(AudioSampleId id) const;
    std::shared_ptr<Stream> streamLocked(AudioStreamId id) const;
    AudioSampleId addSample(std::unique_ptr<AudioSampleData> data);
    AudioStreamId addStream(std::unique_ptr<class AudioDecoder> decoder, bool loop);
    bool setChannelVolume(AudioChannelId channel, int volume, bool absolute);
    void fail(AudioError error) const { m_LastError.store(error); }
    // Decoder lock held by the caller; takes the mixer lock itself.
    bool seekStreamLocked(Stream& stream, uint64_t frame);

    mutable std::mutex m_Lock;
    std::unique_ptr<Channel[]> m_Channels;
    std::vector<SampleSlot> m_Samples;
    std::vector<StreamSlot> m_Streams;
    int m_EffectsMaster = kAudioVolumeMax;

    std::vector<PendingEvent> m_Events; // fixed-size ring, filled by the mixer
    size_t m_EventHead = 0;
    size_t m_EventCount = 0;
    uint64_t m_DroppedEvents = 0;

    std::vector<float> m_Accumulator;
    std::vector<int16_t> m_SilentBuffer;
    uint64_t m_SilentClockStart = 0;
    uint64_t m_SilentFramesDone = 0;

    std::atomic<AudioOutputMode> m_Mode{AudioOutputMode::Closed};
    uint32_t m_Device = 0;
    int m_DeviceBufferFrames = 0;
    std::string m_DeviceError;
    mutable std::atomic<AudioError> m_LastError{AudioError::None};

    std::thread m_Feeder;
    std::mutex m_FeederLock;
    std::condition_variable m_FeederWake;
    bool m_FeederStop = false;
};

} // namespace VQ2
