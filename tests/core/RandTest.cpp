/*
 * Checks a 48-bit linear congruential generator against hand-computed values and against the C
 * library's mrand48, then its integer ranges, byte filling and seeding. Later tests cover a
 * generator shared by the whole process, which callers set, fetch and replace through free
 * functions. Since that generator is global state, the tests that install one clear it again
 * before they end. The last two tests check a modulo and closest-point helper, and shuffles and
 * draws that depend on a process-wide seed.
 */
#include "core/Rand.h"
#include "core/PropertyTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdlib>
#include <set>

using namespace VQ2;

namespace {

struct Point {
    float x;
    float y;
};

} // namespace

TEST(Rand, SeedZeroFirstValue)
{
    Rand rand(0);
    EXPECT_EQ(rand.getState(), 0x5DEECE66DULL);
    // A seed is xored with the multiplier, so seed 0 starts at the multiplier itself. One step
    // multiplies the state by it, adds 11 and keeps 48 bits; the returned number is bits 16 to 47
    // of the new state, read as signed.
    const uint64_t next = (0x5DEECE66DULL * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
    EXPECT_EQ(rand.next32(), static_cast<int32_t>(static_cast<uint32_t>(next >> 16)));
    EXPECT_EQ(rand.getState(), next);
}

TEST(Rand, SequenceMatchesTheRand48Family)
{
    // The system's mrand48 runs the same generator: started from our seeded state it must give
    // the same numbers.
    for (uint64_t seed : {0ULL, 1ULL, 12345ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        Rand rand(seed);
        const uint64_t state = rand.getState();
        // seed48 expects the state as three 16-bit words, lowest first, and sets state that
        // mrand48 shares across the process.
        unsigned short words[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                                   static_cast<unsigned short>(state >> 32)};
        seed48(words);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(rand.next32(), static_cast<int32_t>(mrand48())) << "seed " << seed << " value " << i;
    }
}

TEST(Rand, ReproducibleSequence)
{
    Rand a(20240607);
    Rand b(20240607);
    Rand c(20240608);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int32_t value = a.next32();
        EXPECT_EQ(value, b.next32());
        differs = differs || value != c.next32();
    }
    EXPECT_TRUE(differs);
}

TEST(Rand, RandomIntRanges)
{
    Rand rand(7);
    const uint64_t before = rand.getState();
    EXPECT_EQ(rand.randomInt(5, 5), 5);
    // Equal bounds return the bound without drawing, so the state does not move.
    EXPECT_EQ(rand.getState(), before);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t up = rand.randomInt(0, 10);
        ASSERT_GE(up, 0);
        ASSERT_LE(up, 9);
        seen.insert(up);
        // The second bound is excluded in both directions: 0 to 10 gives 0..9, while 10 to 0 gives
        // 1..10.
        const int32_t down = rand.randomInt(10, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 10);
        // The span here is 2^32 - 1, too wide for a signed 32-bit difference.
        const int32_t wide = rand.randomInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
        const int32_t negative = rand.randomInt(-20, -10);
        ASSERT_GE(negative, -20);
        ASSERT_LE(negative, -11);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST(Rand, FillBytesLowByteFirst)
{
    Rand a(99);
    Rand b(99);
    uint8_t bytes[256];
    a.fillBytes256(bytes);
    for (int i = 0; i < 256; i += 4) {
        // Each draw fills four bytes, so 256 bytes take 64 draws from an equally seeded generator.
        const uint32_t v = static_cast<uint32_t>(b.next32());
        ASSERT_EQ(bytes[i], v & 0xFF);
        ASSERT_EQ(bytes[i + 1], (v >> 8) & 0xFF);
        ASSERT_EQ(bytes[i + 2], (v >> 16) & 0xFF);
        ASSERT_EQ(bytes[i + 3], v >> 24);
    }
}

TEST(Rand, SharedGenerator)
{
    setRandom(nullptr);
    EXPECT_FALSE(getRandom());
    setRandom(std::make_shared<Random>(int64_t(-1)));
    ASSERT_TRUE(getRandom());
    // The signed seed -1 widens to 64 set bits; after the xor, the mask keeps the low 48.
    EXPECT_EQ(getRandom()->getState(), (0xFFFFFFFFFFFFFFFFULL ^ Rand::kMultiplier) & Rand::kMask);
    setRandom(nullptr);
}

TEST(Rand, RandomCommandSeedsSharedGenerator)
{
    PropertyNode command("random", "");
    command.addNode("seed", "")->addValue(new PropertyValue("value", -2));
    auto seeded = createSharedRandom(&command);
    EXPECT_EQ(getRandom(), seeded);
    EXPECT_EQ(seeded->getState(), Rand(static_cast<uint64_t>(int64_t(-2))).getState());

    // Without a seed the clock seeds it; a later command replaces the generator.
    auto clocked = createSharedRandom(nullptr);
    EXPECT_EQ(getRandom(), clocked);
    // The first generator is still held here, so its address cannot be reused and the comparison
    // is meaningful.
    EXPECT_NE(clocked, seeded);
    PropertyNode noValue("random", "");
    noValue.addNode("seed", "");
    EXPECT_TRUE(createSharedRandom(&noValue));
    setRandom(nullptr);
}

TEST(Rand, FloatModAndClosestPoint)
{
    const struct {
        float a, b, result;
    } mods[] = {{-1, 360, 359}, {370, 360, 10}, {0.25f, 1, 0.25f}, {-0.25f, 1, 0.75f}, {5, -3, -1}};
    // The result takes the sign of the divisor: 5 mod -3 is 5 - (-3 * -2) = -1, and -1 mod 360 is
    // 359.
    for (const auto& c : mods)
        EXPECT_FLOAT_EQ(floatMod(c.a, c.b), c.result) << c.a << " mod " << c.b;

    const Point a{0, 0}, b{10, 0};
    Point out{-1, -1};
    // The return value tells where the projection falls: positive beyond b, negative before a,
    // zero within. (15, 3) projects to x = 15 and is clamped to b at x = 10.
    EXPECT_GT(closestPointOnSegment(a, b, &out, Point{15, 3}), 0.0f);
    EXPECT_EQ(out.x, 10.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_LT(closestPointOnSegment(a, b, &out, Point{-2, 1}), 0.0f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(closestPointOnSegment(a, b, &out, Point{4, 5}), 0.0f);
    EXPECT_FLOAT_EQ(out.x, 4.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    // A segment of zero length yields its single point and returns 0, with no division by its
    // length showing in the result.
    EXPECT_EQ(closestPointOnSegment(a, a, &out, Point{0, 5}), 0.0f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(closestPointOnSegment(a, b, static_cast<Point*>(nullptr), Point{4, 5}), 0.0f);
}

TEST(Rand, ProcessWideShufflesRepeatForASeedAndKeepEveryElement)
{
    auto shuffled = [](uint32_t seed) {
        seedProcessRandom(seed);
        std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        shuffleProcessWide(list);
        return list;
    };
    // Reseeding before each shuffle is what makes the order repeat, because the draws share one
    // process-wide state.
    const std::vector<int> first = shuffled(5);
    EXPECT_EQ(shuffled(5), first);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_NE(shuffled(6), first);
    // Short lists are left as they are; draws stay in range.
    std::vector<int> one{7}, none;
    shuffleProcessWide(one);
    shuffleProcessWide(none);
    EXPECT_EQ(one, std::vector<int>{7});
    for (int i = 0; i < 100; ++i) {
        const int r = processRandomBelow(3);
        EXPECT_TRUE(r >= 0 && r < 3) << r;
    }
    // A limit of zero or less has no valid draw and gives 0.
    EXPECT_EQ(processRandomBelow(0), 0);
    EXPECT_EQ(processRandomBelow(-4), 0);
}
