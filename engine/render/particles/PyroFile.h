#pragma once

#include "render/particles/DecodedImage.h"
#include "render/particles/PyroFileData.h"
#include "render/particles/PyroGraphics.h"
#include "render/particles/PyroParticles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PyroParticles {

class IPyroFileIO;
struct PyroDrawState;

// One loaded ".pyro" file: its data, and the objects it has made on the graphics device (the
// mesh vertex buffers when it was read, the shape frame textures and the mesh bitmaps when its
// device objects are made). The device must outlive the file. Emitter instances made from a file
// held by a shared pointer keep it alive.
class PyroFile : public IPyroFile, public std::enable_shared_from_this<PyroFile> {
public:
    // Read the whole file, or raise PyroError with its fault. The device may be null: nothing is
    // then made on it.
    static std::unique_ptr<PyroFile> load(IPyroFileIO& file, PyroGraphics::IDevice* device);
    static std::unique_ptr<PyroFile> load(const std::string& path, PyroGraphics::IDevice* device);
    // As from a file object holding these bytes.
    static std::unique_ptr<PyroFile> load(const uint8_t* data, size_t size, PyroGraphics::IDevice* device);

    ~PyroFile() override;
    PyroFile(const PyroFile&) = delete;
    PyroFile& operator=(const PyroFile&) = delete;

    // Decodes every shape frame and hands it to the device as a bitmap and then a texture, and
    // every mesh bitmap as a bitmap. A frame that is not an image or does not decode ends its
    // shape's textures. Raises PyroError when the device refuses (answers negatively).
    void createDeviceObjects(const ImageDecoder& decode);
    // The same with the decoder the file was given (nothing without one).
    void createDeviceObjects() override { createDeviceObjects(m_Decoder); }
    void releaseDeviceObjects() override;
    // Instances draw through the draw state (none: they draw nothing); each takes the next seed
    // of the file, so a file's instances are reproducible in the order they are made.
    std::unique_ptr<IPyroParticleEmitter> createEmitter(const std::string& name) override;

    int getEmitterCount() const override { return static_cast<int>(m_Data.emitters.size()); }
    // Null outside 0 to count - 1.
    const Emitter* getEmitter(int index) const override;
    const Emitter* findEmitter(const std::string& name) const override { return m_Data.findEmitter(name); }

    void setImageDecoder(const ImageDecoder& decode) { m_Decoder = decode; }
    void setDrawState(const std::shared_ptr<PyroDrawState>& draw) { m_DrawState = draw; }
    const PyroFileData& getData() const { return m_Data; }
    PyroGraphics::IDevice* getDevice() const { return m_Device; }

    // The texture of a shape frame; null when it has none.
    PyroGraphics::ITexture* getFrameTexture(int shape, int frame) const;
    // The bitmap of a mesh bitmap; null when it has none.
    const PyroGraphics::CBitmap* getMeshBitmap(int index) const;
    // The vertex buffer of a mesh node (three MeshVertex per face); null when it has none.
    PyroGraphics::IVertexBuffer2* getMeshVertexBuffer(int node) const;

private:
    PyroFile(PyroGraphics::IDevice* device) : m_Device(device) {}
    static std::unique_ptr<PyroFile> read(const uint8_t* data, size_t size, PyroGraphics::IDevice* device,
                                          const std::string& trailingBytesText);
    void createMeshBuffers(const Mesh& mesh);

    PyroFileData m_Data;
    PyroGraphics::IDevice* m_Device;
    ImageDecoder m_Decoder;
    std::shared_ptr<PyroDrawState> m_DrawState;
    uint32_t m_NextSeed = 1;
    std::vector<std::unique_ptr<PyroGraphics::IVertexBuffer2>> m_MeshBuffers;
    std::vector<std::vector<std::unique_ptr<PyroGraphics::ITexture>>> m_FrameTextures;
    std::vector<std::unique_ptr<PyroGraphics::CBitmap>> m_MeshBitmaps;
    // The pixels the mesh bitmaps point at.
    std::vector<std::vector<uint32_t>> m_MeshBitmapPixels;
};

} // namespace PyroParticles
