#include "core/Decipher.h"

#include "core/Rand.h"

namespace VQ2 {

namespace {

// Changing the seed or the derivation makes every enciphered data file unreadable.
constexpr uint32_t kCipherSeed = 0x56513246u;

struct KeyTable {
    uint8_t bytes[256];
    KeyTable()
    {
        Rand generator(kCipherSeed);
        generator.fillBytes256(bytes);
    }
};

const KeyTable& keyTable()
{
    // Built once, by whichever thread asks first; the others wait for it.
    static const KeyTable table;
    return table;
}

} // namespace

int64_t cipherBuffer(void* buffer, int64_t length)
{
    const KeyTable& table = keyTable();
    if (length <= 0 || !buffer)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < length; ++i)
        bytes[i] ^= static_cast<uint8_t>(table.bytes[i & 0xFF] & 0x7F);
    return length;
}

} // namespace VQ2
