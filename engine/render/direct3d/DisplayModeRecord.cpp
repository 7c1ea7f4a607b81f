/*
 * Sorts display modes by shape and picks the one that best fits a target size. chooseBest goes
 * through the candidates once, skips those that do not match the reference, and has prefersLater
 * compare each other one with the best so far. The rules there stand in order of weight: a rule is
 * asked only while the earlier ones left the verdict at 0.
 */
#include "render/direct3d/DisplayModeRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VQ2 {

namespace {

// A 1280 x 800 candidate (1.6, class 1) is thus acceptable for a 1920 x 1080 desktop (1.78, class
// 2).
bool sameClass(int a, int b)
{
    const bool wideA = a == 1 || a == 2, wideB = b == 1 || b == 2;
    return a == b || (wideA && wideB);
}

double ratio(const DisplayModeRecord& mode)
{
    return mode.height > 0 ? static_cast<double>(mode.width) / mode.height : 0.0;
}

// 1 when the later candidate wins, -1 when the best stays, 0 when the test does not tell them
// apart.
int decide(bool laterHas, bool bestHas)
{
    return laterHas == bestHas ? 0 : (laterHas ? 1 : -1);
}

bool prefersLater(const DisplayModeRecord& later, const DisplayModeRecord& best, const DisplayModeRecord& target,
                  const DisplayModeRecord* reference)
{
    int verdict = decide(later.adapter == target.adapter, best.adapter == target.adapter);
    // Only when desktop and target are both at most 1.5:1 does the target's exact size outrank the
    // desktop's; otherwise the desktop's size is asked first.
    if (verdict == 0 && reference && reference->aspectClass == 0 && target.aspectClass == 0)
        verdict = decide(later.sameSize(target), best.sameSize(target));
    if (verdict == 0 && reference)
        verdict = decide(later.sameSize(*reference), best.sameSize(*reference));
    if (verdict == 0)
        verdict = decide(later.portrait == target.portrait, best.portrait == target.portrait);
    // Narrower or shorter than the game loses.
    if (verdict == 0)
        verdict = decide(later.width >= target.width, best.width >= target.width);
    if (verdict == 0)
        verdict = decide(later.height >= target.height, best.height >= target.height);
    if (verdict == 0 && reference) {
        // Wider or taller than the desktop loses; then the shape nearer the desktop's wins.
        verdict = decide(later.width <= reference->width, best.width <= reference->width);
        if (verdict == 0)
            verdict = decide(later.height <= reference->height, best.height <= reference->height);
        // A later mode larger in both directions skips the shape test and is judged by its
        // distance from the target.
        if (verdict == 0 && !(later.width > best.width && later.height > best.height)) {
            // For a 1920 x 1080 desktop (1.778), 1280 x 720 is 0 away and 1280 x 800 is 0.178
            // away, so 1280 x 720 wins.
            const double laterDistance = std::fabs(ratio(later) - ratio(*reference));
            const double bestDistance = std::fabs(ratio(best) - ratio(*reference));
            if (std::fabs(laterDistance - bestDistance) > 0.001)
                verdict = laterDistance < bestDistance ? 1 : -1;
        }
    }
    // The nearer width wins and height only breaks a tie; on a full tie the earlier candidate
    // stays.
    if (verdict == 0) {
        const int laterWidth = std::abs(later.width - target.width), bestWidth = std::abs(best.width - target.width);
        if (laterWidth != bestWidth)
            return laterWidth < bestWidth;
        return std::abs(later.height - target.height) < std::abs(best.height - target.height);
    }
    return verdict > 0;
}

} // namespace

DisplayModeRecord::DisplayModeRecord(int w, int h, int f, int a)
    : width(w), height(h), format(f), portrait(w < h), adapter(a), aspectClass(aspectClassOf(w, h))
{
}

int DisplayModeRecord::aspectClassOf(int w, int h)
{
    if (w <= 0 || h <= 0)
        return 255;
    // Long side over short side, so 768 x 1024 and 1024 x 768 both give 1.33 and class 0.
    const double r = static_cast<double>(std::max(w, h)) / std::min(w, h);
    if (r <= 1.5)
        return 0;
    if (r <= 1.65)
        return 1;
    if (r <= 1.9)
        return 2;
    return 255;
}

std::optional<DisplayModeRecord> DisplayModeRecord::chooseBest(const std::vector<DisplayModeRecord>& candidates,
                                                               const DisplayModeRecord& target,
                                                               const DisplayModeRecord* reference)
{
    std::optional<DisplayModeRecord> best;
    for (const DisplayModeRecord& candidate : candidates) {
        if (reference && (candidate.format != reference->format || candidate.portrait != reference->portrait ||
                          !sameClass(candidate.aspectClass, reference->aspectClass)))
            continue;
        if (!best || prefersLater(candidate, *best, target, reference))
            best = candidate;
    }
    return best;
}

} // namespace VQ2
