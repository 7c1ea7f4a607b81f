/*
 * Pins down how a growable array manages its block and its elements. One group of tests fixes the
 * capacities after pushing, copying, reserving, inserting and erasing, and the positions those
 * calls return. Another uses element types that count copies, destructions or references, or throw
 * while being copied, to show that elements are moved, released once and kept after a failure.
 * Positions are plain pointers, so one taken before a call that replaces the block must not be
 * used afterwards. The static counters are shared between tests and are set before each use.
 */
#include "core/VQVector.h"
#include "core/RefCountable.h"
#include "core/SmartPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace VQ2;

namespace {

// Builds by pushing, so even a short list has a capacity of 16 rather than its exact size.
VQVector<int> makeInts(std::initializer_list<int> values)
{
    VQVector<int> v;
    for (int value : values)
        v.push_back(value);
    return v;
}

// Ends every element with a bar, so that one comparison covers order, count and empty strings.
std::string joined(const VQVector<std::string>& v)
{
    std::string text;
    for (const std::string& s : v)
        text += s + "|";
    return text;
}

// The count of destroyed objects shows both a leak, when it is too low, and a double release, when
// it is too high.
struct Counted : iRefCountImpl {
    static int destroyed;
    ~Counted() override { ++destroyed; }
};
int Counted::destroyed = 0;

// Counts copies, to show that relocation moves and never copies.
struct CopyCounter {
    static int copies;
    int value = 0;
    CopyCounter(int v = 0) : value(v) {}
    CopyCounter(const CopyCounter& other) : value(other.value) { ++copies; }
    CopyCounter(CopyCounter&& other) noexcept : value(other.value) {}
    CopyCounter& operator=(const CopyCounter&) = default;
    bool operator==(const CopyCounter& other) const { return value == other.value; }
};
int CopyCounter::copies = 0;

} // namespace

TEST(VQVector, GrowsByDoublingFromSixteen)
{
    VQVector<int> v;
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0);
    const struct {
        int pushes;
        int capacity;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}};
    int pushed = 0;
    // The pushes are totals, not additions: the 17th and the 33rd exceed a full block and double
    // it.
    for (const auto& c : cases) {
        for (; pushed < c.pushes; ++pushed) {
            // push_back returns a pointer to the new element in the current block.
            EXPECT_EQ(*v.push_back(pushed), pushed);
        }
        EXPECT_EQ(v.capacity(), c.capacity) << "after " << c.pushes << " pushes";
    }
    for (int i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], i);
}

TEST(VQVector, CopyHasExactCapacityAndGrowsToSixteen)
{
    VQVector<int> source = makeInts({1, 2, 3, 4, 5});
    VQVector<int> copy(source);
    EXPECT_EQ(copy.size(), 5);
    EXPECT_EQ(copy.capacity(), 5);
    copy.push_back(6);
    // Growth starts at 16 even from a full block of 5; doubling would have given 10.
    EXPECT_EQ(copy.capacity(), 16);

    VQVector<int> empty;
    // Copying an empty array allocates nothing.
    VQVector<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0);
}

TEST(VQVector, ReserveUsesGrownCapacityAndNeverShrinks)
{
    VQVector<int> v;
    v.reserve(20);
    // A reservation is rounded up to the sizes that growth would reach, so 20 becomes 32. Requests
    // at or below the current capacity, including 0, leave it alone.
    EXPECT_EQ(v.capacity(), 32);
    VQVector<int> sixteen;
    sixteen.push_back(1);
    sixteen.reserve(10);
    EXPECT_EQ(sixteen.capacity(), 16);
    sixteen.reserve(0);
    EXPECT_EQ(sixteen.capacity(), 16);
}

TEST(VQVector, InsertPlacesElementsAndReturnsPositionAfterThem)
{
    VQVector<std::string> v;
    for (const char* s : {"a", "b", "c", "d"})
        v.push_back(s);
    const std::string source[] = {"x", "y"};
    std::string* after = v.insert(v.begin() + 1, source, 2);
    EXPECT_EQ(joined(v), "a|x|y|b|c|d|");
    // Two elements went in at index 1, so the next position is 3, where b now stands.
    EXPECT_EQ(after, v.begin() + 3);
    EXPECT_EQ(*after, "b");

    // All the cases of moving the tail: short tail, long tail behind a long head, long tail at the front.
    VQVector<int> ints = makeInts({0, 1, 2, 3, 4, 5, 6, 7});
    const int three[] = {70, 71, 72};
    // One element follows index 7 and three are inserted, so the new ones reach beyond the old
    // end.
    ints.insert(ints.begin() + 7, three, 3); // n > tail
    // Now there are 11 elements: six before index 6 and five from it on.
    ints.insert(ints.begin() + 6, three, 1); // head longer than tail
    // Here there is no head, and twelve elements have to move; 14 in total still fit into 16.
    ints.insert(ints.begin(), three, 2);     // neither: fresh block of the same capacity
    const int expected[] = {70, 71, 0, 1, 2, 3, 4, 5, 70, 6, 70, 71, 72, 7};
    ASSERT_EQ(ints.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(ints[i], expected[i]) << i;
    EXPECT_EQ(ints.capacity(), 16);
}

TEST(VQVector, InsertAtEndOfFullArrayGrows)
{
    VQVector<int> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(i);
    const int source[] = {100, 101, 102};
    // The full block of 16 cannot take three more, so the position passed in belongs to the old
    // block and the returned one to the new. Nothing follows the inserted elements, so it equals
    // end().
    int* after = v.insert(v.end(), source, 3);
    EXPECT_EQ(v.capacity(), 32);
    EXPECT_EQ(v.size(), 19);
    EXPECT_EQ(after, v.end());
    EXPECT_EQ(v[18], 102);
}

TEST(VQVector, InsertFromItselfAndPushOfOwnElementSurviveReallocation)
{
    VQVector<std::string> v;
    for (int i = 0; i < 16; ++i)
        v.push_back("element number " + std::to_string(i) + " long enough to live on the heap");
    // The argument refers to an element of the old block, so the value must be taken before that
    // block is released.
    v.push_back(v[3]); // the block grows while the value is read
    EXPECT_EQ(v.back(), v[3]);
    // The source range lies in the part that shifts. Elements 1 and 2 end up at 3 and 4, and their
    // copies at 0 and 1 must match them.
    v.insert(v.begin(), v.begin() + 1, 2);
    EXPECT_EQ(v[0], v[3]);
    EXPECT_EQ(v[1], v[4]);
}

TEST(VQVector, EraseRemovesRangeAndReturnsFollowingPosition)
{
    VQVector<std::string> v;
    for (const char* s : {"a", "b", "c", "d", "e"})
        v.push_back(s);
    // The range excludes its end: b and c go, and the returned pointer is at d, which has moved up
    // to index 1.
    std::string* next = v.erase(v.begin() + 1, v.begin() + 3);
    EXPECT_EQ(joined(v), "a|d|e|");
    EXPECT_EQ(*next, "d");
    EXPECT_EQ(v.capacity(), 16);

    // An empty range removes nothing and returns its position; a reversed one is treated the same
    // way and returns its first argument.
    std::string* same = v.erase(v.begin() + 1, v.begin() + 1);
    EXPECT_EQ(same, v.begin() + 1);
    EXPECT_EQ(v.erase(v.begin() + 2, v.begin() + 1), v.begin() + 2);
    EXPECT_EQ(joined(v), "a|d|e|");

    v.erase(v.begin(), v.end());
    EXPECT_TRUE(v.empty());
    // Erasing everything keeps the block for later use.
    EXPECT_EQ(v.capacity(), 16);
}

TEST(VQVector, EraseFromStartOfSmallCopyTakesSixteen)
{
    const VQVector<int> source = makeInts({1, 2, 3, 4, 5});
    VQVector<int> copy(source);
    ASSERT_EQ(copy.capacity(), 5);
    // The copy has a block of exactly 5, and this erase replaces it with one of 16. Pointers into
    // the copy from before the call are invalid, so the returned position must be used.
    int* next = copy.erase(copy.begin(), copy.begin() + 1);
    EXPECT_EQ(copy.size(), 4);
    EXPECT_EQ(copy.capacity(), 16);
    EXPECT_EQ(next, copy.begin());
    EXPECT_EQ(copy[0], 2);
    EXPECT_EQ(copy[3], 5);
}

TEST(VQVector, RemoveAndFind)
{
    VQVector<int> v = makeInts({4, 7, 9, 7});
    EXPECT_EQ(v.find(7), v.begin() + 1);
    EXPECT_EQ(v.find(8), v.end());
    // Just the first match goes: the 7 at index 3 stays, and the result points to the 9 that
    // followed. A value that is not found gives end().
    int* after = v.remove(7);
    EXPECT_EQ(after, v.begin() + 1);
    EXPECT_EQ(*after, 9);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.remove(8), v.end());
    EXPECT_EQ(v.size(), 3);
}

TEST(VQVector, SmartPointersAreReleasedOnceAndMovedIntact)
{
    Counted::destroyed = 0;
    Counted* nodes[5];
    {
        VQVector<SmartPtr<Counted>> v;
        for (auto*& node : nodes) {
            node = new Counted();
            v.push_back(SmartPtr<Counted>(node));
        }
        for (Counted* node : nodes)
            EXPECT_EQ(node->refCount(), 1);
        // An extra reference keeps nodes[1] alive through the erase, so it can still be inspected.
        SmartPtr<Counted> keep(nodes[1]);
        v.erase(v.begin() + 1, v.begin() + 3);
        EXPECT_EQ(Counted::destroyed, 1); // nodes[2]; nodes[1] is still kept
        EXPECT_EQ(nodes[1]->refCount(), 1);
        EXPECT_EQ(nodes[3]->refCount(), 1);
        EXPECT_EQ(nodes[4]->refCount(), 1);
        for (int i = 0; i < 40; ++i) // several reallocations
            v.push_back(SmartPtr<Counted>(nodes[0]));
        // One reference from the first push and forty from the loop; moving the pointers to larger
        // blocks must not add or drop one.
        EXPECT_EQ(nodes[0]->refCount(), 41);
        EXPECT_EQ(nodes[3]->refCount(), 1);
    }
    // Four objects die with the array and the guard, after nodes[2] died earlier, so each of the
    // five is destroyed once.
    EXPECT_EQ(Counted::destroyed, 5);
}

TEST(VQVector, NonTrivialElementsMoveWithoutCopies)
{
    // Short strings live inside the string object: a byte copy would leave them pointing at
    // the old block.
    VQVector<std::string> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(std::to_string(i));
    v.erase(v.begin(), v.begin() + 10);
    const std::string mid[] = {"x"};
    v.insert(v.begin() + 1, mid, 1);
    EXPECT_EQ(v[0], "10");
    EXPECT_EQ(v[1], "x");
    EXPECT_EQ(v[2], "11");
    EXPECT_EQ(v.back(), "99");

    auto shared = std::make_shared<int>(3);
    VQVector<std::shared_ptr<int>> pointers;
    for (int i = 0; i < 33; ++i)
        pointers.push_back(shared);
    // 33 elements plus the local pointer give 34; the 33rd push moved 32 of them to a new block
    // without changing the count.
    EXPECT_EQ(shared.use_count(), 34);
    pointers.erase(pointers.begin(), pointers.begin() + 3);
    EXPECT_EQ(shared.use_count(), 31);

    CopyCounter::copies = 0;
    VQVector<CopyCounter> counters;
    // The pushes pass 16 and 32, so elements are relocated twice, and the temporaries themselves
    // must be moved in.
    for (int i = 0; i < 40; ++i)
        counters.push_back(CopyCounter(i));
    EXPECT_EQ(CopyCounter::copies, 0);
    counters.erase(counters.begin() + 1, counters.begin() + 2);
    EXPECT_EQ(CopyCounter::copies, 0);
    EXPECT_EQ(counters[1].value, 2);
}

TEST(VQVector, ResizeToFourPoints)
{
    struct Point {
        float x, y;
    };
    VQVector<Point> one;
    one.push_back({3.0f, 4.0f});
    // Growing keeps the existing point and sets the new ones to zero; shrinking from six keeps the
    // first four.
    one.resize(4);
    ASSERT_EQ(one.size(), 4);
    EXPECT_EQ(one[0].x, 3.0f);
    EXPECT_EQ(one[0].y, 4.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(one[i].x, 0.0f);
        EXPECT_EQ(one[i].y, 0.0f);
    }
    VQVector<Point> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({float(i), float(i)});
    six.resize(4);
    EXPECT_EQ(six.size(), 4);
    EXPECT_EQ(six[3].x, 3.0f);
}

TEST(VQVector, NestedVectorsAndAssignment)
{
    VQVector<VQVector<int>> lists;
    // Twenty lists outgrow the first 16 places, so the inner arrays are themselves relocated.
    for (int i = 0; i < 20; ++i)
        lists.push_back(makeInts({i, i + 1}));
    lists.erase(lists.begin(), lists.begin() + 1);
    EXPECT_EQ(lists[0][0], 1);
    EXPECT_EQ(lists.back()[1], 20);

    VQVector<VQVector<int>> copy;
    copy = lists;
    // The assignment must have copied the inner arrays too, or this change would show in the copy.
    lists[0][0] = 99;
    EXPECT_EQ(copy[0][0], 1);
    VQVector<VQVector<int>> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 19);
    // Moving takes over the contents and leaves the source empty.
    EXPECT_EQ(copy.size(), 0);
}

namespace {

// Throws on the copy that the countdown reaches.
struct Fragile {
    // Set to n, it makes the nth copy from then on throw; from -1 it counts away from zero and so
    // has no effect.
    static int countdown;
    std::string text;
    Fragile(const char* t) : text(t) {}
    Fragile(const Fragile& other) : text(other.text)
    {
        if (--countdown == 0)
            throw std::runtime_error("copy failed");
    }
    // Moves neither count nor throw, so relocating elements cannot trigger the failure.
    Fragile(Fragile&&) noexcept = default;
};
int Fragile::countdown = -1;

} // namespace

TEST(VQVector, FailedCopyLeavesArrayWholeAndLeaksNothing)
{
    VQVector<Fragile> v;
    for (const char* t : {"a", "b", "c", "d"})
        v.emplaceBack(t);
    // The third of four copies fails, so the two already made have to be destroyed and their block
    // released.
    Fragile::countdown = 3;
    EXPECT_THROW(VQVector<Fragile> copy(v), std::runtime_error);
    const Fragile source[] = {"x", "y", "z"};
    // Set after the source array is built; the second of the three inserted copies then throws,
    // and the array must still hold its four elements in order.
    Fragile::countdown = 2;
    EXPECT_THROW(v.insert(v.begin() + 1, source, 3), std::runtime_error);
    // Switches the failure off before the contents are examined.
    Fragile::countdown = -1;
    ASSERT_EQ(v.size(), 4);
    std::string texts;
    for (const Fragile& f : v)
        texts += f.text;
    EXPECT_EQ(texts, "abcd");
}
