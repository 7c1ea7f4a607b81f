#pragma once

#include "render/particles/PyroFileData.h"

#include <string>

// The layout of a ".pyro" file, written once for reading and writing: each serialize function
// walks one record field by field through an archive. A reading archive fills the record and
// checks it (kReading true), a writing archive stores it. Archives provide u8, u32, f32, text
// (length-prefixed string), blob (u32 size and that many bytes), remaining (bytes left),
// fail (raises the error text), and enterEmitter / leaveEmitter around each emitter record.
namespace PyroParticles {

// Mapping channels a geometry may have.
constexpr uint32_t kMaxMeshChannels = 128;
// Emitter records open inside one another (a top-level emitter and its nested sub-emitters).
constexpr int kMaxEmitterDepth = 8;

// The fewest bytes each record takes in a file; a count of records is believed only as far as
// the bytes left could hold that many.
namespace recordBytes {
constexpr size_t kCurve = 8;
constexpr size_t kCurveKey = 28;
constexpr size_t kColorKey = 20;
constexpr size_t kVector3 = 12;
constexpr size_t kTexCoord = 8;
constexpr size_t kFace = 12;
constexpr size_t kMeshBitmap = 9;
constexpr size_t kMeshMaterial = 64;
constexpr size_t kMeshChannel = 8;
constexpr size_t kMeshObject = 73;
constexpr size_t kMeshNode = 20;
constexpr size_t kShapeFrame = 12;
constexpr size_t kShape = 19;
constexpr size_t kNodeReference = 16;
constexpr size_t kLayer = 393;
constexpr size_t kEmitter = 213;
} // namespace recordBytes

template <class Ar> void serialize(Ar& ar, Emitter& emitter);

template <class Ar, size_t N> void words(Ar& ar, std::array<uint32_t, N>& values)
{
    for (uint32_t& value : values)
        ar.u32(value);
}

// count records of the vector, whose count has been read or written already.
template <class Ar, class T> void elements(Ar& ar, std::vector<T>& records, uint32_t count, size_t minBytes)
{
    if constexpr (Ar::kReading) {
        records.clear();
        // Each record reads at least minBytes, so a count the bytes cannot hold ends in a short
        // read long before the loop could; memory is reserved only for a count that fits.
        if (count <= ar.remaining() / minBytes)
            records.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            records.emplace_back();
            serialize(ar, records.back());
        }
    } else {
        for (T& record : records)
            serialize(ar, record);
    }
}

// A u32 count followed by that many records.
template <class Ar, class T> void counted(Ar& ar, std::vector<T>& records, size_t minBytes)
{
    uint32_t count = static_cast<uint32_t>(records.size());
    ar.u32(count);
    elements(ar, records, count, minBytes);
}

template <class Ar> void curveRange(Ar& ar, Curve* curves, size_t first, size_t last)
{
    for (size_t i = first; i <= last; ++i)
        serialize(ar, curves[i - 1]);
}

template <class Ar> void checkFaces(Ar& ar, const std::vector<Face>& faces, size_t vertexCount)
{
    if constexpr (Ar::kReading) {
        for (const Face& face : faces)
            for (uint32_t index : {face.a, face.b, face.c})
                if (index >= vertexCount)
                    ar.fail("Invalid .pyro mesh face index " + std::to_string(index));
    }
}

template <class Ar> void serialize(Ar& ar, CurveKey& key)
{
    ar.f32(key.time);
    ar.f32(key.value);
    words(ar, key.carried);
}

template <class Ar> void serialize(Ar& ar, Curve& curve)
{
    counted(ar, curve.keys, recordBytes::kCurveKey);
    ar.u32(curve.smooth);
}

template <class Ar> void serialize(Ar& ar, ColorKey& key)
{
    ar.f32(key.time);
    for (float& channel : key.channels)
        ar.f32(channel);
}

template <class Ar> void serialize(Ar& ar, ColorCurve& curve)
{
    counted(ar, curve.keys, recordBytes::kColorKey);
    ar.u32(curve.repeat);
    ar.u32(curve.carried);
}

template <class Ar> void serialize(Ar& ar, Vector3& v)
{
    ar.f32(v.x);
    ar.f32(v.y);
    ar.f32(v.z);
}

template <class Ar> void serialize(Ar& ar, TexCoord& t)
{
    ar.f32(t.u);
    ar.f32(t.v);
}

template <class Ar> void serialize(Ar& ar, Face& face)
{
    ar.u32(face.a);
    ar.u32(face.b);
    ar.u32(face.c);
}

template <class Ar> void serialize(Ar& ar, MeshBitmap& bitmap)
{
    ar.u32(bitmap.id);
    ar.text(bitmap.name);
    ar.blob(bitmap.image);
}

template <class Ar> void serialize(Ar& ar, MeshMap& map)
{
    words(ar, map.carried);
    ar.u32(map.bitmapId);
}

template <class Ar> void serialize(Ar& ar, MeshMaterial& material)
{
    ar.u32(material.id);
    words(ar, material.carried);
    ar.u32(material.hasFirstMap);
    if (material.hasFirstMap)
        serialize(ar, material.firstMap);
    ar.u32(material.hasSecondMap);
    if (material.hasSecondMap)
        serialize(ar, material.secondMap);
}

template <class Ar> void serialize(Ar& ar, MeshChannel& channel)
{
    counted(ar, channel.vertices, recordBytes::kTexCoord);
    counted(ar, channel.faces, recordBytes::kFace);
    checkFaces(ar, channel.faces, channel.vertices.size());
}

// A mesh object: its type, always 1 (geometry), then the geometry.
template <class Ar> void serialize(Ar& ar, MeshGeometry& geometry)
{
    uint32_t type = 1;
    ar.u32(type);
    if constexpr (Ar::kReading) {
        if (type != 1)
            ar.fail("Invalid .pyro mesh object type " + std::to_string(type));
    }
    ar.u32(geometry.id);
    ar.text(geometry.name);
    words(ar, geometry.matrix);
    counted(ar, geometry.vertices, recordBytes::kVector3);
    counted(ar, geometry.faces, recordBytes::kFace);
    checkFaces(ar, geometry.faces, geometry.vertices.size());
    uint32_t channelCount = static_cast<uint32_t>(geometry.channels.size());
    ar.u32(channelCount);
    if constexpr (Ar::kReading) {
        if (channelCount > kMaxMeshChannels)
            ar.fail("Invalid .pyro mesh channel count " + std::to_string(channelCount));
    }
    elements(ar, geometry.channels, channelCount, recordBytes::kMeshChannel);
    ar.u32(geometry.materialId);
}

template <class Ar> void serialize(Ar& ar, MeshNode& node)
{
    ar.u32(node.id);
    ar.u32(node.geometryId);
    words(ar, node.carried);
}

template <class Ar> void serialize(Ar& ar, Mesh& mesh)
{
    counted(ar, mesh.bitmaps, recordBytes::kMeshBitmap);
    counted(ar, mesh.materials, recordBytes::kMeshMaterial);
    counted(ar, mesh.geometries, recordBytes::kMeshObject);
    counted(ar, mesh.nodes, recordBytes::kMeshNode);
}

template <class Ar> void serialize(Ar& ar, ShapeFrame& frame)
{
    ar.blob(frame.image);
    words(ar, frame.carried);
}

template <class Ar> void serialize(Ar& ar, Shape& shape)
{
    // The frame count comes first, its frames only after the name and id.
    uint32_t frameCount = static_cast<uint32_t>(shape.frames.size());
    ar.u32(frameCount);
    ar.text(shape.name);
    ar.u32(shape.id);
    elements(ar, shape.frames, frameCount, recordBytes::kShapeFrame);
    ar.u32(shape.cycles);
    ar.f32(shape.rate);
    ar.u8(shape.reverse);
    ar.u8(shape.pingPong);
}

template <class Ar> void serialize(Ar& ar, NodeReference& reference)
{
    ar.u32(reference.nodeId);
    ar.u32(reference.weight);
    ar.u32(reference.carried);
    ar.u32(reference.flag);
}

template <class Ar> void serialize(Ar& ar, Layer& layer)
{
    ar.u32(layer.hasShape);
    if (layer.hasShape)
        ar.u32(layer.shapeId);
    ar.text(layer.name);
    ar.u32(layer.blendFactorFlag);
    words(ar, layer.carried1);
    ar.u32(layer.flag2);
    ar.u32(layer.flag3);
    ar.u32(layer.flagBits);
    serialize(ar, layer.color);
    curveRange(ar, layer.curves.data(), 1, 23);
    ar.u32(layer.carried2);
    ar.u32(layer.flag7);
    curveRange(ar, layer.curves.data(), 24, 26);
    counted(ar, layer.subEmitters, recordBytes::kEmitter);
    words(ar, layer.carried3);
    curveRange(ar, layer.curves.data(), 27, 35);
    counted(ar, layer.nodeReferences, recordBytes::kNodeReference);
    ar.u32(layer.blendKindFlag);
    ar.u32(layer.carried4);
    curveRange(ar, layer.curves.data(), 36, 38);
    words(ar, layer.carried5);
}

template <class Ar> void serialize(Ar& ar, Emitter& emitter)
{
    ar.enterEmitter();
    curveRange(ar, emitter.curves.data(), 1, 15);
    words(ar, emitter.carried1);
    curveRange(ar, emitter.curves.data(), 16, 16);
    counted(ar, emitter.layers, recordBytes::kLayer);
    ar.text(emitter.name);
    words(ar, emitter.carried2);
    ar.u32(emitter.flag1);
    ar.u32(emitter.carried3);
    ar.u32(emitter.flag2);
    ar.u32(emitter.flag3);
    ar.u32(emitter.carried4);
    ar.u32(emitter.flag4);
    curveRange(ar, emitter.curves.data(), 17, 19);
    words(ar, emitter.carried5);
    ar.leaveEmitter();
}

// Magic and version, tested together once both are read.
template <class Ar> void serializeHeader(Ar& ar)
{
    uint32_t magic = kPyroMagic, version = kPyroVersion;
    ar.u32(magic);
    ar.u32(version);
    if constexpr (Ar::kReading) {
        if (magic != kPyroMagic)
            ar.fail("Invalid .pyro file ID");
        if (version < kPyroVersion)
            ar.fail("File was saved using old Pyro editor. Please, update this .pyro file.");
        if (version > kPyroVersion)
            ar.fail("File was saved using new Pyro editor. Please, make sure your are using SDK from the same "
                    "distribution.");
    }
}

// Header, mesh section, shapes and emitters.
template <class Ar> void serializeBody(Ar& ar, PyroFileData& file)
{
    serializeHeader(ar);
    serialize(ar, file.mesh);
    counted(ar, file.shapes, recordBytes::kShape);
    counted(ar, file.emitters, recordBytes::kEmitter);
}

// The words that end the file.
template <class Ar> void serializeTrailer(Ar& ar, PyroFileData& file)
{
    ar.u32(file.trailer);
    words(ar, file.trailerRuns);
}

} // namespace PyroParticles
