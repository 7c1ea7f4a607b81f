/*
 * Moves a node along lines and polygon paths and checks where it stands after given times. A test
 * adds a modifier to the tree and advances it with frame(), which returns the time left over, or
 * -1 while something still runs. TrackedNode records writes, so a corner that was touched differs
 * from one that was skipped, and an untouched axis from one rewritten with the same value. The
 * node is shared, so one modifier has to end before the next is added.
 */
#include "ModifierTestSupport.h"

#include "render/PolygonF.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierLocationPolygonicPath.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The open path has three sides of 100, length 300; the closed one adds the way back and has 400.
std::shared_ptr<PolygonF> square(bool closed)
{
    auto path = std::make_shared<PolygonF>();
    for (const PointF& p : {PointF(0, 0), PointF(100, 0), PointF(100, 100), PointF(0, 100)})
        path->addPoint(p.x, p.y);
    path->closed = closed;
    return path;
}

class LocationModifiers : public AnimTreeFixture {
protected:
    void SetUp() override
    {
        AnimTreeFixture::SetUp();
        node = SmartPtr<TrackedNode>(new TrackedNode());
    }
    void TearDown() override
    {
        node = SmartPtr<TrackedNode>();
        AnimTreeFixture::TearDown();
    }
    void expectVisits(const std::vector<PointF>& expected)
    {
        // A failed ASSERT leaves this helper, so the loop cannot index past the end of visits.
        ASSERT_EQ(node->visits.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(node->visits[i].x, expected[i].x, 1e-3f) << "visit " << i;
            EXPECT_NEAR(node->visits[i].y, expected[i].y, 1e-3f) << "visit " << i;
        }
    }
    void expectAt(float x, float y)
    {
        EXPECT_NEAR(node->getX(), x, 1e-3f);
        EXPECT_NEAR(node->getY(), y, 1e-3f);
    }
    std::shared_ptr<ModifierLocationPolygonicPath> path(bool closed, int duration, int loops, int style = 0)
    {
        auto m = makeModifierPath(node, square(closed), duration, loops, style);
        tree->add(m);
        return m;
    }

    SmartPtr<TrackedNode> node;
};

} // namespace

TEST_F(LocationModifiers, LineMovesFromWhereTheNodeStandsWhenItStarts)
{
    node->setLocation(10.0f, 20.0f);
    auto line = makeModifierLocationLine(node, 110.0f, 20.0f, 1000, false, 0);
    line->setWrite(true, false);
    node->setLocation(10.0f, 20.0f);
    // Reset after the node was placed, so that the counter holds the modifier's writes alone.
    node->yWrites = 0;
    tree->add(line);
    frame(500);
    expectAt(60.0f, 20.0f);
    EXPECT_EQ(node->yWrites, 0) << "y is not animated";
    EXPECT_EQ(frame(600), 100);
    expectAt(110.0f, 20.0f);
    EXPECT_DOUBLE_EQ(line->getLength(), 100.0);

    node->setLocation(100.0f, 100.0f);
    // Here the point is an offset: (100, 100) plus (50, -10) ends at (150, 90), with (125, 95)
    // halfway.
    tree->add(makeModifierLocationLine(node, 50.0f, -10.0f, 200, true, 1));
    frame(100);
    expectAt(125.0f, 95.0f);
    frame(100);
    expectAt(150.0f, 90.0f);

    // From one point to another: an axis that does not change is not written.
    node->setLocation(0.0f, 33.0f);
    node->yWrites = 0;
    tree->add(makeModifierLocationLineFromTo(node, 10.0f, 5.0f, 30.0f, 5.0f, 100));
    frame(50);
    expectAt(20.0f, 33.0f);
    frame(50);
    expectAt(30.0f, 33.0f);
    EXPECT_EQ(node->yWrites, 0);
}

TEST_F(LocationModifiers, SquarePathTouchesEveryCornerAtAnEvenSpeed)
{
    auto open = path(false, 300, 1);
    EXPECT_DOUBLE_EQ(open->getLength(), 300.0);
    EXPECT_FLOAT_EQ(open->getStartX(), 0.0f);
    frame(100);
    expectAt(100.0f, 0.0f);
    // Removed and followed by an empty frame, because a path still running would move the node
    // along with the next one.
    open->setRemoved(true);
    frame(0);

    node->visits.clear();
    auto longTick = path(false, 300, 1);
    // 300 units in 300 ms is one unit per ms, so this tick passes the corners at 100 and 200. Both
    // are written before the final position; the starting corner is not.
    frame(250);
    expectVisits({PointF(100, 0), PointF(100, 100), PointF(50, 100)});
    longTick->finish();
    expectAt(0.0f, 100.0f); // the last point of an open path
    frame(0);

    auto closed = path(true, 400, 1);
    EXPECT_DOUBLE_EQ(closed->getLength(), 400.0);
    // 350 of 400 units: three whole sides and 50 along the closing one.
    frame(350);
    expectAt(0.0f, 50.0f);
    EXPECT_EQ(frame(60), 10);
    expectAt(0.0f, 0.0f); // a closed path ends where it began
}

TEST_F(LocationModifiers, EachCycleWalksFromTheFirstPointAgain)
{
    path(false, 300, 2);
    frame(250);
    expectAt(50.0f, 100.0f);
    // Cleared so that the next frame's writes stand alone: the first cycle's last corner, (0,
    // 100), is not among them.
    node->visits.clear();
    frame(100);
    // The first cycle ended at 300 ms; the second is 50 ms in, on the first side again.
    expectVisits({PointF(50, 0)});
    // 350 + 250 ms is exactly two cycles of 300, so nothing is left over.
    EXPECT_EQ(frame(250), 0);
    expectAt(0.0f, 100.0f);
}

TEST_F(LocationModifiers, PathWaitsWhileTheEasedFractionDipsBelowZero)
{
    // Kind 4 starts below 0: no write until the fraction has passed 0 again.
    path(false, 1000, 1, 4);
    for (int i = 0; i < 4; ++i)
        frame(50);
    EXPECT_TRUE(node->visits.empty()) << "at 200 ms the fraction is still negative";
    frame(100);
    ASSERT_FALSE(node->visits.empty());
    EXPECT_GT(node->visits.back().x, 0.0f);
}

TEST_F(LocationModifiers, PathWithoutPointsEndsAtOnce)
{
    // A polygon without points and a null pointer are treated alike: all 40 ms come back and the
    // node is not moved.
    for (auto empty : {std::make_shared<PolygonF>(), std::shared_ptr<PolygonF>()}) {
        auto m = makeModifierPath(node, empty, 500, 0, 0);
        tree->add(m);
        node->setLocation(7.0f, 8.0f);
        EXPECT_EQ(frame(40), 40);
        EXPECT_TRUE(m->getIsDone());
        expectAt(7.0f, 8.0f);
        EXPECT_DOUBLE_EQ(m->getLength(), 0.0);
    }
    // A path whose points all coincide has no length: it never moves the node until it ends.
    auto dot = std::make_shared<PolygonF>();
    dot->addPoint(5.0f, 5.0f);
    dot->addPoint(5.0f, 5.0f);
    // The node still stands at (7, 8) from the loop above.
    tree->add(makeModifierPath(node, dot, 100, 1, 0));
    frame(50);
    expectAt(7.0f, 8.0f);
    frame(50);
    expectAt(5.0f, 5.0f);
}
