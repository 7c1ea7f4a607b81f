#pragma once
// A data sink that collects the bytes it is given in a growing buffer.

#include "core/VQVector.h"
#include "highscores/iDataWriter.h"

namespace VQ2 {

class BufferDataWriter : public iDataWriter, public VQVector<char> {
public:
    // Appends the bytes; nothing for a length of 0 or less.
    void write(const char* data, int32_t length) override;
};

} // namespace VQ2
