/*
 * Turns a game name, player name and score into a check text that depends on a key text. The key
 * text is hashed twice under different prefixes to give two 64-bit halves, and the message is then
 * hashed twice under those halves. The prefixes, line breaks and order of the parts all enter the
 * hash, so changing one changes every result.
 */
#include "highscores/SubmitCheck.h"

namespace VQ2 {

namespace {

inline uint64_t rotate(uint64_t x, int bits)
{
    // Bits must lie between 1 and 63: a shift by 64 is undefined.
    return (x << bits) | (x >> (64 - bits));
}

inline void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = rotate(v1, 13);
    v1 ^= v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate(v1, 17);
    v1 ^= v2;
    v2 = rotate(v2, 32);
}

} // namespace

uint64_t sipHash24(uint64_t k0, uint64_t k1, const std::string& bytes)
{
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;
    const size_t length = bytes.size();
    const size_t whole = length - length % 8;
    // Without the unsigned step, bytes from 0x80 up could sign-extend and overwrite the higher
    // bits of the word.
    auto byteAt = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])); };
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t m = 0;
        for (int k = 0; k < 8; ++k)
            m |= byteAt(i + k) << (8 * k);
        v3 ^= m;
        round(v0, v1, v2, v3);
        round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The last word holds the 0 to 7 leftover bytes below the length's low byte: for 11 bytes,
    // whole is 8, three bytes fill bits 0 to 23 and 11 sits in bits 56 to 63.
    uint64_t last = static_cast<uint64_t>(length & 0xFF) << 56;
    for (size_t i = whole; i < length; ++i)
        last |= byteAt(i) << (8 * (i - whole));
    v3 ^= last;
    round(v0, v1, v2, v3);
    round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::string submitCheckValue(const std::string& gameName, const std::string& playerName, int64_t score,
                             const std::string& key)
{
    // The key text of any length becomes the hash's 128-bit key.
    const uint64_t k0 = sipHash24(0, 0, "key0\n" + key);
    const uint64_t k1 = sipHash24(0, 0, "key1\n" + key);
    // The parts are kept apart by line breaks.
    const std::string message = gameName + "\n" + playerName + "\n" + std::to_string(score) + "\n";
    const uint64_t first = sipHash24(k0, k1, "1\n" + message);
    const uint64_t second = sipHash24(k0, k1, "2\n" + message);
    // The low half of second is dropped, and the numbers are not padded, so the text varies in
    // length.
    return std::to_string(first >> 32) + "A" + std::to_string(first & 0xFFFFFFFFu) + "A" + std::to_string(second >> 32);
}

} // namespace VQ2
