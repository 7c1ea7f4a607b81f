#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "resources/Mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VQ2;

namespace {

// Image data of w x h pixels in memory, filled with one colour, with a frame over part of it.
struct Canvas {
    Canvas(int w, int h, uint32_t fill, Rectangle_t<int> frameRect)
        : data(std::make_shared<MemoryImageData>(nullptr, "canvas", w, h, w, h, true)),
          frame(0.0f, 0.0f, frameRect, data)
    {
        data->lock(kLockWrite);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *data->getPixel(x, y) = fill;
        data->unlock();
    }
    Canvas(int w, int h, uint32_t fill) : Canvas(w, h, fill, Rectangle_t<int>(0, 0, w, h)) {}

    // Pixel of the image data (not the frame).
    uint32_t at(int x, int y)
    {
        data->lock(kLockRead);
        const uint32_t value = *data->getPixel(x, y);
        data->unlock();
        return value;
    }
    void put(int x, int y, uint32_t value)
    {
        data->lock(kLockWrite);
        *data->getPixel(x, y) = value;
        data->unlock();
    }
    std::vector<uint32_t> all()
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < data->height; ++y)
            for (int x = 0; x < data->width; ++x)
                out.push_back(at(x, y));
        return out;
    }

    std::shared_ptr<MemoryImageData> data;
    ImageFrame frame;
};

// A mask resource of 8-bit values made from a frame's alpha.
std::unique_ptr<Mask> maskOf(int w, int h, const std::vector<uint8_t>& values)
{
    Canvas source(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.put(x, y, uint32_t(values[size_t(y * w + x)]) << 24);
    return std::make_unique<Mask>(source.frame, Mask::kAlphaMask, 0.5f);
}

} // namespace

TEST(PixelBlend, OpaqueSourceAtFullStrengthCopiesColourAndKeepsAlpha)
{
    Canvas source(5, 1, 0xFFFFFFFFu);
    Canvas destination(5, 1, 0x80000000u);
    ASSERT_TRUE(source.frame.blendTo(destination.frame, 0, 0, 5, 1, 1.0f));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(destination.at(x, 0), 0x80FFFFFFu) << x;
    // The odd last pixel has weight 255: one step short of the source.
    EXPECT_EQ(destination.at(4, 0), 0x80FEFEFEu);
    EXPECT_EQ(source.data->getLockCount(), 0);
    EXPECT_EQ(destination.data->getLockCount(), 0);
}

TEST(PixelBlend, WeightsFollowSourceAlphaAndFactor)
{
    struct Case {
        const char* what;
        uint32_t source0, source1, source2; // three pixels: a pair and an odd one
        uint32_t dest;
        float factor;
        uint32_t expected0, expected1, expected2;
    };
    const Case cases[] = {
        {"transparent source", 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x40102030u, 1.0f, 0x40102030u, 0x40102030u,
         0x40102030u},
        // f = 128 (127.5 rounds to even), w = 127: 200 * 127 >> 8 = 99 up; down by floor(99.2) + 1.
        {"half towards", 0xFFC8C8C8u, 0xFF000000u, 0xFFC8C8C8u, 0xFF000000u, 0.5f, 0xFF636363u, 0xFF000000u,
         0xFF636363u},
        {"half away", 0xFF000000u, 0xFF000000u, 0xFF000000u, 0x10C8C8C8u, 0.5f, 0x10646464u, 0x10646464u, 0x10646464u},
        // One weight 0 in a pair: that pixel stays, the other blends with weight 254; the odd pixel
        // of alpha 2 weighs (256 x 2) >> 8 = 2.
        {"mixed pair", 0x00FFFFFFu, 0xFFFFFFFFu, 0x02FFFFFFu, 0x00000000u, 1.0f, 0x00000000u, 0x00FDFDFDu, 0x00010101u},
        {"zero factor", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0.0f, 0xFF000000u, 0xFF000000u,
         0xFF000000u},
    };
    for (const Case& c : cases) {
        Canvas source(3, 1, 0);
        source.put(0, 0, c.source0);
        source.put(1, 0, c.source1);
        source.put(2, 0, c.source2);
        Canvas destination(3, 1, c.dest);
        EXPECT_TRUE(source.frame.blendTo(destination.frame, 0, 0, 3, 1, c.factor)) << c.what;
        EXPECT_EQ(destination.at(0, 0), c.expected0) << c.what;
        EXPECT_EQ(destination.at(1, 0), c.expected1) << c.what;
        EXPECT_EQ(destination.at(2, 0), c.expected2) << c.what;
    }
}

TEST(PixelOperations, CopyMergeFillAndClearAddressTheFrames)
{
    // Frames at (1, 1) of a 6 x 4 image data: operations must stay inside them.
    Canvas source(6, 4, 0x11223344u, Rectangle_t<int>(1, 1, 4, 2));
    Canvas destination(6, 4, 0x00000000u, Rectangle_t<int>(1, 1, 4, 2));
    ASSERT_TRUE(source.frame.copyTo(destination.frame, 3, 2));
    EXPECT_EQ(destination.at(1, 1), 0x11223344u);
    EXPECT_EQ(destination.at(3, 2), 0x11223344u);
    EXPECT_EQ(destination.at(4, 1), 0u);
    EXPECT_EQ(destination.at(0, 1), 0u);

    destination.put(2, 1, 0x80ABCDEFu);
    ASSERT_TRUE(source.frame.mergeAlphaTo(destination.frame, 1, 0, 2, 1));
    EXPECT_EQ(destination.at(2, 1), 0x80ABCDEFu); // never lowered
    destination.put(3, 1, 0x05ABCDEFu);
    ASSERT_TRUE(source.frame.mergeAlphaTo(destination.frame, 1, 0, 2, 1));
    EXPECT_EQ(destination.at(3, 1), 0x11ABCDEFu); // raised, colour kept

    ASSERT_TRUE(destination.frame.fillRect(0xFF0000FFu, 2, 1, 2, 1));
    EXPECT_EQ(destination.at(3, 2), 0xFF0000FFu);
    EXPECT_EQ(destination.at(4, 2), 0xFF0000FFu);
    EXPECT_EQ(destination.at(2, 2), 0x11223344u);

    Canvas channels(2, 1, 0xFFFFFFFFu);
    const struct {
        int flags;
        uint32_t expected;
    } clears[] = {{8, 0x00FFFFFFu}, {4, 0xFF00FFFFu}, {2, 0xFFFF00FFu}, {1, 0xFFFFFF00u}, {15, 0u}, {0, 0xFFFFFFFFu}};
    for (const auto& c : clears) {
        channels.put(0, 0, 0xFFFFFFFFu);
        ASSERT_TRUE(channels.frame.clearChannels(0, 0, 1, 1, c.flags));
        EXPECT_EQ(channels.at(0, 0), c.expected) << c.flags;
        EXPECT_EQ(channels.at(1, 0), 0xFFFFFFFFu);
    }
}

TEST(PixelOperations, BlocksThatDoNotFitAreRefusedUntouched)
{
    Canvas source(6, 4, 0xFFFFFFFFu, Rectangle_t<int>(1, 1, 4, 2));
    Canvas destination(6, 4, 0x12345678u, Rectangle_t<int>(2, 2, 4, 2));
    const std::vector<uint32_t> before = destination.all();
    EXPECT_FALSE(source.frame.copyTo(destination.frame, 5, 1));  // wider than the source frame
    EXPECT_FALSE(source.frame.copyTo(destination.frame, 4, 3));  // taller than both
    EXPECT_FALSE(source.frame.copyTo(destination.frame, -1, 1)); // negative
    EXPECT_FALSE(source.frame.blendTo(destination.frame, 1, 0, 4, 1, 1.0f));
    EXPECT_FALSE(source.frame.mergeAlphaTo(destination.frame, 0, 1, 1, 2));
    EXPECT_FALSE(destination.frame.fillRect(0, 3, 0, 2, 1));
    EXPECT_FALSE(destination.frame.fillRect(0, -1, 0, 1, 1));
    EXPECT_FALSE(destination.frame.clearChannels(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 15));
    EXPECT_EQ(destination.all(), before);

    // A frame reaching outside its image data is refused too.
    auto small = std::make_shared<MemoryImageData>(nullptr, "small", 2, 2, 2, 2, true);
    ImageFrame beyond(0.0f, 0.0f, Rectangle_t<int>(1, 1, 4, 4), small);
    EXPECT_FALSE(beyond.fillRect(0, 0, 0, 2, 2));

    // Empty blocks are nothing to do.
    EXPECT_TRUE(source.frame.copyTo(destination.frame, 0, 2));
    EXPECT_TRUE(destination.frame.fillRect(0, 1, 1, 3, 0));
    EXPECT_EQ(destination.all(), before);
}

TEST(PixelOperations, FailedLocksChangeNothingAndLeaveNoLockHeld)
{
    Canvas source(2, 2, 0xFFFFFFFFu);
    Canvas destination(2, 2, 0x00000000u);
    // A read lock held by the caller cannot be widened to writing.
    ASSERT_TRUE(destination.data->lock(kLockRead));
    EXPECT_FALSE(source.frame.copyTo(destination.frame, 2, 2));
    EXPECT_FALSE(source.frame.blendTo(destination.frame, 0, 0, 2, 2, 1.0f));
    EXPECT_FALSE(source.frame.mergeAlphaTo(destination.frame, 0, 0, 2, 2));
    EXPECT_FALSE(destination.frame.fillRect(1, 0, 0, 2, 2));
    EXPECT_EQ(source.data->getLockCount(), 0);
    EXPECT_EQ(destination.data->getLockCount(), 1);
    destination.data->unlock();
    EXPECT_EQ(destination.at(0, 0), 0u);

    // The source side failing releases the destination again.
    ASSERT_TRUE(source.data->lock(kLockRead));
    EXPECT_TRUE(source.frame.copyTo(destination.frame, 2, 2)); // reading inside a read lock is fine
    source.data->unlock();
    auto empty = std::make_shared<MemoryImageData>(nullptr, "none", 0, 0, 0, 0, true);
    ImageFrame nothing(0.0f, 0.0f, Rectangle_t<int>(0, 0, 0, 0), empty);
    EXPECT_TRUE(nothing.copyTo(destination.frame, 0, 0));
    EXPECT_EQ(destination.data->getLockCount(), 0);
}

TEST(PixelMask, CutsAlphaInsideTheBlockAndClearsTheRest)
{
    // Mask values: 255 keeps, 0 removes, 200 takes 55 off.
    auto mask = maskOf(3, 1, {255, 0, 200});
    Canvas target(5, 3, 0x64AABBCCu); // alpha 100
    target.put(2, 1, 0xFF000000u);
    ASSERT_TRUE(target.frame.applyMask(mask->getMaskData(), 0, 0, 3, 1, 1, 1));
    EXPECT_EQ(target.at(1, 1), 0x64AABBCCu);
    EXPECT_EQ(target.at(2, 1), 0x00000000u);
    EXPECT_EQ(target.at(3, 1), 0x2DAABBCCu); // 100 - (255 - 200) = 45
    // Everything outside the block is transparent, colours kept.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            if (y != 1 || x < 1 || x > 3) {
                EXPECT_EQ(target.at(x, y), 0x00AABBCCu) << x << "," << y;
            }
    EXPECT_EQ(target.data->getLockCount(), 0);

    Canvas small(1, 1, 0x10FFFFFFu);
    auto strong = maskOf(1, 1, {100});
    ASSERT_TRUE(small.frame.applyMask(strong->getMaskData(), 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(small.at(0, 0), 0x00FFFFFFu); // 16 < 155: cut to 0
}

TEST(PixelMask, MasksThatDoNotFitAreRefused)
{
    auto mask = maskOf(2, 2, {255, 255, 255, 255});
    Canvas target(4, 4, 0xFFFFFFFFu);
    const std::vector<uint32_t> before = target.all();
    EXPECT_FALSE(target.frame.applyMask(mask->getMaskData(), 1, 0, 2, 2, 0, 0));  // beyond the mask's width
    EXPECT_FALSE(target.frame.applyMask(mask->getMaskData(), 0, 0, 2, 3, 0, 0));  // beyond its height
    EXPECT_FALSE(target.frame.applyMask(mask->getMaskData(), -1, 0, 1, 1, 0, 0)); // before it
    EXPECT_FALSE(target.frame.applyMask(mask->getMaskData(), 0, 0, 2, 2, 3, 3));  // beyond the frame
    Mask none;
    EXPECT_FALSE(target.frame.applyMask(none.getMaskData(), 0, 0, 1, 1, 0, 0));
    Canvas bitsSource(2, 2, 0xFF000000u);
    Mask bits(bitsSource.frame, Mask::kBitMask, 0.5f);
    EXPECT_FALSE(target.frame.applyMask(bits.getMaskData(), 0, 0, 1, 1, 0, 0)); // only 8-bit masks cut alpha
    EXPECT_EQ(target.all(), before);
}

TEST(PixelOperations, HugeRectanglesCannotWrapIntoRange)
{
    Canvas canvas(4, 4, 0x11111111u);
    const std::vector<uint32_t> before = canvas.all();
    const int huge = 0x7FFFFFFF;
    EXPECT_FALSE(canvas.data->containsRect(2, 0, huge, 1));
    canvas.data->padEdges(1, 1, huge, huge);
    EXPECT_FALSE(canvas.data->bleedTransparent(1, 1, huge, 2));
    EXPECT_FALSE(canvas.frame.fillRect(0, huge, huge, huge, huge));
    EXPECT_FALSE(canvas.frame.clearChannels(1, 1, huge, 1, 15));
    EXPECT_EQ(canvas.all(), before);
    EXPECT_EQ(canvas.data->getLockCount(), 0);
}

TEST(PixelOperations, ReadingAFrameLeavesItsImageDataUntouched)
{
    // Only writes mark image data changed: resources that are only read from can be unloaded.
    auto data = std::make_shared<ImageDataOpenGL>(nullptr, "gl", 4, 4, 4, 4, true);
    ImageFrame source(0.0f, 0.0f, Rectangle_t<int>(0, 0, 4, 4), data);
    data->dirty = false;
    Canvas destination(4, 4, 0);
    ASSERT_TRUE(source.copyTo(destination.frame, 4, 4));
    ASSERT_TRUE(source.blendTo(destination.frame, 0, 0, 4, 4, 0.5f));
    ASSERT_TRUE(source.mergeAlphaTo(destination.frame, 0, 0, 4, 4));
    Mask fromAlpha(source, Mask::kBitMask, 0.5f);
    EXPECT_TRUE(fromAlpha.isLoaded());
    EXPECT_FALSE(data->dirty);
    EXPECT_FALSE(data->touched);
    ASSERT_TRUE(source.fillRect(0xFFFFFFFFu, 0, 0, 1, 1));
    EXPECT_TRUE(data->dirty);
}
