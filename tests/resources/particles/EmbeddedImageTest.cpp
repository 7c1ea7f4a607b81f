/*
 * Checks that embedded images are recognised by their first bytes and decoded to 0xAABBGGRR pixels
 * with the top row first. Most tests build files with the fixtures, run them through decode() and
 * compare pixels with values worked out by hand, while decodes() serves the files that must be
 * refused. Detection is tested apart from decoding, because a file can be recognised and still
 * turn out to be broken. Pictures wider than 2048 are refused in several formats.
 */
#include "resources/ImageFixtures.h"
#include "resources/particles/EmbeddedImageFixtures.h"

#include "render/particles/PyroGraphics.h"
#include "resources/particles/EmbeddedImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace PyroParticles;
using namespace EmbeddedImageFixtures;

namespace {

// Pixels are 0xAABBGGRR.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kClear = 0x00FFFFFF;

// Copies by the string's stored length, so zero bytes within image data are kept.
std::vector<uint8_t> byteVectorOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller gets whatever the decoder left, so tests check sizes before they index pixels.
DecodedImage decode(const std::vector<uint8_t>& bytes)
{
    DecodedImage image;
    EXPECT_TRUE(decodeEmbeddedImage(bytes.data(), bytes.size(), image));
    return image;
}

// Returns the decoder's answer without recording a failure, for files whose refusal is the
// expected result.
bool decodes(const std::vector<uint8_t>& bytes)
{
    DecodedImage image;
    return decodeEmbeddedImage(bytes.data(), bytes.size(), image);
}

// ---- TGA ----

const Pixels kFour = {kRed, kGreen, kBlue, kClear};

} // namespace

TEST(EmbeddedImageTest, TypesAreRecognisedByTheirFirstBytes)
{
    std::vector<uint8_t> jpeg = byteVectorOf(ImageFixtures::makeJpeg(false, false).bytes);
    std::vector<uint8_t> exif = jpeg;
    // Changes the marker after the start of the image from APP0 to APP1. Detection compares all
    // four leading bytes, so a JPEG with Exif first is not recognised.
    exif[3] = 0xE1;
    // TGA has no signature, so it is recognised by plausible header fields. A height of 0x8000 is
    // negative as a signed 16-bit number and is refused like a width of 0.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        EmbeddedImageType type;
    } cases[] = {
        {"DDS", byteVectorOf("DDS \x7C"), EmbeddedImageType::Dds},
        {"PNG", byteVectorOf(ImageFixtures::writeRgbaPng(1, 1, {0})), EmbeddedImageType::Png},
        {"Photoshop", byteVectorOf("8BPS\x00\x01"), EmbeddedImageType::Psd},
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
    // The fixture takes 0xAARRGGBB, so 0xFF102030 must come back as 0xFF302010. The third pixel
    // has alpha 0 and must still keep its colour.
    const Pixels argb = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0};
    const DecodedImage png = decode(byteVectorOf(ImageFixtures::writeRgbaPng(2, 2, argb)));
    ASSERT_EQ(png.width, 2);
    ASSERT_EQ(png.height, 2);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(png.pixels[i], PyroGraphics::swapRedBlue(argb[i])) << i;

    const ImageFixtures::JpegFixture fixture = ImageFixtures::makeJpeg(false, false);
    std::vector<uint8_t> jpeg = byteVectorOf(fixture.bytes);
    // Recognised by its first four bytes alone, whatever its APP0 segment holds.
    std::memcpy(jpeg.data() + 6, "ABCD", 4);
    const DecodedImage decoded = decode(jpeg);
    ASSERT_EQ(decoded.width, fixture.width);
    ASSERT_EQ(decoded.height, fixture.height);
    const uint32_t expected = PyroGraphics::swapRedBlue(fixture.pixels[0]);
    // JPEG is lossy, so each colour channel may be off by 6. Alpha is not stored in the file and
    // must be exactly 0xFF.
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((decoded.pixels[0] >> shift) & 0xFF), int((expected >> shift) & 0xFF), 6) << shift;
    EXPECT_EQ(decoded.pixels[0] >> 24, 0xFFu);

    // Wider than any texture could use: refused from the header, before the pixels are decoded.
    EXPECT_FALSE(decodes(byteVectorOf(ImageFixtures::writeRgbaPng(2049, 1, Pixels(2049, 0)))));
    // The boundary itself is accepted: 2048 is the largest width that decodes.
    EXPECT_TRUE(decodes(byteVectorOf(ImageFixtures::writeRgbaPng(2048, 1, Pixels(2048, 0)))));
}

TEST(EmbeddedImageTest, TgaLayouts)
{
    const Pixels grey = {0xFF101010, 0xFF808080, 0xFFFFFFFF, 0xFF000000};
    // The picture expected from kFour when the file has no alpha: kClear is white with alpha 0, so
    // it becomes opaque white.
    const Pixels opaque = {kRed, kGreen, kBlue, 0xFFFFFFFF};
    // Run-length: a run of three red pixels, then a raw packet of three.
    Out rle = tgaHeader(10, 24, 3, 2, 0x20);
    // The high bit marks a run and the low seven bits hold the count less one, so 0x82 is three
    // copies of the next pixel and 0x02 is three separate pixels.
    rle.u8(0x82);
    tgaPixel(rle, kRed, 24);
    rle.u8(0x02);
    for (uint32_t p : {kGreen, kBlue, kGreen})
        tgaPixel(rle, p, 24);
    // Colour-mapped: four palette entries of 24 bits, indices 3, 2, 1, 0.
    Out mapped = tgaHeader(1, 8, 2, 2, 0x20);
    for (uint32_t p : {0xFFFFFFFFu, kBlue, kGreen, kRed})
        tgaPixel(mapped, p, 24);
    // The palette is stored as white, blue, green, red, so index 3 is red and the picture reads
    // red, green, blue, white.
    mapped.u8(3).u8(2).u8(1).u8(0);

    // The colours use only 0 and full channels, so the 16-bit cases lose nothing in five bits and
    // can be compared exactly. Alpha counts only if the descriptor announces alpha bits.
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
    // Byte 17 is the descriptor. Each row is reversed on its own, so red, green becomes green, red
    // and the rows keep their order.
    mirrored[17] |= 0x10;
    EXPECT_EQ(decode(mirrored).pixels, (Pixels{kGreen, kRed, kClear, kBlue}));
}

TEST(EmbeddedImageTest, BrokenTgasAreRefused)
{
    std::vector<uint8_t> shortData = plainTga(2, 32, 2, kFour, false, 8);
    shortData.pop_back();
    // Index 4 is the first one past the palette of four entries.
    Out badIndex = tgaHeader(1, 8, 1, 1, 0);
    for (int i = 0; i < 4; ++i)
        tgaPixel(badIndex, kRed, 24);
    badIndex.u8(4);
    // The packet 0xFF announces 128 pixels for a picture of four, and no pixel value follows it.
    Out endlessRun = tgaHeader(10, 32, 2, 2, 0);
    endlessRun.u8(0xFF);
    // Each file has one fault. The last one has its full four bytes of pixel data, so only the
    // unsupported type 5 can cause the refusal.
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

TEST(EmbeddedImageTest, DdsSurfaces)
{
    // The masks tell where each channel lies, so the stored 0x80FF0000 has alpha 0x80 and full red
    // and decodes to 0x800000FF.
    Out argb = ddsHeader(2, 1, 0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    argb.le32(0x80FF0000).le32(0xFF00FF00);
    Out rgb565 = ddsHeader(2, 1, 0x40, nullptr, 16, 0xF800, 0x07E0, 0x001F, 0);
    rgb565.le16(0xF800).le16(0x001F);

    // The first four pixels use each index once, and the other twelve are 0.
    const int ramp[16] = {0, 1, 2, 3};
    Out dxt1 = ddsHeader(4, 4, 0x4, "DXT1", 0, 0, 0, 0, 0);
    // The first colour is the larger number, which selects four-colour mode. Index 2 is two thirds
    // red and one third blue, 0xAA and 0x55, and index 3 is the reverse.
    colourBlock(dxt1, 0xF800, 0x001F, ramp);
    Out dxt1Clear = ddsHeader(4, 4, 0x4, "DXT1", 0, 0, 0, 0, 0);
    // With the first colour smaller, the block has three colours: index 2 is the average, 0x7F for
    // red and blue, and index 3 is transparent black.
    colourBlock(dxt1Clear, 0x001F, 0xF800, ramp);
    // DXT5 alpha: 255 and 0 with six steps between; indices 0, 1, 2, 7 for the first pixels.
    Out dxt5 = ddsHeader(4, 4, 0x4, "DXT5", 0, 0, 0, 0, 0);
    dxt5.u8(255).u8(0);
    // Three bits per pixel, lowest first, make 0xE88, and the remaining pixels use index 0. Index
    // 2 is 6/7 of 255, cut to 218 or 0xDA, and index 7 is 1/7, cut to 36 or 0x24.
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
        // Stops before the range below could run past the end of a picture that came out too
        // small.
        ASSERT_GE(image.pixels.size(), c.firstPixels.size()) << c.what;
        EXPECT_EQ(Pixels(image.pixels.begin(), image.pixels.begin() + long(c.firstPixels.size())), c.firstPixels)
            << c.what;
    }

    // One byte short of its only block. The next two files are refused for an unsupported
    // four-character code and for a width above the limit.
    std::vector<uint8_t> truncated = dxt1.bytes;
    truncated.pop_back();
    EXPECT_FALSE(decodes(truncated));
    EXPECT_FALSE(decodes(ddsHeader(2, 1, 0x4, "DX10", 0, 0, 0, 0, 0).bytes));
    EXPECT_FALSE(decodes(ddsHeader(2049, 1, 0x40, nullptr, 32, 0xFF, 0, 0, 0).bytes));
}

// ---- Photoshop ----

TEST(EmbeddedImageTest, PhotoshopPictures)
{
    // RGB with alpha, raw planes: red, green, blue, alpha.
    Out rgba = psdHeader(4, 2, 1, 8, 3, 0);
    // Each plane holds both pixels: red FF 00, green 00 00, blue 00 FF, alpha FF 80. That gives
    // opaque red, then blue with alpha 0x80.
    rgba.u8(0xFF).u8(0x00).u8(0x00).u8(0x00).u8(0x00).u8(0xFF).u8(0xFF).u8(0x80);
    // Grey, PackBits: a run of three 0x40 levels in one row.
    Out grey = psdHeader(1, 3, 1, 8, 1, 1);
    // The row table says that the row takes two bytes. 0xFE is -2 as a signed byte, and PackBits
    // repeats the next byte 1 - (-2) = 3 times.
    grey.be16(2).u8(0xFE).u8(0x40);
    // 16-bit RGB without alpha, raw: the high bytes count.
    Out deep = psdHeader(3, 1, 1, 16, 3, 0);
    // Red 0xFF00, green 0x1234 and blue 0x0001 keep 0xFF, 0x12 and 0x00, which gives 0xFF0012FF.
    deep.be16(0xFF00).be16(0x1234).be16(0x0001);

    EXPECT_EQ(decode(rgba.bytes).pixels, (Pixels{0xFF0000FF, 0x80FF0000}));
    EXPECT_EQ(decode(grey.bytes).pixels, (Pixels{0xFF404040, 0xFF404040, 0xFF404040}));
    EXPECT_EQ(decode(deep.bytes).pixels, (Pixels{0xFF0012FF}));

    Out overrun = psdHeader(1, 3, 1, 8, 1, 1);
    overrun.be16(2).u8(0xFC).u8(0x40); // a run of five into a row of three
    // Colour mode 4 has all its data, so the mode alone is the reason for refusal.
    Out cmyk = psdHeader(4, 1, 1, 8, 4, 0);
    cmyk.u8(0).u8(0).u8(0).u8(0);
    std::vector<uint8_t> shortPlanes = rgba.bytes;
    shortPlanes.pop_back();
    for (const auto& bytes : {overrun.bytes, cmyk.bytes, shortPlanes})
        EXPECT_FALSE(decodes(bytes));
}

// ---- JPEG 2000 ----

TEST(EmbeddedImageTest, Jpeg2000Components)
{
    const Pixels colour = {0x80102030, 0xFF405060, 0x00708090, 0xFFA0B0C0, 0x11223344, 0x55667788};
    // Red, green and blue are equal in each pixel, as a grey file keeps just one of them and the
    // decoder has to spread it over all three.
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
    // The encoding is lossless, so pixels are compared exactly. With 1 or 3 components the alpha
    // is not stored and has to come back as 0xFF.
    for (const auto& c : cases) {
        const std::vector<uint8_t> jp2 = encodeJp2(3, 2, c.components, c.source);
        ASSERT_EQ(detectEmbeddedImage(jp2.data(), jp2.size()), EmbeddedImageType::Jpeg2000);
        const DecodedImage image = decode(jp2);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected) << c.components << " components";
    }
    std::vector<uint8_t> cut = encodeJp2(3, 2, 3, colour);
    // Half the file still has its signature, so the refusal has to come from the decoder and not
    // from type detection.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodes(cut));
}
