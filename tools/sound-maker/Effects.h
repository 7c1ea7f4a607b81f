#pragma once
// The sound effects of the engine's interface and of the game: enveloped chimes, FM bells,
// filtered noise for dust and bursts, sweeps for transitions. Mono, 44.1 kHz.

#include "Dsp.h"

#include <string>
#include <vector>

namespace SoundMaker {

// Effects sit a little above the music's loudness (loudest 0.4 s window) and their peaks stay
// under a ceiling set against the music's peaks.
constexpr double kEffectLoudnessDb = -19.0;
constexpr double kEffectWindowSeconds = 0.4;
constexpr double kEffectCeilingDb = -7.5;

// The keys of every effect, in a fixed order.
const std::vector<std::string>& effectKeys();
// True for the effects that are played in a loop (their end joins their start).
bool effectLoops(const std::string& key);
// The effect of that key, made from the seed and brought to its level. Empty for an unknown key.
Audio makeEffect(const std::string& key, uint64_t seed);
// A sweetener brought to the effects' level.
void levelEffect(Audio& audio, double offsetDb, bool loops);

} // namespace SoundMaker
