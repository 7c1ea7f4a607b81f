#pragma once
// Ogg Vorbis through vorbisfile, reading its bytes through callbacks over an SDL byte source
// (memory or file). Every link of a chained file is checked before anything is decoded, and
// links at another rate than the first are converted to the first one's rate.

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

    // After a decoding error (a hole excepted) nothing more is decoded: the library must not be
    // driven on through a link it could not set up.
    size_t read(float* out, size_t frames) override;
    bool seek(uint64_t frame) override;

    // One link can give at most this many frames per byte of the file (a packet of one byte and
    // its lacing byte decode to at most 4096 frames); a longer claim is damage.
    static constexpr int64_t kMaxFramesPerByte = 2048;

private:
    bool checkLinks();
    void measure(int64_t sourceBytes);
    void startLink(int link);
    // Decodes one block: straight into out when the link has the first link's rate, else into
    // m_Converted. False at the end, after a run of holes or on an error.
    bool decodeInto(float* out, size_t frames, size_t& written);

    SDL_RWops* m_Source;
    std::vector<uint8_t> m_Bytes;
    OggVorbis_File m_File{};
    bool m_Valid = false;
    bool m_Failed = false;
    int m_Link = -1;
    int m_LinkRate = 0;
    int m_SlowestRate = 0;
    // Frames of each link at the first link's rate; empty when the file's claims cannot be true.
    std::vector<int64_t> m_LinkFrames;

    // Linear rate conversion of the current link: the position of the next output frame in
    // source frames, counted from m_Previous, the last source frame already taken.
    double m_Step = 1.0;
    double m_Position = 0.0;
    bool m_HavePrevious = false;
    float m_Previous[2] = {};
    std::vector<float> m_Converted; // converted frames not handed out yet
    size_t m_ConvertedAt = 0;
    std::vector<float> m_Scratch;
};

} // namespace VQ2
