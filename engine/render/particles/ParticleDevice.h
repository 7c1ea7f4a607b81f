#pragma once

#include "core/BaseObject.h"
#include "render/particles/PyroGraphics.h"

#include <memory>
#include <vector>

namespace VQ2 {

class Graphics;
class Image;
class ImageFrame;
class Mutex;
class Renderer;

// The graphics device the particle layer draws through, on the engine: its vertex and index
// buffers are plain memory, its images are frames packed into shared 1024 x 1024 atlases named
// "Pyro texture", its blend requests become the engine's blend modes, and each of its draws
// becomes one batch entry of the drawing context set around an emitter's render.
//
// Images may be packed on the resource loader's thread while the main thread draws: the atlas
// list and every atlas's pixels are guarded by one lock, which the back-end also holds while it
// uploads an atlas (the image data's pixelGuard).
class ParticleDevice : public BaseObject, public PyroParticles::PyroGraphics::IDevice {
public:
    static constexpr int kAtlasSize = 1024;
    static constexpr const char* kAtlasName = "Pyro texture";
    static constexpr const char* kAtlasGuardName = "ParticleDevice::m_AtlasGuard";

    // The renderer may be absent: no image can then be placed. Held by shared pointer, since it
    // hands its images a weak reference to itself.
    explicit ParticleDevice(Renderer* renderer);
    ~ParticleDevice() override;

    int setBlending(int state, int value) override;
    int setBlendMode(int kind, int factor) override;
    int setTextureStage(int, int, int, int, int) override { return 1; }
    int createVertexBuffer(std::unique_ptr<PyroParticles::PyroGraphics::IVertexBuffer2>& out, int vertexCount,
                           int vertexSize, uint32_t format, uint32_t flags) override;
    int createIndexBuffer(std::unique_ptr<PyroParticles::PyroGraphics::IIndexBuffer>& out, int indexCount,
                          uint32_t format, uint32_t flags) override;
    int createTexture(std::unique_ptr<PyroParticles::PyroGraphics::ITexture>& out,
                      const PyroParticles::PyroGraphics::CBitmap* bitmap, uint32_t flags) override;
    int createBitmap(std::unique_ptr<PyroParticles::PyroGraphics::CBitmap>& out, uint32_t* pixels, int width,
                     int height, uint32_t format) override;
    int setCullMode(int) override { return 1; }
    int setTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    int setViewport(int, int, int, int) override { return 1; }
    int renderPrimitives(PyroParticles::PyroGraphics::IVertexBuffer2* vertices, int firstQuad, int quadCount,
                         int flags) override;
    int flush() override { return 1; }

    // The context the next emitter render draws into; empty outside a render.
    void setGraphics(const std::shared_ptr<Graphics>& graphics) { m_Graphics = graphics; }
    const std::shared_ptr<Graphics>& getGraphics() const { return m_Graphics; }
    const std::shared_ptr<ImageFrame>& getCurrentFrame() const { return m_CurrentFrame; }

    // Takes the first frame that is this one out of its atlas; an atlas left without frames
    // leaves the list.
    void removeAtlasFrame(const ImageFrame* frame);
    // The atlases, oldest first (a copy taken under the lock).
    std::vector<std::shared_ptr<Image>> getAtlases() const;
    const std::shared_ptr<Mutex>& getAtlasGuard() const { return m_AtlasGuard; }

    // The engine blend mode for a blend kind and factor.
    static int blendModeFor(int kind, int factor);

    // Quads written into the renderer's buffers, and draws refused for lack of room in them,
    // since the device was made (main thread only).
    long getDrawnQuads() const { return m_DrawnQuads; }
    long getDroppedBatches() const { return m_DroppedBatches; }

private:
    // Where a w x h image goes in this atlas, below the frames its column would overlap and two
    // pixels apart from them; false when it does not fit.
    static bool findPlace(const Image& atlas, int w, int h, int& x, int& y);

    Renderer* m_Renderer;
    std::shared_ptr<Graphics> m_Graphics;
    std::shared_ptr<ImageFrame> m_CurrentFrame;
    std::vector<std::shared_ptr<Image>> m_Atlases;
    std::shared_ptr<Mutex> m_AtlasGuard;
    long m_DrawnQuads = 0;
    long m_DroppedBatches = 0;
};

} // namespace VQ2
