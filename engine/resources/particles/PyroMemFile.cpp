/*
 * Serves reads and seeks from a shared memory buffer. Both are bounded by size(), which counts a
 * missing buffer or missing data as 0 bytes. seek keeps m_Position between 0 and that size; read
 * copies from there and moves it on.
 */
#include "resources/particles/PyroMemFile.h"

#include <algorithm>
#include <cstring>

namespace VQ2 {

PyroMemFile::PyroMemFile(std::shared_ptr<MemoryBuffer> buffer) : m_Buffer(std::move(buffer)) {}

int64_t PyroMemFile::size() const
{
    return m_Buffer && m_Buffer->data ? std::max<int64_t>(0, m_Buffer->size) : 0;
}

size_t PyroMemFile::read(void* destination, size_t count)
{
    const int64_t left = size() - int64_t(m_Position);
    if (left <= 0 || count == 0)
        return 0;
    // count is capped before the signed cast, so a huge one cannot turn negative.
    const size_t n = size_t(std::min<int64_t>(left, int64_t(std::min<size_t>(count, size_t(INT64_MAX)))));
    std::memcpy(destination, m_Buffer->data + m_Position, n);
    m_Position += uint32_t(n);
    return n;
}

size_t PyroMemFile::write(const void*, size_t)
{
    return 0;
}

int64_t PyroMemFile::seek(int64_t offset, int origin)
{
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = m_Position;
        break;
    case 2:
        // Back from the end, as the offset counts.
        base = size();
        // INT64_MIN has no positive counterpart, and negating it would overflow.
        offset = offset > INT64_MIN ? -offset : INT64_MAX;
        break;
    default:
        return 0;
    }
    const int64_t end = size();
    int64_t target;
    // The offset is compared with the room on its side before it is added, so the sum cannot
    // overflow. With 100 bytes, offset 10 from origin 2 gives 100 - 10 = 90.
    if (offset > 0)
        target = offset > end - base ? end : base + offset;
    else
        target = offset < -base ? 0 : base + offset;
    m_Position = uint32_t(std::min(std::max<int64_t>(target, 0), end));
    return m_Position;
}

} // namespace VQ2
