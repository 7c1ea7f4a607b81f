/*
 * Checks how hit masks are built from image alpha, queried by point, configured and loaded from
 * files. Masks made straight from a frame cover the threshold, the bit layout, the wider pixel
 * formats and frames that cannot be read. The remaining tests fill a mask from a property node or
 * a Lua table, then call load and look at its error code and mask data. Loading uses bare file
 * names, so those tests first change into a temporary directory.
 */
#include "resources/Mask.h"
#include "core/PropertyTree.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "support/ImageFrames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace VQ2;
using VQ2Test::alphaFrame;
using VQ2Test::UnlockableImageData;

namespace {

// Writes 8-bit RGBA rows, top to bottom and without padding, so rgba must hold w * h * 4 bytes.
// The name is fixed, so a second call for the same directory overwrites the first picture. EXPECT
// is used because the ASSERT macros cannot return from a function that has a result.
std::string writePng(const VQ2Test::TempDir& dir, int w, int h, const std::vector<uint8_t>& rgba)
{
    const std::string path = dir.path() + "/mask.png";
    // Zeroed because libpng requires the opaque pointer to be null before the write call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
    return path;
}

} // namespace

TEST(HitMask, BitMaskThresholds)
{
    // Values on both sides of each cut: 0.5 falls between 127 and 128, 1.0 between 254 and 255.
    // Alpha 0 is solid at threshold 0, so a pixel equal to the cut counts as solid.
    const std::vector<uint8_t> alpha = {0, 1, 127, 128, 254, 255};
    struct Case {
        float threshold;
        std::vector<bool> solid;
    };
    const Case cases[] = {
        {0.5f, {false, false, false, true, true, true}},   {0.0f, {true, true, true, true, true, true}},
        {1.0f, {false, false, false, false, false, true}}, {2.0f, {false, false, false, false, false, true}},
        {-1.0f, {true, true, true, true, true, true}},
        // Far outside the byte range: kept within it, never overflowing the conversion.
        {1e8f, {false, false, false, false, false, true}}, {-1e8f, {true, true, true, true, true, true}},
        {INFINITY, {false, false, false, false, false, true}}, {-INFINITY, {true, true, true, true, true, true}},
        // Not a number: refused, the default 0.5 stays.
        {NAN, {false, false, false, true, true, true}},
    };
    // Must exist before the loop, as the message about the NAN case is logged while that mask is
    // being set up.
    VQ2Test::LogCapture log;
    for (const Case& c : cases) {
        Mask mask(*alphaFrame(6, 1, alpha), Mask::kBitMask, c.threshold);
        ASSERT_TRUE(mask.isLoaded());
        ASSERT_EQ(mask.getMaskData()->getBitsPerPixel(), 1);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.isSolidAt(x, 0), c.solid[size_t(x)]) << c.threshold << " at " << x;
    }
    EXPECT_TRUE(log.contains("threshold that is not a number"));
    Mask mask;
    mask.setThreshold(0.25f);
    // A refused value leaves the last accepted threshold in place, here 0.25 and not the default.
    mask.setThreshold(NAN);
    EXPECT_EQ(mask.getThreshold(), 0.25f);
}

TEST(HitMask, BitLayoutIsRowMajorMostSignificantBitFirst)
{
    std::vector<uint8_t> alpha(9, 0);
    alpha[0] = 255; // (0, 0)
    alpha[8] = 255; // (2, 2)
    Mask mask(*alphaFrame(3, 3, alpha), Mask::kBitMask, 0.5f);
    const MaskData* data = mask.getMaskData();
    // Nine pixels take nine bits, hence two bytes; rows are not padded, or three rows would need
    // three. Pixel (2, 2) has index 2 * 3 + 2 = 8, which is the top bit of the second byte, 0x80.
    ASSERT_EQ(data->getByteSize(), 2u);
    EXPECT_EQ(data->getData()[0], 0x80);
    EXPECT_EQ(data->getData()[1], 0x80);
    EXPECT_TRUE(mask.isSolidAt(0, 0));
    EXPECT_TRUE(mask.isSolidAt(2, 2));
    EXPECT_FALSE(mask.isSolidAt(1, 1));
    // Points outside the mask are never solid, and nothing is read there.
    for (auto p : {std::make_pair(-1, 0), std::make_pair(3, 0), std::make_pair(0, 3), std::make_pair(0, -1)})
        EXPECT_FALSE(mask.isSolidAt(p.first, p.second));
}

TEST(HitMask, AlphaAndColourMasksTestAgainstTheThreshold)
{
    // An alpha mask stores the alpha bytes themselves and applies the threshold at query time,
    // whereas makeBitMask below settles the answer for each pixel into one bit. Both forms must
    // agree on 127 and 128.
    Mask alpha(*alphaFrame(2, 1, {127, 128}), Mask::kAlphaMask, 0.5f);
    EXPECT_EQ(alpha.getMaskData()->getBitsPerPixel(), 8);
    EXPECT_EQ(alpha.getMaskData()->valueAt(1, 0), 128u);
    EXPECT_FALSE(alpha.isSolidAt(0, 0));
    EXPECT_TRUE(alpha.isSolidAt(1, 0));
    alpha.makeBitMask();
    alpha.makeBitMask(); // already bits: unchanged
    EXPECT_EQ(alpha.getMaskData()->getBitsPerPixel(), 1);
    EXPECT_TRUE(alpha.isSolidAt(1, 0));
    EXPECT_FALSE(alpha.isSolidAt(0, 0));

    MaskData colours(2, 1, 32);
    // With 32 bits per pixel the top byte decides: 0x7F is 127 and stays below 128 even with all
    // lower bits set, while 0x80 is exactly 128 and passes.
    const uint32_t values[2] = {0x7FFFFFFFu, 0x80000000u};
    std::memcpy(colours.getData(), values, sizeof values);
    EXPECT_EQ(colours.valueAt(1, 0), 0x80000000u);
    EXPECT_FALSE(colours.isSolidAt(0, 0, 128));
    EXPECT_TRUE(colours.isSolidAt(1, 0, 128));
    // Column 2 lies outside a mask two pixels wide, and reading it gives 0 instead of touching
    // memory past the data.
    EXPECT_EQ(colours.valueAt(2, 0), 0u);
}

TEST(HitMask, FrameThatCannotBeReadGivesNoMask)
{
    auto data = std::make_shared<UnlockableImageData>();
    ImageFrame frame(0.0f, 0.0f, Rectangle_t<int>(0, 0, 2, 2), data);
    Mask locked(frame, Mask::kBitMask, 0.5f);
    EXPECT_FALSE(locked.isLoaded());
    // A mask without data answers queries with false, so callers need not check isLoaded first.
    EXPECT_FALSE(locked.isSolidAt(0, 0));

    auto small = std::make_shared<MemoryImageData>(nullptr, "small", 2, 2, 2, 2, true);
    // The rectangle starts inside the 2 by 2 image but reaches past its edge, so the whole frame
    // is refused, not clipped.
    ImageFrame beyond(0.0f, 0.0f, Rectangle_t<int>(1, 1, 3, 3), small);
    Mask outside(beyond, Mask::kAlphaMask, 0.5f);
    EXPECT_FALSE(outside.isLoaded());
    // Whether or not the attempt locked the image, no lock may be left behind.
    EXPECT_EQ(small->getLockCount(), 0);
}

TEST(HitMask, DescriptionKeysPickFileAndKind)
{
    PropertyNode node("mask", "Mask");
    node.addValue(new PropertyValue("bitmask", "bits.png"));
    node.addValue(new PropertyValue("alphamask", "alpha.png"));
    node.addValue(new PropertyValue("hitmaskthreshold", "0.25"));
    Mask fromNode;
    fromNode.readProperties(node);
    // The alphamask entry was added last, yet bitmask is chosen: the order in which Mask goes
    // through its keys decides, not the order in the node.
    EXPECT_EQ(fromNode.getKind(), Mask::kBitMask); // the later key of the list wins
    EXPECT_EQ(fromNode.getFile(), "bits.png");
    EXPECT_FLOAT_EQ(fromNode.getThreshold(), 0.25f);

    LuaState lua;
    // Three keys name a file here. The kind-specific ones override the plain file key, and
    // colorLUT beats alphaMask, which leaves lut.png.
    lua.doString("_value = {file = 'x.png', archive = 'zip', colorLUT = 'lut.png', alphaMask = 'a.png',"
                 " hitmaskThreshold = 0.75}");
    Mask fromTable;
    fromTable.readTable(LuaVar::globalsOf(&lua).getField("_value"));
    EXPECT_EQ(fromTable.getKind(), Mask::kColorLUT);
    EXPECT_EQ(fromTable.getFile(), "lut.png");
    EXPECT_EQ(fromTable.getArchiveMode(), 2);
    EXPECT_FLOAT_EQ(fromTable.getThreshold(), 0.75f);
}

TEST(HitMask, LoadingReportsMissingAndBrokenFiles)
{
    VQ2Test::CurrentDirGuard dirGuard;
    VQ2Test::TempDir dir;
    // The current directory belongs to the whole process, which is why a guard is set up before it
    // is changed.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    dir.write("broken.png", "not an image");
    struct Case {
        std::string file;
        int error;
    };
    // An empty name, a name with no file behind it and a file that exists but cannot be decoded
    // each give their own error code.
    const Case cases[] = {
        {"", Mask::kErrorFilenameEmpty},
        {"missing.png", Mask::kErrorFileNotFound},
        {"broken.png", Mask::kErrorUnspecified},
    };
    for (const Case& c : cases) {
        Mask mask;
        mask.setFile(c.file);
        mask.load();
        // Loaded means that load has run, not that it succeeded. Callers must look at getError or
        // test getMaskData for null before using the data.
        EXPECT_TRUE(mask.isLoaded()) << c.file;
        EXPECT_EQ(mask.getError(), c.error) << c.file;
        EXPECT_EQ(mask.getMaskData(), nullptr) << c.file;
    }
}

TEST(HitMask, LoadsABitMaskFromAnImageFileAndUnloads)
{
    VQ2Test::CurrentDirGuard dirGuard;
    VQ2Test::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // Two pixels: alpha 200 and alpha 20.
    writePng(dir, 2, 1, {255, 255, 255, 200, 0, 0, 0, 20});
    PropertyNode node("mask", "Mask");
    node.addValue(new PropertyValue("bitmask", "mask.png"));
    Mask mask;
    mask.readProperties(node);
    mask.load();
    EXPECT_NE(mask.describe().find("\"mask.png\" Loaded. Mask"), std::string::npos) << mask.describe();
    ASSERT_EQ(mask.getError(), Mask::kErrorNone);
    ASSERT_NE(mask.getMaskData(), nullptr);
    EXPECT_EQ(mask.getMaskData()->getBitsPerPixel(), 1);
    // No threshold is given in the node, so the default 0.5 applies: alpha 200 is above the cut
    // and 20 below it.
    EXPECT_TRUE(mask.isSolidAt(0, 0));
    EXPECT_FALSE(mask.isSolidAt(1, 0));
    // Unloading drops the mask data and the loaded state, and does not count as an error.
    mask.unload();
    EXPECT_FALSE(mask.isLoaded());
    EXPECT_EQ(mask.getError(), Mask::kErrorNone);
    EXPECT_EQ(mask.getMaskData(), nullptr);
}
