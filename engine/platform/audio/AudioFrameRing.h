#pragma once
// A single-producer, single-consumer ring of stereo float frames. The stream feeder writes, the
// mixer reads; neither blocks nor allocates. Counts only grow, so "how far" is a subtraction.
// reset() is only safe while both sides are held off (the mixer's lock and the stream's decoder lock).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VQ2 {

class AudioFrameRing {
public:
    // Capacity in frames, rounded up to a power of two.
    explicit AudioFrameRing(size_t frames)
    {
        size_t capacity = 1;
        while (capacity < frames)
            capacity <<= 1;
        m_Mask = capacity - 1;
        m_Data.assign(capacity * 2, 0.0f);
    }

    size_t capacity() const { return m_Mask + 1; }
    uint64_t written() const { return m_Write.load(std::memory_order_acquire); }
    uint64_t consumed() const { return m_Read.load(std::memory_order_acquire); }
    size_t available() const { return static_cast<size_t>(written() - m_Read.load(std::memory_order_relaxed)); }
    size_t space() const
    {
        return capacity() - static_cast<size_t>(m_Write.load(std::memory_order_relaxed) - consumed());
    }

    // Producer: a contiguous free region to decode into, then commit what was written there.
    float* writeRegion(size_t& frames)
    {
        const uint64_t write = m_Write.load(std::memory_order_relaxed);
        const size_t offset = static_cast<size_t>(write) & m_Mask;
        frames = std::min(space(), capacity() - offset);
        return m_Data.data() + offset * 2;
    }
    void commit(size_t frames)
    {
        m_Write.store(m_Write.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }

    // Consumer: takes one frame; false when none is ready.
    bool pop(float& left, float& right)
    {
        const uint64_t read = m_Read.load(std::memory_order_relaxed);
        if (read == m_Write.load(std::memory_order_acquire))
            return false;
        const size_t offset = static_cast<size_t>(read) & m_Mask;
        left = m_Data[offset * 2];
        right = m_Data[offset * 2 + 1];
        m_Read.store(read + 1, std::memory_order_release);
        return true;
    }

    void reset()
    {
        m_Write.store(0, std::memory_order_relaxed);
        m_Read.store(0, std::memory_order_relaxed);
    }

private:
    std::vector<float> m_Data;
    size_t m_Mask = 0;
    std::atomic<uint64_t> m_Write{0};
    std::atomic<uint64_t> m_Read{0};
};

} // namespace VQ2
