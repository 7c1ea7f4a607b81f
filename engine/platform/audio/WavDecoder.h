#pragma once
// Reads RIFF/WAVE a little at a time: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, any number
// of channels (mono is doubled, the first two of more are kept).

#include "platform/audio/AudioDecoder.h"

struct SDL_RWops;

namespace VQ2 {

class WavDecoder : public AudioDecoder {
public:
    // Takes the byte source over (it is closed with the decoder); `bytes` keeps memory sources alive.
    WavDecoder(SDL_RWops* source, std::vector<uint8_t> bytes);
    ~WavDecoder() override;

    // False when the header is not one this reader understands.
    bool valid() const { return m_Valid; }

    size_t read(float* out, size_t frames) override;
    bool seek(uint64_t frame) override;

private:
    bool parseHeader();

    SDL_RWops* m_Source;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t> m_Scratch;
    bool m_Valid = false;
    bool m_Float = false;
    int m_Channels = 0;
    int m_BytesPerSample = 0;
    int64_t m_DataOffset = 0;
    uint64_t m_Position = 0;
};

} // namespace VQ2
