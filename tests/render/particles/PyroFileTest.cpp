/*
 * Checks the loaded .pyro file object: the images and mesh buffers it makes on a device, the texts
 * it raises when the device refuses, and lookup and loading from memory, file objects and paths.
 * Most tests fill a PyroFileData, have PyroWriter turn it into bytes and load those. Mesh vertex
 * buffers are made during the load, while images wait for createDeviceObjects. RefusingDevice
 * makes one chosen operation fail, and loadError turns the resulting exception into text.
 */
#include "PyroTestBytes.h"
#include "resources/ImageFixtures.h"
#include "support/TestSupport.h"

#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/particles/IPyroFileIO.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/ParticleImageData.h"
#include "render/particles/ParticleVertexBuffer.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroFile.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/particles/EmbeddedImage.h"

#include "PyroWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace PyroParticles;
using namespace PyroParticles::PyroGraphics;

namespace {

std::vector<uint8_t> png(int w, int h, uint32_t argb)
{
    const std::string bytes = ImageFixtures::writeRgbaPng(w, h, std::vector<uint32_t>(size_t(w * h), argb));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

ShapeFrame frame(std::vector<uint8_t> image)
{
    ShapeFrame f;
    f.image = std::move(image);
    return f;
}

// A geometry of four vertices and two faces, whose first channel maps only the first face.
MeshGeometry square(uint32_t id)
{
    MeshGeometry g;
    g.id = id;
    g.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 1}};
    g.faces = {{0, 1, 2}, {0, 2, 3}};
    MeshChannel channel;
    channel.vertices = {{0, 0}, {1, 0}, {1, 1}};
    // The corners run backwards, 2 1 0 against 0 1 2 in the first face, so a test can tell texture
    // corners from geometry corners: the face's first corner gets (1, 1) and its last (0, 0).
    channel.faces = {{2, 1, 0}};
    g.channels = {channel};
    return g;
}

class PyroFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        device = std::make_shared<VQ2::ParticleDevice>(&renderer);
    }

    std::unique_ptr<PyroFile> load(const PyroFileData& data, IDevice* on)
    {
        // The bytes last only for this call, so the file has to keep its own copy of the images
        // that createDeviceObjects decodes later. The device may be null.
        const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
        return PyroFile::load(bytes.data(), bytes.size(), on);
    }

    VQ2::RecordingRenderer renderer;
    std::shared_ptr<VQ2::ParticleDevice> device;
};

// Answers like the engine's device, except that the chosen operation answers -1.
class RefusingDevice : public IDevice {
public:
    enum Refusal { kNone, kVertexBuffer, kCopy, kBitmap, kTexture };
    explicit RefusingDevice(Refusal refusal) : m_Refusal(refusal) {}

    int setBlending(int, int) override { return 1; }
    int setBlendMode(int, int) override { return 1; }
    int setTextureStage(int, int, int, int, int) override { return 1; }
    int createVertexBuffer(std::unique_ptr<IVertexBuffer2>& out, int count, int size, uint32_t, uint32_t) override
    {
        if (m_Refusal == kVertexBuffer)
            return -1;
        // A copy refusal lies in the buffer, not in the device: creation succeeds and the failure
        // shows only when the vertices are copied in.
        out = std::make_unique<CopyBuffer>(size_t(count) * size_t(size), m_Refusal == kCopy);
        return 1;
    }
    int createIndexBuffer(std::unique_ptr<IIndexBuffer>&, int, uint32_t, uint32_t) override { return 0; }
    int createTexture(std::unique_ptr<ITexture>& out, const CBitmap*, uint32_t) override
    {
        if (m_Refusal == kTexture)
            return -1;
        out = std::make_unique<Texture>();
        return 1;
    }
    int createBitmap(std::unique_ptr<CBitmap>& out, uint32_t* pixels, int w, int h, uint32_t format) override
    {
        if (m_Refusal == kBitmap)
            return -1;
        out.reset(new CBitmap{pixels, w, h, format});
        return 1;
    }
    int setCullMode(int) override { return 1; }
    int setTexture(int, ITexture*) override { return 1; }
    int setViewport(int, int, int, int) override { return 1; }
    int renderPrimitives(IVertexBuffer2*, int, int, int) override { return 1; }
    int flush() override { return 1; }

private:
    struct Texture : ITexture {
        int releaseDeviceResources() override { return 0; }
        int restoreDeviceResources() override { return 0; }
    };
    struct CopyBuffer : VQ2::ParticleVertexBuffer {
        CopyBuffer(size_t size, bool refuse) : ParticleVertexBuffer(size), refuse(refuse) {}
        int copy(const void* s, uint32_t o, uint32_t n, bool d) override
        {
            return refuse ? -1 : ParticleVertexBuffer::copy(s, o, n, d);
        }
        bool refuse;
    };
    Refusal m_Refusal;
};

// A file object over bytes in memory that hands them out in the pieces asked for.
class SeekingBytesFile : public IPyroFileIO {
public:
    explicit SeekingBytesFile(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t read(void* to, size_t count) override
    {
        const size_t n = std::min(count, m_Bytes.size() - m_Position);
        std::memcpy(to, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return n;
    }
    size_t write(const void*, size_t) override { return 0; }
    // Moves to the offset counted from the start, whatever the second argument. The offset must
    // not lie past the end, because read subtracts the position from the size.
    int64_t seek(int64_t offset, int) override { return int64_t(m_Position = size_t(offset)); }
    int64_t tell() override { return int64_t(m_Position); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
};

// Runs the call and gives the text of a PyroError, or an empty string when nothing is thrown.
// Other exceptions pass through and fail the test.
std::string loadError(const std::function<void()>& load)
{
    try {
        load();
    } catch (const PyroError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST_F(PyroFileTest, ShapeFramesBecomeAtlasFramesUntilOneFailsToDecode)
{
    PyroFileData data;
    Shape spark;
    spark.id = 1;
    // The middle frame is no image. The third would decode on its own, but it follows the failure
    // and gets nothing; the other shape is unaffected.
    spark.frames = {frame(png(4, 4, 0xFF112233)), frame({1, 2, 3}), frame(png(2, 2, 0xFFFFFFFF))};
    Shape dot;
    dot.id = 2;
    dot.frames = {frame(png(3, 3, 0x80FF0000))};
    data.shapes = {spark, dot};
    MeshBitmap bitmap;
    bitmap.image = png(5, 2, 0xFF0000FF);
    MeshBitmap broken;
    broken.image = {0, 0};
    data.mesh.bitmaps = {bitmap, broken};

    auto file = load(data, device.get());
    EXPECT_TRUE(device->getAtlases().empty()) << "images wait for the device objects";
    file->createDeviceObjects(decodeEmbeddedImage);

    auto frameOf = [&file](int shape, int index) {
        auto* image = dynamic_cast<VQ2::ParticleImageData*>(file->getFrameTexture(shape, index));
        return image ? image->getFrame() : nullptr;
    };
    ASSERT_NE(frameOf(0, 0), nullptr);
    EXPECT_EQ(frameOf(0, 1), nullptr);
    EXPECT_EQ(frameOf(0, 2), nullptr) << "frames after one that does not decode get nothing";
    ASSERT_NE(frameOf(1, 0), nullptr);
    // The x of 7 fits a margin of one pixel round each image: 1 + 4 + 1 for the frame 4 wide, then
    // 1 before this one. The undecodable frame and the one after it take no room.
    EXPECT_EQ(frameOf(1, 0)->rect, VQ2::Rectangle_t<int>(7, 1, 3, 3));
    auto atlas = frameOf(0, 0)->imageData;
    // Both images lie in this one atlas, so a single lock covers the two reads below. The
    // half-transparent red comes back unchanged, its colour not scaled by alpha.
    ASSERT_TRUE(atlas->lock(VQ2::kLockRead));
    EXPECT_EQ(*frameOf(0, 0)->getPixel(3, 3), 0xFF112233u);
    EXPECT_EQ(*frameOf(1, 0)->getPixel(0, 0), 0x80FF0000u);
    atlas->unlock();

    const CBitmap* meshBitmap = file->getMeshBitmap(0);
    ASSERT_NE(meshBitmap, nullptr);
    EXPECT_EQ(meshBitmap->width, 5);
    EXPECT_EQ(meshBitmap->height, 2);
    // Index 9 is the last of 5 * 2 pixels. The source is blue, 0xFF0000FF with blue in the lowest
    // byte; with red lowest instead, blue moves up to the third byte.
    EXPECT_EQ(meshBitmap->pixels[9], 0xFFFF0000u) << "red in the lowest byte";
    EXPECT_EQ(file->getMeshBitmap(1), nullptr);

    // Releasing drops the textures but not the encoded images, so the same file can make its
    // device objects again.
    file->releaseDeviceObjects();
    EXPECT_TRUE(device->getAtlases().empty());
    EXPECT_EQ(file->getFrameTexture(0, 0), nullptr);
    file->createDeviceObjects(decodeEmbeddedImage);
    EXPECT_EQ(device->getAtlases().size(), 1u);
    file.reset();
    EXPECT_TRUE(device->getAtlases().empty()) << "a file takes its images with it";
}

TEST_F(PyroFileTest, MeshNodesGetThreeVerticesPerFace)
{
    PyroFileData data;
    MeshGeometry empty;
    empty.id = 8;
    data.mesh.geometries = {square(7), empty};
    data.mesh.nodes.resize(3);
    // Node 0 refers to the geometry with two faces, node 1 to an id that no geometry has and node
    // 2 to a geometry without faces; only the first gets a buffer.
    data.mesh.nodes[0].geometryId = 7;
    data.mesh.nodes[1].geometryId = 99;
    data.mesh.nodes[2].geometryId = 8;
    auto file = load(data, device.get());

    auto* buffer = dynamic_cast<VQ2::ParticleVertexBuffer*>(file->getMeshVertexBuffer(0));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->getByteSize(), 6 * sizeof(MeshVertex));
    MeshVertex v[6];
    std::memcpy(v, buffer->getBlock(), sizeof(v));
    // Vertices lie face after face, at face * 3 + corner: v[2] is the first face's last corner,
    // vertex 2 at (10, 10, 1), and v[5] the second face's last corner, vertex 3 at (0, 10, 1).
    EXPECT_EQ(v[2].x, 10.0f);
    EXPECT_EQ(v[2].z, 1.0f);
    EXPECT_EQ(v[0].u, 1.0f) << "the texture face's first corner is texture vertex 2";
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[5].y, 10.0f);
    EXPECT_EQ(v[5].u, 0.0f) << "the second face has no texture face";
    EXPECT_EQ(file->getMeshVertexBuffer(1), nullptr) << "no such geometry";
    EXPECT_EQ(file->getMeshVertexBuffer(2), nullptr) << "no faces";
    EXPECT_EQ(file->getMeshVertexBuffer(3), nullptr);

    // Without a device the load still works but makes no buffers, and createDeviceObjects has to
    // return without needing one.
    auto bare = load(data, nullptr);
    EXPECT_EQ(bare->getMeshVertexBuffer(0), nullptr);
    bare->createDeviceObjects(decodeEmbeddedImage);
}

TEST_F(PyroFileTest, DeviceRefusalsRaiseTheirTexts)
{
    // Each data set holds a single kind of item, so only the operations for that kind can decide
    // the outcome.
    PyroFileData meshOnly;
    meshOnly.mesh.geometries = {square(1)};
    meshOnly.mesh.nodes.resize(1);
    meshOnly.mesh.nodes[0].geometryId = 1;
    PyroFileData shapeOnly;
    shapeOnly.shapes.resize(1);
    shapeOnly.shapes[0].frames = {frame(png(2, 2, 0xFFFFFFFF))};
    PyroFileData bitmapOnly;
    bitmapOnly.mesh.bitmaps.resize(1);
    bitmapOnly.mesh.bitmaps[0].image = png(2, 2, 0xFFFFFFFF);

    const struct {
        RefusingDevice::Refusal refusal;
        const PyroFileData& data;
        bool atLoad;
        const char* text;
    } cases[] = {
        {RefusingDevice::kVertexBuffer, meshOnly, true, "Unable to create mesh vertex buffer"},
        {RefusingDevice::kCopy, meshOnly, true, "Can't copy buffer data to mesh vertex buffer"},
        {RefusingDevice::kBitmap, shapeOnly, false, "Can't create shape bitmap"},
        {RefusingDevice::kTexture, shapeOnly, false, "Can't create shape texture"},
        {RefusingDevice::kBitmap, bitmapOnly, false, "Can't create mesh bitmap"},
    };
    for (const auto& c : cases) {
        // Declared before the file so that it outlives it. When the load itself throws, the file
        // stays null and the second step is skipped; otherwise the load must pass and
        // createDeviceObjects must raise the text.
        RefusingDevice refusing(c.refusal);
        std::unique_ptr<PyroFile> file;
        EXPECT_EQ(loadError([&] { file = load(c.data, &refusing); }), c.atLoad ? c.text : "") << c.text;
        if (!c.atLoad) {
            EXPECT_EQ(loadError([&] { file->createDeviceObjects(decodeEmbeddedImage); }), c.text);
        }
    }
    // The same mesh loads when nothing is refused, so the mesh faults above come from the
    // refusals.
    RefusingDevice willing(RefusingDevice::kNone);
    auto file = load(meshOnly, &willing);
    EXPECT_NE(file->getMeshVertexBuffer(0), nullptr);
}

TEST_F(PyroFileTest, LoadsFromFileObjectsAndPathsWithTheirTexts)
{
    PyroTest::Bytes one, two;
    const std::vector<uint8_t> bytes = PyroTest::fileWithEmitters({one.emitter("glow"), two.emitter("burst")});
    SeekingBytesFile object(bytes);
    auto file = PyroFile::load(object, device.get());
    EXPECT_EQ(file->getEmitterCount(), 2);
    EXPECT_EQ(file->getEmitter(1)->name, "burst");
    EXPECT_EQ(file->getEmitter(2), nullptr);
    EXPECT_EQ(file->getEmitter(-1), nullptr);
    EXPECT_EQ(file->findEmitter("glow"), file->getEmitter(0));
    EXPECT_EQ(file->findEmitter("Glow"), nullptr);
    EXPECT_EQ(file->getDevice(), device.get());

    std::vector<uint8_t> longer = bytes;
    // One byte past the trailer makes the file corrupt. For a file object the text ends after the
    // space, while loading from a path adds the path in quotes.
    longer.push_back(0);
    SeekingBytesFile longObject(longer);
    EXPECT_EQ(loadError([&] { PyroFile::load(longObject, nullptr); }), "Invalid or corrupted .pyro file ");

    VQ2Test::TempDir dir;
    const std::string good = dir.write("fx.pyro", std::string(bytes.begin(), bytes.end()));
    const std::string bad = dir.write("bad.pyro", std::string(longer.begin(), longer.end()));
    EXPECT_EQ(PyroFile::load(good, nullptr)->getEmitterCount(), 2);
    EXPECT_EQ(loadError([&] { PyroFile::load(bad, nullptr); }), "Invalid or corrupted .pyro file '" + bad + "'");
    const std::string missing = dir.path() + "/missing.pyro";
    EXPECT_EQ(loadError([&] { PyroFile::load(missing, nullptr); }), "Unable to open .pyro file '" + missing + "'");
}
