#pragma once

#include <cstdint>

namespace VQ2 {

// The data-file cipher: each byte is XORed with the low seven bits of a fixed 256-byte key
// table at its position modulo 256. The same call enciphers and deciphers, and 7-bit text stays
// 7-bit text. Returns the number of bytes processed (0 for a zero or negative length). Safe to
// call from any thread.
int64_t cipherBuffer(void* buffer, int64_t length);

} // namespace VQ2
