#pragma once

#include <cstdint>
#include <memory>

// The graphics device the particle layer draws through, and the objects it makes on it. The
// engine supplies the device (VQ2::ParticleDevice); the particle layer only ever talks to these
// interfaces. Answers are ints: negative is a failure, 0 and 1 are not.
namespace PyroParticles {
namespace PyroGraphics {

class IDeviceObject {
public:
    virtual ~IDeviceObject() = default;
    // Give up and take back device memory around a lost device; 0 when nothing was to be done.
    virtual int releaseDeviceResources() = 0;
    virtual int restoreDeviceResources() = 0;
};

// A block of vertices that the particle layer fills and hands to renderPrimitives.
class IVertexBuffer2 : public IDeviceObject {
public:
    // Copies byteCount bytes from source to byteOffset of the block; discard says the rest of the
    // block is no longer needed. 0 when copied, negative when the range lies outside the block.
    virtual int copy(const void* source, uint32_t byteOffset, uint32_t byteCount, bool discard) = 0;
};

class IIndexBuffer : public IDeviceObject {
public:
    virtual int lock() = 0;
    virtual int unlock() = 0;
    virtual uint16_t* getIndices() = 0;
};

// An image the device can draw particles with.
class ITexture : public IDeviceObject {};

// Pixels handed to the device: 32 bits each, red in the lowest byte and alpha in the highest
// (0xAABBGGRR), rows of width pixels one after the other. The record does not own the pixels.
struct CBitmap {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    uint32_t format = 0;
};

// 0xAABBGGRR to 0xAARRGGBB and back: the lowest and third bytes change places.
inline uint32_t swapRedBlue(uint32_t pixel)
{
    return (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
}

// Vertex of the particle vertex buffers as renderPrimitives reads them (28 bytes).
struct ParticleVertex {
    float x, y, z;
    uint32_t unused;
    // 0xAABBGGRR.
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 28, "particle vertices are 28 bytes");

// Vertex of the mesh vertex buffers (24 bytes): three per face.
struct MeshVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 24, "mesh vertices are 24 bytes");

// Blend kinds and factors that the particle layer requests per layer.
enum BlendKind { kBlendKindMultiply = 1, kBlendKindCopy = 2, kBlendKindAdditive = 4 };
enum BlendFactor { kBlendFactorZero = 0, kBlendFactorOne = 1, kBlendFactorAlpha = 5 };

// Vertex formats of the buffers the particle layer asks for.
constexpr uint32_t kParticleVertexFormat = 0x1000D;
constexpr uint32_t kMeshVertexFormat = 0x10009;

class IDevice {
public:
    virtual ~IDevice() = default;

    // State 0 switches alpha blending on (value != 0) or off.
    virtual int setBlending(int state, int value) = 0;
    virtual int setBlendMode(int kind, int factor) = 0;
    // Texture-stage set-up of a fixed-function device; the engine's device keeps its own.
    virtual int setTextureStage(int stage, int colorOperation, int colorArgument1, int colorArgument2,
                                int alphaOperation) = 0;
    // 1 made, 0 for a count of 0.
    virtual int createVertexBuffer(std::unique_ptr<IVertexBuffer2>& out, int vertexCount, int vertexSize,
                                   uint32_t format, uint32_t flags) = 0;
    virtual int createIndexBuffer(std::unique_ptr<IIndexBuffer>& out, int indexCount, uint32_t format,
                                  uint32_t flags) = 0;
    // 1 made, 0 when the image cannot be placed (drawn untextured then).
    virtual int createTexture(std::unique_ptr<ITexture>& out, const CBitmap* bitmap, uint32_t flags) = 0;
    // A record of the four values; out stays empty when memory runs out.
    virtual int createBitmap(std::unique_ptr<CBitmap>& out, uint32_t* pixels, int width, int height,
                             uint32_t format) = 0;
    virtual int setCullMode(int mode) = 0;
    // 1 bound, 0 when there is nothing to draw into.
    virtual int setTexture(int stage, ITexture* texture) = 0;
    virtual int setViewport(int x, int y, int width, int height) = 0;
    // Draws quadCount quads of four ParticleVertex each from the start of the buffer; 0 when
    // they could not be drawn this time.
    virtual int renderPrimitives(IVertexBuffer2* vertices, int firstQuad, int quadCount, int flags) = 0;
    virtual int flush() = 0;
};

} // namespace PyroGraphics
} // namespace PyroParticles
