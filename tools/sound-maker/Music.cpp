/*
 * Composes one piece from its seed and renders it in several forms. The constructor makes all the
 * random choices here: scale, chords, melody and arpeggio pattern. The render methods are const
 * and only read those members, so they can be called in any order and share one key and one set of
 * notes. Pitches stay scale steps until stepToMidi turns them into MIDI numbers. The loop and the
 * stinger are built bar by bar through renderBar, while the swell and the sweeteners place their
 * voices directly. Filters and echoes run before the final levelling, because they change the
 * loudness.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>

namespace SoundMaker {

namespace {

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kLydian = {0, 2, 4, 6, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};

// Rounds down instead of towards zero, for a positive b. floorDiv(-1, 7) is -((1 + 6) / 7) = -1
// where plain division gives 0, so stepToMidi gets a degree in 0..6 below the tonic too.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

Composition::Composition(const PieceSpec& spec) : m_Spec(spec)
{
    // The added 7 or 3 gives the two forms of a piece different random streams although they carry
    // the same seed. The product is unsigned, so overflow just wraps.
    Rng rng(spec.seed * 0x2545F4914F6CDD1Dull + (spec.terror ? 7 : 3));
    // The terror form: minor (now and then Phrygian), a fourth lower, a fifth slower, detuned.
    m_Tempo = spec.terror ? spec.tempo * 0.8 : spec.tempo;
    // The double modulo brings a negative pitch class into 0..11 as well. A (9) gives 45, or 40 in
    // the terror form.
    m_Tonic = 36 + ((spec.keyPitch % 12) + 12) % 12 + (spec.terror ? -5 : 0);
    // Only the terror form can fall below this floor: C gives 31 and is raised to 43.
    if (m_Tonic < 33)
        m_Tonic += 12;
    if (spec.terror)
        m_Scale = rng.chance(0.3) ? kPhrygian : kMinor;
    else
        m_Scale = rng.chance(0.2) ? kLydian : kMajor;
    m_Detune = spec.terror ? 16.0 : 5.0;

    // The number of bars that gives a loop of 32 to 58 seconds.
    m_Bars = 16;
    // The order is the order of preference, and the first fitting count wins. At tempo 100 a bar
    // lasts 2.4 s and 16 bars give 38.4 s; at tempo 60, 16 and 20 bars are too long and 12 give 48
    // s. If none fits, 16 stays. Each count is a multiple of four, so the loop ends on the
    // progression's last chord.
    for (int bars : {16, 20, 12, 24, 8}) {
        const double seconds = bars * barSeconds();
        if (seconds >= 32.0 && seconds <= 58.0) {
            m_Bars = bars;
            break;
        }
    }

    // Four chords, the first on the tonic, the last leading back to it.
    Rng chords = rng.fork("chords");
    const std::vector<int> middle = spec.terror ? std::vector<int>{5, 3, 6, 2} : std::vector<int>{5, 3, 1, 2};
    // The standard list holds 4 twice to favour it as the chord that leads back.
    const std::vector<int> last = spec.terror ? std::vector<int>{4, 6, 3} : std::vector<int>{4, 3, 4};
    // A braced list is evaluated left to right, so the draws happen in a fixed order and a seed
    // keeps giving the same chords.
    m_Progression = {0, middle[chords.range(0, 4)], middle[chords.range(0, 4)], last[chords.range(0, 3)]};
    // Avoids the same chord in two bars running. In the standard form the second becomes 3, or 5
    // when 3 was the repeated one.
    if (m_Progression[2] == m_Progression[1])
        m_Progression[2] = spec.terror ? 3 : 3 + (m_Progression[1] == 3 ? 2 : 0);

    // A four-bar melody: chord tones on the bars' first beats, steps in between.
    Rng tune = rng.fork("melody");
    // Each rhythm must add up to four beats, since the bars are laid end to end and renderBar
    // finds a note's bar by dividing its beat by 4.
    static const std::vector<std::vector<double>> rhythms = {
        {1, 1, 2}, {2, 1, 1}, {1.5, 0.5, 2}, {1, 1, 1, 1}, {3, 1}, {0.5, 0.5, 1, 2}, {2, 2}};
    int step = 2 * tune.range(0, 3); // the tonic, third or fifth
    for (int bar = 0; bar < 4; ++bar) {
        const std::vector<double>& rhythm = rhythms[tune.range(0, static_cast<int>(rhythms.size()))];
        double beat = bar * 4.0;
        const std::vector<int> tones = chordSteps(m_Progression[bar], 3);
        for (size_t i = 0; i < rhythm.size(); ++i) {
            if (i == 0) {
                // The chord tone nearest to where the tune is.
                int best = tones[0];
                // Tries each tone an octave down, in place and an octave up; a tie keeps the
                // earlier find. With the tune at 0 and the tones 5, 7, 9 it moves from 5 to -2 and
                // then to 0, which is 7 an octave down.
                for (int tone : tones)
                    for (int octave = -7; octave <= 7; octave += 7)
                        if (std::abs(tone + octave - step) < std::abs(best - step))
                            best = tone + octave;
                step = best;
            } else {
                // Single steps are listed twice each, which weights the tune towards them over
                // leaps of two and repeats.
                static const int moves[] = {-2, -1, -1, 1, 1, 2, 0};
                step += moves[tune.range(0, 7)];
            }
            // Holds the melody in a range of a little over an octave, also where the nearest chord
            // tone lies just outside it.
            step = std::clamp(step, -2, 9);
            // Only the last note of the second and fourth bars may become a rest, so the phrase
            // can breathe there. The rest is marked in the stored note alone; step keeps its value
            // and the next bar goes on from it.
            const bool rest = i + 1 == rhythm.size() && (bar == 1 || bar == 3) && tune.chance(0.35);
            m_Melody.push_back({beat, rhythm[i], rest ? -100 : step});
            beat += rhythm[i];
        }
    }

    Rng arp = rng.fork("arpeggio");
    static const std::vector<std::vector<int>> patterns = {
        {0, 1, 2, 1}, {0, 2, 1, 2}, {0, 1, 2, 3}, {2, 1, 0, 1}, {0, 2, 3, 1}};
    m_ArpPattern = patterns[arp.range(0, static_cast<int>(patterns.size()))];
}

size_t Composition::loopFrames() const
{
    return static_cast<size_t>(std::llround(m_Bars * barSeconds() * kRate));
}

// Splits the step into octave and degree, then looks the degree up in the scale. With a major
// scale, tonic 36 and base 24, step 9 is octave 1, degree 2: 36 + 24 + 12 + 4 = 76. Step -1 is
// octave -1, degree 6: 36 + 24 - 12 + 11 = 59.
double Composition::stepToMidi(int step, int octaveBase) const
{
    const int octave = floorDiv(step, 7);
    const int degree = step - octave * 7;
    return m_Tonic + octaveBase + 12 * octave + m_Scale[degree];
}

// Stacks thirds by taking every second scale step: degree 5 with three tones gives 5, 7, 9. Steps
// above 6 are allowed, as stepToMidi carries them into the next octave.
std::vector<int> Composition::chordSteps(int degree, int count) const
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(degree + 2 * i);
    return steps;
}

// Attack and release are fractions of a bar, so the pad swells alike at every tempo. The caller
// sets pitch, start, length, detune and pan.
Voice Composition::padVoice() const
{
    Voice v;
    v.wave = &Wave::soft();
    v.env.attack = 0.35 * barSeconds();
    v.env.decay = 1.0;
    v.env.sustain = 1.0;
    v.env.release = 0.25 * barSeconds();
    v.level = 0.055f;
    return v;
}

Voice Composition::bellVoice() const
{
    Voice v;
    v.wave = m_Spec.terror ? &Wave::hollow() : &Wave::sine();
    // A whole ratio keeps the FM partials harmonic, while 1.41 makes them clash for the terror
    // form.
    v.modRatio = m_Spec.terror ? 1.41 : 2.0;
    v.modIndex = m_Spec.terror ? 2.2 : 1.6;
    v.modDecay = 0.25;
    v.env.attack = 0.01;
    v.env.decay = 0.5;
    v.env.sustain = 0.35;
    v.env.release = 0.18;
    v.vibratoHz = 5.0;
    v.vibratoCents = m_Spec.terror ? 14.0 : 7.0;
    v.detuneCents = m_Spec.terror ? -12.0 : 0.0;
    v.level = 0.15f;
    return v;
}

void Composition::renderBed(Audio& out, int bar, double start, bool wrap) const
{
    const double beat = beatSeconds();
    const int degree = m_Progression[bar % 4];

    // Pad: the chord (with its seventh now and then) in two voices spread apart.
    const std::vector<int> tones = chordSteps(degree, bar % 4 == 3 ? 4 : 3);
    for (size_t i = 0; i < tones.size(); ++i) {
        // Each tone sounds twice, detuned and panned in opposite directions, which makes the pad
        // wide.
        for (int side = -1; side <= 1; side += 2) {
            Voice v = padVoice();
            v.hz = midiToHz(stepToMidi(tones[i], 12));
            v.start = start;
            v.length = barSeconds();
            v.detuneCents = side * m_Detune;
            v.pan = 0.45f * side;
            addVoice(out, v, wrap);
        }
    }

    // Bass: the root on the first beat, the fifth (or octave) on the fourth.
    Voice bass;
    bass.wave = &Wave::soft();
    bass.brightWave = &Wave::bright();
    bass.brightTime = 0.08;
    bass.env.attack = 0.006;
    bass.env.decay = 0.6;
    bass.env.sustain = 0.45;
    bass.env.release = 0.12;
    bass.level = 0.3f;
    bass.hz = midiToHz(stepToMidi(degree, 0));
    bass.start = start;
    bass.length = 2.6 * beat;
    addVoice(out, bass, wrap);
    // Steps count along the scale, so 4 is the fifth and 7 the octave. Even bars (from 0) take the
    // fifth, odd ones the octave. The voice keeps its other settings from the first note.
    bass.hz = midiToHz(stepToMidi(degree + ((bar & 1) ? 7 : 4), 0));
    bass.start = start + 3.0 * beat;
    bass.length = 0.85 * beat;
    bass.level = 0.22f;
    addVoice(out, bass, wrap);
}

void Composition::renderBar(Audio& out, int bar, double offset, bool wrap, bool withBed, bool withArp,
                            bool withMelody) const
{
    const double beat = beatSeconds();
    const double start = offset + bar * barSeconds();
    const int degree = m_Progression[bar % 4];
    if (withBed)
        renderBed(out, bar, start, wrap);

    if (withArp) {
        // Arpeggio: eighths (quarters in the terror form) over the chord, an octave up.
        const double note = m_Spec.terror ? beat : beat / 2.0;
        // Eight notes a bar, or four in the terror form. Rounding keeps a quotient just under the
        // whole number from losing a note.
        const int count = static_cast<int>(std::lround(barSeconds() / note));
        // Four tones are needed because the patterns use indexes up to 3.
        const std::vector<int> arpTones = chordSteps(degree, 4);
        for (int i = 0; i < count; ++i) {
            Voice v;
            v.wave = &Wave::sine();
            v.modRatio = m_Spec.terror ? 3.5 : 2.0;
            v.modIndex = 1.4;
            v.modDecay = 0.06;
            v.env.attack = 0.003;
            v.env.decay = 0.22;
            v.env.sustain = 0.0;
            v.env.release = 0.1;
            v.hz = midiToHz(stepToMidi(arpTones[m_ArpPattern[i % m_ArpPattern.size()]], 24));
            v.detuneCents = m_Spec.terror ? ((i & 1) ? 9.0 : -9.0) : 0.0;
            v.start = start + i * note;
            v.length = note;
            v.level = (i % 4 == 0) ? 0.1f : 0.075f;
            v.pan = (i & 1) ? 0.3f : -0.3f;
            addVoice(out, v, wrap);
        }
    }

    if (withMelody) {
        // Note beats count from the start of the four-bar phrase. For bar 6 the phrase starts at
        // bar 4, and only notes on beats 8 up to 12 are played, so each call adds just its own
        // bar.
        const double phraseStart = offset + (bar - bar % 4) * barSeconds();
        for (const Note& n : m_Melody) {
            if (n.step < -50 || static_cast<int>(n.beat / 4.0) != bar % 4)
                continue;
            Voice v = bellVoice();
            v.hz = midiToHz(stepToMidi(n.step, 24));
            v.start = phraseStart + n.beat * beat;
            v.length = n.length * beat * 0.9;
            addVoice(out, v, wrap);
        }
    }
}

Audio Composition::loop() const
{
    Audio out(2, loopFrames());
    // Arpeggio and melody get their own buffer so that the echo leaves pad and bass dry. Both
    // buffers have the same length and can be added sample by sample.
    Audio lead(2, loopFrames());
    for (int bar = 0; bar < m_Bars; ++bar) {
        // Two bars of pad and bass, then the arpeggio, then the melody from the fifth bar on.
        renderBar(out, bar, 0.0, true, true, false, false);
        renderBar(lead, bar, 0.0, true, false, bar >= 2, bar >= 4);
    }
    echo(lead, beatSeconds() * 0.75, 0.32f, 0.3f, true);
    for (size_t i = 0; i < lead.samples.size(); ++i)
        out.samples[i] += lead.samples[i];
    if (m_Spec.terror)
        lowPass(out, 2600.0, true);
    bringToLevel(out, kMusicLoudnessDb, kMusicWindowSeconds, kCeilingDb);
    return out;
}

Audio Composition::stinger() const
{
    // The loop's opening motif: one or two bars of melody over its first chords, ringing out.
    const int motifBars = barSeconds() <= 1.5 ? 2 : 1;
    // The extra second leaves room to ring out. At tempo 100 this is 2.4 + 1 = 3.4 s; a 5 s bar is
    // cut at 4 s, and the fade below softens that end.
    const double length = std::clamp(motifBars * barSeconds() + 1.0, 2.2, 4.0);
    Audio out(2, static_cast<size_t>(length * kRate));
    for (int bar = 0; bar < motifBars; ++bar)
        renderBar(out, bar, 0.0, false, true, true, true);
    echo(out, beatSeconds() * 0.75, 0.3f, 0.25f, false);
    if (m_Spec.terror)
        lowPass(out, 2600.0, false);
    fadeEdges(out, 0.005, 0.6);
    bringToLevel(out, kMusicLoudnessDb, kMusicWindowSeconds, kCeilingDb);
    return out;
}

Audio Composition::swell() const
{
    // The tonic chord with an added ninth, rising over about seven seconds and falling away.
    const double length = 8.5;
    Audio out(2, static_cast<size_t>(length * kRate));
    // Step 8 is the second degree an octave up, the ninth.
    const std::vector<int> steps = {0, 2, 4, 8};
    for (size_t i = 0; i < steps.size(); ++i) {
        for (int side = -1; side <= 1; side += 2) {
            for (int layer = 0; layer < 2; ++layer) {
                Voice v;
                v.wave = layer ? &Wave::bright() : &Wave::soft();
                v.hz = midiToHz(stepToMidi(steps[i], 12));
                v.env.attack = 6.8;
                v.env.decay = 1.0;
                v.env.sustain = 1.0;
                v.env.release = 0.35;
                // The attack fills 6.8 of these 7 s, and the remaining 1.5 s of the buffer hold
                // the fall.
                v.length = 7.0;
                v.level = layer ? 0.03f : 0.06f;
                v.detuneCents = side * (m_Detune + 3.0);
                v.pan = 0.5f * side;
                v.vibratoHz = 0.3;
                v.vibratoCents = m_Spec.terror ? 10.0 : 3.0;
                addVoice(out, v, false);
            }
        }
    }
    if (m_Spec.terror)
        lowPass(out, 2600.0, false);
    fadeEdges(out, 0.01, 0.4);
    bringToLevel(out, kMusicLoudnessDb, kMusicWindowSeconds, kCeilingDb);
    return out;
}

Audio Composition::sweetener(int k) const
{
    // Bells on the tonic chord two octaves up: a fifth struck together, a rising third, a falling
    // arpeggio.
    Audio out(1, static_cast<size_t>(2.0 * kRate));
    // Any k other than 1 or 2 gives the falling arpeggio.
    std::vector<std::pair<int, double>> notes; // scale step, start
    if (k == 1)
        notes = {{0, 0.0}, {4, 0.0}};
    else if (k == 2)
        notes = {{2, 0.0}, {4, 0.16}};
    else
        notes = {{4, 0.0}, {2, 0.13}, {0, 0.26}};
    for (const auto& note : notes) {
        Voice v = bellVoice();
        v.hz = midiToHz(stepToMidi(note.first, 36));
        v.start = note.second;
        // A very short note with no sustain leaves only the strike and its decay. These settings
        // replace those of bellVoice, so the melody's bell is not affected.
        v.length = 0.05;
        v.env.sustain = 0.0;
        v.env.decay = 0.45;
        v.env.release = 0.3;
        v.vibratoCents = 0.0;
        v.level = 0.3f;
        addVoice(out, v, false);
    }
    // Returned without levelling; the caller brings it to the effects' level.
    return out;
}

} // namespace SoundMaker
