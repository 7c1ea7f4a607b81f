#include "PyroTestBytes.h"

#include "render/particles/PyroError.h"
#include "render/particles/PyroReader.h"

#include "PyroWriter.h"

#include <gtest/gtest.h>

#include <string>

using namespace PyroParticles;
using PyroTest::Bytes;

namespace {

const std::string kTrailing = "Invalid or corrupted .pyro file ";

PyroFileData read(const std::vector<uint8_t>& bytes)
{
    return readPyroData(bytes.data(), bytes.size(), kTrailing);
}

// The error text of reading the bytes; empty when they read.
std::string readError(const std::vector<uint8_t>& bytes)
{
    try {
        read(bytes);
    } catch (const PyroError& e) {
        return e.what();
    }
    return "";
}

// Curves numbered first..last, curve n holding one key of time n / 10 and value base + n.
void numberedCurves(Bytes& b, int first, int last, float base)
{
    for (int n = first; n <= last; ++n)
        b.curve(float(n) / 10.0f, base + float(n), n % 2);
}

// A layer with every field set: a shape, a colour curve, one nested emitter without layers and
// two node references (one to a node that does not exist).
void fullLayer(Bytes& b, const std::string& name, bool withShape = true)
{
    if (withShape)
        b.u32(1).u32(41);
    else
        b.u32(0);
    b.str(name);
    b.u32(1).u32(801).u32(802); // blend factor flag, carried
    b.u32(0).u32(7);            // flags 2 and 3
    b.u32(0x80 | 0x5);          // flags 4 and 6 and an ignored bit
    b.u32(2);                   // colour keys
    b.f32(0.0f).f32(1).f32(0.5f).f32(0.25f).f32(1);
    b.f32(1.0f).f32(0).f32(0).f32(0).f32(0);
    b.u32(3).u32(9); // repeat, carried
    numberedCurves(b, 1, 23, 1000);
    b.u32(803).u32(1); // carried, flag 7
    numberedCurves(b, 24, 26, 1000);
    b.u32(1).emitter("nested");            // one sub-emitter
    b.u32(804).u32(805).u32(806).u32(807); // carried
    numberedCurves(b, 27, 35, 1000);
    b.u32(2).u32(31).u32(5).u32(808).u32(1).u32(99).u32(7).u32(809).u32(0); // node references
    b.u32(1).u32(810);                                                      // blend kind flag, carried
    numberedCurves(b, 36, 38, 1000);
    b.u32(811).u32(812);
}

// A file with one record of every kind, every field set to a value of its own.
std::vector<uint8_t> fullFile()
{
    Bytes b;
    b.header();
    // Mesh bitmaps: id, name, an image of three bytes.
    b.u32(1).u32(7).str("bitmap").u32(3).u8(1).u8(2).u8(3);
    // Materials: the first with only its first map (to bitmap 7), the second with only its second
    // map (to a bitmap that does not exist).
    b.u32(2).u32(11);
    for (uint32_t i = 0; i < 13; ++i)
        b.u32(100 + i);
    b.u32(1).u32(200).u32(201).u32(202).u32(203).u32(204).u32(7).u32(0);
    b.u32(12);
    for (uint32_t i = 0; i < 13; ++i)
        b.u32(150 + i);
    b.u32(0).u32(1).u32(250).u32(251).u32(252).u32(253).u32(254).u32(8);
    // Objects: one geometry of three vertices, one face and one mapping channel.
    b.u32(1).u32(1).u32(21).str(std::string(300, 'g'));
    for (uint32_t i = 0; i < 12; ++i)
        b.u32(300 + i);
    b.u32(3).f32(0).f32(0).f32(0).f32(10).f32(0).f32(1).f32(0).f32(10).f32(2);
    b.u32(1).u32(0).u32(1).u32(2);
    b.u32(1).u32(3).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).u32(1).u32(2).u32(1).u32(0);
    b.u32(11);
    // Nodes: one on the geometry, one on a geometry that does not exist.
    b.u32(2).u32(31).u32(21).u32(400).u32(401).u32(402).u32(32).u32(99).u32(403).u32(404).u32(405);
    // Shapes: one of two frames, then cycles, rate, reverse, ping-pong.
    b.u32(1).u32(2).str("shape").u32(41).u32(2).u8(9).u8(8).u32(500).u32(501).u32(1).u8(7).u32(502).u32(503);
    b.u32(3).f32(2.5f).u8(1).u8(0);
    // Emitters.
    b.u32(1);
    numberedCurves(b, 1, 15, 0);
    b.u32(901).u32(902);
    numberedCurves(b, 16, 16, 0);
    b.u32(1);
    fullLayer(b, "layer");
    b.str("main").u32(903).u32(904).u32(905).u32(906);
    b.u32(1).u32(907).u32(0).u32(2).u32(908).u32(1); // flag 1, carried, flags 2 and 3, carried, flag 4
    numberedCurves(b, 17, 19, 0);
    b.u32(909).u32(910);
    return b.trailer().data;
}

} // namespace

TEST(PyroReaderTest, EveryFieldLandsWhereTheFormatPutsIt)
{
    const PyroFileData file = read(fullFile());

    ASSERT_EQ(file.mesh.bitmaps.size(), 1u);
    EXPECT_EQ(file.mesh.bitmaps[0].id, 7u);
    EXPECT_EQ(file.mesh.bitmaps[0].image, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(file.mesh.materials.size(), 2u);
    const MeshMaterial& first = file.mesh.materials[0];
    EXPECT_EQ(first.carried[12], 112u);
    EXPECT_EQ(first.firstMap.carried[4], 204u);
    EXPECT_EQ(first.firstMap.bitmap, 0);
    EXPECT_FALSE(first.hasSecondMap);
    EXPECT_EQ(file.mesh.materials[1].secondMap.bitmapId, 8u);
    EXPECT_EQ(file.mesh.materials[1].secondMap.bitmap, -1);

    ASSERT_EQ(file.mesh.geometries.size(), 1u);
    const MeshGeometry& geometry = file.mesh.geometries[0];
    EXPECT_EQ(geometry.id, 21u);
    EXPECT_EQ(geometry.name, std::string(300, 'g'));
    EXPECT_EQ(geometry.matrix[11], 311u);
    ASSERT_EQ(geometry.vertices.size(), 3u);
    EXPECT_EQ(geometry.vertices[2].z, 2.0f);
    ASSERT_EQ(geometry.faces.size(), 1u);
    EXPECT_EQ(geometry.faces[0].c, 2u);
    ASSERT_EQ(geometry.channels.size(), 1u);
    EXPECT_EQ(geometry.channels[0].vertices[1].u, 1.0f);
    EXPECT_EQ(geometry.channels[0].faces[0].a, 2u);
    EXPECT_EQ(geometry.material, 0);

    ASSERT_EQ(file.mesh.nodes.size(), 2u);
    EXPECT_EQ(file.mesh.nodes[0].geometry, 0);
    EXPECT_EQ(file.mesh.nodes[0].carried[2], 402u);
    EXPECT_EQ(file.mesh.nodes[1].geometry, -1);

    ASSERT_EQ(file.shapes.size(), 1u);
    const Shape& shape = file.shapes[0];
    EXPECT_EQ(shape.name, "shape");
    EXPECT_EQ(shape.id, 41u);
    ASSERT_EQ(shape.frames.size(), 2u);
    EXPECT_EQ(shape.frames[0].image, (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(shape.frames[1].carried[1], 503u);
    EXPECT_EQ(shape.cycles, 3u);
    EXPECT_EQ(shape.rate, 2.5f);
    EXPECT_TRUE(shape.reverse);
    EXPECT_FALSE(shape.pingPong);

    ASSERT_EQ(file.emitters.size(), 1u);
    const Emitter& emitter = file.emitters[0];
    EXPECT_EQ(emitter.name, "main");
    for (int n = 1; n <= 19; ++n) {
        ASSERT_EQ(emitter.curves[size_t(n - 1)].keys.size(), 1u) << "emitter curve " << n;
        EXPECT_EQ(emitter.curves[size_t(n - 1)].keys[0].value, float(n)) << "emitter curve " << n;
        EXPECT_EQ(emitter.curves[size_t(n - 1)].smooth, uint32_t(n % 2)) << "emitter curve " << n;
    }
    EXPECT_EQ(emitter.curves[0].keys[0].carried[4], 0xC4u);
    EXPECT_EQ(emitter.carried1[1], 902u);
    EXPECT_EQ(emitter.carried2[3], 906u);
    EXPECT_TRUE(emitter.flag(1));
    EXPECT_FALSE(emitter.flag(2));
    EXPECT_TRUE(emitter.flag(3));
    EXPECT_TRUE(emitter.flag(4));
    EXPECT_EQ(emitter.carried5[1], 910u);

    ASSERT_EQ(emitter.layers.size(), 1u);
    const Layer& layer = emitter.layers[0];
    EXPECT_EQ(layer.shape, 0);
    EXPECT_EQ(layer.name, "layer");
    EXPECT_EQ(layer.blendFactor(), 1);
    EXPECT_EQ(layer.blendKind(), 4);
    const bool expectedFlags[8] = {false, true, false, true, true, false, true, true};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(layer.flag(n), expectedFlags[n]) << "layer flag " << n;
    ASSERT_EQ(layer.color.keys.size(), 2u);
    EXPECT_EQ(layer.color.keys[0].channels[2], 0.25f);
    EXPECT_EQ(layer.color.repeat, 3u);
    for (int n = 1; n <= 38; ++n) {
        ASSERT_EQ(layer.curves[size_t(n - 1)].keys.size(), 1u) << "layer curve " << n;
        EXPECT_EQ(layer.curves[size_t(n - 1)].keys[0].value, 1000.0f + float(n)) << "layer curve " << n;
    }
    ASSERT_EQ(layer.subEmitters.size(), 1u);
    EXPECT_EQ(layer.subEmitters[0].name, "nested");
    EXPECT_EQ(layer.carried3[3], 807u);
    ASSERT_EQ(layer.nodeReferences.size(), 2u);
    EXPECT_EQ(layer.nodeReferences[0].node, 0);
    EXPECT_EQ(layer.nodeReferences[1].node, -1);
    EXPECT_EQ(layer.totalNodeWeight(), 12u);
    EXPECT_EQ(layer.carried5[1], 812u);

    EXPECT_EQ(file.trailer, 600u);
    EXPECT_EQ(file.trailerRuns[11], 711u);
}

TEST(PyroReaderTest, WrittenFilesReadBackEqualAndByteForByte)
{
    const std::vector<uint8_t> bytes = fullFile();
    const PyroFileData file = read(bytes);
    const std::vector<uint8_t> written = PyroWriter::writePyroFile(file);
    EXPECT_EQ(written, bytes);
    EXPECT_TRUE(read(written) == file);

    // Strings long enough for the four-byte length.
    PyroFileData named = file;
    named.emitters[0].name = std::string(70000, 'n');
    named.shapes[0].name = std::string(0xFFFE, 's');
    const PyroFileData back = read(PyroWriter::writePyroFile(named));
    EXPECT_TRUE(back == named);
    EXPECT_FALSE(back == file);
}

TEST(PyroReaderTest, LayerWithoutShapeHasNoShapeIdField)
{
    Bytes layer;
    fullLayer(layer, "free", false);
    const PyroFileData file = read(PyroTest::fileWithEmitters({Bytes().emitter("e", {layer})}));
    const Layer& free = file.emitters.at(0).layers.at(0);
    EXPECT_FALSE(free.hasShape);
    EXPECT_EQ(free.shape, -1);
    EXPECT_EQ(free.name, "free");
    EXPECT_EQ(free.carried5[1], 812u);
}

namespace {

// A file whose mesh holds one object: its type, then a geometry of three vertices with the given
// face, and the given number of mapping channels, each of three texture vertices and one
// texture face.
std::vector<uint8_t> objectFile(uint32_t type, uint32_t faceCorner, uint32_t channels, uint32_t textureCorner)
{
    Bytes b;
    b.header().u32(0).u32(0).u32(1).u32(type).u32(1).str("o");
    for (int i = 0; i < 12; ++i)
        b.u32(0);
    b.u32(3);
    for (int i = 0; i < 9; ++i)
        b.f32(float(i));
    b.u32(1).u32(0).u32(1).u32(faceCorner).u32(channels);
    for (uint32_t c = 0; c < channels && c < 200; ++c) {
        b.u32(3);
        for (int i = 0; i < 6; ++i)
            b.f32(0);
        b.u32(1).u32(0).u32(textureCorner).u32(1);
    }
    b.u32(0).u32(0).u32(0).u32(0);
    return b.trailer().data;
}

// Emitters nested depth deep: each level's single layer holds the next level.
Bytes nestedEmitter(int depth)
{
    if (depth == 1)
        return Bytes().emitter("leaf");
    Bytes layer;
    layer.u32(0).str("").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    layer.emptyCurves(23).u32(0).u32(0).emptyCurves(3);
    layer.u32(1).raw(nestedEmitter(depth - 1).data);
    layer.u32(0).u32(0).u32(0).u32(0).emptyCurves(9).u32(0).u32(0).u32(0).emptyCurves(3).u32(0).u32(0);
    return Bytes().emitter("level", {layer});
}

// A geometry claiming 0xFFFFFFFF vertices followed by four bytes.
std::vector<uint8_t> manyVertices()
{
    Bytes b;
    b.header().u32(0).u32(0).u32(1).u32(1).u32(1).u8(0);
    for (int i = 0; i < 12; ++i)
        b.u32(0);
    return b.u32(0xFFFFFFFF).f32(1).data;
}

struct FaultCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string text;
};

std::vector<uint8_t> withExtraByte(std::vector<uint8_t> bytes)
{
    bytes.push_back(0);
    return bytes;
}

// A file whose single emitter name starts with these length bytes (then five letters).
std::vector<uint8_t> nameFile(const std::vector<uint8_t>& prefix)
{
    std::vector<uint8_t> name = prefix;
    for (char c : std::string("hello"))
        name.push_back(uint8_t(c));
    return PyroTest::fileWithEmitters({Bytes().emitterRecord(name)});
}

} // namespace

TEST(PyroReaderTest, FaultsEndTheReadWithTheirTexts)
{
    const std::string shortRead = "Archive serialization error: Cannot read ";
    const FaultCase cases[] = {
        {"header alone", Bytes().header().data, shortRead + "4 bytes, 0 readed"},
        {"three bytes", {0x50, 0x59, 0x52}, shortRead + "4 bytes, 3 readed"},
        {"wrong magic", Bytes().header(0x4F525951).emptyMesh().data, "Invalid .pyro file ID"},
        {"old version", Bytes().header(0x4F525950, 0x23FFF).data,
         "File was saved using old Pyro editor. Please, update this .pyro file."},
        {"new version", Bytes().header(0x4F525950, 0x24001).data,
         "File was saved using new Pyro editor. Please, make sure your are using SDK from the same distribution."},
        {"one byte too many", withExtraByte(PyroTest::fileWithEmitters({})), "Invalid or corrupted .pyro file "},
        {"object of type 2", objectFile(2, 2, 1, 2), "Invalid .pyro mesh object type 2"},
        {"129 channels", objectFile(1, 2, 129, 2), "Invalid .pyro mesh channel count 129"},
        {"face past the vertices", objectFile(1, 3, 1, 2), "Invalid .pyro mesh face index 3"},
        {"texture face past its vertices", objectFile(1, 2, 1, 5), "Invalid .pyro mesh face index 5"},
        {"emitters nested nine deep", PyroTest::fileWithEmitters({nestedEmitter(9)}),
         "Pyro emitters nested deeper than 8 levels"},
        // Counts and lengths far beyond the bytes: the read runs short, taking no memory for them.
        {"four billion vertices", manyVertices(), shortRead + "4 bytes, 0 readed"},
        {"huge image", Bytes().header().u32(1).u32(7).u8(0).u32(0xFFFFFFF0).u8(1).data,
         shortRead + "4294967280 bytes, 1 readed"},
        {"huge name", nameFile({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), shortRead + "2147483647 bytes, "},
        {"huge emitter count", Bytes().header().emptyMesh().u32(0).u32(0xFFFFFFFF).u32(0).data,
         shortRead + "4 bytes, 0 readed"},
    };
    for (const FaultCase& c : cases)
        EXPECT_EQ(readError(c.bytes).substr(0, c.text.size()), c.text) << c.what;

    // The object fixture, the nesting and the name prefixes are sound apart from the fault.
    EXPECT_EQ(readError(objectFile(1, 2, 128, 2)), "");
    EXPECT_EQ(readError(PyroTest::fileWithEmitters({nestedEmitter(8)})), "");
}

TEST(PyroReaderTest, EveryTruncationIsAShortRead)
{
    const std::vector<uint8_t> bytes = fullFile();
    for (size_t size = 0; size < bytes.size(); ++size) {
        const std::string error = readError(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)));
        ASSERT_EQ(error.rfind("Archive serialization error: Cannot read ", 0), 0u) << size << ": " << error;
    }
}

TEST(PyroReaderTest, StringLengthPrefixes)
{
    const struct {
        std::vector<uint8_t> prefix;
    } cases[] = {
        {{5}},
        {{0xFF, 5, 0}},
        {{0xFF, 0xFE, 0xFF, 5, 0, 0, 0}},
        {{0xFF, 0xFF, 0xFF, 5, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PyroFileData file = read(nameFile(c.prefix));
        EXPECT_EQ(file.emitters.at(0).name, "hello") << int(c.prefix.size());
    }
    // Length 0 is the empty string.
    EXPECT_EQ(read(PyroTest::fileWithEmitters({Bytes().emitter("")})).emitters.at(0).name, "");
}

TEST(PyroReaderTest, LookupByNameFindsTheFirstOfTwins)
{
    Bytes first, second;
    first.emitter("twin", {});
    second.emitter("twin", {});
    // The second twin differs in its flag 4 word (the tenth word after the name).
    second.data[second.data.size() - 3 * 8 - 8 - 4] = 1;
    const PyroFileData file = read(PyroTest::fileWithEmitters({first, second, Bytes().emitter("Twin")}));
    ASSERT_EQ(file.emitters.size(), 3u);
    EXPECT_EQ(file.findEmitter("twin"), &file.emitters[0]);
    EXPECT_TRUE(file.emitters[1].flag(4));
    EXPECT_FALSE(file.emitters[0].flag(4));
    EXPECT_EQ(file.findEmitter("Twin"), &file.emitters[2]);
    EXPECT_EQ(file.findEmitter("TWIN"), nullptr);
}
