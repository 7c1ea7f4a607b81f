#pragma once
// Image files of the kinds ".pyro" files hold, written byte by byte (TGA, DDS, Photoshop) or by
// OpenJPEG (JPEG 2000), for the embedded image tests and the fuzz targets' seeds.

#include <cstdint>
#include <cstring>
#include <vector>

namespace EmbeddedImageFixtures {

// Pixels are 0xAABBGGRR, rows top first.
using Pixels = std::vector<uint32_t>;

// Bytes appended in either byte order.
struct Out {
    std::vector<uint8_t> bytes;
    Out& u8(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Out& le16(uint32_t v) { return u8(v).u8(v >> 8); }
    Out& le32(uint32_t v) { return le16(v).le16(v >> 16); }
    Out& be16(uint32_t v) { return u8(v >> 8).u8(v); }
    Out& be32(uint32_t v) { return be16(v >> 16).be16(v); }
    Out& text(const char* s)
    {
        bytes.insert(bytes.end(), s, s + std::strlen(s));
        return *this;
    }
};

void tgaPixel(Out& o, uint32_t p, int depth);
Out tgaHeader(int type, int depth, int width, int height, int descriptor, int idLength = 0);
std::vector<uint8_t> plainTga(int type, int depth, int width, const Pixels& pixels, bool topFirst, int alphaBits);

Out ddsHeader(int width, int height, uint32_t formatFlags, const char* fourCC, uint32_t bits, uint32_t r, uint32_t g,
              uint32_t b, uint32_t a);
void colourBlock(Out& o, uint32_t c0, uint32_t c1, const int (&indices)[16]);

Out psdHeader(int channels, int width, int height, int depth, int mode, int compression);

std::vector<uint8_t> encodeJp2(int width, int height, int components, const Pixels& pixels);

} // namespace EmbeddedImageFixtures
