#pragma once

#include <optional>
#include <vector>

namespace VQ2 {

// A display mode as the Direct3D back-end's mode search handles it: size, surface format, the
// adapter it belongs to, and its shape (portrait, and an aspect class: 0 up to 1.5:1, 1 up to
// 1.65:1, 2 up to 1.9:1, 255 wider). Classes 1 and 2 count as one wide class when a candidate is
// matched against a desktop mode.
struct DisplayModeRecord {
    int width = 0;
    int height = 0;
    int format = -1;
    bool portrait = false;
    int adapter = -1;
    int aspectClass = 255;

    DisplayModeRecord() = default;
    DisplayModeRecord(int width, int height, int format, int adapter);

    static int aspectClassOf(int width, int height);
    bool sameSize(const DisplayModeRecord& other) const { return width == other.width && height == other.height; }

    // The best of the candidates for the target, in candidate order: the first acceptable one,
    // replaced by a later one only when the first rule that tells the two apart prefers it.
    // With a reference (the adapter's desktop mode) only candidates of its format and shape are
    // acceptable and the rules that compare with it apply.
    static std::optional<DisplayModeRecord> chooseBest(const std::vector<DisplayModeRecord>& candidates,
                                                       const DisplayModeRecord& target,
                                                       const DisplayModeRecord* reference);
};

} // namespace VQ2
