#pragma once

#include "geometry/Color.h"

#include <memory>

namespace VQ2 {

class ImageData;
class IndexBuffer;
class VertexBuffer;

enum BatchKind { kBatchClear = 0, kBatchTriangles = 1, kBatchLines = 2 };
// Triangles: indexed list, strip, fan. Lines: list, strip.
enum BatchPrimitive { kPrimitiveList = 0, kPrimitiveStrip = 1, kPrimitiveFan = 2 };

// One recorded draw of a drawing context.
struct BatchEntry {
    int kind = kBatchTriangles;
    int primitive = kPrimitiveList;
    std::shared_ptr<ImageData> texture;
    int blendMode = 0;
    bool blending = true;
    // Set by the context when it filled the entry as the continuation of the entry before it
    // (the same buffers, kind, texture and state, its vertices and indices right after that
    // one's), so that the flush draws both as one without comparing them again.
    bool joinsPrevious = false;
    // The clear colour.
    Color color;
    int vertexStart = 0;
    int vertexCount = 0;
    int indexStart = 0;
    int indexCount = 0;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
};

} // namespace VQ2
