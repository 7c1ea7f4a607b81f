/*
 * Exercises the lock counting, pixel addressing, edge repair, dirty tracking and frame layout of
 * images on the CPU side, so it runs without a window or GL context; even the OpenGL image data
 * here gets a null renderer. Tests take a write lock, change pixels through getPixel or a helper,
 * unlock, then lock for reading to check the result. Locks nest, so each lock that succeeds needs
 * its own unlock, and several tests end by checking that a helper gave back the lock it took.
 */
#include "render/ImageData.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/VertexBuffer.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "render/opengl/VertexBufferOpenGL.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VQ2;

namespace {

// Counts the device-side lock calls behind the nesting.
class CountingLockable : public Lockable {
public:
    bool doLock(int) override
    {
        // The call is counted before the outcome is decided, so a refused device lock still shows
        // up in doLocks.
        ++doLocks;
        return !failLock;
    }
    bool doUnlock() override
    {
        ++doUnlocks;
        return true;
    }
    int doLocks = 0;
    int doUnlocks = 0;
    bool failLock = false;
};

// w and h are the picture's size, tw and th the size of the storage around it; the pitch follows
// the storage.
std::shared_ptr<MemoryImageData> makeImage(int w, int h, int tw, int th)
{
    return std::make_shared<MemoryImageData>(nullptr, "test", w, h, tw, th, true);
}

} // namespace

TEST(LockableTest, ReadLockCannotBeWidenedToWrite)
{
    CountingLockable l;
    ASSERT_TRUE(l.lock(kLockRead));
    // The refused lock adds nothing to the count, so the single unlock below is enough to reach
    // doUnlock.
    EXPECT_FALSE(l.lock(kLockWrite));
    EXPECT_EQ(l.getLockCount(), 1);
    EXPECT_TRUE(l.unlock());
    EXPECT_EQ(l.doUnlocks, 1);
}

TEST(LockableTest, NestedLocksReachTheDeviceOnce)
{
    CountingLockable l;
    ASSERT_TRUE(l.lock(kLockWrite));
    ASSERT_TRUE(l.lock(kLockRead));
    ASSERT_TRUE(l.lock(kLockWrite));
    EXPECT_EQ(l.getLockCount(), 3);
    EXPECT_EQ(l.getLockMode(), kLockWrite);
    EXPECT_EQ(l.doLocks, 1);
    // The count goes 3, 2, 1 here without touching the device; the third unlock takes it to 0 and
    // calls doUnlock once.
    l.unlock();
    l.unlock();
    EXPECT_EQ(l.doUnlocks, 0);
    l.unlock();
    EXPECT_EQ(l.doUnlocks, 1);
    EXPECT_FALSE(l.isLocked());
}

TEST(LockableTest, ModeZeroFailedLockAndSpareUnlock)
{
    CountingLockable l;
    EXPECT_FALSE(l.lock(0));
    EXPECT_TRUE(l.unlock()); // not locked: nothing to do
    EXPECT_EQ(l.doUnlocks, 0);
    l.failLock = true;
    // A device failure must leave count and mode at zero, or the object would look locked with no
    // device lock behind it.
    EXPECT_FALSE(l.lock(kLockWrite));
    EXPECT_EQ(l.getLockCount(), 0);
    EXPECT_EQ(l.getLockMode(), 0);
}

TEST(LockableTest, DiscardLockRestartsTheVertexBuffer)
{
    VertexBufferOpenGL buffer(100);
    buffer.position = 40;
    ASSERT_TRUE(buffer.lock(kLockWrite));
    // A plain write lock keeps the append position at 40, while the discard lock below starts
    // again at 0.
    EXPECT_EQ(buffer.position, 40);
    EXPECT_NE(buffer.getData(), nullptr);
    buffer.unlock();
    EXPECT_EQ(buffer.getData(), nullptr);
    ASSERT_TRUE(buffer.lock(kLockWriteDiscard));
    EXPECT_EQ(buffer.position, 0);
    buffer.unlock();
    // 2400 bytes for 100 vertices is 24 bytes a vertex.
    EXPECT_EQ(buffer.byteSize, 2400);
}

TEST(ImageDataTest, PixelAddressingFollowsThePitch)
{
    auto image = makeImage(10, 10, 16, 16);
    // 16 stored pixels of 4 bytes make 64; the picture's own width of 10 plays no part.
    EXPECT_EQ(image->pitch, 64);
    ASSERT_TRUE(image->lock(kLockWrite));
    *image->getPixel(3, 2) = 0x11223344u;
    // Row 2 starts at index 32, so pixel (3, 2) is index 35.
    EXPECT_EQ(image->getPixels()[2 * 16 + 3], 0x11223344u);
    image->unlock();
}

TEST(ImageDataTest, ClearTransparentCoversOneBorderColumnAndRowWhenThereIsRoom)
{
    // A picture 10 wide in 16 columns clears 11, the extra one being the border; one that fills
    // its 16 columns has no room and clears 16. The axes are judged apart, so the last case gives
    // 11 * 16 = 176.
    struct Case {
        int w, h, tw, th, cleared;
    } cases[] = {{10, 10, 16, 16, 11 * 11}, {16, 16, 16, 16, 16 * 16}, {10, 16, 16, 16, 11 * 16}};
    for (const Case& c : cases) {
        auto image = makeImage(c.w, c.h, c.tw, c.th);
        image->clearTransparent();
        ASSERT_TRUE(image->lock(kLockRead));
        int count = 0;
        for (int i = 0; i < c.tw * c.th; ++i) {
            const uint32_t p = image->getPixels()[i];
            // The cleared value is white with zero alpha, which tells it apart from untouched
            // storage, still zero.
            if (p == 0x00FFFFFFu)
                ++count;
            else
                EXPECT_EQ(p, 0u);
        }
        image->unlock();
        EXPECT_EQ(count, c.cleared) << c.w << "x" << c.h;
        EXPECT_FALSE(image->isLocked());
    }
}

TEST(ImageDataTest, PadEdgesCopiesEdgesOutwardButNotCorners)
{
    // The 4 x 4 block at (1, 1) leaves a border one pixel wide on each side, the room padEdges
    // needs.
    auto image = makeImage(6, 6, 6, 6);
    ASSERT_TRUE(image->lock(kLockWrite));
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x)
            *image->getPixel(x, y) = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
    image->unlock();
    image->padEdges(1, 1, 4, 4);
    ASSERT_TRUE(image->lock(kLockRead));
    EXPECT_EQ(*image->getPixel(2, 0), *image->getPixel(2, 1));
    EXPECT_EQ(*image->getPixel(2, 5), *image->getPixel(2, 4));
    EXPECT_EQ(*image->getPixel(0, 3), *image->getPixel(1, 3));
    EXPECT_EQ(*image->getPixel(5, 3), *image->getPixel(4, 3));
    EXPECT_EQ(*image->getPixel(0, 0), 0u);
    EXPECT_EQ(*image->getPixel(5, 5), 0u);
    image->unlock();
    EXPECT_FALSE(image->isLocked());
}

TEST(ImageDataTest, EdgeOperationsRefuseRectanglesWithoutRoom)
{
    auto image = makeImage(4, 4, 4, 4);
    image->padEdges(0, 0, 4, 4); // no border around the whole image
    // This one has room on the left but reaches x = 1 + 3 = 4, so its right border column would
    // fall outside the image.
    image->padEdges(1, 1, 3, 2);
    EXPECT_FALSE(image->bleedTransparent(2, 2, 4, 4));
    EXPECT_FALSE(image->isLocked());
    ASSERT_TRUE(image->lock(kLockRead));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image->getPixels()[i], 0u);
    image->unlock();
}

TEST(ImageDataTest, BleedGivesTransparentPixelsANeighboursColourAndKeepsAlphaZero)
{
    auto image = makeImage(3, 3, 3, 3);
    ASSERT_TRUE(image->lock(kLockWrite));
    *image->getPixel(1, 1) = 0xFF123456u;
    image->unlock();
    // Unlike padEdges, bleeding needs no border and accepts the whole image as its rectangle.
    EXPECT_TRUE(image->bleedTransparent(0, 0, 3, 3));
    ASSERT_TRUE(image->lock(kLockRead));
    EXPECT_EQ(*image->getPixel(1, 0), 0x00123456u); // from the pixel below
    EXPECT_EQ(*image->getPixel(0, 1), 0x00123456u); // from its right neighbour
    EXPECT_EQ(*image->getPixel(1, 1), 0xFF123456u);
    image->unlock();

    auto small = makeImage(2, 2, 2, 2);
    EXPECT_TRUE(small->bleedTransparent(0, 0, 2, 2));
    EXPECT_FALSE(small->isLocked());
}

TEST(ImageDataTest, RegionWriteLocksMarkOnlyTheBoundsOfTheirRegionsForUpload)
{
    ImageDataOpenGL image(nullptr, "gl", 16, 16, 16, 16, true);
    // Reset by hand, so that the flag can tell what the locks below do.
    image.dirty = false;
    const Rectangle_t<int> first(2, 3, 4, 5), second(8, 1, 2, 2);
    ASSERT_TRUE(image.lockRegion(kLockWrite, first));
    image.unlock();
    EXPECT_FALSE(image.dirty);
    EXPECT_EQ(image.dirtyRegion, first);
    // A second region widens the bounds; a read lock changes nothing.
    ASSERT_TRUE(image.lockRegion(kLockReadWrite, second));
    image.unlock();
    ASSERT_TRUE(image.lockRegion(kLockRead, Rectangle_t<int>(0, 0, 16, 16)));
    image.unlock();
    // The bounds of both rectangles: x runs from 2 to max(6, 10) = 10 and y from 1 to max(8, 3) =
    // 8, which gives 8 x 7 at (2, 1).
    EXPECT_EQ(image.dirtyRegion, Rectangle_t<int>(2, 1, 8, 7));
    EXPECT_FALSE(image.dirty);
    // Outside the pixels nothing is locked.
    EXPECT_FALSE(image.lockRegion(kLockWrite, Rectangle_t<int>(10, 10, 7, 1)));
    EXPECT_FALSE(image.isLocked());
    // Inside a whole lock, or followed by one, the whole image goes.
    ASSERT_TRUE(image.lock(kLockWrite));
    // The region lock is nested in a whole write lock, whose wider claim wins: dirty is set for
    // the full image.
    ASSERT_TRUE(image.lockRegion(kLockWrite, first));
    image.unlock();
    image.unlock();
    EXPECT_TRUE(image.dirty);
}

TEST(ImageDataTest, OpenGLImageDataIsDirtyAfterAWriteLockOnly)
{
    ImageDataOpenGL image(nullptr, "gl", 4, 4, 4, 4, true);
    image.dirty = false;
    ASSERT_TRUE(image.lock(kLockRead));
    image.unlock();
    EXPECT_FALSE(image.dirty);
    ASSERT_TRUE(image.lock(kLockWrite));
    image.unlock();
    EXPECT_TRUE(image.dirty);
    image.release();
    EXPECT_TRUE(image.released);
    EXPECT_TRUE(image.isValid()); // the memory stays
    image.restore();
    EXPECT_FALSE(image.released);
}

TEST(ImageDataTest, ImageDataWithoutMemoryCannotBeLocked)
{
    MemoryImageData empty(nullptr, "none", 0, 0, 0, 0, true);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.lock(kLockWrite));
    empty.clearTransparent(); // does nothing
    EXPECT_FALSE(empty.isLocked());
}

TEST(ImageTest, GridFramesUseIntegerCellSizes)
{
    auto data = makeImage(100, 60, 100, 60);
    Image image(data, 5, 3);
    ASSERT_EQ(image.getFrameCount(), 5);
    // Three columns of 100 / 3 = 33 pixels and two rows of 60 / 2 = 30. Frame 4 is column 1 of row
    // 1, so it starts at (33, 30); the pixel column left over at the right belongs to no frame.
    const Rectangle_t<int> expected(33, 30, 33, 30);
    EXPECT_EQ(image.getFrame(4)->rect, expected);
    EXPECT_EQ(image.getFrame(2)->rect, Rectangle_t<int>(66, 0, 33, 30));
    EXPECT_EQ(image.getFrame(-1), nullptr);
    EXPECT_EQ(image.getFrame(5), nullptr);
    EXPECT_EQ(image.getFirstFrame(), image.getFrame(0));
}

TEST(ImageTest, FrameTextureRectangleIsInTextureUnits)
{
    auto whole = makeImage(256, 256, 256, 256);
    ImageFrame frame(0, 0, Rectangle_t<int>(0, 0, 256, 256), whole);
    EXPECT_FLOAT_EQ(frame.du, 1.0f);
    EXPECT_TRUE(frame.spansWholeTextureU());
    EXPECT_TRUE(frame.spansWholeTextureV());

    auto wide = makeImage(256, 256, 512, 256);
    ImageFrame half(0, 0, Rectangle_t<int>(0, 0, 256, 256), wide);
    EXPECT_FLOAT_EQ(half.du, 0.5f);
    EXPECT_FALSE(half.spansWholeTextureU());
    EXPECT_TRUE(half.spansWholeTextureV());
}

TEST(ImageTest, ImageWithoutFramesRefusesLocks)
{
    // Without image data no frames are made, though three were asked for.
    Image image(std::shared_ptr<ImageData>(), 3, 1);
    EXPECT_EQ(image.getFrameCount(), 0);
    EXPECT_FALSE(image.lock());
    EXPECT_FALSE(image.unlock());
    EXPECT_EQ(image.getPixels(), nullptr);
}

TEST(ImageTest, ImageLockWritesTheFirstFramesData)
{
    auto data = makeImage(4, 4, 4, 4);
    Image image(data, 1, 1);
    ASSERT_TRUE(image.lock());
    EXPECT_EQ(data->getLockMode(), kLockWrite);
    image.getPixels()[0] = 7;
    EXPECT_TRUE(image.unlock());
    EXPECT_FALSE(data->isLocked());
}
