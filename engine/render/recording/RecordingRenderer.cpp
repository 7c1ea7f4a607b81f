/*
 * Stands in for a device back-end by copying what it is asked to draw into plain records and
 * counters that can be read afterwards. createDevice makes the memory buffers, the window target
 * and the first view size. drawBatch and doCommitVertices then append to their lists until
 * clearRecords empties them. Targets are made through their create functions, which give each a
 * weak pointer to itself for createGraphics to use.
 */
#include "render/recording/RecordingRenderer.h"

#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/opengl/IndexBufferOpenGL.h"
#include "render/opengl/VertexBufferOpenGL.h"

#include <new>

namespace VQ2 {

std::shared_ptr<RecordingTarget> RecordingTarget::create(RecordingRenderer* renderer, int w, int h)
{
    std::shared_ptr<RecordingTarget> target(new RecordingTarget(renderer));
    target->width = w;
    target->height = h;
    // Held weakly, since a shared pointer to itself would keep the target alive forever.
    target->m_Self = target;
    return target;
}

std::shared_ptr<Graphics> RecordingTarget::createGraphics()
{
    return std::make_shared<Graphics>(m_Renderer, m_Self.lock());
}

std::shared_ptr<RecordingImageTarget> RecordingImageTarget::create(RecordingRenderer* renderer, const std::string& name,
                                                                   int w, int h, int textureWidth, int textureHeight)
{
    std::shared_ptr<RecordingImageTarget> target(
        new RecordingImageTarget(renderer, name, w, h, textureWidth, textureHeight));
    target->m_Self = target;
    return target;
}

RecordingImageTarget::RecordingImageTarget(RecordingRenderer* renderer, const std::string& imageName, int w, int h,
                                           int textureWidth, int textureHeight)
    : RecordingTarget(renderer), MemoryImageData(nullptr, imageName, w, h, textureWidth, textureHeight, false)
{
    // The target side takes the texture's size while the image side was given w and h, so the two
    // can differ; the qualifier names which base's fields are set.
    iRenderTarget::width = textureWidth;
    iRenderTarget::height = textureHeight;
}

RecordingRenderer::RecordingRenderer(ImageManager* manager, GameWindow* gameWindow, int width, int height)
    : Renderer(manager, gameWindow), windowWidth(width), windowHeight(height)
{
    vertexCommits = true;
}

RecordingRenderer::~RecordingRenderer() = default;

int RecordingRenderer::createDevice()
{
    // The plain memory buffers of the OpenGL back-end; they make no device call.
    vertexBuffer = std::make_shared<VertexBufferOpenGL>(vertexCount);
    // Six indices for every four vertices, as a quad of two triangles needs: 1000 vertices get
    // 1500 indices.
    indexBuffer = std::make_shared<IndexBufferOpenGL>(vertexCount * 3 / 2);
    // Each side falls back by itself to the constructor's size when the window reports zero or
    // less.
    const int w = getWindowWidth() > 0 ? getWindowWidth() : windowWidth;
    const int h = getWindowHeight() > 0 ? getWindowHeight() : windowHeight;
    setWindowTarget(RecordingTarget::create(this, w, h));
    resetViewSize();
    deviceReady = true;
    return 0;
}

int RecordingRenderer::resetDevice()
{
    ++resets;
    deviceLost = false;
    return 0;
}

void RecordingRenderer::setViewSize(float width, float height)
{
    viewWidth = width;
    viewHeight = height;
}

void RecordingRenderer::resetViewSize()
{
    // The window's projection, like a device back-end's.
    viewWidth = static_cast<float>(getWindowWidth() > 0 ? getWindowWidth() : windowWidth);
    viewHeight = static_cast<float>(getWindowHeight() > 0 ? getWindowHeight() : windowHeight);
}

bool RecordingRenderer::endFrame()
{
    ++endFrames;
    // A failing frame is counted too, and the flag stays set until the caller clears it.
    return !failEndFrame;
}

void RecordingRenderer::drawBatch(const BatchEntry& entry)
{
    Draw draw;
    draw.kind = entry.kind;
    draw.primitive = entry.primitive;
    draw.texture = entry.texture;
    draw.blendMode = entry.blendMode;
    draw.blending = entry.blending;
    draw.color = entry.color;
    draw.target = renderTarget;
    draw.vertexStart = entry.vertexStart;
    draw.indexStart = entry.indexStart;
    // The cast gives null for a missing buffer or one of another type, and the draw is then
    // recorded without vertices. Copying keeps the record independent of later writes to the
    // buffer: start 8 and count 4 copy vertices 8 to 11.
    if (auto* vertices = dynamic_cast<VertexBufferOpenGL*>(entry.vertexBuffer)) {
        if (vertices->memory() && entry.vertexCount > 0)
            draw.vertices.assign(vertices->memory() + entry.vertexStart,
                                 vertices->memory() + entry.vertexStart + entry.vertexCount);
    }
    // Index values are copied as they stand, not rebased to the copied vertices.
    if (auto* indices = dynamic_cast<IndexBufferOpenGL*>(entry.indexBuffer)) {
        if (indices->memory() && entry.indexCount > 0)
            draw.indices.assign(indices->memory() + entry.indexStart,
                                indices->memory() + entry.indexStart + entry.indexCount);
    }
    draws.push_back(std::move(draw));
}

std::shared_ptr<ImageData> RecordingRenderer::createImageData(const std::string& name, int width, int height,
                                                              bool clear)
{
    int textureWidth, textureHeight;
    if (!textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    std::shared_ptr<MemoryImageData> image;
    try {
        image = std::make_shared<MemoryImageData>(imageManager, name, width, height, textureWidth, textureHeight, true);
    } catch (const std::bad_alloc&) {
        // Running out of memory here is reported as null, the same as a size that textureSizeFor
        // refuses.
        return nullptr;
    }
    if (clear)
        image->clearTransparent();
    return image;
}

std::shared_ptr<ImageData> RecordingRenderer::createRenderTarget(const std::string& name, int width, int height,
                                                                 bool hasAlpha, bool clear)
{
    int textureWidth, textureHeight;
    if (!textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    auto target = RecordingImageTarget::create(this, name, width, height, textureWidth, textureHeight);
    target->hasAlpha = hasAlpha;
    if (clear)
        target->clearTransparent();
    return target;
}

// The loss and failure flags, the view size and the pass counts kept by the targets survive this;
// the draws let go of their textures and targets.
void RecordingRenderer::clearRecords()
{
    draws.clear();
    committed.clear();
    beginFrames = endFrames = presents = commits = resets = cursorUpdates = 0;
}

void RecordingRenderer::doCommitVertices(const BatchEntry& entry)
{
    ++commits;
    committed.emplace_back(entry.vertexStart, entry.vertexCount);
}

} // namespace VQ2
