#pragma once

#include "render/particles/PyroCurve.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Everything a ".pyro" effect file holds, field by field in file order. Fields that nothing here
// gives a meaning are carried unchanged, so a file read and written again is the same file.
// bool32 and bool8 fields keep their stored value (any nonzero value is true). References by id
// keep the stored id and the index of the record it resolves to (-1 for none).
namespace PyroParticles {

constexpr uint32_t kPyroMagic = 0x4F525950; // "PYRO"
constexpr uint32_t kPyroVersion = 0x24000;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct TexCoord {
    float u = 0.0f, v = 0.0f;
};

// Indices of a triangle's three corners.
struct Face {
    uint32_t a = 0, b = 0, c = 0;
};

// An image file held inside the mesh section.
struct MeshBitmap {
    uint32_t id = 0;
    std::string name;
    std::vector<uint8_t> image;
};

struct MeshMap {
    std::array<uint32_t, 5> carried{};
    uint32_t bitmapId = 0;
    int bitmap = -1;
};

struct MeshMaterial {
    uint32_t id = 0;
    std::array<uint32_t, 13> carried{};
    uint32_t hasFirstMap = 0;
    MeshMap firstMap;
    uint32_t hasSecondMap = 0;
    MeshMap secondMap;
};

// A texture-coordinate channel: its own vertices and triangles over them.
struct MeshChannel {
    std::vector<TexCoord> vertices;
    std::vector<Face> faces;
};

// The one kind of mesh object (object type 1).
struct MeshGeometry {
    uint32_t id = 0;
    std::string name;
    std::array<uint32_t, 12> matrix{};
    std::vector<Vector3> vertices;
    std::vector<Face> faces;
    // The first channel is the one drawn.
    std::vector<MeshChannel> channels;
    uint32_t materialId = 0;
    int material = -1;
};

struct MeshNode {
    uint32_t id = 0;
    uint32_t geometryId = 0;
    int geometry = -1;
    std::array<uint32_t, 3> carried{};
};

struct Mesh {
    std::vector<MeshBitmap> bitmaps;
    std::vector<MeshMaterial> materials;
    std::vector<MeshGeometry> geometries;
    std::vector<MeshNode> nodes;
};

struct ShapeFrame {
    std::vector<uint8_t> image;
    std::array<uint32_t, 2> carried{};
};

// The image a layer's particles show: a list of frames with their animation.
struct Shape {
    std::string name;
    uint32_t id = 0;
    std::vector<ShapeFrame> frames;
    // Animation cycles, 0 = endless.
    uint32_t cycles = 0;
    // Frames per unit of particle time.
    float rate = 0.0f;
    uint8_t reverse = 0;
    uint8_t pingPong = 0;
};

struct NodeReference {
    uint32_t nodeId = 0;
    int node = -1;
    uint32_t weight = 0;
    uint32_t carried = 0;
    uint32_t flag = 0;
};

struct Emitter;

// One kind of particle of an emitter.
struct Layer {
    static constexpr size_t kCurveCount = 38;

    uint32_t hasShape = 0;
    // Present in the file only when hasShape.
    uint32_t shapeId = 0;
    int shape = -1;
    std::string name;
    uint32_t blendFactorFlag = 0;
    std::array<uint32_t, 2> carried1{};
    uint32_t flag2 = 0;
    uint32_t flag3 = 0;
    // Bits 0, 1 and 2 are flags 4, 5 and 6; the other bits are carried.
    uint32_t flagBits = 0;
    ColorCurve color;
    // Curves 1 to 38 at indices 0 to 37.
    std::array<Curve, kCurveCount> curves;
    uint32_t carried2 = 0;
    uint32_t flag7 = 0;
    std::vector<Emitter> subEmitters;
    std::array<uint32_t, 4> carried3{};
    std::vector<NodeReference> nodeReferences;
    uint32_t blendKindFlag = 0;
    uint32_t carried4 = 0;
    std::array<uint32_t, 2> carried5{};

    // Flags 1 to 7 (1 is the blend factor flag).
    bool flag(int number) const;
    // What the particle layer asks of the device when it draws the layer.
    int blendKind() const;
    int blendFactor() const;
    // The weights of the node references, summed.
    uint64_t totalNodeWeight() const;
};

// A named particle system: curves over the emitter's time and its layers.
struct Emitter {
    static constexpr size_t kCurveCount = 19;

    // Curves 1 to 19 at indices 0 to 18.
    std::array<Curve, kCurveCount> curves;
    std::array<uint32_t, 2> carried1{};
    std::vector<Layer> layers;
    // The key of lookup by name (exact, case-sensitive).
    std::string name;
    std::array<uint32_t, 4> carried2{};
    uint32_t flag1 = 0;
    uint32_t carried3 = 0;
    uint32_t flag2 = 0;
    uint32_t flag3 = 0;
    uint32_t carried4 = 0;
    uint32_t flag4 = 0;
    std::array<uint32_t, 2> carried5{};

    // Flags 1 to 4.
    bool flag(int number) const;
};

struct PyroFileData {
    Mesh mesh;
    std::vector<Shape> shapes;
    // In file order: the order of emitter indices.
    std::vector<Emitter> emitters;
    uint32_t trailer = 0;
    std::array<uint32_t, 12> trailerRuns{};

    // The first emitter of that exact name, or null.
    const Emitter* findEmitter(const std::string& name) const;
    // Sets the resolved indices of every reference by id from the stored ids: the first record
    // with the id, -1 for none.
    void resolveReferences();
};

bool operator==(const CurveKey& a, const CurveKey& b);
bool operator==(const Curve& a, const Curve& b);
bool operator==(const ColorKey& a, const ColorKey& b);
bool operator==(const ColorCurve& a, const ColorCurve& b);
bool operator==(const Vector3& a, const Vector3& b);
bool operator==(const TexCoord& a, const TexCoord& b);
bool operator==(const Face& a, const Face& b);
bool operator==(const MeshBitmap& a, const MeshBitmap& b);
bool operator==(const MeshMap& a, const MeshMap& b);
bool operator==(const MeshMaterial& a, const MeshMaterial& b);
bool operator==(const MeshChannel& a, const MeshChannel& b);
bool operator==(const MeshGeometry& a, const MeshGeometry& b);
bool operator==(const MeshNode& a, const MeshNode& b);
bool operator==(const Mesh& a, const Mesh& b);
bool operator==(const ShapeFrame& a, const ShapeFrame& b);
bool operator==(const Shape& a, const Shape& b);
bool operator==(const NodeReference& a, const NodeReference& b);
bool operator==(const Layer& a, const Layer& b);
bool operator==(const Emitter& a, const Emitter& b);
bool operator==(const PyroFileData& a, const PyroFileData& b);

} // namespace PyroParticles
