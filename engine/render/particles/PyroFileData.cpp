/*
 * Links the records of a loaded effect file to each other, answers questions about its flags and
 * weights, and compares two files field by field. resolveReferences turns stored ids into list
 * positions, going down through layers into nested emitters; it needs the lists filled and must
 * run again when records are added, removed or reordered. The comparisons build on one another
 * from single keys up to the whole file and include the resolved positions, so two files compare
 * equal only if both are resolved alike.
 */
#include "render/particles/PyroFileData.h"

#include "render/particles/PyroGraphics.h"

#include <cstring>

namespace PyroParticles {

namespace {

// Floats compare by their bits: a value read back must be the very value written.
bool same(float a, float b)
{
    // By bits, 0.0 and -0.0 differ, while a NaN equals another NaN of the same bits; the == of
    // floats says the opposite in both cases.
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

// Needed for arrays of floats, since the == of std::array would compare the elements as numbers.
template <typename T, size_t N> bool same(const std::array<T, N>& a, const std::array<T, N>& b)
{
    for (size_t i = 0; i < N; ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

template <typename Record, typename Id> int firstWithId(const std::vector<Record>& records, uint32_t id, Id idOf)
{
    // On duplicate ids the earliest record wins: with ids 7, 3, 7 a search for 7 gives 0.
    for (size_t i = 0; i < records.size(); ++i)
        if (idOf(records[i]) == id)
            return static_cast<int>(i);
    return -1;
}

void resolveEmitter(Emitter& emitter, const PyroFileData& file)
{
    for (Layer& layer : emitter.layers) {
        // Without hasShape the id is not in the file and keeps its default 0, which could match a
        // real shape of id 0; so the index is set to -1 without a search.
        layer.shape =
            layer.hasShape ? firstWithId(file.shapes, layer.shapeId, [](const Shape& s) { return s.id; }) : -1;
        for (NodeReference& reference : layer.nodeReferences)
            reference.node = firstWithId(file.mesh.nodes, reference.nodeId, [](const MeshNode& n) { return n.id; });
        // Nested emitters refer to the same shapes and nodes of the file, whatever their depth.
        for (Emitter& sub : layer.subEmitters)
            resolveEmitter(sub, file);
    }
}

} // namespace

bool Layer::flag(int number) const
{
    switch (number) {
    case 1:
        return blendFactorFlag != 0;
    case 2:
        return flag2 != 0;
    case 3:
        return flag3 != 0;
    case 4:
    case 5:
    case 6:
        // Flag 4 is bit 0, so flagBits 5 (binary 101) gives flags 4 and 6 set and 5 clear.
        return (flagBits >> (number - 4)) & 1u;
    case 7:
        return flag7 != 0;
    default:
        return false;
    }
}

int Layer::blendKind() const
{
    return blendKindFlag ? PyroGraphics::kBlendKindAdditive : PyroGraphics::kBlendKindMultiply;
}

int Layer::blendFactor() const
{
    return blendFactorFlag ? PyroGraphics::kBlendFactorOne : PyroGraphics::kBlendFactorAlpha;
}

uint64_t Layer::totalNodeWeight() const
{
    // Summed in 64 bits because two large 32-bit weights could already wrap. References that
    // resolve to no node count too, and a layer without references gives 0.
    uint64_t total = 0;
    for (const NodeReference& reference : nodeReferences)
        total += reference.weight;
    return total;
}

bool Emitter::flag(int number) const
{
    switch (number) {
    case 1:
        return flag1 != 0;
    case 2:
        return flag2 != 0;
    case 3:
        return flag3 != 0;
    case 4:
        return flag4 != 0;
    default:
        return false;
    }
}

const Emitter* PyroFileData::findEmitter(const std::string& name) const
{
    // Only the top-level emitters are searched, not those nested in layers. When names repeat, the
    // later ones can be reached by index only. The pointer goes into the vector and is valid until
    // the vector changes.
    for (const Emitter& emitter : emitters)
        if (emitter.name == name)
            return &emitter;
    return nullptr;
}

void PyroFileData::resolveReferences()
{
    for (MeshMaterial& material : mesh.materials) {
        auto bitmapOf = [this](MeshMap& map) {
            map.bitmap = firstWithId(mesh.bitmaps, map.bitmapId, [](const MeshBitmap& b) { return b.id; });
        };
        bitmapOf(material.firstMap);
        bitmapOf(material.secondMap);
        // Both maps were looked up above whether present or not; an absent one is set back to -1,
        // as its default id 0 could match a bitmap of id 0.
        if (!material.hasFirstMap)
            material.firstMap.bitmap = -1;
        if (!material.hasSecondMap)
            material.secondMap.bitmap = -1;
    }
    for (MeshGeometry& geometry : mesh.geometries)
        geometry.material =
            firstWithId(mesh.materials, geometry.materialId, [](const MeshMaterial& m) { return m.id; });
    // The mesh vertex buffers are made from this index; a node left at -1 gets none.
    for (MeshNode& node : mesh.nodes)
        node.geometry = firstWithId(mesh.geometries, node.geometryId, [](const MeshGeometry& g) { return g.id; });
    for (Emitter& emitter : emitters)
        resolveEmitter(emitter, *this);
}

bool operator==(const CurveKey& a, const CurveKey& b)
{
    return same(a.time, b.time) && same(a.value, b.value) && a.carried == b.carried;
}

bool operator==(const Curve& a, const Curve& b)
{
    // Flags compare by stored value, not by truth: smooth 1 and smooth 2 act the same but are
    // unequal here, as they would be written differently.
    return a.keys == b.keys && a.smooth == b.smooth;
}

bool operator==(const ColorKey& a, const ColorKey& b)
{
    return same(a.time, b.time) && same(a.channels, b.channels);
}

bool operator==(const ColorCurve& a, const ColorCurve& b)
{
    return a.keys == b.keys && a.repeat == b.repeat && a.carried == b.carried;
}

bool operator==(const Vector3& a, const Vector3& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

bool operator==(const TexCoord& a, const TexCoord& b)
{
    return same(a.u, b.u) && same(a.v, b.v);
}

bool operator==(const Face& a, const Face& b)
{
    // Corner order counts: 0, 1, 2 and 1, 2, 0 are the same triangle but unequal faces.
    return a.a == b.a && a.b == b.b && a.c == b.c;
}

bool operator==(const MeshBitmap& a, const MeshBitmap& b)
{
    return a.id == b.id && a.name == b.name && a.image == b.image;
}

bool operator==(const MeshMap& a, const MeshMap& b)
{
    return a.carried == b.carried && a.bitmapId == b.bitmapId && a.bitmap == b.bitmap;
}

bool operator==(const MeshMaterial& a, const MeshMaterial& b)
{
    // The contents of a map count only when it is present, so leftover values in an absent map
    // make no difference.
    return a.id == b.id && a.carried == b.carried && a.hasFirstMap == b.hasFirstMap &&
           (!a.hasFirstMap || a.firstMap == b.firstMap) && a.hasSecondMap == b.hasSecondMap &&
           (!a.hasSecondMap || a.secondMap == b.secondMap);
}

bool operator==(const MeshChannel& a, const MeshChannel& b)
{
    return a.vertices == b.vertices && a.faces == b.faces;
}

bool operator==(const MeshGeometry& a, const MeshGeometry& b)
{
    // The matrix is held as 32-bit words, so the plain == already compares it bit by bit.
    return a.id == b.id && a.name == b.name && a.matrix == b.matrix && a.vertices == b.vertices && a.faces == b.faces &&
           a.channels == b.channels && a.materialId == b.materialId && a.material == b.material;
}

bool operator==(const MeshNode& a, const MeshNode& b)
{
    return a.id == b.id && a.geometryId == b.geometryId && a.geometry == b.geometry && a.carried == b.carried;
}

bool operator==(const Mesh& a, const Mesh& b)
{
    // Records are compared in list order; the same records in another order make a different mesh.
    return a.bitmaps == b.bitmaps && a.materials == b.materials && a.geometries == b.geometries && a.nodes == b.nodes;
}

bool operator==(const ShapeFrame& a, const ShapeFrame& b)
{
    return a.image == b.image && a.carried == b.carried;
}

bool operator==(const Shape& a, const Shape& b)
{
    return a.name == b.name && a.id == b.id && a.frames == b.frames && a.cycles == b.cycles && same(a.rate, b.rate) &&
           a.reverse == b.reverse && a.pingPong == b.pingPong;
}

bool operator==(const NodeReference& a, const NodeReference& b)
{
    return a.nodeId == b.nodeId && a.node == b.node && a.weight == b.weight && a.carried == b.carried &&
           a.flag == b.flag;
}

bool operator==(const Layer& a, const Layer& b)
{
    // As with material maps, shapeId counts only when the layer has a shape. Comparing subEmitters
    // calls the comparison of Emitter, which calls this one again for the nested layers.
    return a.hasShape == b.hasShape && (!a.hasShape || a.shapeId == b.shapeId) && a.shape == b.shape &&
           a.name == b.name && a.blendFactorFlag == b.blendFactorFlag && a.carried1 == b.carried1 &&
           a.flag2 == b.flag2 && a.flag3 == b.flag3 && a.flagBits == b.flagBits && a.color == b.color &&
           a.curves == b.curves && a.carried2 == b.carried2 && a.flag7 == b.flag7 && a.subEmitters == b.subEmitters &&
           a.carried3 == b.carried3 && a.nodeReferences == b.nodeReferences && a.blendKindFlag == b.blendKindFlag &&
           a.carried4 == b.carried4 && a.carried5 == b.carried5;
}

bool operator==(const Emitter& a, const Emitter& b)
{
    return a.curves == b.curves && a.carried1 == b.carried1 && a.layers == b.layers && a.name == b.name &&
           a.carried2 == b.carried2 && a.flag1 == b.flag1 && a.carried3 == b.carried3 && a.flag2 == b.flag2 &&
           a.flag3 == b.flag3 && a.carried4 == b.carried4 && a.flag4 == b.flag4 && a.carried5 == b.carried5;
}

bool operator==(const PyroFileData& a, const PyroFileData& b)
{
    // A field added to any of these structs needs a line in its comparison too, or files that
    // differ only there will compare equal.
    return a.mesh == b.mesh && a.shapes == b.shapes && a.emitters == b.emitters && a.trailer == b.trailer &&
           a.trailerRuns == b.trailerRuns;
}

} // namespace PyroParticles
