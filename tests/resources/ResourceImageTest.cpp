/*
 * Tests how an image description becomes textures and frames: cutting, padding, masks, alpha,
 * error codes and unloading. Most tests write a PNG whose pixels encode their own position, make a
 * resource from XML attributes or a Lua table, load it directly on the test's thread and compare
 * texture pixels with the file positions they should come from. The last test goes through the
 * manager instead, to see that images cut from one file share a single decode.
 */
#include "ImageFixtures.h"
#include "ResourceFixtures.h"

#include "app/EngineFactories.h"
#include "core/Decipher.h"
#include "core/PropertyStore.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/FileArchive.h"
#include "resources/Mask.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <functional>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// An opaque pixel that tells where in the file it came from.
uint32_t filePixel(int x, int y)
{
    // x goes into bits 12 to 23 and y into bits 0 to 11, so positions up to 4095 stay distinct;
    // (1, 2) gives 0xFF001002.
    return 0xFF000000u | (uint32_t(x & 0xFFF) << 12) | uint32_t(y & 0xFFF);
}

// Fills the list row by row, so the pixel (x, y) ends up at index y * w + x.
std::vector<uint32_t> pixels(int w, int h, const std::function<uint32_t(int, int)>& pixel)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(pixel(x, y));
    return out;
}

// The coordinates count from the corner of the texture, not of the frame, so callers add
// frame.rect.x and frame.rect.y or use positions they have worked out. The value is copied while
// the data is locked, since the pointer from getPixel belongs to that lock.
uint32_t pixelOf(const ImageFrame& frame, int x, int y)
{
    ImageData& data = *frame.imageData;
    data.lock(kLockRead);
    const uint32_t value = *data.getPixel(x, y);
    data.unlock();
    return value;
}

} // namespace

// Gives each test a recording renderer, a manager, and helpers that make image resources the way
// the engine does, through the class registry.
class ResourceImageTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // Images that do not mention padding get a border under this setting, so tests that want
        // texture and file positions to agree say padding='false'.
        renderer.alwaysPad = true;
        registerRendererFactories(*registry(), &renderer);
        manager.reset(new ResourceManager(lua));
        // The counter belongs to the class and runs on from test to test, so only the difference
        // from this value means anything.
        decodesBefore = ResourceImage::decodeCount();
    }
    void TearDown() override
    {
        // The manager uses the Lua state that the base class is about to destroy with the
        // application.
        manager.reset();
        ResourceFixture::TearDown();
    }

    void writeImage(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel = filePixel)
    {
        dir.write(name, ImageFixtures::writeRgbaPng(w, h, pixels(w, h, pixel)));
    }
    // An image resource made by the registry from the attributes of an "Image" element.
    std::shared_ptr<ResourceImage> fromXml(const std::string& attributes)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<R><Image id='image' " + attributes + "/></R>"));
        // The node is found by the id 'image' given above. The cast gives null if the registry
        // made something other than an image.
        return std::dynamic_pointer_cast<ResourceImage>(registry()->createSharedFromNode(store.getNode("image").get()));
    }
    std::shared_ptr<ResourceImage> fromLua(const std::string& fields)
    {
        return std::dynamic_pointer_cast<ResourceImage>(
            registry()->createSharedFromTable(eval("{class = 'Image', " + fields + "}")));
    }
    // Runs load() directly instead of queueing it, so the error code and the image are final when
    // this returns. A null result is passed on for the caller to check.
    std::shared_ptr<ResourceImage> loaded(const std::string& attributes)
    {
        std::shared_ptr<ResourceImage> image = fromXml(attributes);
        if (image)
            image->load(manager.get());
        return image;
    }

    RecordingRenderer renderer;
    std::unique_ptr<ResourceManager> manager;
    int decodesBefore = 0;
};

// Each of the four 64 pixel columns gets a border of one pixel on both sides and so takes 66.
// Frame i starts at 66 * i + 1, and the texture measures 4 * 66 = 264 by 64 + 2 = 66.
TEST_F(ResourceImageTest, SheetWithPaddingIsCutIntoFramesOfOneTexture)
{
    writeImage("sheet.png", 256, 64);
    auto image = loaded("file='sheet.png' columncount='4' padding='true'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone) << image->describe();
    EXPECT_TRUE(image->isLoaded());
    EXPECT_FALSE(image->hasLoader()) << "the decoder is dropped after the build";
    std::shared_ptr<Image> built = image->getImage();
    ASSERT_TRUE(built);
    ASSERT_EQ(built->getFrameCount(), 4);
    const int xs[] = {1, 67, 133, 199};
    for (int i = 0; i < 4; ++i) {
        const ImageFrame& frame = *built->getFrame(i);
        EXPECT_EQ(frame.imageData, built->getFrame(0)->imageData) << "one texture";
        EXPECT_EQ(frame.rect.x, xs[i]);
        EXPECT_EQ(frame.rect.y, 1);
        EXPECT_EQ(frame.rect.width, 64);
        EXPECT_EQ(frame.rect.height, 64);
        // Corners of the frame come from its part of the file, and the border copies its edge.
        EXPECT_EQ(pixelOf(frame, xs[i], 1), filePixel(64 * i, 0));
        EXPECT_EQ(pixelOf(frame, xs[i] + 63, 64), filePixel(64 * i + 63, 63));
        // Texture row 10 is file row 9, because the top border moves everything down by one. The
        // border left of the frame repeats the first column of that frame and not the last one of
        // its neighbour.
        EXPECT_EQ(pixelOf(frame, xs[i] - 1, 10), filePixel(64 * i, 9));
        EXPECT_EQ(pixelOf(frame, xs[i] + 64, 64), filePixel(64 * i + 63, 63));
        EXPECT_EQ(pixelOf(frame, xs[i] + 63, 65), filePixel(64 * i + 63, 63));
    }
    const ImageData& data = *built->getFrame(0)->imageData;
    EXPECT_EQ(data.width, 264);
    EXPECT_EQ(data.height, 66);
    EXPECT_FALSE(data.hasAlpha) << "an opaque file";
    EXPECT_FALSE(data.touched);
    EXPECT_EQ(data.name, "sheet.png");
    const std::string description = image->describe();
    // The description ends with the size of a frame, here the six characters " 64x64".
    EXPECT_EQ(description.substr(description.size() - 6), " 64x64");
}

TEST_F(ResourceImageTest, FrameGridsFromCountsAndRows)
{
    writeImage("grid.png", 60, 30);
    struct Case {
        std::string attributes;
        int frames, frameWidth, frameHeight;
    };
    // The counts complete each other. Five frames in 2 columns need 3 rows, so a frame is 60 / 2 =
    // 30 by 30 / 3 = 10; 3 columns and 2 rows make 6 frames of 20 by 15.
    const Case cases[] = {
        {"framecount='5' columncount='2'", 5, 30, 10}, // columncount first: frameCount 5 refines it
        {"columncount='3' rowcount='2'", 6, 20, 15},
        {"framecount='6' rowcount='3'", 6, 30, 10}, // 2 columns
        {"", 1, 60, 30},
    };
    for (const Case& c : cases) {
        auto image = loaded("file='grid.png' padding='false' " + c.attributes);
        ASSERT_EQ(image->getError(), ResourceObject::kErrorNone) << c.attributes;
        ASSERT_EQ(image->getImage()->getFrameCount(), c.frames) << c.attributes;
        const ImageFrame& last = *image->getImage()->getFrame(c.frames - 1);
        EXPECT_EQ(last.rect.width, c.frameWidth) << c.attributes;
        EXPECT_EQ(last.rect.height, c.frameHeight) << c.attributes;
        // Without padding the texture mirrors the file, so the same coordinates serve for both
        // sides.
        EXPECT_EQ(pixelOf(last, last.rect.x, last.rect.y), filePixel(last.rect.x, last.rect.y)) << c.attributes;
    }
}

// The sheet is 2048 wide, and each of its 512 pixel frames gets a texture of its own although
// separateframes is not set. Every rect therefore starts at 0, and the file position shifts by 512
// * i.
TEST_F(ResourceImageTest, LargeFilesGetOneTexturePerFrame)
{
    writeImage("wide.png", 2048, 512);
    auto image = loaded("file='wide.png' columncount='4' padding='false'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone);
    ASSERT_EQ(image->getImage()->getFrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ImageFrame& frame = *image->getImage()->getFrame(i);
        EXPECT_EQ(frame.imageData->width, 512);
        EXPECT_EQ(frame.imageData->height, 512);
        EXPECT_EQ(frame.rect.x, 0);
        EXPECT_EQ(pixelOf(frame, 511, 511), filePixel(512 * i + 511, 511));
    }
    EXPECT_NE(image->getImage()->getFrame(0)->imageData, image->getImage()->getFrame(1)->imageData);

    // A frame of the largest texture size loads whole, without the padding that would not fit.
    writeImage("screen.png", Renderer::kMaxTextureSize, 768);
    // With a border the texture would be two pixels wider than the limit, so the border is given
    // up rather than the load.
    auto screen = loaded("file='screen.png'");
    ASSERT_EQ(screen->getError(), ResourceObject::kErrorNone);
    const ImageFrame& whole = *screen->getImage()->getFrame(0);
    EXPECT_EQ(whole.imageData->width, Renderer::kMaxTextureSize);
    EXPECT_EQ(pixelOf(whole, Renderer::kMaxTextureSize - 1, 767), filePixel(Renderer::kMaxTextureSize - 1, 767));

    // A single frame of 4096 pixels exceeds the limit even without a border, and there is no
    // second column to split it by.
    writeImage("huge.png", 4096, 8);
    auto tooBig = loaded("file='huge.png' padding='false'");
    EXPECT_EQ(tooBig->getError(), ResourceObject::kErrorTooBig);
    EXPECT_FALSE(tooBig->getImage());
}

TEST_F(ResourceImageTest, APartOfTheFileGivesTexturesOfThatPart)
{
    writeImage("big.png", 1000, 700);
    // The part is 40 wide, so each column has 20 pixels and takes 22 with its border. The second
    // frame starts at 22 + 1 = 23 in the texture and at 100 + 20 = 120 in the file.
    auto image = loaded("file='big.png' x='100' y='50' width='40' height='20' columncount='2' padding='true'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone);
    const ImageFrame& second = *image->getImage()->getFrame(1);
    EXPECT_EQ(second.imageData->width, 44) << "40 wide plus a border per column, not the whole file";
    EXPECT_EQ(second.imageData->height, 22);
    EXPECT_EQ(second.rect.x, 23);
    EXPECT_EQ(pixelOf(second, 23, 1), filePixel(120, 50));
    EXPECT_EQ(pixelOf(second, 23 + 19, 20), filePixel(139, 69));

    // This part touches the right and bottom edges of the file exactly, 900 + 100 = 1000 and 600 +
    // 100 = 700, which is still allowed.
    auto separate = loaded("file='big.png' x='900' y='600' width='100' height='100' separateframes='true'");
    ASSERT_EQ(separate->getError(), ResourceObject::kErrorNone);
    const ImageFrame& only = *separate->getImage()->getFirstFrame();
    EXPECT_EQ(only.imageData->width, 102);
    EXPECT_EQ(pixelOf(only, 1, 1), filePixel(900, 600));
    EXPECT_EQ(pixelOf(only, 100, 100), filePixel(999, 699));
}

TEST_F(ResourceImageTest, RectanglesOutsideTheFileAreRefused)
{
    writeImage("small.png", 32, 16);
    // The file is 32 by 16. The first two parts end at 40 and 17, the next two begin below 0. The
    // sum of the large pair, 4000000000, does not fit a 32-bit int and would wrap to a negative
    // number, so a plain comparison of the sum would let it pass. The last ends at 1 + 32 = 33.
    const char* rectangles[] = {
        "x='20' width='20'",
        "y='10' height='7'",
        "x='-1' width='8'",
        "y='-4' height='4'",
        "x='2000000000' width='2000000000'",
        "x='1' columncount='2'", // the whole width from x = 1
    };
    for (const char* rectangle : rectangles) {
        auto image = loaded(std::string("file='small.png' ") + rectangle);
        EXPECT_EQ(image->getError(), ResourceObject::kErrorInvalidFormat) << rectangle;
        EXPECT_TRUE(image->isLoaded()) << rectangle;
        EXPECT_FALSE(image->getImage()) << rectangle;
    }
    // This local image hides the fixture's Lua state of the same name for the rest of the test;
    // fromLua still uses the state. The part ends at 30 + 8 = 38, past the width of 32.
    auto lua = fromLua("file = 'small.png', sourceRect = {30, 0, 8, 8}");
    lua->load(manager.get());
    EXPECT_EQ(lua->getError(), ResourceObject::kErrorInvalidFormat);
    // The same rectangle can be given with named keys. 24 + 8 = 32 and 8 + 8 = 16 meet the edges
    // exactly, so it is accepted.
    auto inside = fromLua("file = 'small.png', sourceRect = {aX = 24, aY = 8, w = 8, h = 8}, padding = false");
    inside->load(manager.get());
    ASSERT_EQ(inside->getError(), ResourceObject::kErrorNone);
    EXPECT_EQ(pixelOf(*inside->getImage()->getFirstFrame(), 7, 7), filePixel(31, 15));
}

TEST_F(ResourceImageTest, FailuresGiveTheirErrorCodes)
{
    writeImage("a.png", 8, 8);
    // A correct PNG signature of 8 bytes followed by nonsense gets past a check of the file type
    // and fails in decoding; "text.png" lacks even the signature.
    dir.write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage that is no image");
    dir.write("text.png", "hello");
    struct Case {
        std::string attributes;
        int error;
    };
    // The name ending in .XML is taken as a description file despite the capitals, so no image
    // file is left to load. Nine columns on 8 pixels leave a frame width of 8 / 9 = 0.
    const Case cases[] = {
        {"file='sprites.XML'", ResourceObject::kErrorPrerequisites},
        {"", ResourceObject::kErrorFilenameEmpty},
        {"file='a.png' mask='a.png'", ResourceObject::kErrorUnspecified},
        {"file='missing.png'", ResourceObject::kErrorFileNotFound},
        {"file='broken.png'", ResourceObject::kErrorInvalidFormat},
        {"file='text.png'", ResourceObject::kErrorInvalidFormat},
        {"file='a.png' framecount='0'", ResourceObject::kErrorInvalidFormat},
        {"file='a.png' columncount='9'", ResourceObject::kErrorInvalidFormat}, // frames under a pixel wide
    };
    for (const Case& c : cases) {
        auto image = loaded(c.attributes);
        ASSERT_TRUE(image) << c.attributes;
        EXPECT_EQ(image->getError(), c.error) << c.attributes;
        // Failures also end as loaded, with the error code as the only sign besides the missing
        // image.
        EXPECT_TRUE(image->isLoaded()) << c.attributes;
        EXPECT_FALSE(image->getImage()) << c.attributes;
    }
    // The file is present and good, so the error can come only from the null renderer.
    ResourceImage noRenderer(nullptr, "a.png", "", 1, 2);
    noRenderer.load(manager.get());
    EXPECT_EQ(noRenderer.getError(), ResourceObject::kErrorPrerequisites);
}

TEST_F(ResourceImageTest, PlainAndEncipheredFilesLoadUnderAnEncipheredDefaultMode)
{
    writeImage("plain.png", 8, 8);
    std::string coded = ImageFixtures::writeRgbaPng(8, 8, pixels(8, 8, filePixel));
    // The bytes are enciphered in place, and the result is stored under the image's name with ".!"
    // added, while the resource asks for plain "coded.png".
    cipherBuffer(&coded[0], static_cast<int64_t>(coded.size()));
    dir.write("coded.png.!", coded);
    // The default mode is a static shared by all tests. Resetting it in a destructor also covers
    // the ASSERT lines below, which leave the function early.
    struct DefaultMode {
        DefaultMode() { FileArchive::s_DefaultMode = FileArchive::kModeEnciphered; }
        ~DefaultMode() { FileArchive::s_DefaultMode = 0; }
    } enciphered;
    // The first image overrides the default with archive='file' and is read as it stands; the
    // second relies on the default.
    for (const char* attributes : {"file='plain.png' archive='file'", "file='coded.png'"}) {
        auto image = loaded(attributes);
        ASSERT_TRUE(image) << attributes;
        EXPECT_EQ(image->getError(), ResourceObject::kErrorNone) << attributes << " " << image->describe();
        ASSERT_TRUE(image->getImage()) << attributes;
        const ImageFrame& frame = *image->getImage()->getFrame(0);
        // The offsets are added to the corner of the frame, so the check holds whether or not
        // there is a border.
        EXPECT_EQ(pixelOf(frame, frame.rect.x + 1, frame.rect.y + 2), filePixel(1, 2)) << attributes;
    }
}

TEST_F(ResourceImageTest, AlphaDecidesBlendingUnlessTheDescriptionSaysOtherwise)
{
    // The right half is transparent.
    writeImage("half.png", 8, 4, [](int x, int y) { return x < 4 ? filePixel(x, y) : 0x00000000u; });
    writeImage("solid.png", 8, 4);
    struct Case {
        std::string attributes;
        bool hasAlpha0, hasAlpha1;
    };
    // The first column of half.png is opaque and the second transparent. In one shared texture
    // both frames report alpha; with separate textures only the second does. A given
    // usealphachannel wins over the pixels in both directions.
    const Case cases[] = {
        {"file='half.png' columncount='2'", true, true}, // one texture: any frame counts
        {"file='half.png' columncount='2' separateframes='true'", false, true},
        {"file='half.png' columncount='2' usealphachannel='false'", false, false},
        {"file='solid.png' columncount='2' usealphachannel='true'", true, true},
        {"file='solid.png' columncount='2'", false, false},
    };
    for (const Case& c : cases) {
        auto image = loaded(c.attributes);
        ASSERT_EQ(image->getError(), ResourceObject::kErrorNone) << c.attributes;
        EXPECT_EQ(image->getImage()->getFrame(0)->imageData->hasAlpha, c.hasAlpha0) << c.attributes;
        EXPECT_EQ(image->getImage()->getFrame(1)->imageData->hasAlpha, c.hasAlpha1) << c.attributes;
    }
    // Transparent pixels take an opaque neighbour's colour (bleeding), keeping alpha 0.
    auto bled = loaded("file='half.png' padding='false'");
    // The file has transparent black at (4, 1). Its neighbour (3, 1) is 0xFF003001, so the texture
    // holds 0x00003001.
    EXPECT_EQ(pixelOf(*bled->getImage()->getFirstFrame(), 4, 1), filePixel(3, 1) & 0x00FFFFFFu);
}

TEST_F(ResourceImageTest, SeparateMaskGivesTheAlphaAndMustCoverTheFrames)
{
    writeImage("colour.png", 16, 8);
    // The mask pixels carry their value in the alpha channel and have no colour, so a loader that
    // took the mask from a colour channel would get 0.
    writeImage("mask.png", 16, 8, [](int x, int y) { return uint32_t((x * 16 + y) & 0xFF) << 24; });
    writeImage("smallmask.png", 8, 8, [](int, int) { return 0xFF000000u; });
    auto image = loaded("file='colour.png' mask='mask.png' columncount='2' padding='true'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone) << image->describe();
    const ImageFrame& second = *image->getImage()->getFrame(1);
    // The second frame starts at file column 8, so this is file pixel (11, 5). Its alpha is 11 *
    // 16 + 5 = 181 or 0xB5, and the whole pixel is 0xB500B005.
    EXPECT_EQ(pixelOf(second, second.rect.x + 3, second.rect.y + 5),
              (filePixel(11, 5) & 0x00FFFFFFu) | (uint32_t((11 * 16 + 5) & 0xFF) << 24));
    EXPECT_TRUE(second.imageData->hasAlpha);
    EXPECT_FALSE(second.imageData->maskOnly);

    // The mask is 8 wide and the picture 16, so the second frame would have no mask pixels. The
    // error is that of a sub-resource, the same as for a missing mask file.
    auto tooSmall = loaded("file='colour.png' mask='smallmask.png' columncount='2'");
    EXPECT_EQ(tooSmall->getError(), ResourceObject::kErrorSubResource);
    EXPECT_FALSE(tooSmall->getImage());
    auto missing = loaded("file='colour.png' mask='nomask.png'");
    EXPECT_EQ(missing->getError(), ResourceObject::kErrorSubResource);
}

TEST_F(ResourceImageTest, MaskAloneMakesAWhiteAlphaImage)
{
    // The colour 0x123456 in the file must not survive; only the alpha counts. At (2, 1) it is 2 *
    // 60 + 1 = 121, which gives 0x79FFFFFF.
    writeImage("glyphs.png", 4, 2, [](int x, int y) { return uint32_t(x * 60 + y) << 24 | 0x123456u; });
    auto image = loaded("mask='glyphs.png' padding='false'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone);
    EXPECT_EQ(image->sourceName(), "glyphs.png");
    const ImageFrame& frame = *image->getImage()->getFirstFrame();
    EXPECT_EQ(pixelOf(frame, 2, 1), 0x00FFFFFFu | (uint32_t(121) << 24));
    EXPECT_TRUE(frame.imageData->maskOnly);
}

TEST_F(ResourceImageTest, AtlasFramesKeepTheirPlaces)
{
    writeImage("atlas.png", 64, 32);
    // The part starts at x = 16 and has two columns of 16, so the second frame lies at 32 in the
    // atlas and at the same place in the texture, although padding is asked for.
    auto image = loaded("atlas='atlas.png' x='16' y='8' width='32' height='16' columncount='2' padding='true'");
    ASSERT_EQ(image->getError(), ResourceObject::kErrorNone);
    EXPECT_EQ(image->sourceName(), "atlas.png");
    const ImageFrame& second = *image->getImage()->getFrame(1);
    EXPECT_EQ(second.rect.x, 32);
    EXPECT_EQ(second.rect.y, 8);
    EXPECT_EQ(second.imageData->width, 64) << "the texture mirrors the atlas; an atlas is never padded";
    EXPECT_EQ(pixelOf(second, 32, 8), filePixel(32, 8));
}

TEST_F(ResourceImageTest, LuaKeysAndTheDescriptionFileRule)
{
    // The offset mixes a positional and a named value, and both are read. The leading slash of the
    // file name is dropped, and 3 columns by 2 rows give the 6 frames without a frameCount.
    auto image = fromLua("file = '/gfx/a.png', mask = 'gfx/m.png', separateFrames = true, padding = false,"
                         " columnCount = 3, rowCount = 2, useAlphaChannel = true,"
                         " x = 5, y = 6, w = 7, h = 8, offset = {3, y = 4}");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFile(), "gfx/a.png");
    EXPECT_EQ(image->getMask(), "gfx/m.png");
    EXPECT_TRUE(image->getSeparateFrames());
    EXPECT_EQ(image->getPadding(), 0);
    EXPECT_EQ(image->getFrameCount(), 6);
    EXPECT_EQ(image->getColumnCount(), 3);
    EXPECT_EQ(image->getUseAlphaChannel(), 1);
    EXPECT_EQ(image->getSourceX(), 5);
    EXPECT_EQ(image->getSourceHeight(), 8);
    EXPECT_EQ(image->getOffsetX(), 3);
    EXPECT_EQ(image->getOffsetY(), 4);

    // A name ending in .xml, in any mix of capitals, moves from the file to the description file
    // and leaves the file empty. The rule holds for the constructor as well as for Lua.
    auto described = fromLua("file = 'sheets/hero.xml'");
    EXPECT_EQ(described->getFile(), "");
    EXPECT_EQ(described->getDescriptionFile(), "sheets/hero.xml");
    ResourceImage made(&renderer, "x/Y.Xml", "", 1, 2);
    EXPECT_EQ(made.getDescriptionFile(), "x/Y.Xml");

    auto same = fromLua("file = 'gfx/a.png', mask = 'gfx/m.png'");
    auto other = fromLua("file = 'gfx/a.png'");
    // Two images are the same when file and mask agree; the frame counts and the source rectangle,
    // which "same" does not set, make no difference. A differing mask is enough to tell them
    // apart.
    EXPECT_TRUE(image->isSameAs(*same));
    EXPECT_FALSE(image->isSameAs(*other));
}

// A changed image cannot be restored from its file, so unload() leaves it in place and the
// resource stays loaded. An unchanged one is dropped and can be loaded again, as the second load()
// here does.
TEST_F(ResourceImageTest, UnloadDropsTheImageUnlessItsPixelsWereChanged)
{
    writeImage("u.png", 4, 4);
    auto image = loaded("file='u.png'");
    ASSERT_TRUE(image->getImage());
    image->unload();
    EXPECT_FALSE(image->isLoaded());
    EXPECT_FALSE(image->getImage());

    image->load(manager.get());
    std::shared_ptr<ImageData> data = image->getImage()->getFirstFrame()->imageData;
    data->lock(kLockRead);
    data->unlock();
    EXPECT_FALSE(data->touched) << "reading marks nothing";
    data->touched = true; // changed at run time
    image->unload();
    EXPECT_TRUE(image->isLoaded());
    EXPECT_TRUE(image->getImage());
}

TEST_F(ResourceImageTest, ImagesCutFromOneFileDecodeItOnce)
{
    writeImage("shared.png", 64, 64);
    // Three images and a mask use the same file. "d" names it as both picture and mask, which is
    // an error, and "other" is the test kind without a file.
    dir.write("images.xml", "<R><Vector id='Sections'><Section name='sheet'>"
                            "<Image id='a' file='shared.png' width='32' height='32'/>"
                            "<Image id='b' file='shared.png' x='32' width='32' height='32'/>"
                            "<Image id='c' file='shared.png' y='32' height='32' columncount='2'/>"
                            "<Image id='d' file='shared.png' mask='shared.png'/>"
                            "<Mask id='hit' bitmask='shared.png'/>"
                            "<Timed id='other'/>"
                            "</Section></Vector></R>");
    manager->addResourceFile("images.xml");
    manager->loadResourceFiles();
    EXPECT_TRUE(manager->startLoading("sheet", true));
    manager->waitForLoading();
    // One decode serves the images and the mask together; decoding once per resource would give a
    // higher count.
    EXPECT_EQ(ResourceImage::decodeCount() - decodesBefore, 1);

    std::shared_ptr<Image> b = manager->getImage("b", "sheet");
    ASSERT_TRUE(b);
    // The part of "b" starts at file column 32, and the border puts its first pixel at (1, 1) in
    // the texture.
    EXPECT_EQ(pixelOf(*b->getFirstFrame(), 1, 1), filePixel(32, 0));
    std::shared_ptr<Image> c = manager->getImageByName("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getFrameCount(), 2);
    // A name can carry its section after a colon, and then finds the same image as the lookup with
    // two arguments.
    EXPECT_EQ(manager->getImageByName("a:sheet"), manager->getImage("a", "sheet"));
    EXPECT_FALSE(manager->getImage("d", "sheet")) << "file equal to mask fails";
    std::shared_ptr<Mask> mask = manager->getMask("hit", "sheet");
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->getMaskData()->getBitsPerPixel(), 1);
    EXPECT_FALSE(manager->getMask("a", "sheet")) << "an image is no mask";
    EXPECT_FALSE(manager->getImage("nothing", "sheet"));
    // The capture keeps whatever this lookup of the wrong kind prints out of the test output. The
    // text itself is not checked, but the capture has to be ended below.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->getImage("hit", "sheet")) << "a mask is no image";
    testing::internal::GetCapturedStderr();
}
