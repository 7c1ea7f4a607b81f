#pragma once
// Sounds made in memory for the sound layer's tests, and measurements of rendered output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AudioTest {

// Interleaved float frames.
std::vector<float> tone(double hz, float amplitude, size_t frames, int rate, int channels);
std::vector<float> constant(float value, size_t frames, int channels);

// WAV bytes: bits 8, 16, 24 or 32 integer PCM, or 32 with isFloat.
std::vector<uint8_t> wavBytes(const std::vector<float>& samples, int channels, int rate, int bits = 16,
                              bool isFloat = false);
// Ogg Vorbis bytes (quality about 0.5) of one logical stream; its setup header (the third header
// packet) may be changed before it is written. Files joined end to end with other serials make a
// chained file.
std::vector<uint8_t> oggBytes(const std::vector<float>& samples, int channels, int rate, int serial = 1234,
                              const std::function<void(std::vector<uint8_t>& setup)>& editSetup = {});

// Setup header damage that the library's header reader lets through or refuses: the first
// codebook's first three code lengths made 1 (a code tree with more entries than room), or its
// sync pattern broken.
void overfillFirstCodebook(std::vector<uint8_t>& setup);
void breakFirstCodebookSync(std::vector<uint8_t>& setup);

// The granule position of the last page replaced (its checksum made valid again).
std::vector<uint8_t> withLastGranule(std::vector<uint8_t> ogg, int64_t granule);

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<int16_t> readRaw(const std::string& path);

// Measurements of one side (0 left, 1 right) of interleaved stereo 16-bit frames [from, to).
double rms(const std::vector<int16_t>& frames, int side, size_t from, size_t to);
double mean(const std::vector<int16_t>& frames, int side, size_t from, size_t to);
int peak(const std::vector<int16_t>& frames, int side, size_t from, size_t to);
// Upward zero crossings per second over the range.
double frequency(const std::vector<int16_t>& frames, int side, size_t from, size_t to, int rate);
// First frame with a sample louder than the threshold on either side, or the frame count.
size_t firstSound(const std::vector<int16_t>& frames, int threshold, size_t from = 0);

} // namespace AudioTest
