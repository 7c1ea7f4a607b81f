/*
 * Builds short mono sound effects from a table of recipes, one per key. makeEffect finds the
 * recipe, gives it a generator seeded from the key, lets it add tones, bells and noise to a fresh
 * buffer, and passes the result to levelEffect. The recipes work through bell, glideTone and
 * noise, which fill in a Voice or NoiseBurst and add it without wrapping. Levels inside a recipe
 * only balance its parts against one another, since the finished sound is scaled as a whole.
 */
#include "Effects.h"

#include <cmath>
#include <functional>
#include <map>

namespace SoundMaker {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The length is a hard limit: whatever a voice or burst would still sound after it is dropped. A
// bell with a ring of 0.8 s is still at about 8% when a 2 s buffer ends.
Audio mono(double seconds)
{
    return Audio(1, static_cast<size_t>(seconds * kRate));
}

// An FM bell: bright at the strike, mellowing as it rings.
void bell(Audio& out, double hz, double start, float level, double ring = 0.5, double ratio = 3.5,
          double index = 2.0)
{
    Voice v;
    v.hz = hz;
    v.start = start;
    // The short length is not heard: with no sustain and a release equal to the decay, the level
    // falls along one curve before and after the note's end.
    v.length = 0.02;
    v.level = level;
    // Whole ratios such as 2 give harmonic overtones, while 3.5 or 1.41 gives the clashing ones of
    // struck metal. An index of 0 leaves a plain sine.
    v.modRatio = ratio;
    v.modIndex = index;
    // The brightness fades faster than the level: a ring of 0.5 s has an index time constant of
    // 0.2 s.
    v.modDecay = ring * 0.4;
    v.env.attack = 0.002;
    v.env.decay = ring;
    v.env.sustain = 0.0;
    v.env.release = ring;
    addVoice(out, v, false);
}

// A tone that glides from one pitch to another under a simple envelope.
void glideTone(Audio& out, const Wave& wave, double fromHz, double toHz, double start, double length, float level,
               double attack = 0.01, double release = 0.05)
{
    Voice v;
    v.wave = &wave;
    v.hz = fromHz;
    // Equal start and end pitches give a steady tone, because the logarithm of their ratio is zero
    // and addVoice skips the glide.
    v.glideTo = toHz;
    v.start = start;
    v.length = length;
    v.level = level;
    v.env.attack = attack;
    // With sustain at 1 there is nothing to decay towards, so this value has no effect; the tone
    // holds full level from the attack to its end.
    v.env.decay = 10.0;
    v.env.sustain = 1.0;
    v.env.release = release;
    addVoice(out, v, false);
}

// Takes one draw per frame written, so adding, moving or lengthening a burst changes the noise
// that follows it in the same recipe.
void noise(Audio& out, Rng& rng, double start, double length, double fromHz, double toHz, float level,
           double attack, double release, bool band = true, double resonance = 0.6)
{
    NoiseBurst n;
    n.start = start;
    n.length = length;
    n.cutoffFrom = fromHz;
    n.cutoffTo = toHz;
    // Band-pass thins the noise to a hiss around the cutoff; low-pass keeps everything beneath it,
    // for thuds and blasts.
    n.bandPass = band;
    n.resonance = resonance;
    n.level = level;
    n.env.attack = attack;
    n.env.decay = 10.0;
    n.env.sustain = 1.0;
    n.env.release = release;
    addNoise(out, n, rng);
}

double note(double midi)
{
    return midiToHz(midi);
}

// The offset is added to the common effect loudness, so -6 makes a sound 6 dB quieter than one
// that leaves it out. A recipe marked as looping must itself end where it starts, because
// levelEffect then leaves its ends alone.
struct Recipe {
    std::function<Audio(Rng&)> make;
    double offsetDb = 0.0;
    bool loops = false;
};

// The map is built on the first call and sorts by key, so the order written here does not reach
// effectKeys. Keys must be unique: a repeated one would silently leave a single recipe.
const std::map<std::string, Recipe>& recipes()
{
    static const std::map<std::string, Recipe> table = {
        // --- the engine's interface
        {"SOUND_CLICK", {[](Rng& rng) {
             Audio a = mono(0.12);
             // The envelopes die out by 0.004 + 8.1 x 0.006 = 0.053 s for the noise and 0.109 s
             // for the tone, so both fit in the 0.12 s buffer.
             noise(a, rng, 0.0, 0.004, 3500, 2500, 0.5f, 0.0005, 0.006);
             glideTone(a, Wave::sine(), 1400, 900, 0.0, 0.012, 0.4f, 0.001, 0.012);
             return a;
         }, -6.0}},
        {"SOUND_DISABLED", {[](Rng& rng) {
             Audio a = mono(0.2);
             glideTone(a, Wave::soft(), 190, 140, 0.0, 0.05, 0.5f, 0.002, 0.04);
             // Low-passed, so the noise adds a dull knock under the tone instead of a click.
             noise(a, rng, 0.0, 0.02, 600, 300, 0.3f, 0.001, 0.02, false);
             return a;
         }, -6.0}},
        {"SOUND_DIALOG_SHOW", {[](Rng& rng) {
             Audio a = mono(0.6);
             glideTone(a, Wave::soft(), 420, 880, 0.0, 0.25, 0.3f, 0.03, 0.08);
             noise(a, rng, 0.0, 0.3, 900, 4500, 0.25f, 0.08, 0.06);
             // Struck just before the glide ends at 0.25 s, and three semitones above the 880 Hz
             // it reaches.
             bell(a, note(84), 0.22, 0.15f, 0.25);
             return a;
         }, -3.0}},
        {"SOUND_DIALOG_HIDE", {[](Rng& rng) {
             Audio a = mono(0.55);
             // The same pitch and cutoff ranges as the dialog's opening sound, run downwards, with
             // a quicker attack and no closing bell.
             glideTone(a, Wave::soft(), 880, 420, 0.0, 0.25, 0.3f, 0.01, 0.08);
             noise(a, rng, 0.0, 0.3, 4500, 900, 0.25f, 0.01, 0.06);
             return a;
         }, -3.0}},
        {"SOUND_TICK", {[](Rng& rng) {
             Audio a = mono(0.1);
             noise(a, rng, 0.0, 0.006, 5000, 5000, 0.5f, 0.0005, 0.004);
             glideTone(a, Wave::sine(), 2600, 2400, 0.0, 0.008, 0.3f, 0.0005, 0.008);
             return a;
         }, -8.0}},
        {"SOUND_SLIDER_1", {[](Rng&) {
             Audio a = mono(0.3);
             // The ring would last about 0.73 s, but the buffer ends at 0.3 s, where the level is
             // near 4%; the closing fade in levelEffect smooths the cut.
             bell(a, note(81), 0.0, 0.4f, 0.09, 2.0, 1.2);
             return a;
         }, -5.0}},
        // --- map, menu and vignettes
        {"SOUND_MAP_CHARACTERUNLOCK", {[](Rng& rng) {
             Audio a = mono(2.0);
             const int steps[] = {72, 74, 76, 79, 81, 84};
             // Six bells 0.09 s apart climb a pentatonic scale; the last starts at 0.45 s, and
             // they ring over one another.
             for (int i = 0; i < 6; ++i)
                 bell(a, note(steps[i]), 0.09 * i, 0.22f, 0.6);
             noise(a, rng, 0.1, 0.9, 6000, 9000, 0.05f, 0.3, 0.4);
             return a;
         }}},
        {"SOUND_MAP_CHARACTERCOMPLETED", {[](Rng&) {
             Audio a = mono(2.0);
             for (int n : {67, 71, 74, 79})
                 bell(a, note(n), 0.0, 0.18f, 0.8);
             // Comes in after the chord and above it, so it is heard as a separate answer.
             bell(a, note(86), 0.18, 0.14f, 0.7);
             return a;
         }}},
        {"SOUND_MAP_FADEIN", {[](Rng& rng) {
             Audio a = mono(1.3);
             // The attack takes 0.45 of the 0.7 s, so noise and tone swell together while the tone
             // rises a fifth.
             noise(a, rng, 0.0, 0.7, 300, 2500, 0.4f, 0.45, 0.25, true, 0.4);
             glideTone(a, Wave::soft(), note(55), note(62), 0.0, 0.7, 0.12f, 0.4, 0.25);
             return a;
         }, -2.0}},
        {"SOUND_CHANGECHARACTER", {[](Rng& rng) {
             Audio a = mono(0.5);
             bell(a, note(76), 0.0, 0.3f, 0.15, 2.0, 1.0);
             bell(a, note(83), 0.07, 0.3f, 0.18, 2.0, 1.0);
             noise(a, rng, 0.0, 0.05, 3000, 1500, 0.15f, 0.005, 0.03);
             return a;
         }}},
        {"SOUND_MAP_TOGGLEALTBONUSSCREEN", {[](Rng& rng) {
             Audio a = mono(1.0);
             noise(a, rng, 0.0, 0.35, 500, 5000, 0.35f, 0.15, 0.1);
             // The two bells land as the rising noise reaches its end at 0.35 s, so the sweep
             // seems to set them off.
             bell(a, note(79), 0.33, 0.2f, 0.4);
             bell(a, note(86), 0.33, 0.12f, 0.4);
             return a;
         }}},
        {"SOUND_MAP_CLICKPLAY", {[](Rng& rng) {
             Audio a = mono(1.0);
             noise(a, rng, 0.0, 0.004, 3000, 2500, 0.4f, 0.0005, 0.006);
             bell(a, note(72), 0.0, 0.25f, 0.35);
             bell(a, note(84), 0.12, 0.25f, 0.45);
             return a;
         }}},
        {"SOUND_OPEN_WINDOW", {[](Rng& rng) {
             Audio a = mono(1.1);
             // Filled in by hand because glideTone has no vibrato.
             Voice creak;
             creak.wave = &Wave::hollow();
             creak.hz = 300;
             creak.glideTo = 520;
             creak.length = 0.45;
             creak.level = 0.15f;
             // At 23 swings a second the 60 cents, about 3.5% of the pitch, are heard as roughness
             // and not as a wavering note.
             creak.vibratoHz = 23;
             creak.vibratoCents = 60;
             creak.env.attack = 0.05;
             creak.env.decay = 10;
             creak.env.sustain = 1;
             creak.env.release = 0.08;
             addVoice(a, creak, false);
             // Begins at 0.3 s, before the creak ends at 0.45 s, so the air seems to enter while
             // the window still moves.
             noise(a, rng, 0.3, 0.5, 800, 3000, 0.3f, 0.2, 0.2, true, 0.3);
             return a;
         }, -2.0}},
        {"SOUND_ENDGAMEVIGNETTE", {[](Rng& rng) {
             Audio a = mono(2.0);
             // Five held notes share a slow attack; at 0.07 each they can add up to 0.35 at most,
             // which leaves room for the bells.
             for (int n : {60, 64, 67, 71, 74})
                 glideTone(a, Wave::soft(), note(n), note(n), 0.0, 1.4, 0.07f, 0.6, 0.3);
             const int steps[] = {79, 83, 86, 91};
             for (int i = 0; i < 4; ++i)
                 bell(a, note(steps[i]), 0.5 + 0.2 * i, 0.12f, 0.6);
             noise(a, rng, 0.3, 1.2, 7000, 9000, 0.03f, 0.5, 0.3);
             return a;
         }}},
        {"SOUND_FLASHBACK_NEWHIGHSCORE", {[](Rng&) {
             Audio a = mono(1.9);
             const int steps[] = {67, 72, 76, 79};
             for (int i = 0; i < 4; ++i)
                 bell(a, note(steps[i]), 0.12 * i, 0.22f, 0.35, 2.0, 1.8);
             // The run's last bell starts at 0.36 s, so the chord follows after a slightly longer
             // gap and sounds like an arrival.
             for (int n : {72, 76, 79, 84})
                 bell(a, note(n), 0.5, 0.16f, 0.8, 2.0, 1.8);
             return a;
         }}},
        {"SOUND_FLASHBACK_LOSE", {[](Rng&) {
             Audio a = mono(1.7);
             const int steps[] = {67, 63, 60};
             // The comparison counts as 0 or 1, so only the last note is lengthened, from 0.28 to
             // 0.58 s. Each note also sags by 0.3 of a semitone.
             for (int i = 0; i < 3; ++i)
                 glideTone(a, Wave::hollow(), note(steps[i]), note(steps[i] - 0.3), 0.3 * i, 0.28 + 0.3 * (i == 2),
                           0.25f, 0.02, 0.15);
             return a;
         }}},
        {"SOUND_FLASHBACK_FINISHED_REVERSEPORTAL", {[](Rng& rng) {
             Audio a = mono(2.0);
             noise(a, rng, 0.0, 0.8, 6000, 300, 0.4f, 0.3, 0.3, true, 0.5);
             // The low drop starts at 0.7 s, just before the falling noise ends at 0.8 s, and the
             // bells follow 0.05 s later.
             glideTone(a, Wave::soft(), 110, 45, 0.7, 0.5, 0.5f, 0.005, 0.3);
             for (int n : {84, 88, 91})
                 bell(a, note(n), 0.75, 0.08f, 0.5);
             return a;
         }}},
        // --- the play scene
        {"SOUND_HINTFILLED_1", {[](Rng&) {
             Audio a = mono(1.0);
             bell(a, note(88), 0.0, 0.25f, 0.4);
             bell(a, note(95), 0.0, 0.12f, 0.35);
             return a;
         }}},
        {"SOUND_FLASHBACK_REVEALFLASH", {[](Rng& rng) {
             Audio a = mono(0.9);
             // The 0.01 s release ends the rising tone almost at once, leaving the noise burst at
             // 0.25 s clear.
             glideTone(a, Wave::sine(), 2000, 6000, 0.0, 0.25, 0.08f, 0.2, 0.01);
             noise(a, rng, 0.25, 0.02, 7000, 3000, 0.6f, 0.001, 0.15, true, 0.2);
             return a;
         }, -3.0}},
        {"SOUND_BADCLICK", {[](Rng&) {
             Audio a = mono(0.35);
             // 220 and 311 Hz lie about a tritone apart, the ratio being 1.414, which makes the
             // buzz sound wrong.
             glideTone(a, Wave::hollow(), 220, 200, 0.0, 0.18, 0.25f, 0.005, 0.06);
             glideTone(a, Wave::hollow(), 311, 290, 0.0, 0.18, 0.2f, 0.005, 0.06);
             return a;
         }}},
        {"SOUND_MONOCLE_ROLLOVER", {[](Rng&) {
             Audio a = mono(0.2);
             glideTone(a, Wave::sine(), 1500, 2200, 0.0, 0.06, 0.3f, 0.005, 0.03);
             return a;
         }, -6.0}},
        {"SOUND_MONOCLE_ROLLOFF", {[](Rng&) {
             Audio a = mono(0.2);
             // The rollover tone with its two pitches swapped, so the pair is heard as in and out.
             glideTone(a, Wave::sine(), 2200, 1500, 0.0, 0.06, 0.3f, 0.005, 0.03);
             return a;
         }, -6.0}},
        {"SOUND_ITEMDISAPPEAR", {[](Rng& rng) {
             Audio a = mono(0.9);
             noise(a, rng, 0.0, 0.5, 7000, 1500, 0.35f, 0.01, 0.2, true, 0.5);
             // Seven plain sine pings at random pitches and times. The latest can start at 0.4 s
             // and lasts 0.489 s, so it still fits the 0.9 s buffer. The noise above draws first,
             // so its length also decides where the pings fall.
             for (int i = 0; i < 7; ++i)
                 bell(a, rng.uniform(3000, 6000), rng.uniform(0.0, 0.4), 0.05f, 0.06, 1.0, 0.0);
             return a;
         }, -3.0}},
        {"SOUND_ITEMFOUND", {[](Rng&) {
             Audio a = mono(0.9);
             bell(a, note(76), 0.0, 0.3f, 0.3);
             bell(a, note(81), 0.08, 0.3f, 0.4);
             return a;
         }}},
        {"SOUND_TERRORITEM_FOUND", {[](Rng& rng) {
             Audio a = mono(1.5);
             // Two bells a semitone apart with a 1.41 ratio clash both with each other and within
             // their own overtones.
             bell(a, note(70), 0.0, 0.25f, 0.7, 1.41, 2.5);
             bell(a, note(71), 0.05, 0.2f, 0.7, 1.41, 2.5);
             glideTone(a, Wave::hollow(), note(46), note(45.5), 0.0, 0.9, 0.15f, 0.1, 0.3);
             noise(a, rng, 0.0, 0.8, 400, 250, 0.1f, 0.2, 0.3, true, 0.8);
             return a;
         }}},
        {"SOUND_COMFORTITEM_FOUND", {[](Rng&) {
             Audio a = mono(1.3);
             for (int n : {64, 67, 72})
                 glideTone(a, Wave::soft(), note(n), note(n), 0.0, 0.5, 0.08f, 0.1, 0.35);
             bell(a, note(76), 0.05, 0.22f, 0.5);
             bell(a, note(79), 0.2, 0.2f, 0.5);
             return a;
         }}},
        {"SOUND_STANDARD_TRANSITION", {[](Rng& rng) {
             Audio a = mono(1.4);
             // Noise and tone share attack, length and release, so they swell and fade as one;
             // change these in both lines together.
             noise(a, rng, 0.0, 0.9, 400, 5000, 0.4f, 0.5, 0.3, true, 0.6);
             glideTone(a, Wave::soft(), 200, 800, 0.0, 0.9, 0.15f, 0.5, 0.3);
             return a;
         }}},
        {"SOUND_ALLITEMS_FOUND", {[](Rng& rng) {
             Audio a = mono(2.0);
             const int steps[] = {72, 76, 79, 84, 88, 91};
             for (int i = 0; i < 6; ++i)
                 bell(a, note(steps[i]), 0.07 * i, 0.2f, 0.45);
             // The chord waits until 0.5 s, after the run's last bell at 0.35 s, and rings twice
             // as long.
             for (int n : {72, 79, 84, 88})
                 bell(a, note(n), 0.5, 0.15f, 0.9);
             noise(a, rng, 0.4, 0.8, 8000, 10000, 0.04f, 0.2, 0.4);
             return a;
         }}},
        {"SOUND_SHADOWY_FIGURE", {[](Rng& rng) {
             Audio a = mono(2.0);
             // The two low tones beat against each other, about 3.3 times a second at the start
             // and 3 at the end.
             glideTone(a, Wave::hollow(), 55, 52, 0.0, 1.4, 0.3f, 0.4, 0.4);
             glideTone(a, Wave::hollow(), 58.3, 55, 0.0, 1.4, 0.22f, 0.4, 0.4);
             glideTone(a, Wave::sine(), note(75), note(74), 0.3, 1.0, 0.05f, 0.4, 0.3);
             noise(a, rng, 0.0, 1.3, 600, 300, 0.2f, 0.6, 0.4, true, 0.85);
             return a;
         }}},
        {"SOUND_WORMHOLES_ACTIVE", {[](Rng&) {
             // Every part makes whole cycles in the two seconds, so the hum loops without a seam.
             const double seconds = 2.0;
             Audio a = mono(seconds);
             const size_t n = a.frames();
             // Counted per loop and not per second: 220 cycles in two seconds is 110 Hz. They must
             // stay whole numbers, or the end would not meet the start. 443 is three above twice
             // 220, which gives a slow beat.
             const double cycles[] = {220, 330, 443, 661};
             const float levels[] = {0.3f, 0.15f, 0.1f, 0.05f};
             for (size_t i = 0; i < n; ++i) {
                 // Dividing by the frame count makes frame n, were there one, equal to frame 0.
                 const double t = static_cast<double>(i) / n; // loop fraction
                 double v = 0.0;
                 // Adding k shifts each part's phase, so the four do not start together; a fixed
                 // shift does not disturb the loop.
                 for (int k = 0; k < 4; ++k)
                     v += levels[k] * std::sin(2.0 * kPi * cycles[k] * t + k);
                 // Four whole swings per loop, moving the level between 0.5 and 1.
                 const double wobble = 0.75 + 0.25 * std::sin(2.0 * kPi * 4.0 * t);
                 a.samples[i] = static_cast<float>(v * wobble);
             }
             return a;
         }, -2.0, true}},
        {"SOUND_10SECONDS_LEFT_TICKER", {[](Rng& rng) {
             // Ten seconds of a clock, a tick each second, each a little higher than the last.
             Audio a = mono(10.0);
             // The tick's bell climbs half a semitone a second, from note 84 to 88.5, and the
             // softer tone on the half second a whole one, from 48 to 57. The last tone dies out
             // near 9.86 s, so trimming leaves the sound a little under ten seconds.
             for (int i = 0; i < 10; ++i) {
                 noise(a, rng, i, 0.006, 4000, 4000, 0.3f, 0.0005, 0.006);
                 bell(a, note(84 + i * 0.5), i, 0.25f, 0.08, 1.0, 0.5);
                 glideTone(a, Wave::sine(), note(48 + i), note(48 + i), i + 0.5, 0.04, 0.15f, 0.002, 0.04);
             }
             return a;
         }, -4.0}},
        {"SOUND_LEVEL_FAIL", {[](Rng&) {
             Audio a = mono(1.8);
             const double steps[] = {62, 61, 60};
             // The third note is held for 0.8 s and slides down two semitones, where the first two
             // sag by only 0.2.
             for (int i = 0; i < 3; ++i)
                 glideTone(a, Wave::hollow(), note(steps[i]), note(steps[i] - (i == 2 ? 2.0 : 0.2)), 0.32 * i,
                           i == 2 ? 0.8 : 0.28, 0.25f, 0.02, 0.15);
             return a;
         }}},
        {"SOUND_REVEAL_LOCATION", {[](Rng& rng) {
             Audio a = mono(1.9);
             noise(a, rng, 0.0, 0.6, 600, 6000, 0.25f, 0.4, 0.3);
             // A chord of five bells enters just before the noise sweep ends at 0.6 s and rings on
             // after it.
             for (int n : {72, 76, 79, 83, 86})
                 bell(a, note(n), 0.55, 0.13f, 0.8);
             return a;
         }}},
        {"SOUND_POWERUP_ONE", {[](Rng&) {
             Audio a = mono(0.7);
             glideTone(a, Wave::soft(), 300, 1200, 0.0, 0.3, 0.3f, 0.01, 0.05);
             bell(a, note(84), 0.3, 0.25f, 0.3);
             return a;
         }}},
        {"SOUND_POWERUP_TWO", {[](Rng&) {
             Audio a = mono(0.9);
             glideTone(a, Wave::soft(), 300, 1200, 0.0, 0.25, 0.3f, 0.01, 0.04);
             // Starts exactly where the first rise stops, and 100 Hz higher, so the two are heard
             // as steps.
             glideTone(a, Wave::soft(), 400, 1600, 0.25, 0.25, 0.3f, 0.01, 0.04);
             bell(a, note(88), 0.5, 0.25f, 0.3);
             return a;
         }}},
        {"SOUND_POWERUP_THREE", {[](Rng& rng) {
             Audio a = mono(1.2);
             // Start and end pitches grow together, so the rises span two octaves each: 300 to
             // 1200, 400 to 1600 and 500 to 2000 Hz. The bell at 0.6 s follows the last one
             // directly.
             for (int i = 0; i < 3; ++i)
                 glideTone(a, Wave::soft(), 300 + 100 * i, 1200 + 400 * i, 0.2 * i, 0.2, 0.28f, 0.01, 0.04);
             bell(a, note(91), 0.6, 0.25f, 0.4);
             noise(a, rng, 0.6, 0.4, 8000, 10000, 0.05f, 0.05, 0.2);
             return a;
         }}},
        {"SOUND_MONOCLE_INUSE", {[](Rng&) {
             // A soft glassy hum that swells and fades within its second; the scripts sound it
             // again and again while the monocle is in use.
             Audio a = mono(1.0);
             glideTone(a, Wave::sine(), note(81), note(81) * 1.01, 0.0, 1.0, 0.14f, 0.35, 0.45);
             glideTone(a, Wave::sine(), note(88), note(88) * 1.01, 0.05, 0.95, 0.07f, 0.35, 0.45);
             return a;
         }, -9.0}},
        {"SOUND_MONOCLE_AVAILABLE", {[](Rng& rng) {
             Audio a = mono(1.5);
             // The whole ratio of 5 adds high overtones that stay in tune, for a glassy strike.
             bell(a, note(84), 0.0, 0.2f, 0.5, 5.0, 1.5);
             bell(a, note(88), 0.12, 0.2f, 0.5, 5.0, 1.5);
             bell(a, note(91), 0.24, 0.2f, 0.6, 5.0, 1.5);
             noise(a, rng, 0.2, 0.6, 9000, 11000, 0.04f, 0.2, 0.3);
             return a;
         }}},
        {"SOUND_EXPLODING_SHEEP", {[](Rng& rng) {
             Audio a = mono(1.3);
             Voice baa;
             baa.wave = &Wave::hollow();
             baa.brightWave = &Wave::bright();
             // The buzzy wave gives way to the hollow one during the cry, with about 37% of it
             // left after 0.3 s.
             baa.brightTime = 0.3;
             baa.hz = 420;
             baa.glideTo = 360;
             baa.length = 0.45;
             baa.level = 0.25f;
             baa.vibratoHz = 9;
             baa.vibratoCents = 70;
             baa.env.attack = 0.03;
             baa.env.decay = 10;
             baa.env.sustain = 1;
             baa.env.release = 0.06;
             addVoice(a, baa, false);
             // The blast starts at 0.5 s, while the cry is in its release, and closes from 3000 to
             // 200 Hz over a sine dropping to 40 Hz.
             noise(a, rng, 0.5, 0.05, 3000, 200, 0.8f, 0.001, 0.25, false);
             glideTone(a, Wave::sine(), 120, 40, 0.5, 0.2, 0.5f, 0.002, 0.15);
             return a;
         }}},
        {"SOUND_REVERSE_TRANSITION", {[](Rng& rng) {
             Audio a = mono(1.2);
             // A 0.6 s swell followed by a 0.08 s release gives the shape of a sound played
             // backwards.
             noise(a, rng, 0.0, 0.8, 5000, 400, 0.4f, 0.6, 0.08, true, 0.6);
             glideTone(a, Wave::soft(), 800, 200, 0.0, 0.8, 0.15f, 0.6, 0.08);
             return a;
         }}},
    };
    return table;
}

} // namespace

// Lists the keys in alphabetical order, gathered from the table once, so a new recipe appears here
// without further work.
const std::vector<std::string>& effectKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& entry : recipes())
            k.push_back(entry.first);
        return k;
    }();
    return keys;
}

// An unknown key counts as not looping.
bool effectLoops(const std::string& key)
{
    const auto it = recipes().find(key);
    return it != recipes().end() && it->second.loops;
}

void levelEffect(Audio& audio, double offsetDb, bool loops)
{
    // Levelling comes first, so that trimTail judges silence at the final loudness.
    bringToLevel(audio, kEffectLoudnessDb + offsetDb, kEffectWindowSeconds, kEffectCeilingDb);
    // A loop keeps its exact length and both ends; trimming or fading it would open a gap at the
    // seam.
    if (!loops) {
        trimTail(audio, 0.1);
        // Must follow the trim, which would otherwise cut into the faded end. The last 220 frames
        // run down to zero, while the start is left alone to keep the attack sharp.
        fadeEdges(audio, 0.0, 0.005);
    }
}

Audio makeEffect(const std::string& key, uint64_t seed)
{
    const auto it = recipes().find(key);
    // An unknown key gives a buffer with no frames, so callers can tell it by frames() being zero.
    if (it == recipes().end())
        return Audio();
    // Mixing the key into the seed gives each effect its own noise: editing one recipe does not
    // change the draws of another, but renaming a key changes its own.
    Rng rng(seed ^ hashText(key));
    Audio audio = it->second.make(rng);
    levelEffect(audio, it->second.offsetDb, it->second.loops);
    return audio;
}

} // namespace SoundMaker
