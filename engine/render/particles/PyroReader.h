#pragma once

#include "render/particles/PyroFileData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace PyroParticles {

// Reads one whole ".pyro" file from bytes in memory, strictly in file order, and raises
// PyroError with the file's fault. Counts, lengths and nesting are checked against the bytes
// that remain, so no file makes the reader read outside the bytes, take memory out of
// proportion to them or recurse without end. afterEmitters runs once the emitters are read,
// before the words that end the file (the mesh's vertex buffers are made there);
// trailingBytesText is the fault of a file with bytes left after its last field.
PyroFileData readPyroData(const uint8_t* data, size_t size, const std::string& trailingBytesText,
                          const std::function<void(const PyroFileData&)>& afterEmitters = nullptr);

} // namespace PyroParticles
