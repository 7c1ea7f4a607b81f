#pragma once
// Ogg Vorbis through vorbisfile, reading its bytes through callbacks over an SDL byte source
// (memory or file).

#include "platform/audio/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

struct SDL_RWops;

namespace VQ2 {

class VorbisDecoder : public AudioDecoder {
public:
    // Takes the byte source over (it is closed with the decoder); `bytes` keeps memory sources alive.
    VorbisDecoder(SDL_RWops* source, std::vector<uint8_t> bytes);
    ~VorbisDecoder() override;

    bool valid() const { return m_Valid; }

    size_t read(float* out, size_t frames) override;
    bool seek(uint64_t frame) override;

private:
    SDL_RWops* m_Source;
    std::vector<uint8_t> m_Bytes;
    OggVorbis_File m_File{};
    bool m_Valid = false;
    int m_Channels = 0;
};

} // namespace VQ2
