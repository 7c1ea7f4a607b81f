// Prints figures: how many rotated quads per second are classified and clipped against a
// rectangle region, and how many heap allocations quad and matrix operations make (should be 0).
#include "geometry/Matrix3x3.h"
#include "geometry/Quad.h"
#include "render/Clipping.h"

#include "AllocationCount.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the steady clock, which never runs backwards, so a change of the system time during a run
// cannot distort a figure.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds count quads of varied place, size and angle, each turned about its own centre. Corners
// start between -100 and 900, so a region inside that range meets quads within it, outside it and
// across its edges.
std::vector<Quad> makeRotatedQuads(int count)
{
    // The fixed seed gives the same sequence on every run, so figures from two runs of one build
    // describe the same quads.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-100, 900), size(16, 200), angle(-3.14f, 3.14f);
    std::vector<Quad> quads;
    quads.reserve(count);
    for (int i = 0; i < count; ++i) {
        const RectangleF r(pos(rng), pos(rng), size(rng), size(rng));
        Quad q = Quad::fromRect(r);
        Matrix3x3 m;
        m.setTransform(PointF(r.x + r.width / 2, r.y + r.height / 2), 0, 0, angle(rng), 1, 1, 0, 0);
        q.transform(m);
        // The result is dropped on purpose: benchClipping later reads the bounds member directly,
        // without calling getBounds itself.
        q.getBounds();
        quads.push_back(q);
    }
    return quads;
}

void benchClipping()
{
    const int kQuads = 4096;
    std::vector<Quad> quads = makeRotatedQuads(kQuads);
    Fans_t region;
    region.setRectangle(RectangleF(100, 100, 600, 500));
    // One result object serves every clipQuad call, so storage it keeps can be reused rather than
    // built anew for each quad.
    ClipResult_t out;

    // Indexed by QuadClass, so its values must stay within 0 to 2. The ratios below read counts[2]
    // as the clipped count, which ties kQuadNeedsClipping to 2.
    int counts[3] = {0, 0, 0};
    long polygons = 0, vertices = 0;
    const int kRounds = 100;
    // The counter is read before the clock starts and again after it stops, which keeps both reads
    // out of the timed span.
    const long before = VQ2Bench::allocationCount();
    const auto start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (Quad& q : quads) {
            const QuadClass kind = classifyQuad(region, q);
            ++counts[kind];
            if (kind != kQuadNeedsClipping)
                continue;
            clipQuad(out, q, region, kClipImage);
            polygons += static_cast<long>(out.polygons.size());
            for (const auto& p : out.polygons)
                vertices += static_cast<long>(p.size());
        }
    }
    const double seconds = secondsSince(start);
    const long allocations = VQ2Bench::allocationCount() - before;
    // 4096 quads over 100 rounds make 409,600 classifications; the axis-aligned run below has the
    // same size and reuses this total.
    const long total = static_cast<long>(kQuads) * kRounds;
    std::printf("rotated quads against a rectangle region: %ld quads in %.3f s = %.0f quads/s\n", total, seconds,
                total / seconds);
    std::printf("  inside %d, outside %d, clipped %d (%.2f polygons, %.2f vertices per clipped quad)\n",
                counts[kQuadInside], counts[kQuadOutside], counts[kQuadNeedsClipping],
                counts[2] ? double(polygons) / counts[2] : 0.0, counts[2] ? double(vertices) / counts[2] : 0.0);
    // The rate divides by the time of the whole loop, including quads that were only classified,
    // so it is not the cost of clipQuad alone.
    std::printf("  clipped quads per second: %.0f; heap allocations per clipped quad: %.2f\n", counts[2] / seconds,
                counts[2] ? double(allocations) / counts[2] : 0.0);

    // The rectangle shortcut: axis-aligned sprites in the same region.
    std::vector<Quad> simple;
    simple.reserve(kQuads);
    for (const Quad& q : quads)
        simple.push_back(Quad::fromRect(q.bounds));
    int cut = 0;
    const auto startSimple = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (Quad& q : simple) {
            if (classifyQuad(region, q) == kQuadNeedsClipping) {
                clipQuad(out, q, region, kClipImage);
                ++cut;
            }
        }
    }
    const double simpleSeconds = secondsSince(startSimple);
    std::printf("axis-aligned quads (rectangle shortcut): %.0f quads/s, %d single-quad cuts\n", total / simpleSeconds,
                cut);
}

void checkNoAllocation()
{
    std::vector<Quad> quads = makeRotatedQuads(256);
    Matrix3x3 a, b, inverse;
    float sink = 0.0f;
    // Read after the quads are built, so the vector's own allocation stays out of the count.
    const long before = VQ2Bench::allocationCount();
    const auto start = Clock::now();
    const int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        const float angle = 0.001f * round;
        a.setTransform(PointF(5, 5), 10, 20, angle, 1.5f, 0.75f, 0.1f, 0.0f);
        inverse.setInverseTransform(PointF(5, 5), 10, 20, angle, 1.5f, 0.75f, 0.1f, 0.0f);
        b.setTransform(PointF(0, 0), 3, 4, 0, 2, 2, 0, 0);
        a.multiply(b);
        const Matrix3x3 product = a * inverse;
        sink += product.m02;
        for (Quad& q : quads) {
            // Working on a copy leaves the source quads unchanged, so changes don't pile up over
            // the 2000 rounds.
            Quad copy = q;
            copy.transform(a);
            copy.translate(1, -1);
            sink += copy.getBounds().width;
            sink += copy.contains(PointF(50, 50)) ? 1.0f : 0.0f;
            sink += copy.isAxisAligned() ? 1.0f : 0.0f;
            copy.multiplyColor(Color(0.5f, 1, 0.5f, 1));
            copy.mapTexCoord(RectangleF(0, 0, 0.5f, 0.5f), true, false);
            copy.growByOnePixel();
            copy.reverseWinding();
            sink += copy.isConvex() ? 1.0f : 0.0f;
        }
    }
    const double seconds = secondsSince(start);
    const long allocations = VQ2Bench::allocationCount() - before;
    std::printf("quad and matrix operations: %d quad passes in %.3f s, heap allocations: %ld%s\n", kRounds * 256,
                seconds, allocations, allocations == 0 ? " (none)" : " (UNEXPECTED)");
    // Testing sink makes the results count as used, so the optimizer cannot discard the work that
    // feeds it.
    if (sink == 12345.678f)
        std::printf("%g\n", sink);
}

} // namespace

int main()
{
    benchClipping();
    checkNoAllocation();
    return 0;
}
