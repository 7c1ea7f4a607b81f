#pragma once

#include "render/Lockable.h"

#include <cstdint>

namespace VQ2 {

// The engine's vertex as both back-ends read it from the vertex buffer (24 bytes): position in
// target pixels, z always 0, packed 0xAARRGGBB colour, texture coordinates in 0..1 of the
// texture size.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the back-ends read 24-byte vertices");

// The shared vertex buffer every drawing context writes into. A lock with the discard bit starts
// filling from the beginning again.
class VertexBuffer : public Lockable {
public:
    explicit VertexBuffer(int capacity)
        : elementSize(sizeof(Vertex)), byteSize(0), capacity(capacity < 0 ? 0 : capacity)
    {
    }
    ~VertexBuffer() override = default;

    // The element memory while locked, else null. Read for every quad drawn, so not virtual:
    // the back-ends keep their memory in m_Data.
    void* getData() const { return lockCount > 0 ? m_Data : nullptr; }
    virtual void releaseDeviceBuffer() = 0;

    Vertex* getVertices() const { return static_cast<Vertex*>(getData()); }

    int elementSize;
    int byteSize;
    int capacity;
    // The next free element.
    int position = 0;

protected:
    // The memory the CPU writes: the back-end's array, or the device buffer's while it is locked.
    void* m_Data = nullptr;
};

// The shared buffer of 16-bit vertex numbers, counted from the start of the vertex buffer.
class IndexBuffer : public Lockable {
public:
    explicit IndexBuffer(int capacity) : elementSize(2), byteSize(0), capacity(capacity < 0 ? 0 : capacity) {}
    ~IndexBuffer() override = default;

    // As VertexBuffer::getData.
    void* getData() const { return lockCount > 0 ? m_Data : nullptr; }
    virtual void releaseDeviceBuffer() = 0;

    uint16_t* getIndices() const { return static_cast<uint16_t*>(getData()); }

    int elementSize;
    int byteSize;
    int capacity;
    int position = 0;

protected:
    void* m_Data = nullptr;
};

} // namespace VQ2
