/*
 * Renders notes and noise bursts into an Audio buffer by adding to what is there, then filters,
 * measures, levels and trims that buffer in place. addVoice and addNoise ask Envelope::tail how
 * many frames to write and Envelope::at how loud each one is. addVoice reads its timbre from
 * shared Wave tables, while addNoise draws from the caller's Rng and so moves it on. loudnessDb
 * feeds bringToLevel, which sets the final gain.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace SoundMaker {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAudible = 3.1622776601683794e-4; // -70 dB

// Pan must stay within -1..1. At 0.5 the left gain is 0.5 and the right 1.0; past 1 the left gain
// would turn negative and flip the wave.
void panGains(float pan, float& left, float& right)
{
    // Centre plays both sides at full level; towards one side the other fades.
    left = std::min(1.0f, 1.0f - pan);
    right = std::min(1.0f, 1.0f + pan);
}

} // namespace

uint64_t Rng::next()
{
    // The state only steps by a constant, wrapping at 64 bits; the lines below scramble a copy, so
    // the output never feeds back into the state.
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform()
{
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor is 1 / 2^53.
    // The largest result is therefore just below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::uniform(double a, double b)
{
    return a + (b - a) * uniform();
}

int Rng::range(int a, int b)
{
    // An empty or reversed range gives a without taking a draw, so the sequence does not advance.
    if (b <= a)
        return a;
    return a + static_cast<int>(next() % static_cast<uint64_t>(b - a));
}

Rng Rng::fork(const std::string& name) const
{
    // Reads the state without advancing it: forking the same name twice in a row gives two
    // identical generators, and a draw made before the fork changes its seed.
    return Rng(m_State ^ hashText(name));
}

uint64_t hashText(const std::string& text)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    // Reading the bytes as unsigned keeps the hash the same whether plain char is signed or not.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void Audio::mix(const Audio& other, size_t at, float gain, bool wrap)
{
    const size_t n = frames();
    if (n == 0)
        return;
    for (size_t i = 0; i < other.frames(); ++i) {
        size_t index = at + i;
        // A source longer than the loop goes round again and piles up on itself; without wrap it
        // is cut at the end.
        if (wrap)
            index %= n;
        else if (index >= n)
            break;
        for (int c = 0; c < channels; ++c) {
            // A mono source goes to each output channel. A stereo source mixed into mono gives
            // only its left channel.
            const int from = other.channels == 1 ? 0 : std::min(c, other.channels - 1);
            samples[index * channels + c] += gain * other.samples[i * other.channels + from];
        }
    }
}

Wave::Wave(const std::vector<double>& harmonics) : m_Table(kSize + 1)
{
    double peak = 0.0;
    for (int i = 0; i < kSize; ++i) {
        double v = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(2.0 * kPi * static_cast<double>(h + 1) * i / kSize);
        m_Table[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    // Scaling to a peak of 1 lets a voice's level mean the same for each wave. Harmonics that are
    // all zero leave a silent table instead of a division by zero.
    for (int i = 0; i < kSize; ++i)
        m_Table[i] = static_cast<float>(m_Table[i] / (peak > 0 ? peak : 1.0));
    // The extra entry repeats the first, so at() can interpolate from entry 4095 towards the next
    // one without a special case.
    m_Table[kSize] = m_Table[0];
}

float Wave::at(double phase) const
{
    // Floor also brings negative phases round: -0.25 becomes 0.75, which is table position 3072.
    phase -= std::floor(phase);
    const double position = phase * kSize;
    const int i = static_cast<int>(position);
    const float f = static_cast<float>(position - i);
    return m_Table[i] + f * (m_Table[i + 1] - m_Table[i]);
}

const Wave& Wave::sine()
{
    // Built on the first call and kept until the program ends, so a Voice may hold a plain pointer
    // to it.
    static const Wave wave({1.0});
    return wave;
}

const Wave& Wave::soft()
{
    static const Wave wave({1.0, 0.32, 0.14, 0.06, 0.03});
    return wave;
}

const Wave& Wave::bright()
{
    static const Wave wave([] {
        std::vector<double> h;
        // Fourteen harmonics stay below half the sample rate for notes up to 22050 / 14 = 1575 Hz;
        // higher notes would alias.
        for (int n = 1; n <= 14; ++n)
            h.push_back(1.0 / n * std::exp(-0.12 * n));
        return h;
    }());
    return wave;
}

const Wave& Wave::hollow()
{
    // The zeros hold the places of the even harmonics, since the position in the list decides the
    // harmonic number.
    static const Wave wave({1.0, 0.0, 0.36, 0.0, 0.16, 0.0, 0.07, 0.0, 0.03});
    return wave;
}

double Envelope::at(double t, double length) const
{
    if (t < 0.0)
        return 0.0;
    const auto held = [this](double u) {
        if (u < attack)
            return attack > 0.0 ? u / attack : 1.0;
        // The floor on decay avoids 0 / 0 at the top of the attack when decay is zero.
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4));
    };
    if (t < length)
        return held(t);
    // The release starts from the level reached, not from full: a note of 0.005 s with a 0.01 s
    // attack falls from 0.5.
    return held(length) * std::exp(-(t - length) / std::max(release, 1e-4));
}

double Envelope::tail(double length) const
{
    // exp(-8.1) is about 0.000304, just under kAudible, so 8.1 time constants bring a full level
    // down to -70 dB.
    double end = length + std::max(release, 1e-4) * 8.1;
    // With no sustain the decay alone reaches silence, perhaps long before the release would, so
    // the earlier end saves work.
    if (sustain <= 0.0)
        end = std::min(end, attack + std::max(decay, 1e-4) * 8.1 + 0.001);
    return std::max(end, attack);
}

void addVoice(Audio& out, const Voice& v, bool wrap)
{
    const size_t total = out.frames();
    if (total == 0)
        return;
    const double tail = v.env.tail(v.length);
    const size_t count = static_cast<size_t>(tail * kRate) + 1;
    const long long first = std::llround(v.start * kRate);
    const double baseHz = v.hz * std::pow(2.0, v.detuneCents / 1200.0);
    // The ratio is taken from the undetuned pitch, so detuning shifts the whole glide, its end
    // included.
    const double glide = v.glideTo > 0.0 ? std::log(v.glideTo / v.hz) : 0.0;
    float left = 1.0f, right = 1.0f;
    panGains(v.pan, left, right);
    // Phases are summed step by step because the pitch may change on any frame; computing them as
    // hz * t would make the wave jump.
    double phase = 0.0, modPhase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        long long index = first + static_cast<long long>(i);
        if (wrap) {
            index %= static_cast<long long>(total);
            // The remainder keeps the sign of a negative start: -3 in a loop of 100 stays -3 and
            // becomes 97 here.
            if (index < 0)
                index += static_cast<long long>(total);
        } else if (index < 0) {
            continue;
        } else if (index >= static_cast<long long>(total)) {
            break;
        }
        const double level = v.env.at(t, v.length);
        double hz = baseHz;
        // The pitch holds at glideTo through the release. A gliding voice needs a length above
        // zero.
        if (glide != 0.0)
            hz *= std::exp(glide * std::min(t / v.length, 1.0));
        if (v.vibratoCents > 0.0)
            hz *= std::pow(2.0, v.vibratoCents / 1200.0 * std::sin(2.0 * kPi * v.vibratoHz * t));
        double p = phase;
        if (v.modIndex > 0.0) {
            // The index is in radians and the table takes cycles, hence the division by 2 pi: an
            // index of 2 swings the phase by 0.32 cycles at most.
            const double index = v.modIndex * std::exp(-t / v.modDecay);
            p += index / (2.0 * kPi) * Wave::sine().at(modPhase);
            modPhase += hz * v.modRatio / kRate;
        }
        float s = v.wave->at(p);
        if (v.brightWave) {
            const float mixBright = static_cast<float>(std::exp(-t / v.brightTime));
            // Both waves are read at the same phase, so the crossfade changes the timbre without a
            // shift in pitch.
            s = mixBright * v.brightWave->at(p) + (1.0f - mixBright) * s;
        }
        phase += hz / kRate;
        const float value = static_cast<float>(level) * v.level * s;
        if (out.channels == 1) {
            out.samples[index] += value;
        } else {
            // Anything but mono is written as two interleaved channels.
            out.samples[index * 2] += value * left;
            out.samples[index * 2 + 1] += value * right;
        }
    }
}

void addNoise(Audio& out, const NoiseBurst& n, Rng& rng)
{
    const size_t total = out.frames();
    const double tail = n.env.tail(n.length);
    const size_t count = static_cast<size_t>(tail * kRate) + 1;
    // The start is converted to an unsigned index, so it must not be negative; noise has no wrap
    // either.
    const size_t first = static_cast<size_t>(std::llround(n.start * kRate));
    float left = 1.0f, right = 1.0f;
    panGains(n.pan, left, right);
    // Damping falls as resonance rises: 0.6 gives 0.8 and 0.98 gives 0.04. The clamp keeps it
    // above zero, where the filter would ring on.
    const double k = 2.0 - 2.0 * std::clamp(n.resonance, 0.0, 0.98);
    double ic1 = 0.0, ic2 = 0.0; // the filter's two integrators
    for (size_t i = 0; i < count && first + i < total; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Moves by equal ratios, so 400 to 5000 Hz passes 1414 Hz halfway. Both cutoffs and the
        // length must be above zero.
        const double cutoff = n.cutoffFrom * std::pow(n.cutoffTo / n.cutoffFrom, std::min(t / n.length, 1.0));
        // The tangent runs to infinity at half the sample rate; the cap holds the cutoff to 19845
        // Hz.
        const double g = std::tan(kPi * std::min(cutoff, 0.45 * kRate) / kRate);
        const double x = rng.uniform(-1.0, 1.0);
        const double v1 = (ic1 + g * (x - ic2)) / (1.0 + g * (g + k));
        const double v2 = ic2 + g * v1;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        // Multiplying by the damping keeps the band-pass at unit gain at its centre, whatever the
        // resonance.
        const double y = n.bandPass ? v1 * k : v2;
        const float value = static_cast<float>(y * n.env.at(t, n.length)) * n.level;
        const size_t index = first + i;
        if (out.channels == 1) {
            out.samples[index] += value;
        } else {
            out.samples[index * 2] += value * left;
            out.samples[index * 2 + 1] += value * right;
        }
    }
}

void echo(Audio& audio, double delaySeconds, float feedback, float wet, bool wrap)
{
    const size_t n = audio.frames();
    const size_t d = static_cast<size_t>(delaySeconds * kRate);
    if (n == 0 || d == 0 || d >= n)
        return;
    const int ch = audio.channels;
    std::vector<float> e(audio.samples.size(), 0.0f);
    const size_t passes = wrap ? 2 : 1;
    // The second pass finds e already filled, so echoes from the loop's end feed its start. The
    // dry samples stay untouched until the end, or they would be fed back twice.
    for (size_t step = 0; step < n * passes; ++step) {
        const size_t i = step % n;
        if (!wrap && step < d)
            continue;
        // Adding n first keeps the unsigned subtraction from going below zero: with n = 10 and d =
        // 3, step 1 reads frame 8.
        const size_t j = (step + n - d) % n;
        for (int c = 0; c < ch; ++c) {
            // Ping-pong in stereo: each echo crosses to the other side.
            const int other = ch == 2 ? 1 - c : c;
            e[i * ch + c] = audio.samples[j * ch + other] + feedback * e[j * ch + other];
        }
    }
    for (size_t i = 0; i < audio.samples.size(); ++i)
        audio.samples[i] += wet * e[i];
}

void lowPass(Audio& audio, double cutoff, bool wrap)
{
    const size_t n = audio.frames();
    if (n == 0)
        return;
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    const int ch = audio.channels;
    std::vector<float> out(audio.samples.size());
    for (int c = 0; c < ch; ++c) {
        double y = 0.0;
        const size_t passes = wrap ? 2 : 1;
        // The first pass only settles the filter state for a loop; the second overwrites its
        // output, starting from the state at the loop's end.
        for (size_t step = 0; step < n * passes; ++step) {
            const size_t i = step % n;
            y += a * (audio.samples[i * ch + c] - y);
            out[i * ch + c] = static_cast<float>(y);
        }
    }
    audio.samples.swap(out);
}

double toDb(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

double peakOf(const Audio& audio)
{
    double peak = 0.0;
    for (float s : audio.samples)
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

double rmsDb(const Audio& audio, size_t from, size_t to)
{
    to = std::min(to, audio.frames());
    if (to <= from)
        return -180.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        double m = 0.0;
        for (int c = 0; c < audio.channels; ++c)
            m += audio.samples[i * audio.channels + c];
        // Channels are averaged before squaring, so opposite signals on the two sides cancel and
        // measure as silence.
        m /= audio.channels;
        sum += m * m;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-18));
}

double loudnessDb(const Audio& audio, double windowSeconds)
{
    const size_t n = audio.frames();
    const size_t w = static_cast<size_t>(windowSeconds * kRate);
    if (n <= w)
        return rmsDb(audio, 0, n);
    double loudest = -180.0;
    // The hop is at least one frame, or a window under four frames would never advance.
    for (size_t from = 0; from + w <= n; from += std::max<size_t>(w / 4, 1))
        loudest = std::max(loudest, rmsDb(audio, from, from + w));
    return loudest;
}

void bringToLevel(Audio& audio, double targetDb, double windowSeconds, double ceilingDb)
{
    // Silence measures -180 dB and gets an enormous gain, but its zero samples stay zero.
    const float gain = static_cast<float>(fromDb(targetDb - loudnessDb(audio, windowSeconds)));
    const double ceiling = fromDb(ceilingDb);
    const double knee = fromDb(ceilingDb - 4.0);
    for (float& s : audio.samples) {
        double x = static_cast<double>(s) * gain;
        const double a = std::fabs(x);
        // The curve leaves the knee at slope 1, so there is no corner. With a 0 dB ceiling the
        // knee is 0.631, and a sample of 1.0 becomes 0.912.
        if (a > knee)
            x = std::copysign(knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee)), x);
        s = static_cast<float>(x);
    }
}

void fadeEdges(Audio& audio, double in, double out)
{
    const size_t n = audio.frames();
    const size_t a = std::min(n, static_cast<size_t>(in * kRate));
    const size_t b = std::min(n, static_cast<size_t>(out * kRate));
    for (size_t i = 0; i < a; ++i)
        for (int c = 0; c < audio.channels; ++c)
            audio.samples[i * audio.channels + c] *= static_cast<float>(i) / a;
    // Runs backwards from the last frame, which becomes zero. A zero fade length skips the loop
    // and with it the division.
    for (size_t i = 0; i < b; ++i)
        for (int c = 0; c < audio.channels; ++c)
            audio.samples[(n - 1 - i) * audio.channels + c] *= static_cast<float>(i) / b;
}

void trimTail(Audio& audio, double minSeconds)
{
    size_t last = 0;
    for (size_t i = 0; i < audio.frames(); ++i)
        for (int c = 0; c < audio.channels; ++c)
            if (std::fabs(audio.samples[i * audio.channels + c]) > kAudible)
                last = i;
    // Leaves 441 frames, 10 ms, after the last audible one. A silent buffer is cut to that or to
    // the minimum, whichever is longer.
    const size_t keep = std::max(last + 1 + kRate / 100, static_cast<size_t>(minSeconds * kRate));
    if (keep < audio.frames())
        audio.samples.resize(keep * audio.channels);
}

double midiToHz(double note)
{
    // Note 69 is 440 Hz and 12 steps double it; fractions such as 45.5 give pitches between the
    // keys.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

} // namespace SoundMaker
