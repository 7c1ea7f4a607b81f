/*
 * Loads a particle effect from a file object, a byte block or a path, and makes the device objects
 * its data needs. The three loads end in read, which parses the bytes and builds the mesh vertex
 * buffers partway through. Textures and mesh bitmaps come later, from createDeviceObjects, and can
 * be released and made again, while the mesh buffers stay for the life of the file. The lookups at
 * the end answer null for an index outside the tables and for an empty slot, so they may be called
 * before anything is made.
 */
#include "render/particles/PyroFile.h"

#include "core/Files.h"
#include "render/particles/IPyroFileIO.h"
#include "render/particles/PyroDrawState.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroParticleEmitter.h"
#include "render/particles/PyroReader.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace PyroParticles {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// Everything a reader gives until it gives less than asked.
template <typename Read> std::vector<uint8_t> readAll(Read read)
{
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t start = bytes.size();
        bytes.resize(start + kReadChunk);
        // A short count is taken as the end of the data, so a reader must fill each request until
        // then: 150000 bytes come as 65536, 65536 and 18928. Exactly 65536 bytes take a second
        // read that gives 0. The clamp keeps a larger answer from growing the vector past what was
        // asked.
        const size_t got = std::min(read(bytes.data() + start, kReadChunk), kReadChunk);
        bytes.resize(start + got);
        if (got < kReadChunk)
            return bytes;
    }
}

void meshVertex(PyroGraphics::MeshVertex& out, const Vector3& position, const TexCoord& uv)
{
    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
    out.color = 0xFFFFFFFFu;
    out.u = uv.u;
    out.v = uv.v;
}

} // namespace

std::unique_ptr<PyroFile> PyroFile::load(IPyroFileIO& file, PyroGraphics::IDevice* device)
{
    const std::vector<uint8_t> bytes = readAll([&file](uint8_t* to, size_t count) { return file.read(to, count); });
    return read(bytes.data(), bytes.size(), device, "Invalid or corrupted .pyro file ");
}

std::unique_ptr<PyroFile> PyroFile::load(const uint8_t* data, size_t size, PyroGraphics::IDevice* device)
{
    return read(data, size, device, "Invalid or corrupted .pyro file ");
}

std::unique_ptr<PyroFile> PyroFile::load(const std::string& path, PyroGraphics::IDevice* device)
{
    std::FILE* file = VQ2::openFile(path, "rb");
    if (!file)
        throw PyroError("Unable to open .pyro file '" + path + "'");
    const std::vector<uint8_t> bytes =
        readAll([file](uint8_t* to, size_t count) { return std::fread(to, 1, count, file); });
    // Closed before parsing, so that a PyroError raised by read does not leave the handle open.
    std::fclose(file);
    return read(bytes.data(), bytes.size(), device, "Invalid or corrupted .pyro file '" + path + "'");
}

std::unique_ptr<PyroFile> PyroFile::read(const uint8_t* data, size_t size, PyroGraphics::IDevice* device,
                                         const std::string& trailingBytesText)
{
    std::unique_ptr<PyroFile> file(new PyroFile(device));
    // m_Data is assigned only after readPyroData returns, so it is still empty while the callback
    // runs; the mesh has to come from the callback's argument. If either raises, the unique_ptr
    // frees the half-built file.
    file->m_Data = readPyroData(data, size, trailingBytesText, [&file](const PyroFileData& read) {
        // The buffers are made before the file's last words are read, as the format has it.
        file->createMeshBuffers(read.mesh);
    });
    return file;
}

PyroFile::~PyroFile()
{
    releaseDeviceObjects();
}

void PyroFile::createMeshBuffers(const Mesh& mesh)
{
    m_MeshBuffers.clear();
    // One slot per node even without a device, so that node numbers index the table directly.
    // Nodes that share a geometry each get a buffer of their own.
    m_MeshBuffers.resize(mesh.nodes.size());
    if (!m_Device)
        return;
    std::vector<PyroGraphics::MeshVertex> staged;
    for (size_t n = 0; n < mesh.nodes.size(); ++n) {
        // This is the resolved index, not the stored id: references must be resolved before this
        // runs, or the node keeps -1 and is skipped.
        const int g = mesh.nodes[n].geometry;
        if (g < 0)
            continue;
        const MeshGeometry& geometry = mesh.geometries[size_t(g)];
        // A geometry without faces has nothing to draw and gets no buffer.
        if (geometry.faces.empty())
            continue;
        const size_t vertexCount = geometry.faces.size() * 3;
        // Keeps the vertex count within int and the byte count within uint32_t for the casts
        // below: at 24 bytes a vertex the limit is 89478485 vertices.
        if (vertexCount > size_t(std::numeric_limits<int>::max()) / sizeof(PyroGraphics::MeshVertex))
            throw PyroError("Unable to create mesh vertex buffer");
        std::unique_ptr<PyroGraphics::IVertexBuffer2> buffer;
        if (m_Device->createVertexBuffer(buffer, static_cast<int>(vertexCount), sizeof(PyroGraphics::MeshVertex),
                                         PyroGraphics::kMeshVertexFormat, 0) < 0)
            throw PyroError("Unable to create mesh vertex buffer");
        // An answer that is not negative but gives no buffer is no error; the node just stays
        // without one.
        if (!buffer)
            continue;
        const MeshChannel* channel = geometry.channels.empty() ? nullptr : &geometry.channels.front();
        staged.assign(vertexCount, PyroGraphics::MeshVertex{});
        for (size_t f = 0; f < geometry.faces.size(); ++f) {
            const Face& face = geometry.faces[f];
            Face uvFace;
            // A channel may have fewer faces than the geometry; the faces beyond its end get
            // texture coordinates 0, 0.
            const bool mapped = channel && f < channel->faces.size();
            if (mapped)
                uvFace = channel->faces[f];
            const uint32_t corners[3] = {face.a, face.b, face.c};
            const uint32_t uvCorners[3] = {uvFace.a, uvFace.b, uvFace.c};
            // Corners are written out unshared, corner k of face f at f * 3 + k, so corner 1 of
            // face 2 is vertex 7. The indices must already lie within the vertex lists.
            for (int k = 0; k < 3; ++k)
                meshVertex(staged[f * 3 + size_t(k)], geometry.vertices[corners[k]],
                           mapped ? channel->vertices[uvCorners[k]] : TexCoord());
        }
        if (buffer->copy(staged.data(), 0, static_cast<uint32_t>(vertexCount * sizeof(PyroGraphics::MeshVertex)),
                         true) < 0)
            throw PyroError("Can't copy buffer data to mesh vertex buffer");
        m_MeshBuffers[n] = std::move(buffer);
    }
}

void PyroFile::createDeviceObjects(const ImageDecoder& decode)
{
    // Starting from empty tables lets this be called again; without a device or decoder they stay
    // empty.
    releaseDeviceObjects();
    if (!m_Device || !decode)
        return;
    m_FrameTextures.resize(m_Data.shapes.size());
    for (size_t s = 0; s < m_Data.shapes.size(); ++s) {
        const Shape& shape = m_Data.shapes[s];
        m_FrameTextures[s].resize(shape.frames.size());
        for (size_t f = 0; f < shape.frames.size(); ++f) {
            const std::vector<uint8_t>& image = shape.frames[f].image;
            DecodedImage decoded;
            // With five frames of which index 2 does not decode, frames 0 and 1 have textures and
            // 2 to 4 stay null.
            if (!decode(image.data(), image.size(), decoded))
                break;
            // The bitmap only points at the decoded pixels, and both end with this pass of the
            // loop; only the texture is kept.
            std::unique_ptr<PyroGraphics::CBitmap> bitmap;
            if (m_Device->createBitmap(bitmap, decoded.pixels.data(), decoded.width, decoded.height, 0) < 0)
                throw PyroError("Can't create shape bitmap");
            if (!bitmap)
                continue;
            if (m_Device->createTexture(m_FrameTextures[s][f], bitmap.get(), 0) < 0)
                throw PyroError("Can't create shape texture");
        }
    }
    m_MeshBitmaps.resize(m_Data.mesh.bitmaps.size());
    m_MeshBitmapPixels.resize(m_Data.mesh.bitmaps.size());
    for (size_t b = 0; b < m_Data.mesh.bitmaps.size(); ++b) {
        const std::vector<uint8_t>& image = m_Data.mesh.bitmaps[b].image;
        DecodedImage decoded;
        if (!decode(image.data(), image.size(), decoded))
            continue;
        // The bitmap made next points into these pixels, so they move to their lasting place
        // first. The outer vector already has its full size and does not reallocate during the
        // loop. Unlike a shape frame, a bitmap that does not decode leaves the later ones
        // unaffected.
        m_MeshBitmapPixels[b] = std::move(decoded.pixels);
        if (m_Device->createBitmap(m_MeshBitmaps[b], m_MeshBitmapPixels[b].data(), decoded.width, decoded.height, 0) <
            0)
            throw PyroError("Can't create mesh bitmap");
    }
}

void PyroFile::releaseDeviceObjects()
{
    // The mesh buffers are left alone, because createDeviceObjects would not make them again.
    m_FrameTextures.clear();
    m_MeshBitmaps.clear();
    m_MeshBitmapPixels.clear();
}

std::unique_ptr<IPyroParticleEmitter> PyroFile::createEmitter(const std::string& name)
{
    const Emitter* emitter = findEmitter(name);
    if (!emitter)
        throw PyroError("Unable to find Pyro emitter '" + name + "'");
    if (!m_DrawState)
        m_DrawState = std::make_shared<PyroDrawState>();
    // For a file not held by a shared pointer, lock gives null instead of throwing as
    // shared_from_this would; the file must then outlive the emitter. A name that is not found
    // raises earlier and uses up no seed.
    return std::make_unique<PyroParticleEmitter>(weak_from_this().lock(), *this, *emitter, m_DrawState, m_NextSeed++);
}

const Emitter* PyroFile::getEmitter(int index) const
{
    if (index < 0 || index >= getEmitterCount())
        return nullptr;
    return &m_Data.emitters[size_t(index)];
}

PyroGraphics::ITexture* PyroFile::getFrameTexture(int shape, int frame) const
{
    if (shape < 0 || size_t(shape) >= m_FrameTextures.size())
        return nullptr;
    const auto& frames = m_FrameTextures[size_t(shape)];
    if (frame < 0 || size_t(frame) >= frames.size())
        return nullptr;
    return frames[size_t(frame)].get();
}

const PyroGraphics::CBitmap* PyroFile::getMeshBitmap(int index) const
{
    if (index < 0 || size_t(index) >= m_MeshBitmaps.size())
        return nullptr;
    return m_MeshBitmaps[size_t(index)].get();
}

PyroGraphics::IVertexBuffer2* PyroFile::getMeshVertexBuffer(int node) const
{
    if (node < 0 || size_t(node) >= m_MeshBuffers.size())
        return nullptr;
    return m_MeshBuffers[size_t(node)].get();
}

} // namespace PyroParticles
