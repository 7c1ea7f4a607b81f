/*
 * Builds small image files in memory for the decoder tests. The TGA, DDS and Photoshop functions
 * return or extend an Out buffer, so a caller writes a header first and then appends pixel data,
 * including deliberately broken data. JPEG 2000 is compressed by OpenJPEG instead, through stream
 * callbacks that write into a growable byte vector. Pixels come in as 0xAABBGGRR with the top row
 * first, and each writer reorders them as its format needs.
 */
#include "resources/particles/EmbeddedImageFixtures.h"

#include <openjpeg.h>

#include <cstring>
#include <stdexcept>

namespace EmbeddedImageFixtures {

// The stored bytes of one 0xAABBGGRR pixel at a depth (grey images store the red channel).
void tgaPixel(Out& o, uint32_t p, int depth)
{
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
    // Depth 16 packs 1:5:5:5 with the top bit set for any alpha but zero, so opaque red becomes
    // 0xFC00. Depths 24 and 32 store blue, green, red, and only 32 adds alpha.
    if (depth == 8)
        o.u8(r);
    else if (depth == 16)
        o.le16((a ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    else
        o.u8(b).u8(g).u8(r);
    if (depth == 32)
        o.u8(a);
}

// Writes the 18 header bytes and the id field. Type 1 announces a palette of four 24-bit entries,
// which the caller must append before the indices.
Out tgaHeader(int type, int depth, int width, int height, int descriptor, int idLength)
{
    Out o;
    o.u8(idLength).u8(type == 1 ? 1 : 0).u8(type).le16(0).le16(type == 1 ? 4 : 0).u8(type == 1 ? 24 : 0);
    o.le16(0).le16(0).le16(width).le16(height).u8(depth).u8(descriptor);
    for (int i = 0; i < idLength; ++i)
        o.u8('i');
    return o;
}

// A plain TGA of the top-first pixels, stored bottom first unless topFirst.
std::vector<uint8_t> plainTga(int type, int depth, int width, const Pixels& pixels, bool topFirst, int alphaBits)
{
    const int height = int(pixels.size()) / width;
    // The id of three bytes makes a decoder prove that it skips this field before the pixels.
    Out o = tgaHeader(type, depth, width, height, (topFirst ? 0x20 : 0) | alphaBits, 3);
    for (int row = 0; row < height; ++row) {
        // Stored bottom first, row 0 of a picture of height 2 takes source row 1, and row 1 takes
        // source row 0.
        const int y = topFirst ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            tgaPixel(o, pixels[size_t(y * width + x)], depth);
    }
    return o.bytes;
}

// Writes the 4 magic bytes and the 124-byte header, height before width. A fourCC must have
// exactly four characters, as its text is copied without padding. Null writes zero for
// uncompressed surfaces.
Out ddsHeader(int width, int height, uint32_t formatFlags, const char* fourCC, uint32_t bits, uint32_t r, uint32_t g,
              uint32_t b, uint32_t a)
{
    Out o;
    o.text("DDS ").le32(124).le32(0x1007).le32(height).le32(width).le32(0).le32(0).le32(1);
    for (int i = 0; i < 11; ++i)
        o.le32(0);
    o.le32(32).le32(formatFlags);
    if (fourCC)
        o.text(fourCC);
    else
        o.le32(0);
    o.le32(bits).le32(r).le32(g).le32(b).le32(a);
    for (int i = 0; i < 5; ++i)
        o.le32(0);
    return o;
}

// A DXT colour block of two 5:6:5 colours with the given 2-bit index per pixel.
void colourBlock(Out& o, uint32_t c0, uint32_t c1, const int (&indices)[16])
{
    o.le16(c0).le16(c1);
    uint32_t bits = 0;
    // Pixel 0 takes the lowest two bits: indices 0, 1, 2, 3 followed by zeros give 0xE4. Indices
    // must lie in 0..3 or they spill into their neighbours.
    for (int i = 0; i < 16; ++i)
        bits |= uint32_t(indices[i]) << (2 * i);
    o.le32(bits);
}

// Writes the fixed header, an empty colour table, a resource block of four filler bytes, an empty
// layer section and the compression code. The filler makes a reader follow the section length.
// Planes or row lengths come next, from the caller.
Out psdHeader(int channels, int width, int height, int depth, int mode, int compression)
{
    Out o;
    o.text("8BPS").be16(1).be32(0).be16(0).be16(channels).be32(height).be32(width).be16(depth).be16(mode);
    o.be32(0).be32(4).be32(0x11223344).be32(0).be16(compression);
    return o;
}

namespace {

// The encoder's output file in memory. The position is apart from the size because the encoder
// seeks back to fill in earlier fields.
struct WriteStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// Grows the buffer only when the write passes its end, so writing 8 bytes at position 4 of 20
// overwrites and keeps the 20.
OPJ_SIZE_T writeJp2(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<WriteStream*>(user);
    if (s->bytes.size() < s->position + count)
        s->bytes.resize(s->position + count);
    std::memcpy(s->bytes.data() + s->position, buffer, count);
    s->position += count;
    return count;
}

// Moves ahead and fills any new space with zeros, as a gap in a file would be.
OPJ_OFF_T skipJp2(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<WriteStream*>(user);
    s->position += size_t(count);
    if (s->bytes.size() < s->position)
        s->bytes.resize(s->position);
    return count;
}

// Leaves the size alone, since a later write or skip grows the buffer if needed.
OPJ_BOOL seekJp2(OPJ_OFF_T position, void* user)
{
    static_cast<WriteStream*>(user)->position = size_t(position);
    return OPJ_TRUE;
}

} // namespace

// A lossless JP2 of 0xAABBGGRR pixels with 1 to 4 components (grey, grey + alpha, RGB, RGBA).
std::vector<uint8_t> encodeJp2(int width, int height, int components, const Pixels& pixels)
{
    opj_image_cmptparm_t parameters[4];
    // Zeroing also leaves the samples unsigned and the origins at 0.
    std::memset(parameters, 0, sizeof(parameters));
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(width);
        parameters[c].h = OPJ_UINT32(height);
        parameters[c].prec = 8;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(components), parameters, components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // opj_image_create sets up the components but not the extent of the image, which the encoder
    // needs.
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    const int shifts[4][4] = {{0}, {0, 24}, {0, 8, 16}, {0, 8, 16, 24}};
    // Each plane holds width * height samples, so pixels must not have more entries than that. Two
    // components take bits 0 and 24, the red channel as grey and the alpha.
    for (int c = 0; c < components; ++c)
        for (size_t i = 0; i < pixels.size(); ++i)
            image->comps[c].data[i] = OPJ_INT32((pixels[i] >> shifts[components - 1][c]) & 0xFF);
    if (components == 2 || components == 4)
        image->comps[components - 1].alpha = 1;

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // A single resolution level suits pictures of a few pixels, which cannot be halved several
    // times.
    settings.numresolution = 1;
    settings.tcp_numlayers = 1;
    // A rate of 0 for the single layer means no size limit, which keeps the coding lossless.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    WriteStream out;
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_write_function(stream, writeJp2);
    opj_stream_set_skip_function(stream, skipJp2);
    opj_stream_set_seek_function(stream, seekJp2);
    // No free function is given, because out is a local that the stream must not release.
    opj_stream_set_user_data(stream, &out, nullptr);
    // The steps must run in this order, and the first failure skips the rest. The result is kept
    // so that the stream, codec and image are freed before the throw.
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("the JPEG 2000 encoder failed");
    return out.bytes;
}

} // namespace EmbeddedImageFixtures
