#pragma once

#include "render/ImageData.h"
#include "render/Renderer.h"
#include "render/VertexBuffer.h"
#include "render/iRenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VQ2 {

class RecordingRenderer;

// A target of the recording renderer: counts its draw passes.
class RecordingTarget : public virtual iRenderTarget {
public:
    static std::shared_ptr<RecordingTarget> create(RecordingRenderer* renderer, int width, int height);

    void beginDraw() override { ++beginDraws; }
    void endDraw() override { ++endDraws; }
    void releaseSurface() override {}
    bool isReady() override { return ready; }
    std::shared_ptr<Graphics> createGraphics() override;

    int beginDraws = 0;
    int endDraws = 0;
    bool ready = true;

protected:
    explicit RecordingTarget(RecordingRenderer* renderer) : m_Renderer(renderer) {}

    std::weak_ptr<iRenderTarget> m_Self;
    RecordingRenderer* m_Renderer;
};

// A render-target image of the recording renderer: pixels in memory, passes counted.
class RecordingImageTarget : public RecordingTarget, public MemoryImageData {
public:
    static std::shared_ptr<RecordingImageTarget> create(RecordingRenderer* renderer, const std::string& name, int width,
                                                        int height, int textureWidth, int textureHeight);

private:
    RecordingImageTarget(RecordingRenderer* renderer, const std::string& name, int width, int height, int textureWidth,
                         int textureHeight);
};

// A renderer without a device that records what would be drawn: every batch with its vertices
// and indices, clears, frames and state changes. Sprites, labels and nodes are tested on it
// without a display.
class RecordingRenderer : public Renderer {
public:
    struct Draw {
        int kind = 0;
        int primitive = 0;
        std::shared_ptr<ImageData> texture;
        int blendMode = 0;
        bool blending = true;
        Color color;
        // The target the draw went into.
        std::shared_ptr<iRenderTarget> target;
        int vertexStart = 0;
        int indexStart = 0;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };

    RecordingRenderer(ImageManager* imageManager = nullptr, GameWindow* window = nullptr, int windowWidth = 800,
                      int windowHeight = 600);
    ~RecordingRenderer() override;

    int createDevice() override;
    int resetDevice() override;
    void setViewSize(float width, float height) override;
    void resetViewSize() override;
    void beginFrame() override { ++beginFrames; }
    bool endFrame() override;
    void present() override { ++presents; }
    void reset() override { resetDevice(); }
    bool isDeviceLost() override { return deviceLost; }
    void testDeviceLost() override {}
    void setDeviceLost() override { deviceLost = true; }
    void setBlendMode(int) override {}
    void setBlending(bool) override {}
    void clear(const Color&, int) override {}
    void drawBatch(const BatchEntry& entry) override;
    std::shared_ptr<ImageData> createImageData(const std::string& name, int width, int height, bool clear) override;
    std::shared_ptr<ImageData> createRenderTarget(const std::string& name, int width, int height, bool hasAlpha,
                                                  bool clear) override;
    std::shared_ptr<ImageData> getBackBuffer() override { return nullptr; }
    void updateCursor() override { ++cursorUpdates; }
    void updateViewport() override { resetViewSize(); }

    // Forgets what was recorded.
    void clearRecords();

    std::vector<Draw> draws;
    int beginFrames = 0;
    int endFrames = 0;
    int presents = 0;
    int commits = 0;
    // The vertices each commit told of, as (first, count), in order.
    std::vector<std::pair<int, int>> committed;
    int resets = 0;
    int cursorUpdates = 0;
    // The view size of the frames, in order of setting.
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    bool deviceLost = false;
    // Makes endFrame report failure, as a device that went away would.
    bool failEndFrame = false;
    int windowWidth;
    int windowHeight;

protected:
    void doCommitVertices(const BatchEntry& entry) override;
};

} // namespace VQ2
