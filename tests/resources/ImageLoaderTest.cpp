/*
 * Decodes images made by ImageFixtures and compares the result with the pixels recorded there,
 * exactly for PNG and within a tolerance for JPEG. Many tests run the same checks on a loader that
 * reads a file and on one that reads a block of memory, because the two sources must behave alike.
 * Opening a loader gives the size from the header and loading decodes the pixels; copyToImageData
 * needs a loaded image, while createMaskData loads it when needed. Other tests cover broken and
 * oversized input, clipping, edge padding, colour bleeding, lock failures and enciphered files.
 */
#include "ImageFixtures.h"

#include "core/Decipher.h"
#include "render/ImageData.h"
#include "render/MaskData.h"
#include "resources/FileArchive.h"
#include "resources/ImageLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <zlib.h>

using namespace VQ2;
using namespace ImageFixtures;

namespace {

// The pointer goes into the string itself, so the string has to stay alive and unchanged while a
// loader made from it is in use.
const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Reads back the top-left width x height pixels of an image data.
std::vector<uint32_t> readPixels(ImageData& data, int width, int height)
{
    std::vector<uint32_t> out;
    EXPECT_TRUE(data.lock(kLockRead));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(*data.getPixel(x, y));
    data.unlock();
    return out;
}

// Copies the whole decoded image into a fresh image data of its size.
std::vector<uint32_t> copyWhole(ImageLoader& loader, bool alphaOnly, uint32_t colour, bool& transparent)
{
    // Padding and bleeding are switched off, so what comes back is the decoder's own output. A
    // copy can set the transparent flag but does not clear it, so a caller that checks it has to
    // start it at false.
    int w = 0, h = 0;
    EXPECT_TRUE(loader.getSize(w, h));
    MemoryImageData data(nullptr, "test", w, h, w, h, true);
    EXPECT_TRUE(loader.copyToImageData(data, 0, 0, 0, 0, w, h, false, alphaOnly, colour, transparent, false));
    EXPECT_EQ(data.getLockCount(), 0);
    return readPixels(data, w, h);
}

::testing::AssertionResult samePixels(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                                      int tolerance = 0)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "pixel count " << actual.size() << ", expected " << expected.size();
    // Compares the four bytes of a pixel one by one, alpha included, so with tolerance 8 a red of
    // 0x18 matches 0x10 while 0x19 does not. Comparing whole numbers would make a small step in
    // red look huge.
    for (size_t i = 0; i < expected.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            int e = int(expected[i] >> shift & 0xFF), a = int(actual[i] >> shift & 0xFF);
            if (std::abs(e - a) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << i << ": 0x" << std::hex << actual[i] << ", expected 0x" << expected[i];
        }
    return ::testing::AssertionSuccess();
}

struct PngLayout {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
};

// GoogleTest finds this by the type of its argument and uses it in failure messages in place of a
// dump of the raw bytes.
void PrintTo(const PngLayout& layout, std::ostream* os)
{
    *os << layout.name;
}

class PngLayouts : public ::testing::TestWithParam<PngLayout> {};

// The names become the endings of the test names, so they have to be unique and free of spaces and
// punctuation. With the default width of 13 pixels, rows of 1, 2 and 4 bits end in a partly used
// byte: 13 bits take two bytes and leave 3 bits over.
const PngLayout kPngLayouts[] = {
    {"Palette8WithTransparency", Palette, 8, false},
    {"Palette1", Palette, 1, false},
    {"Palette2", Palette, 2, false},
    {"Palette4Interlaced", Palette, 4, true},
    {"Grey1", Grey, 1, false},
    {"Grey4", Grey, 4, false},
    {"Grey8", Grey, 8, false},
    {"Grey16", Grey, 16, false},
    {"Grey8Interlaced", Grey, 8, true},
    {"GreyAlpha8", GreyAlpha, 8, false},
    {"GreyAlpha16", GreyAlpha, 16, false},
    {"Rgb8", Rgb, 8, false},
    {"Rgb16", Rgb, 16, false},
    {"Rgb16Interlaced", Rgb, 16, true},
    {"Rgba8", Rgba, 8, false},
    {"Rgba16", Rgba, 16, false},
    {"Rgba8Interlaced", Rgba, 8, true},
};

// Every layout, read from a file and from memory, gives the exact pixels, the alpha-only form, the
// transparency flag and both mask kinds.
TEST_P(PngLayouts, DecodesToExactArgbPixelsMasksAndAlphaOnly)
{
    const PngLayout& layout = GetParam();
    PngFixture f = makePng(layout.colorType, layout.bitDepth, layout.interlaced);
    VQ2Test::TempDir dir;
    std::string path = dir.write("image.png", f.bytes);

    // The flag is expected to be set as soon as one pixel has an alpha below 255. Alpha-only
    // output puts the channel value into the alpha of white: a channel of 0x40 gives 0x40FFFFFF.
    bool anyTranslucent = false;
    std::vector<uint32_t> expectedAlphaOnly;
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        anyTranslucent |= (f.pixels[i] >> 24) != 0xFF;
        expectedAlphaOnly.push_back(0x00FFFFFFu | uint32_t(f.channel[i]) << 24);
    }

    ImageLoader fromFile(path);
    // The name does not exist on disk, so the pixels can only have come from the memory block.
    ImageLoader fromMemory("not-on-disk.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    for (ImageLoader* loader : {&fromFile, &fromMemory}) {
        SCOPED_TRACE(loader == &fromFile ? "file" : "memory");
        EXPECT_EQ(loader->detectFormat(), ImageLoader::FormatPng);
        ASSERT_TRUE(loader->load()) << loader->getLastError();
        int w = 0, h = 0;
        ASSERT_TRUE(loader->getSize(w, h));
        EXPECT_EQ(w, f.width);
        EXPECT_EQ(h, f.height);

        bool transparent = false;
        EXPECT_TRUE(samePixels(f.pixels, copyWhole(*loader, false, 0, transparent)));
        EXPECT_EQ(transparent, anyTranslucent);

        // A flag of its own, because the first copy may have left the other one at true.
        bool alphaTransparent = false;
        EXPECT_TRUE(samePixels(expectedAlphaOnly, copyWhole(*loader, true, 0x00FFFFFF, alphaTransparent)));

        // One byte per pixel without row padding: alpha for layouts that have an alpha channel,
        // otherwise the red value, also for palettes with transparency.
        auto alphaMask = loader->createMaskData(ImageLoader::MaskAlpha);
        ASSERT_TRUE(alphaMask);
        EXPECT_EQ(alphaMask->getBitsPerPixel(), 8);
        ASSERT_EQ(alphaMask->getByteSize(), f.channel.size());
        EXPECT_EQ(0, std::memcmp(alphaMask->getData(), f.channel.data(), f.channel.size()));

        auto colourMask = loader->createMaskData(ImageLoader::MaskColorLUT);
        ASSERT_TRUE(colourMask);
        EXPECT_EQ(colourMask->getBitsPerPixel(), 32);
        std::vector<uint32_t> words(f.pixels.size());
        ASSERT_EQ(colourMask->getByteSize(), words.size() * 4);
        std::memcpy(words.data(), colourMask->getData(), words.size() * 4);
        EXPECT_TRUE(samePixels(f.pixels, words));
    }
}

INSTANTIATE_TEST_SUITE_P(ImageLoader, PngLayouts, ::testing::ValuesIn(kPngLayouts),
                         [](const ::testing::TestParamInfo<PngLayout>& info) { return info.param.name; });

struct JpegKind {
    const char* name;
    bool grey;
    bool progressive;
};

void PrintTo(const JpegKind& kind, std::ostream* os)
{
    *os << kind.name;
}

class JpegKinds : public ::testing::TestWithParam<JpegKind> {};

const JpegKind kJpegKinds[] = {
    {"Baseline", false, false},
    {"Progressive", false, true},
    {"Greyscale", true, false},
    {"GreyscaleProgressive", true, true},
};

TEST_P(JpegKinds, DecodesCloseToTheEncodedPixelsAndOpaque)
{
    const JpegKind& kind = GetParam();
    JpegFixture f = makeJpeg(kind.grey, kind.progressive);
    VQ2Test::TempDir dir;
    std::string path = dir.write("image.jpg", f.bytes);

    ImageLoader fromFile(path);
    ImageLoader fromMemory("not-on-disk.jpg", bytesOf(f.bytes), int32_t(f.bytes.size()));
    for (ImageLoader* loader : {&fromFile, &fromMemory}) {
        SCOPED_TRACE(loader == &fromFile ? "file" : "memory");
        EXPECT_EQ(loader->detectFormat(), ImageLoader::FormatJpeg);
        ASSERT_TRUE(loader->load()) << loader->getLastError();
        bool transparent = false;
        std::vector<uint32_t> pixels = copyWhole(*loader, false, 0, transparent);
        // JPEG loses detail, so each channel may be off by 8; alpha is checked exactly below.
        EXPECT_TRUE(samePixels(f.pixels, pixels, 8));
        EXPECT_FALSE(transparent);
        for (uint32_t p : pixels) {
            ASSERT_EQ(p >> 24, 0xFFu);
            if (kind.grey) {
                ASSERT_EQ(p >> 16 & 0xFF, p & 0xFF);
                ASSERT_EQ(p >> 8 & 0xFF, p & 0xFF);
            }
        }

        // Alpha-only takes the red channel of the decoded pixels.
        std::vector<uint32_t> alphaOnly = copyWhole(*loader, true, 0x00102030, transparent);
        // The comparison uses the loader's own decoded red, not the fixture's, so no tolerance is
        // needed: red 0x50 with colour 0x00102030 gives 0x50102030.
        ASSERT_EQ(alphaOnly.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(alphaOnly[i], 0x00102030u | (pixels[i] >> 16 & 0xFF) << 24) << i;

        // A JPEG has no alpha mask to offer, even though alpha-only copying works on it.
        EXPECT_EQ(loader->createMaskData(ImageLoader::MaskAlpha), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageLoader, JpegKinds, ::testing::ValuesIn(kJpegKinds),
                         [](const ::testing::TestParamInfo<JpegKind>& info) { return info.param.name; });

// Rewrites a chunk's CRC after its data was changed, so the damage reaches the decoder.
void fixChunkCrc(std::string& png, size_t chunkStart)
{
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum over type and
    // data. For the header chunk at 8 with 13 data bytes, 17 bytes from offset 12 are summed and
    // the result goes to offset 29. The length field must still be right when this is called.
    uint32_t length = uint32_t(uint8_t(png[chunkStart])) << 24 | uint32_t(uint8_t(png[chunkStart + 1])) << 16 |
                      uint32_t(uint8_t(png[chunkStart + 2])) << 8 | uint8_t(png[chunkStart + 3]);
    uLong crc = crc32(0, bytesOf(png) + chunkStart + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunkStart + 8 + length + size_t(i)] = char(crc >> (24 - 8 * i));
}

// Writes the highest byte first: 60000 in two bytes is EA 60. The bytes are overwritten, so the
// string keeps its length.
void setBigEndian(std::string& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * (count - 1 - i)));
}

struct BrokenFile {
    const char* name;
    std::string bytes;
    int format; // what detection says
};

// Many cases break one thing in an otherwise good file, so that a particular stage has to catch
// it. Detection goes by the start of the data, which is why files damaged further on still count
// as PNG or JPEG and fail later, in open or load.
std::vector<BrokenFile> brokenFiles()
{
    std::vector<BrokenFile> cases;
    std::string png = makePng(Rgba, 8, false, 16, 16).bytes;
    std::string jpeg = makeJpeg(false, false).bytes;
    const size_t ihdr = 8; // the first chunk

    cases.push_back({"Empty", "", ImageLoader::FormatUnknown});
    cases.push_back({"PngSignatureOnly4Bytes", png.substr(0, 4), ImageLoader::FormatPng});
    cases.push_back({"ThreeBytes", png.substr(0, 3), ImageLoader::FormatUnknown});
    cases.push_back({"PngSignatureThenGarbage", png.substr(0, 4) + std::string(60, 'x'), ImageLoader::FormatPng});
    cases.push_back({"PngCutInHeader", png.substr(0, 20), ImageLoader::FormatPng});
    cases.push_back({"PngCutInImageData", png.substr(0, png.size() / 2), ImageLoader::FormatPng});
    // The last 12 bytes are the end chunk, which has no data; the picture is complete without it
    // and the load still has to fail.
    cases.push_back({"PngWithoutEnd", png.substr(0, png.size() - 12), ImageLoader::FormatPng});
    std::string crc = png;
    crc[png.size() / 2] ^= 0x55;
    cases.push_back({"PngBadChecksum", crc, ImageLoader::FormatPng});
    std::string zeroWidth = png;
    // Width sits at offset 8 of the header chunk, height at 12 and bit depth at 16. A new checksum
    // is needed, or the file could be refused for that and the bad value never examined.
    setBigEndian(zeroWidth, ihdr + 8, 0, 4);
    fixChunkCrc(zeroWidth, ihdr);
    cases.push_back({"PngZeroWidth", zeroWidth, ImageLoader::FormatPng});
    std::string huge = png;
    setBigEndian(huge, ihdr + 8, 100000, 4);
    setBigEndian(huge, ihdr + 12, 100000, 4);
    fixChunkCrc(huge, ihdr);
    cases.push_back({"PngHugeDimensions", huge, ImageLoader::FormatPng});
    std::string badDepth = png;
    badDepth[ihdr + 16] = 3;
    fixChunkCrc(badDepth, ihdr);
    cases.push_back({"PngBadBitDepth", badDepth, ImageLoader::FormatPng});

    cases.push_back({"JpegTenBytes", jpeg.substr(0, 10), ImageLoader::FormatUnknown});
    cases.push_back({"JpegCutInHeader", jpeg.substr(0, 40), ImageLoader::FormatJpeg});
    // A JPEG that is otherwise valid counts as unknown without the JFIF header, and load refuses
    // it.
    cases.push_back({"JpegWithoutJfif", makeJpeg(false, false, false).bytes, ImageLoader::FormatUnknown});
    // Counted from the start-of-frame marker, there are two bytes of marker and two of length,
    // then the precision at 4, the height at 5 and the width at 7.
    size_t sof = jpeg.find("\xFF\xC0");
    std::string precision = jpeg;
    precision[sof + 4] = 9;
    cases.push_back({"JpegBadPrecision", precision, ImageLoader::FormatJpeg});
    std::string tooBig = jpeg;
    setBigEndian(tooBig, sof + 5, 60000, 2);
    setBigEndian(tooBig, sof + 7, 60000, 2);
    cases.push_back({"JpegHugeDimensions", tooBig, ImageLoader::FormatJpeg});
    // An application segment that runs past the end of the data: skipping it uses up the data.
    std::string longSegment = jpeg.substr(0, 20) + "\xFF\xEF\x03\xE8" + std::string(998, '\0') + jpeg.substr(20);
    // The segment states 1000 bytes, but the cut at 300 ends inside it.
    cases.push_back({"JpegCutInLongSegment", longSegment.substr(0, 300), ImageLoader::FormatJpeg});
    std::string noQuantisation = jpeg;
    // This finds the first table; with its marker changed, the image refers to a table that was
    // never defined.
    size_t dqt = jpeg.find("\xFF\xDB");
    noQuantisation[dqt + 1] = char(0xFE); // the table becomes a comment
    cases.push_back({"JpegWithoutQuantisationTable", noQuantisation, ImageLoader::FormatJpeg});
    return cases;
}

// Broken or unsupported files fail in open or load, from a file and from memory, and leave the
// loader closed; nothing is copied from them.
TEST(ImageLoader, BrokenFilesFailCleanly)
{
    VQ2Test::TempDir dir;
    for (const BrokenFile& c : brokenFiles()) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(std::string(c.name) + ".img", c.bytes);
        ImageLoader fromFile(path);
        ImageLoader fromMemory("x", bytesOf(c.bytes), int32_t(c.bytes.size()));
        for (ImageLoader* loader : {&fromFile, &fromMemory}) {
            EXPECT_EQ(loader->detectFormat(), c.format);
            EXPECT_FALSE(loader->load());
            EXPECT_FALSE(loader->isLoaded());
            EXPECT_FALSE(loader->isOpen());
            // A mask request normally loads the image by itself, so this tries the broken data
            // again.
            EXPECT_EQ(loader->createMaskData(ImageLoader::MaskAlpha), nullptr);
            MemoryImageData data(nullptr, "t", 4, 4, 4, 4, true);
            bool transparent = false;
            EXPECT_FALSE(loader->copyToImageData(data, 0, 0, 0, 0, 4, 4, true, false, 0, transparent, true));
            EXPECT_EQ(data.getLockCount(), 0);
            EXPECT_FALSE(transparent);
        }
    }
}

// Damage anywhere in a file either fails or gives an image of the header's size; never a crash or
// a read outside the data (the sanitizer build checks the latter).
TEST(ImageLoader, RandomlyDamagedFilesNeverCrash)
{
    const std::string originals[] = {makePng(Palette, 4, true).bytes, makePng(Rgba, 16, false).bytes,
                                     makeJpeg(false, true).bytes, makeJpeg(true, false).bytes};
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const std::string& original : originals) {
        for (int round = 0; round < 150; ++round) {
            std::string bytes = original;
            // One to four bytes change. The first 12 stay as they are, which keeps the PNG
            // signature and the JFIF mark, so the damage gets past detection.
            int changes = 1 + int(next() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[12 + next() % (bytes.size() - 12)] = char(next() >> 24);
            if (round % 5 == 0)
                bytes.resize(12 + next() % (bytes.size() - 12));
            ImageLoader loader("damaged", bytesOf(bytes), int32_t(bytes.size()));
            // Refusing the file is a proper outcome; only images that load are taken further.
            if (!loader.load())
                continue;
            int w = 0, h = 0;
            ASSERT_TRUE(loader.getSize(w, h));
            MemoryImageData data(nullptr, "t", w, h, w, h, true);
            bool transparent = false;
            EXPECT_TRUE(loader.copyToImageData(data, 0, 0, 0, 0, w, h, true, false, 0, transparent, true));
            loader.createMaskData(ImageLoader::MaskColorLUT);
        }
    }
}

TEST(ImageLoader, MissingFileIsUnknownAndDoesNotOpen)
{
    VQ2Test::TempDir dir;
    ImageLoader loader(dir.path() + "/missing.png");
    EXPECT_EQ(loader.detectFormat(), ImageLoader::FormatUnknown);
    // Values that no image has show that a failed getSize leaves its outputs alone.
    int w = -1, h = -1;
    EXPECT_FALSE(loader.getSize(w, h));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(loader.open());
    EXPECT_FALSE(loader.load());
}

// A JPEG whose data stops in the middle of the picture ends with the end-of-image code supplied
// by the source, so the rows before the cut come out as encoded.
TEST(ImageLoader, JpegEndingEarlyStillDecodes)
{
    // The baseline form stores the picture from top to bottom, so cutting the last third of the
    // file costs only lower rows. The check covers the first 8 rows, 64 * 8 = 512 pixels.
    JpegFixture f = makeJpeg(false, false, true, 64, 64);
    std::string cut = f.bytes.substr(0, f.bytes.size() * 2 / 3);
    VQ2Test::TempDir dir;
    std::string path = dir.write("cut.jpg", cut);
    ImageLoader fromFile(path);
    ImageLoader fromMemory("cut.jpg", bytesOf(cut), int32_t(cut.size()));
    for (ImageLoader* loader : {&fromFile, &fromMemory}) {
        ASSERT_TRUE(loader->load()) << loader->getLastError();
        bool transparent = false;
        std::vector<uint32_t> pixels = copyWhole(*loader, false, 0, transparent);
        std::vector<uint32_t> top(f.pixels.begin(), f.pixels.begin() + 64 * 8);
        EXPECT_TRUE(samePixels(top, std::vector<uint32_t>(pixels.begin(), pixels.begin() + 64 * 8), 8));
    }
}

// Segments the decoder does not know are skipped, from a file and from memory alike.
TEST(ImageLoader, JpegWithUnknownSegmentDecodes)
{
    JpegFixture f = makeJpeg(false, false);
    // The first 20 bytes are the start marker and the JFIF segment; the new segment goes right
    // behind them. Its length field 0x03E8 is 1000 and counts its own two bytes, so 998 follow.
    std::string bytes = f.bytes.substr(0, 20) + "\xFF\xEF\x03\xE8" + std::string(998, '\0') + f.bytes.substr(20);
    VQ2Test::TempDir dir;
    ImageLoader fromFile(dir.write("segment.jpg", bytes));
    ImageLoader fromMemory("segment.jpg", bytesOf(bytes), int32_t(bytes.size()));
    for (ImageLoader* loader : {&fromFile, &fromMemory}) {
        ASSERT_TRUE(loader->load()) << loader->getLastError();
        bool transparent = false;
        EXPECT_TRUE(samePixels(f.pixels, copyWhole(*loader, false, 0, transparent), 8));
    }
}

TEST(ImageLoader, SizeComesFromTheHeaderWithoutDecoding)
{
    PngFixture f = makePng(Rgb, 8, false, 21, 9);
    ImageLoader loader("a.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    int w = 0, h = 0;
    ASSERT_TRUE(loader.getSize(w, h));
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 9);
    EXPECT_TRUE(loader.isOpen());
    EXPECT_FALSE(loader.isLoaded());
    // Nothing is decoded yet, so nothing can be copied.
    MemoryImageData data(nullptr, "t", 21, 9, 21, 9, true);
    bool transparent = false;
    EXPECT_FALSE(loader.copyToImageData(data, 0, 0, 0, 0, 21, 9, false, false, 0, transparent, false));
    EXPECT_EQ(data.getLockCount(), 0);
}

// An image within the side limit but beyond the pixel limit shows its size and is refused before
// any memory in proportion to it is taken: a progressive JPEG keeps all its coefficients, which
// for this header would be 1.5 GB.
TEST(ImageLoader, AnImageBeyondThePixelLimitIsRefusedBeforeItsMemoryIsTaken)
{
    const int side = ImageLoader::kMaxSide;
    // Takes the file by value and returns a changed copy. The offset of 5 skips the marker, the
    // length and the precision; height and width get the same number, so their order does not
    // matter.
    auto resized = [side](std::string bytes, const char* marker, size_t fields) {
        const size_t at = bytes.find(marker);
        setBigEndian(bytes, at + fields, uint32_t(side), 2);
        setBigEndian(bytes, at + fields + 2, uint32_t(side), 2);
        return bytes;
    };
    std::string png = makePng(Rgba, 8, false, 16, 16).bytes;
    setBigEndian(png, 16, uint32_t(side), 4);
    setBigEndian(png, 20, uint32_t(side), 4);
    fixChunkCrc(png, 8);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"progressive JPEG", resized(makeJpeg(false, true).bytes, "\xFF\xC2", 5)},
        {"baseline JPEG", resized(makeJpeg(false, false).bytes, "\xFF\xC0", 5)},
        {"PNG", png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ru_maxrss is the highest memory use of the process so far, in kilobytes on Linux, so the
        // difference shows only growth beyond the earlier peak. The limit of 256 * 1024 is 256 MB.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        ImageLoader loader("big", bytesOf(c.bytes), int32_t(c.bytes.size()));
        int w = 0, h = 0;
        ASSERT_TRUE(loader.getSize(w, h));
        EXPECT_EQ(w, side);
        EXPECT_EQ(h, side);
        EXPECT_FALSE(loader.load());
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes at the peak";
    }
}

// Closing and loading again starts over at the beginning of the file or block.
TEST(ImageLoader, LoadsAgainAfterClose)
{
    PngFixture f = makePng(Rgba, 8, false);
    VQ2Test::TempDir dir;
    ImageLoader fromFile(dir.write("a.png", f.bytes));
    ImageLoader fromMemory("a.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    for (ImageLoader* loader : {&fromFile, &fromMemory}) {
        ASSERT_TRUE(loader->open());
        ASSERT_TRUE(loader->load());
        EXPECT_TRUE(loader->load());
        loader->close();
        EXPECT_FALSE(loader->isOpen());
        ASSERT_TRUE(loader->load());
        bool transparent = false;
        EXPECT_TRUE(samePixels(f.pixels, copyWhole(*loader, false, 0, transparent)));
    }
}

// A second kind of Loader, so that isSameAs can be asked about an object that is no ImageLoader
// and has no file name to compare.
class OtherLoader : public Loader {
public:
    bool open() override { return true; }
    bool load() override { return true; }
    void close() override {}
    bool isSameAs(const Loader&) const override { return false; }
};

TEST(ImageLoader, SameFileNameMeansSameLoader)
{
    // The names are compared with their capitals, so a.png and A.png differ, unlike in zip
    // lookups.
    ImageLoader a("images/a.png"), b("images/a.png"), c("images/A.png");
    OtherLoader other;
    EXPECT_TRUE(a.isSameAs(b));
    EXPECT_FALSE(a.isSameAs(c));
    EXPECT_FALSE(a.isSameAs(other));
}

TEST(ImageLoader, MaskKindsOutsideTheThreeGiveNothing)
{
    PngFixture f = makePng(Grey, 8, false);
    ImageLoader loader("a.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    EXPECT_EQ(loader.createMaskData(3), nullptr);
    EXPECT_EQ(loader.createMaskData(-1), nullptr);
    // The mask loads the image when it is not yet decoded.
    EXPECT_NE(loader.createMaskData(ImageLoader::MaskBits), nullptr);
}

// A 3 x 2 opaque image copied to (2, 2) of an 8 x 8 image data with padding.
TEST(ImageLoaderCopy, PadsTheRectangleEdgesOutward)
{
    // The low byte numbers the pixels 1 to 6, three to a row, so a copied edge shows which pixel
    // it came from.
    std::vector<uint32_t> src = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    std::string png = writeRgbaPng(3, 2, src);
    ImageLoader loader("p.png", bytesOf(png), int32_t(png.size()));
    ASSERT_TRUE(loader.load());
    MemoryImageData data(nullptr, "t", 8, 8, 8, 8, true);
    bool transparent = false;
    ASSERT_TRUE(loader.copyToImageData(data, 2, 2, 0, 0, 3, 2, true, false, 0, transparent, true));
    EXPECT_FALSE(transparent);
    std::vector<uint32_t> p = readPixels(data, 8, 8);
    auto at = [&](int x, int y) { return p[size_t(y * 8 + x)]; };
    EXPECT_EQ(at(2, 2), 0xFF000001u);
    EXPECT_EQ(at(4, 3), 0xFF000006u);
    EXPECT_EQ(at(2, 1), 0xFF000001u); // above
    EXPECT_EQ(at(4, 1), 0xFF000003u);
    EXPECT_EQ(at(3, 4), 0xFF000005u); // below
    EXPECT_EQ(at(1, 2), 0xFF000001u); // left
    EXPECT_EQ(at(1, 3), 0xFF000004u);
    EXPECT_EQ(at(5, 3), 0xFF000006u); // right
    // Corner pixels outside the rectangle touch it only diagonally and stay untouched.
    for (auto corner : {at(1, 1), at(5, 1), at(1, 4), at(5, 4)})
        EXPECT_EQ(corner, 0u);
}

// A sub-rectangle from the source and from partly outside both images lands clipped.
TEST(ImageLoaderCopy, CopiesSubRectanglesClippedToBothImages)
{
    PngFixture f = makePng(Rgba, 8, false, 8, 8);
    ImageLoader loader("c.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    ASSERT_TRUE(loader.load());
    MemoryImageData data(nullptr, "t", 4, 4, 4, 4, true);
    bool transparent = false;
    // Asks for 10 x 10 pixels from source (5, 3) to target (1, 2). The source has 3 x 5 left from
    // there and the target 3 x 2, so 3 x 2 are copied.
    ASSERT_TRUE(loader.copyToImageData(data, 1, 2, 5, 3, 10, 10, false, false, 0, transparent, false));
    std::vector<uint32_t> p = readPixels(data, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Target (1, 2) shows source index 3 * 8 + 5 = 29 and target (3, 3) shows 4 * 8 + 7 =
            // 39; the rest stays 0.
            uint32_t expected = (x >= 1 && y >= 2) ? f.pixels[size_t((3 + y - 2) * 8 + 5 + x - 1)] : 0u;
            EXPECT_EQ(p[size_t(y * 4 + x)], expected) << x << "," << y;
        }
    // Negative origins move the rectangle inwards instead of writing before the pixels.
    MemoryImageData small(nullptr, "t", 2, 2, 2, 2, true);
    ASSERT_TRUE(loader.copyToImageData(small, -1, -1, 0, 0, 3, 3, true, false, 0, transparent, true));
    // Clipping one column and row off the target side skips them in the source as well, so the
    // first pixel is source (1, 1) and not (0, 0).
    EXPECT_EQ(readPixels(small, 2, 2)[0], f.pixels[size_t(1 * 8 + 1)]);
}

// A transparent hole between a red and a green pixel takes red (the left one) with alpha 0 when
// bleeding; the transparency flag is set and later opaque copies never clear it.
TEST(ImageLoaderCopy, TransparentRectanglesSetTheFlagAndBleed)
{
    // The hole has a colour of its own, so a copy without bleeding can be told from one that wrote
    // red or black there.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, hole = 0x00123456;
    std::vector<uint32_t> src = {red, red, red, red, hole, green, red, red, red};
    std::string png = writeRgbaPng(3, 3, src);
    ImageLoader loader("b.png", bytesOf(png), int32_t(png.size()));
    ASSERT_TRUE(loader.load());

    for (bool bleed : {false, true}) {
        MemoryImageData data(nullptr, "t", 3, 3, 3, 3, true);
        bool transparent = false;
        ASSERT_TRUE(loader.copyToImageData(data, 0, 0, 0, 0, 3, 3, false, false, 0, transparent, bleed));
        EXPECT_TRUE(transparent);
        EXPECT_EQ(readPixels(data, 3, 3)[4], bleed ? 0x00FF0000u : hole);

        // An opaque part of the same image does not reset the flag.
        ASSERT_TRUE(loader.copyToImageData(data, 0, 0, 0, 0, 3, 1, false, false, 0, transparent, bleed));
        // One flag can therefore be passed through several copies and tells at the end whether any
        // of them held transparency.
        EXPECT_TRUE(transparent);
    }

    // An image whose alpha is 255 everywhere is not transparent, so nothing bleeds.
    std::vector<uint32_t> opaque(9, red);
    std::string opaquePng = writeRgbaPng(3, 3, opaque);
    ImageLoader opaqueLoader("o.png", bytesOf(opaquePng), int32_t(opaquePng.size()));
    ASSERT_TRUE(opaqueLoader.load());
    MemoryImageData data(nullptr, "t", 3, 3, 3, 3, true);
    bool transparent = false;
    ASSERT_TRUE(opaqueLoader.copyToImageData(data, 0, 0, 0, 0, 3, 3, false, false, 0, transparent, true));
    EXPECT_FALSE(transparent);
}

// Alpha-only of a grey image with white of alpha 0 gives white whose alpha is the grey level, and
// counts as transparent.
TEST(ImageLoaderCopy, AlphaOnlyGreyBecomesWhiteWithGreyAlpha)
{
    PngFixture f = makePng(Grey, 8, false);
    ImageLoader loader("g.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    ASSERT_TRUE(loader.load());
    bool transparent = false;
    std::vector<uint32_t> p = copyWhole(loader, true, 0x00FFFFFF, transparent);
    EXPECT_TRUE(transparent);
    // A grey of 0x40 must give 0x40FFFFFF; the blue byte of the fixture's pixel serves as the grey
    // level.
    for (size_t i = 0; i < p.size(); ++i)
        ASSERT_EQ(p[i], 0x00FFFFFFu | (f.pixels[i] & 0xFF) << 24);
}

// Image data that cannot be locked for writing gets nothing and stays in its lock state.
TEST(ImageLoaderCopy, FailsWhenTheImageDataCannotBeLocked)
{
    PngFixture f = makePng(Rgba, 8, false, 4, 4);
    ImageLoader loader("l.png", bytesOf(f.bytes), int32_t(f.bytes.size()));
    ASSERT_TRUE(loader.load());
    MemoryImageData data(nullptr, "t", 4, 4, 4, 4, true);
    // Writing is refused inside a read lock, so this blocks the copy. The count of 1 afterwards
    // shows that the failed copy did not undo a lock it never got.
    ASSERT_TRUE(data.lock(kLockRead));
    bool transparent = false;
    EXPECT_FALSE(loader.copyToImageData(data, 0, 0, 0, 0, 4, 4, true, false, 0, transparent, true));
    EXPECT_EQ(data.getLockCount(), 1);
    EXPECT_EQ(*data.getPixel(0, 0), 0u);
    data.unlock();

    MemoryImageData empty(nullptr, "t", 0, 0, 0, 0, true);
    EXPECT_FALSE(loader.copyToImageData(empty, 0, 0, 0, 0, 4, 4, false, false, 0, transparent, false));
}

} // namespace

TEST(ImageLoaderFiles, DetectionReadsTheFileAsTheDecodersDo)
{
    VQ2Test::TempDir dir;
    std::string png = makePng(Rgba, 8, false).bytes;
    // The plain file is written first, because cipherBuffer then changes the same string in place.
    const std::string plainPath = dir.write("plain.png", png);
    cipherBuffer(&png[0], static_cast<int64_t>(png.size()));
    const std::string cipherPath = dir.write("cipher.png", png);
    struct Case {
        const std::string& path;
        int defaultMode;
        bool decodes;
    };
    // The default archive mode does not change how a file is read: enciphered data reaches the
    // loader as a deciphered memory block.
    const Case cases[] = {
        {plainPath, 0, true},
        {cipherPath, 0, false},
        {plainPath, FileArchive::kModeEnciphered, true},
        {cipherPath, FileArchive::kModeEnciphered, false},
        {plainPath, FileArchive::kModeZip | FileArchive::kModeEnciphered, true},
    };
    for (const Case& c : cases) {
        // The static mode is shared by the whole process, so it is put back to 0 after the loop.
        FileArchive::s_DefaultMode = c.defaultMode;
        ImageLoader loader(c.path);
        // The file is read without deciphering, so the signature of the enciphered one is not
        // recognised, and both detection and load fail for it in either mode.
        EXPECT_EQ(loader.detectFormat(), c.decodes ? ImageLoader::FormatPng : ImageLoader::FormatUnknown)
            << c.path << " " << c.defaultMode;
        EXPECT_EQ(loader.load(), c.decodes) << c.path << " " << c.defaultMode;
    }
    FileArchive::s_DefaultMode = 0;
    ImageLoader missing(dir.path() + "/missing.png");
    EXPECT_EQ(missing.detectFormat(), ImageLoader::FormatUnknown);
}
