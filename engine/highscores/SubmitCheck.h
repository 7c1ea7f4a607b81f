#pragma once
// The check value that a score submission carries, so that the service can tell that the score
// came from the game unaltered: the game and the service compute it the same way, with a key
// that both hold and that lives in the game's settings, never in the code.

#include <cstdint>
#include <string>

namespace VQ2 {

// Three decimal numbers joined by "A": the first 96 bits of a keyed hash (SipHash-2-4, its key
// derived from the key text) of the game name, the player name and the score.
std::string submitCheckValue(const std::string& gameName, const std::string& playerName, int64_t score,
                             const std::string& key);

// SipHash-2-4 of the bytes under the 128-bit key (k0, k1).
uint64_t sipHash24(uint64_t k0, uint64_t k1, const std::string& bytes);

} // namespace VQ2
