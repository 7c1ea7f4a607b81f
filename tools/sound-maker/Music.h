#pragma once
// The music of one piece: a seeded chord progression in the piece's key and tempo, with bass,
// pad, arpeggio and a small melody, rendered as a seamless loop; and from the same material the
// location's stinger (a motif of its loop), swell (a pad crescendo) and sweeteners (short chimes).
// The terror form of a location takes a minor mode, a lower key, a slower tempo and slightly
// detuned voices.

#include "Dsp.h"

#include <string>
#include <vector>

namespace SoundMaker {

struct PieceSpec {
    std::string name;
    int keyPitch = 0;     // pitch class of the tonic, 0 = C
    double tempo = 100.0; // beats per minute
    uint64_t seed = 1;
    bool terror = false;
};

class Composition {
public:
    explicit Composition(const PieceSpec& spec);

    double beatSeconds() const { return 60.0 / m_Tempo; }
    double barSeconds() const { return 4.0 * beatSeconds(); }
    int bars() const { return m_Bars; }
    // Exactly the loop's length in frames.
    size_t loopFrames() const;

    Audio loop() const;
    Audio stinger() const;
    Audio swell() const;
    // k = 1, 2 or 3; mono.
    Audio sweetener(int k) const;

private:
    struct Note {
        double beat;   // from the start of the phrase
        double length; // beats
        int step;      // scale step from the tonic of the melody's octave; a rest when < -50
    };

    double stepToMidi(int step, int octaveBase) const;
    std::vector<int> chordSteps(int degree, int count) const;
    // The pad and bass of a bar.
    void renderBed(Audio& out, int bar, double start, bool wrap) const;
    void renderBar(Audio& out, int bar, double offset, bool wrap, bool withBed, bool withArp, bool withMelody) const;
    Voice padVoice() const;
    Voice bellVoice() const;

    PieceSpec m_Spec;
    double m_Tempo;
    int m_Tonic; // MIDI note of the bass tonic
    std::vector<int> m_Scale;
    std::vector<int> m_Progression; // degree per bar, repeated
    std::vector<Note> m_Melody;     // four bars
    std::vector<int> m_ArpPattern;  // indexes into the chord's tones
    int m_Bars = 16;
    double m_Detune = 0.0; // cents of the spread between doubled voices
};

// Loudness of all music and of its stingers and swells (loudest 3 s window), and the ceiling
// that no peak of any sound passes before encoding.
constexpr double kMusicLoudnessDb = -20.0;
constexpr double kMusicWindowSeconds = 3.0;
constexpr double kCeilingDb = -3.0;

} // namespace SoundMaker
