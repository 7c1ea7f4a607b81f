/*
 * Turns a named anchor into coordinates inside a box and translates between kinds and names. A
 * kind is also the index into the name table and both factor tables, so all of them must keep the
 * enum's order.
 */
#include "render/AnchorPoint.h"

#include <cmath>

namespace VQ2 {

const char* const AnchorPoint::kNames[10] = {"topleft", "top",        "topright", "left",        "center",
                                             "right",   "bottomleft", "bottom",   "bottomright", nullptr};

void AnchorPoint::resolve(float width, float height)
{
    // Column and row factors of the nine positions.
    static const float kFactorX[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    static const float kFactorY[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
    if (!isNamed())
        return;
    // For kBottom in a 101 by 50 box this gives 50.5 and 50, floored to 50 and 50.
    x = width * kFactorX[type];
    y = height * kFactorY[type];
    if (roundDown) {
        x = std::floor(x);
        y = std::floor(y);
    }
}

int32_t AnchorPoint::kindFromName(const std::string& name)
{
    // The null entry ends the search, so kExplicit has no name.
    for (int32_t i = 0; kNames[i]; ++i) {
        if (name == kNames[i])
            return i;
    }
    return -1;
}

const char* AnchorPoint::nameOf(int32_t kind)
{
    return kind >= kTopLeft && kind <= kBottomRight ? kNames[kind] : "";
}

} // namespace VQ2
