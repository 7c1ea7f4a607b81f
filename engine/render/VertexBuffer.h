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

    // The element memory while locked, else null.
    virtual void* getData() = 0;
    virtual void releaseDeviceBuffer() = 0;

    Vertex* getVertices() { return static_cast<Vertex*>(getData()); }

    int elementSize;
    int byteSize;
    int capacity;
    // The next free element.
    int position = 0;
};

// The shared buffer of 16-bit vertex numbers, counted from the start of the vertex buffer.
class IndexBuffer : public Lockable {
public:
    explicit IndexBuffer(int capacity) : elementSize(2), byteSize(0), capacity(capacity < 0 ? 0 : capacity) {}
    ~IndexBuffer() override = default;

    virtual void* getData() = 0;
    virtual void releaseDeviceBuffer() = 0;

    uint16_t* getIndices() { return static_cast<uint16_t*>(getData()); }

    int elementSize;
    int byteSize;
    int capacity;
    int position = 0;
};

} // namespace VQ2
