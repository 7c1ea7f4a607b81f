#include "resources/ImageFixtures.h"

#include "render/particles/PyroGraphics.h"
#include "resources/particles/EmbeddedImage.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstring>
#include <string>
#include <vector>

using namespace PyroParticles;

namespace {

using Pixels = std::vector<uint32_t>;

// Pixels are 0xAABBGGRR.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kClear = 0x00FFFFFF;

std::vector<uint8_t> bytesOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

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

DecodedImage decode(const std::vector<uint8_t>& bytes)
{
    DecodedImage image;
    EXPECT_TRUE(decodeEmbeddedImage(bytes.data(), bytes.size(), image));
    return image;
}

bool decodes(const std::vector<uint8_t>& bytes)
{
    DecodedImage image;
    return decodeEmbeddedImage(bytes.data(), bytes.size(), image);
}

// ---- TGA ----

// The stored bytes of one 0xAABBGGRR pixel at a depth (grey images store the red channel).
void tgaPixel(Out& o, uint32_t p, int depth)
{
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
    if (depth == 8)
        o.u8(r);
    else if (depth == 16)
        o.le16((a ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    else
        o.u8(b).u8(g).u8(r);
    if (depth == 32)
        o.u8(a);
}

Out tgaHeader(int type, int depth, int width, int height, int descriptor, int idLength = 0)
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
    Out o = tgaHeader(type, depth, width, height, (topFirst ? 0x20 : 0) | alphaBits, 3);
    for (int row = 0; row < height; ++row) {
        const int y = topFirst ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            tgaPixel(o, pixels[size_t(y * width + x)], depth);
    }
    return o.bytes;
}

const Pixels kFour = {kRed, kGreen, kBlue, kClear};

} // namespace

TEST(EmbeddedImageTest, TypesAreRecognisedByTheirFirstBytes)
{
    std::vector<uint8_t> jpeg = bytesOf(ImageFixtures::makeJpeg(false, false).bytes);
    std::vector<uint8_t> exif = jpeg;
    exif[3] = 0xE1;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        EmbeddedImageType type;
    } cases[] = {
        {"DDS", bytesOf("DDS \x7C"), EmbeddedImageType::Dds},
        {"PNG", bytesOf(ImageFixtures::writeRgbaPng(1, 1, {0})), EmbeddedImageType::Png},
        {"Photoshop", bytesOf("8BPS\x00\x01"), EmbeddedImageType::Psd},
        {"JPEG with JFIF", jpeg, EmbeddedImageType::Jpeg},
        {"JPEG with Exif", exif, EmbeddedImageType::None},
        {"JPEG 2000", {0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20}, EmbeddedImageType::Jpeg2000},
        {"TGA", plainTga(2, 24, 2, kFour, false, 0), EmbeddedImageType::Tga},
        {"TGA of depth 12", tgaHeader(2, 12, 2, 2, 0).bytes, EmbeddedImageType::None},
        {"TGA of width 0", tgaHeader(2, 32, 0, 2, 0).bytes, EmbeddedImageType::None},
        {"TGA of negative height", tgaHeader(2, 32, 2, 0x8000, 0).bytes, EmbeddedImageType::None},
        {"three bytes", {0x89, 0x50, 0x4E}, EmbeddedImageType::None},
        {"nothing", {}, EmbeddedImageType::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectEmbeddedImage(c.bytes.data(), c.bytes.size()), c.type) << c.what;
}

TEST(EmbeddedImageTest, PngAndJpegDecodeWithRedInTheLowestByte)
{
    const Pixels argb = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0};
    const DecodedImage png = decode(bytesOf(ImageFixtures::writeRgbaPng(2, 2, argb)));
    ASSERT_EQ(png.width, 2);
    ASSERT_EQ(png.height, 2);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(png.pixels[i], PyroGraphics::swapRedBlue(argb[i])) << i;

    const ImageFixtures::JpegFixture fixture = ImageFixtures::makeJpeg(false, false);
    std::vector<uint8_t> jpeg = bytesOf(fixture.bytes);
    // Recognised by its first four bytes alone, whatever its APP0 segment holds.
    std::memcpy(jpeg.data() + 6, "ABCD", 4);
    const DecodedImage decoded = decode(jpeg);
    ASSERT_EQ(decoded.width, fixture.width);
    ASSERT_EQ(decoded.height, fixture.height);
    const uint32_t expected = PyroGraphics::swapRedBlue(fixture.pixels[0]);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((decoded.pixels[0] >> shift) & 0xFF), int((expected >> shift) & 0xFF), 6) << shift;
    EXPECT_EQ(decoded.pixels[0] >> 24, 0xFFu);

    // Wider than any texture could use: refused from the header, before the pixels are decoded.
    EXPECT_FALSE(decodes(bytesOf(ImageFixtures::writeRgbaPng(2049, 1, Pixels(2049, 0)))));
    EXPECT_TRUE(decodes(bytesOf(ImageFixtures::writeRgbaPng(2048, 1, Pixels(2048, 0)))));
}

TEST(EmbeddedImageTest, TgaLayouts)
{
    const Pixels grey = {0xFF101010, 0xFF808080, 0xFFFFFFFF, 0xFF000000};
    const Pixels opaque = {kRed, kGreen, kBlue, 0xFFFFFFFF};
    // Run-length: a run of three red pixels, then a raw packet of three.
    Out rle = tgaHeader(10, 24, 3, 2, 0x20);
    rle.u8(0x82);
    tgaPixel(rle, kRed, 24);
    rle.u8(0x02);
    for (uint32_t p : {kGreen, kBlue, kGreen})
        tgaPixel(rle, p, 24);
    // Colour-mapped: four palette entries of 24 bits, indices 3, 2, 1, 0.
    Out mapped = tgaHeader(1, 8, 2, 2, 0x20);
    for (uint32_t p : {0xFFFFFFFFu, kBlue, kGreen, kRed})
        tgaPixel(mapped, p, 24);
    mapped.u8(3).u8(2).u8(1).u8(0);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Pixels expected;
    } cases[] = {
        {"32 bits, bottom row first", plainTga(2, 32, 2, kFour, false, 8), kFour},
        {"32 bits, top row first", plainTga(2, 32, 2, kFour, true, 8), kFour},
        {"24 bits has no alpha", plainTga(2, 24, 2, kFour, false, 0), opaque},
        {"16 bits with an alpha bit", plainTga(2, 16, 2, kFour, false, 1), kFour},
        {"16 bits without alpha bits", plainTga(2, 16, 2, kFour, false, 0), opaque},
        {"grey", plainTga(3, 8, 2, grey, false, 0), grey},
        {"run-length", rle.bytes, {kRed, kRed, kRed, kGreen, kBlue, kGreen}},
        {"colour-mapped", mapped.bytes, {kRed, kGreen, kBlue, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        const DecodedImage image = decode(c.bytes);
        EXPECT_EQ(image.pixels, c.expected) << c.what;
    }
    // Mirrored rows (bit 4).
    std::vector<uint8_t> mirrored = plainTga(2, 32, 2, kFour, true, 8);
    mirrored[17] |= 0x10;
    EXPECT_EQ(decode(mirrored).pixels, (Pixels{kGreen, kRed, kClear, kBlue}));
}

TEST(EmbeddedImageTest, BrokenTgasAreRefused)
{
    std::vector<uint8_t> shortData = plainTga(2, 32, 2, kFour, false, 8);
    shortData.pop_back();
    Out badIndex = tgaHeader(1, 8, 1, 1, 0);
    for (int i = 0; i < 4; ++i)
        tgaPixel(badIndex, kRed, 24);
    badIndex.u8(4);
    Out endlessRun = tgaHeader(10, 32, 2, 2, 0);
    endlessRun.u8(0xFF);
    const std::vector<uint8_t> cases[] = {
        shortData,
        badIndex.bytes,
        endlessRun.bytes,
        tgaHeader(2, 32, 2049, 1, 0).bytes,
        tgaHeader(5, 32, 1, 1, 0).u8(0).u8(0).u8(0).u8(0).bytes,
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FALSE(decodes(cases[i])) << i;
}

// ---- DDS ----

namespace {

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
    for (int i = 0; i < 16; ++i)
        bits |= uint32_t(indices[i]) << (2 * i);
    o.le32(bits);
}

} // namespace

TEST(EmbeddedImageTest, DdsSurfaces)
{
    Out argb = ddsHeader(2, 1, 0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    argb.le32(0x80FF0000).le32(0xFF00FF00);
    Out rgb565 = ddsHeader(2, 1, 0x40, nullptr, 16, 0xF800, 0x07E0, 0x001F, 0);
    rgb565.le16(0xF800).le16(0x001F);

    const int ramp[16] = {0, 1, 2, 3};
    Out dxt1 = ddsHeader(4, 4, 0x4, "DXT1", 0, 0, 0, 0, 0);
    colourBlock(dxt1, 0xF800, 0x001F, ramp);
    Out dxt1Clear = ddsHeader(4, 4, 0x4, "DXT1", 0, 0, 0, 0, 0);
    colourBlock(dxt1Clear, 0x001F, 0xF800, ramp);
    // DXT5 alpha: 255 and 0 with six steps between; indices 0, 1, 2, 7 for the first pixels.
    Out dxt5 = ddsHeader(4, 4, 0x4, "DXT5", 0, 0, 0, 0, 0);
    dxt5.u8(255).u8(0);
    const uint64_t alphaBits = 0 | 1u << 3 | 2u << 6 | 7u << 9;
    for (int i = 0; i < 6; ++i)
        dxt5.u8(uint32_t(alphaBits >> (8 * i)));
    const int white[16] = {};
    colourBlock(dxt5, 0xFFFF, 0xFFFF, white);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Pixels firstPixels;
    } cases[] = {
        {"A8R8G8B8", argb.bytes, {0x800000FF, 0xFF00FF00}},
        {"R5G6B5", rgb565.bytes, {kRed, kBlue}},
        {"DXT1, four colours", dxt1.bytes, {kRed, kBlue, 0xFF5500AA, 0xFFAA0055}},
        {"DXT1, three colours and clear", dxt1Clear.bytes, {kBlue, kRed, 0xFF7F007F, 0x00000000}},
        {"DXT5", dxt5.bytes, {0xFFFFFFFF, 0x00FFFFFF, 0xDAFFFFFF, 0x24FFFFFF}},
    };
    for (const auto& c : cases) {
        const DecodedImage image = decode(c.bytes);
        ASSERT_GE(image.pixels.size(), c.firstPixels.size()) << c.what;
        EXPECT_EQ(Pixels(image.pixels.begin(), image.pixels.begin() + long(c.firstPixels.size())), c.firstPixels)
            << c.what;
    }

    std::vector<uint8_t> truncated = dxt1.bytes;
    truncated.pop_back();
    EXPECT_FALSE(decodes(truncated));
    EXPECT_FALSE(decodes(ddsHeader(2, 1, 0x4, "DX10", 0, 0, 0, 0, 0).bytes));
    EXPECT_FALSE(decodes(ddsHeader(2049, 1, 0x40, nullptr, 32, 0xFF, 0, 0, 0).bytes));
}

// ---- Photoshop ----

namespace {

Out psdHeader(int channels, int width, int height, int depth, int mode, int compression)
{
    Out o;
    o.text("8BPS").be16(1).be32(0).be16(0).be16(channels).be32(height).be32(width).be16(depth).be16(mode);
    o.be32(0).be32(4).be32(0x11223344).be32(0).be16(compression);
    return o;
}

} // namespace

TEST(EmbeddedImageTest, PhotoshopPictures)
{
    // RGB with alpha, raw planes: red, green, blue, alpha.
    Out rgba = psdHeader(4, 2, 1, 8, 3, 0);
    rgba.u8(0xFF).u8(0x00).u8(0x00).u8(0x00).u8(0x00).u8(0xFF).u8(0xFF).u8(0x80);
    // Grey, PackBits: a run of three 0x40 levels in one row.
    Out grey = psdHeader(1, 3, 1, 8, 1, 1);
    grey.be16(2).u8(0xFE).u8(0x40);
    // 16-bit RGB without alpha, raw: the high bytes count.
    Out deep = psdHeader(3, 1, 1, 16, 3, 0);
    deep.be16(0xFF00).be16(0x1234).be16(0x0001);

    EXPECT_EQ(decode(rgba.bytes).pixels, (Pixels{0xFF0000FF, 0x80FF0000}));
    EXPECT_EQ(decode(grey.bytes).pixels, (Pixels{0xFF404040, 0xFF404040, 0xFF404040}));
    EXPECT_EQ(decode(deep.bytes).pixels, (Pixels{0xFF0012FF}));

    Out overrun = psdHeader(1, 3, 1, 8, 1, 1);
    overrun.be16(2).u8(0xFC).u8(0x40); // a run of five into a row of three
    Out cmyk = psdHeader(4, 1, 1, 8, 4, 0);
    cmyk.u8(0).u8(0).u8(0).u8(0);
    std::vector<uint8_t> shortPlanes = rgba.bytes;
    shortPlanes.pop_back();
    for (const auto& bytes : {overrun.bytes, cmyk.bytes, shortPlanes})
        EXPECT_FALSE(decodes(bytes));
}

// ---- JPEG 2000 ----

namespace {

struct WriteStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

OPJ_SIZE_T writeJp2(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<WriteStream*>(user);
    if (s->bytes.size() < s->position + count)
        s->bytes.resize(s->position + count);
    std::memcpy(s->bytes.data() + s->position, buffer, count);
    s->position += count;
    return count;
}

OPJ_OFF_T skipJp2(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<WriteStream*>(user);
    s->position += size_t(count);
    if (s->bytes.size() < s->position)
        s->bytes.resize(s->position);
    return count;
}

OPJ_BOOL seekJp2(OPJ_OFF_T position, void* user)
{
    static_cast<WriteStream*>(user)->position = size_t(position);
    return OPJ_TRUE;
}

// A lossless JP2 of 0xAABBGGRR pixels with 1 to 4 components (grey, grey + alpha, RGB, RGBA).
std::vector<uint8_t> encodeJp2(int width, int height, int components, const Pixels& pixels)
{
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof(parameters));
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(width);
        parameters[c].h = OPJ_UINT32(height);
        parameters[c].prec = 8;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(components), parameters, components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    const int shifts[4][4] = {{0}, {0, 24}, {0, 8, 16}, {0, 8, 16, 24}};
    for (int c = 0; c < components; ++c)
        for (size_t i = 0; i < pixels.size(); ++i)
            image->comps[c].data[i] = OPJ_INT32((pixels[i] >> shifts[components - 1][c]) & 0xFF);
    if (components == 2 || components == 4)
        image->comps[components - 1].alpha = 1;

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.numresolution = 1;
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    WriteStream out;
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_write_function(stream, writeJp2);
    opj_stream_set_skip_function(stream, skipJp2);
    opj_stream_set_seek_function(stream, seekJp2);
    opj_stream_set_user_data(stream, &out, nullptr);
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    EXPECT_TRUE(ok);
    return out.bytes;
}

} // namespace

TEST(EmbeddedImageTest, Jpeg2000Components)
{
    const Pixels colour = {0x80102030, 0xFF405060, 0x00708090, 0xFFA0B0C0, 0x11223344, 0x55667788};
    const Pixels grey = {0xFF101010, 0x80505050, 0x00909090, 0xFFC0C0C0, 0xFF000000, 0x40FFFFFF};
    const struct {
        int components;
        const Pixels& source;
        Pixels expected;
    } cases[] = {
        {4, colour, colour},
        {3, colour, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFF223344, 0xFF667788}},
        {2, grey, grey},
        {1, grey, {0xFF101010, 0xFF505050, 0xFF909090, 0xFFC0C0C0, 0xFF000000, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> jp2 = encodeJp2(3, 2, c.components, c.source);
        ASSERT_EQ(detectEmbeddedImage(jp2.data(), jp2.size()), EmbeddedImageType::Jpeg2000);
        const DecodedImage image = decode(jp2);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected) << c.components << " components";
    }
    std::vector<uint8_t> cut = encodeJp2(3, 2, 3, colour);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodes(cut));
}
