#pragma once
// The building blocks of the sound maker: a seeded generator, band-limited wave tables, voices
// with envelopes written into a buffer (straight or wrapped around a loop), filters, an echo and
// the measurements used to bring every sound to one level. Everything is deterministic: the same
// inputs give the same samples on the same build.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SoundMaker {

constexpr int kRate = 44100;

// splitmix64: small, fast and the same everywhere (the standard distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : m_State(seed) {}
    uint64_t next();
    double uniform();                  // [0, 1)
    double uniform(double a, double b); // [a, b)
    int range(int a, int b);           // [a, b)
    bool chance(double p) { return uniform() < p; }
    // A generator of its own for a named part, so that adding draws to one part leaves the others.
    Rng fork(const std::string& name) const;

private:
    uint64_t m_State;
};

uint64_t hashText(const std::string& text);

// Interleaved float frames, mono or stereo.
struct Audio {
    int channels = 1;
    std::vector<float> samples;

    Audio() = default;
    Audio(int channelCount, size_t frameCount) : channels(channelCount), samples(frameCount * channelCount, 0.0f) {}
    size_t frames() const { return channels ? samples.size() / channels : 0; }
    void mix(const Audio& other, size_t at, float gain = 1.0f, bool wrap = false);
};

// One period of a wave from its harmonic amplitudes, read with linear interpolation.
class Wave {
public:
    explicit Wave(const std::vector<double>& harmonics);
    float at(double phase) const; // phase in cycles, any value
    static const Wave& sine();
    static const Wave& soft();   // a few soft harmonics: warm pads and basses
    static const Wave& bright(); // a saw-like spectrum, cut early: plucks and brass-like swells
    static const Wave& hollow(); // odd harmonics: clarinet-like leads

private:
    static constexpr int kSize = 4096;
    std::vector<float> m_Table;
};

struct Envelope {
    double attack = 0.005;  // s, linear rise
    double decay = 0.2;     // s, time constant towards sustain
    double sustain = 0.0;   // level held until the note's end
    double release = 0.1;   // s, time constant after the end
    // Level at t seconds from the start of a note of length `length`.
    double at(double t, double length) const;
    // How long after the note's start the level stays audible (above -70 dB).
    double tail(double length) const;
};

// A note: a wave (or two-operator FM when modIndex > 0), an envelope, level and place.
struct Voice {
    const Wave* wave = &Wave::sine();
    const Wave* brightWave = nullptr; // when set, the timbre moves from this to `wave` over brightTime
    double brightTime = 0.1;
    double hz = 440.0;
    double start = 0.0;  // s
    double length = 0.5; // s before the release
    float level = 0.2f;
    float pan = 0.0f;    // -1 .. 1
    Envelope env;
    double detuneCents = 0.0;
    double vibratoHz = 0.0, vibratoCents = 0.0;
    double glideTo = 0.0;     // Hz reached at the end of the note, 0 for none (exponential glide)
    double modRatio = 0.0;    // FM: modulator frequency / carrier frequency
    double modIndex = 0.0;    // FM index at the start
    double modDecay = 0.3;    // s, time constant of the index
};

// Adds the voice into the buffer; with wrap the buffer is a loop and the tail comes round to
// its start, so the loop joins without a seam.
void addVoice(Audio& out, const Voice& voice, bool wrap);

// Filtered white noise (state-variable low- or band-pass whose cutoff moves exponentially from
// cutoffFrom to cutoffTo over the length) under an envelope; mono.
struct NoiseBurst {
    double start = 0.0, length = 0.3;
    double cutoffFrom = 2000.0, cutoffTo = 2000.0;
    double resonance = 0.7; // 0.5 .. 0.98
    bool bandPass = false;
    float level = 0.2f;
    float pan = 0.0f;
    Envelope env;
};
void addNoise(Audio& out, const NoiseBurst& noise, Rng& rng);

// A feedback echo on the whole buffer. With wrap it runs round the loop twice so that the echoes
// of the loop's end sound over its start.
void echo(Audio& audio, double delaySeconds, float feedback, float wet, bool wrap);
// A gentle one-pole low-pass (cutoff in Hz); with wrap it runs round the loop twice.
void lowPass(Audio& audio, double cutoff, bool wrap);

// Levels, on the mono mix of the channels.
double peakOf(const Audio& audio);
double rmsDb(const Audio& audio, size_t from, size_t to);
// The loudest window of the given length (hop a quarter of it), as RMS in dBFS; the whole
// sound when it is shorter. Music is measured over 3 s windows, effects over 0.4 s.
double loudnessDb(const Audio& audio, double windowSeconds);
double toDb(double amplitude);
double fromDb(double db);

// Scales the sound so that its loudness (windowSeconds) is targetDb, then bends every sample
// above the knee smoothly towards the ceiling (a per-sample curve, so loops stay seamless).
void bringToLevel(Audio& audio, double targetDb, double windowSeconds, double ceilingDb);
// Fades in and out over the given seconds (one-shot sounds).
void fadeEdges(Audio& audio, double in, double out);
// Cuts trailing silence below -70 dB (keeps at least minSeconds).
void trimTail(Audio& audio, double minSeconds);

double midiToHz(double note);

} // namespace SoundMaker
