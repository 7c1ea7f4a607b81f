#pragma once
// What the window's last presented frame drew, kept so that a frame which would draw exactly the
// same picture again need not be drawn and presented: the picture on screen stays as it is.

#include <cstdint>
#include <vector>

namespace VQ2 {

struct BatchEntry;

class PresentedFrame {
public:
    // Frames with more vertices are not kept: copying them would cost more than a repeated
    // picture saves.
    static constexpr int kMaxVertices = 16384;

    // Copies what the entries draw (their vertices and indices must still be in the locked
    // buffers) with the stamp and size of everything else the picture depends on, and answers
    // whether it is what the kept frame drew. False, with nothing recorded, for a frame too large
    // to keep.
    bool record(const BatchEntry* entries, uint32_t count, uint64_t stamp, int width, int height);
    // The frame recorded last was presented: it becomes the kept frame.
    void keepRecorded();
    // Nothing is kept: the next frame is drawn whatever it holds.
    void forget();

private:
    void put(uint64_t value) { m_Recorded.push_back(value); }

    std::vector<uint64_t> m_Recorded;
    std::vector<uint64_t> m_Kept;
    bool m_HasRecorded = false;
    bool m_HasKept = false;
};

} // namespace VQ2
