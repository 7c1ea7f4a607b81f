#pragma once
// What every fuzz target of tests/fuzz has: its seed corpus, made by our own writers when the
// target is built, and a check that stops the run on a broken promise. FuzzMain.cpp does the rest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VQ2Fuzz {

// Seed files: a name and its bytes.
using Seeds = std::vector<std::pair<std::string, std::string>>;

// Defined by each target.
Seeds seeds();

// Ends the run with the message when the condition does not hold: libFuzzer keeps the input.
void check(bool condition, const char* promise);

// Writes the bytes as the whole file at the path, without a stream's buffer: the targets whose
// reader takes a path write each input this way. Ends the run when the file cannot be written.
void writeFile(const std::string& path, const void* bytes, size_t size);
inline void writeFile(const std::string& path, const std::string& bytes)
{
    writeFile(path, bytes.data(), bytes.size());
}

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace VQ2Fuzz
