#include "render/ImageData.h"
#include "render/MaskData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VQ2;

namespace {

// Image data whose device lock can be made to fail, and which counts the device calls.
class LockCountingImageData : public MemoryImageData {
public:
    LockCountingImageData(int w, int h) : MemoryImageData(nullptr, "counting", w, h, w, h, true) {}
    int locks = 0, unlocks = 0;
    bool failLock = false;

protected:
    bool doLock(int mode) override
    {
        ++locks;
        return !failLock && MemoryImageData::doLock(mode);
    }
    bool doUnlock() override
    {
        ++unlocks;
        return true;
    }
};

TEST(ImageDataLock, NestsAndRefusesWritingInsideAReadLock)
{
    LockCountingImageData data(2, 2);
    EXPECT_FALSE(data.lock(0));
    ASSERT_TRUE(data.lock(kLockRead));
    EXPECT_FALSE(data.lock(kLockWrite));
    EXPECT_EQ(data.getLockCount(), 1);
    EXPECT_TRUE(data.unlock());
    EXPECT_EQ(data.unlocks, 1);

    ASSERT_TRUE(data.lock(kLockWrite));
    EXPECT_TRUE(data.lock(kLockRead));
    EXPECT_TRUE(data.lock(kLockRead | kLockWrite));
    EXPECT_EQ(data.getLockCount(), 3);
    EXPECT_EQ(data.getLockMode(), kLockWrite);
    EXPECT_EQ(data.locks, 2);
    data.unlock();
    data.unlock();
    EXPECT_EQ(data.unlocks, 1);
    data.unlock();
    EXPECT_EQ(data.unlocks, 2);
    // Unlocking an unlocked object does nothing.
    EXPECT_TRUE(data.unlock());
    EXPECT_EQ(data.unlocks, 2);

    data.failLock = true;
    EXPECT_FALSE(data.lock(kLockWrite));
    EXPECT_EQ(data.getLockCount(), 0);
}

TEST(ImageDataLock, ReleaseDropsTheLockAndRestoreClearsTheFlag)
{
    MemoryImageData data(nullptr, "r", 2, 2, 4, 4, true);
    EXPECT_EQ(data.getPitch(), 16);
    EXPECT_EQ(data.getBytesPerPixel(), 4);
    ASSERT_TRUE(data.lock(kLockWrite));
    data.release();
    EXPECT_TRUE(data.released);
    EXPECT_EQ(data.getLockCount(), 0);
    data.restore();
    EXPECT_FALSE(data.released);
}

// Fills the image data from a text picture: '.' transparent black, letters opaque colours.
void paint(ImageData& data, const std::vector<std::string>& rows)
{
    data.lock(kLockWrite);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            *data.getPixel(int(x), int(y)) = rows[y][x] == '.' ? 0u : 0xFF000000u | uint32_t(rows[y][x]);
    data.unlock();
}

// The colour a pixel was given: its letter, '.' for untouched transparent black.
std::vector<std::string> colours(ImageData& data)
{
    std::vector<std::string> out;
    data.lock(kLockRead);
    for (int y = 0; y < data.getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < data.getWidth(); ++x) {
            uint32_t p = *data.getPixel(x, y);
            row += (p & 0xFFFFFF) ? char(p & 0xFF) : '.';
        }
        out.push_back(row);
    }
    data.unlock();
    return out;
}

TEST(ImageDataPixels, PadEdgesCopiesEdgesOutwardButNotCorners)
{
    MemoryImageData data(nullptr, "p", 5, 4, 5, 4, true);
    paint(data, {".....", ".ab..", ".cd..", "....."});
    data.padEdges(1, 1, 2, 2);
    EXPECT_EQ(colours(data), (std::vector<std::string>{".ab..", "aabb.", "ccdd.", ".cd.."}));
    EXPECT_EQ(data.getLockCount(), 0);

    // A rectangle on the border of the pixels pads only inside them.
    MemoryImageData edge(nullptr, "e", 2, 2, 2, 2, true);
    paint(edge, {"ab", "cd"});
    edge.padEdges(0, 0, 2, 2);
    EXPECT_EQ(colours(edge), (std::vector<std::string>{"ab", "cd"}));
}

struct BleedCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

TEST(ImageDataPixels, BleedTransparentTakesNeighbourColoursInTheirOrder)
{
    const BleedCase cases[] = {
        // Inner pixels: left first, then right, above, below.
        {"InnerFromLeft", {"aaa", "b.c", "ddd"}, {"aaa", "bbc", "ddd"}},
        {"InnerFromRight", {"a.a", "..c", "ddd"}, {"aaa", "acc", "ddd"}},
        {"InnerFromAbove", {"aea", "...", "ddd"}, {"aea", "aea", "ddd"}},
        // Corners: along the row, then along the column.
        {"Corners", {".b.", "c.e", ".f."}, {"bbb", "cce", "fff"}},
        {"CornersFromColumn", {"...", "c.e", "..."}, {"c.e", "cce", "c.e"}},
        // Side columns: above first, then inward, then below.
        {"SideColumns", {"a.b", ".c.", "d.e"}, {"aab", "acb", "dde"}},
        // Nothing opaque around: stays untouched.
        {"AllTransparent", {"...", "...", "..."}, {"...", "...", "..."}},
    };
    for (const BleedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImageData data(nullptr, "b", 3, 3, 3, 3, true);
        paint(data, c.before);
        EXPECT_TRUE(data.bleedTransparent(0, 0, 3, 3));
        EXPECT_EQ(colours(data), c.after);
        EXPECT_EQ(data.getLockCount(), 0);
        // Filled pixels keep alpha 0.
        data.lock(kLockRead);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (c.before[size_t(y)][size_t(x)] == '.') {
                    EXPECT_EQ(*data.getPixel(x, y) >> 24, 0u);
                }
        data.unlock();
    }
}

TEST(ImageDataPixels, BleedLeavesSmallRectanglesAndStaysInside)
{
    MemoryImageData data(nullptr, "s", 4, 4, 4, 4, true);
    paint(data, {"a...", "....", "....", "...."});
    EXPECT_TRUE(data.bleedTransparent(0, 0, 2, 2));
    EXPECT_EQ(colours(data)[0], "a...");
    EXPECT_EQ(data.getLockCount(), 0);

    // One pixel wide: a strip would read outside the rectangle, so it is left unchanged.
    MemoryImageData column(nullptr, "c", 3, 4, 3, 4, true);
    paint(column, {"x.y", "...", "...", ".z."});
    EXPECT_TRUE(column.bleedTransparent(1, 0, 1, 4));
    EXPECT_EQ(colours(column), (std::vector<std::string>{"x.y", "...", "...", ".z."}));

    // A rectangle reaching past the pixels is refused and changes nothing.
    MemoryImageData part(nullptr, "p", 3, 3, 3, 3, true);
    paint(part, {"...", ".a.", "..."});
    EXPECT_FALSE(part.bleedTransparent(1, 1, 5, 5));
    EXPECT_EQ(colours(part), (std::vector<std::string>{"...", ".a.", "..."}));

    LockCountingImageData locked(3, 3);
    locked.failLock = true;
    EXPECT_FALSE(locked.bleedTransparent(0, 0, 3, 3));
}

TEST(MaskData, AllocatesWidthTimesBytesPerPixelTimesHeight)
{
    MaskData alpha(5, 3, 8);
    EXPECT_EQ(alpha.getByteSize(), 15u);
    EXPECT_EQ(alpha.getWidth(), 5);
    EXPECT_EQ(alpha.getHeight(), 3);
    EXPECT_EQ(alpha.getBitsPerPixel(), 8);
    MaskData colours(5, 3, 32);
    EXPECT_EQ(colours.getByteSize(), 60u);
    EXPECT_EQ(colours.getData()[59], 0);
}

} // namespace
