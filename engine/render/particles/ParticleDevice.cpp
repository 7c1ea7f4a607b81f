/*
 * Translates the particle layer's device calls into the engine's drawing state, atlas frames and
 * batches. createTexture packs a bitmap into a shared atlas and hands back an object that refers
 * to its frame only weakly, so it is the atlas list that keeps a packed image alive. A draw needs
 * setGraphics first, then the blend state and setTexture, and renderPrimitives reads what these
 * left behind. The atlas list is read and changed under the atlas guard; the context, the current
 * frame and the counters are not guarded.
 */
#include "render/particles/ParticleDevice.h"

#include "core/Mutex.h"
#include "core/MutexLock.h"
#include "geometry/Quad.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "render/VertexBuffer.h"
#include "render/particles/ParticleImageData.h"
#include "render/particles/ParticleIndexBuffer.h"
#include "render/particles/ParticleVertexBuffer.h"

#include <cstring>
#include <new>

namespace VQ2 {

using namespace PyroParticles::PyroGraphics;

namespace {

// Two pixels between frames; the padding copies each frame's edge into the first of them.
constexpr int kGap = 2;

} // namespace

ParticleDevice::ParticleDevice(Renderer* renderer) : m_Renderer(renderer), m_AtlasGuard(Mutex::create(kAtlasGuardName))
{
}

ParticleDevice::~ParticleDevice()
{
    // Images that outlive the device find their weak reference to it expired, and so never reach
    // removeAtlasFrame.
    MutexLock guard(m_AtlasGuard.get());
    m_Atlases.clear();
    guard.unlock();
    m_CurrentFrame.reset();
    m_Graphics.reset();
}

int ParticleDevice::blendModeFor(int kind, int factor)
{
    // An additive request with another factor ends here as normal blending, the same result as for
    // a pair that matches none of the cases below.
    if (kind == kBlendKindAdditive)
        return factor == kBlendFactorOne ? kBlendAdditive : kBlendNormal;
    if (kind == kBlendKindMultiply && factor == kBlendFactorOne)
        return kBlendMultiply;
    if (kind == kBlendKindMultiply && factor == kBlendFactorZero)
        return kBlendCopyColor;
    if (kind == kBlendKindCopy && factor == kBlendFactorZero)
        return kBlendCopy;
    return kBlendNormal;
}

int ParticleDevice::setBlending(int state, int value)
{
    // Only state 0 has an engine counterpart; other states are accepted and ignored, as are calls
    // outside a render.
    if (state == 0 && m_Graphics) {
        const bool on = value != 0;
        if (m_Graphics->hasRenderFlag(kUseAlpha) != on)
            m_Graphics->setRenderFlag(kUseAlpha, on);
    }
    return 1;
}

int ParticleDevice::setBlendMode(int kind, int factor)
{
    if (m_Graphics)
        m_Graphics->setBlendMode(blendModeFor(kind, factor));
    return 1;
}

int ParticleDevice::createVertexBuffer(std::unique_ptr<IVertexBuffer2>& out, int vertexCount, int vertexSize, uint32_t,
                                       uint32_t)
{
    out.reset();
    // The output is already empty here, so a refused request leaves no old buffer behind. The
    // sizes are checked while signed, because a negative count would turn into a huge size_t
    // below.
    if (vertexCount <= 0 || vertexSize <= 0)
        return 0;
    auto buffer = std::make_unique<ParticleVertexBuffer>(size_t(vertexCount) * size_t(vertexSize));
    // The block is allocated without throwing, so a lack of memory shows up as a null block.
    if (!buffer->getBlock())
        return 0;
    out = std::move(buffer);
    return 1;
}

int ParticleDevice::createIndexBuffer(std::unique_ptr<IIndexBuffer>& out, int indexCount, uint32_t, uint32_t)
{
    out.reset();
    if (indexCount <= 0)
        return 0;
    auto buffer = std::make_unique<ParticleIndexBuffer>(size_t(indexCount));
    if (!buffer->getIndices())
        return 0;
    out = std::move(buffer);
    return 1;
}

int ParticleDevice::createBitmap(std::unique_ptr<CBitmap>& out, uint32_t* pixels, int width, int height,
                                 uint32_t format)
{
    out.reset(new (std::nothrow) CBitmap{pixels, width, height, format});
    return 1;
}

// Tries the spot right of the frame added last, or the left edge when that is too narrow, then
// moves down past every frame in the way. After a 100 x 50 frame at (1, 1), a 60 x 60 image gets x
// = 1 + 100 + 2 = 103 and y = 1. If a later frame ends too near the right edge, x returns to 1 and
// the first frame pushes y to 1 + 50 + 2 = 53.
bool ParticleDevice::findPlace(const Image& atlas, int w, int h, int& x, int& y)
{
    if (atlas.frames.empty())
        return false;
    const ImageFrame& last = *atlas.frames.back();
    const ImageData& data = *last.imageData;
    x = last.rect.x + last.rect.width + kGap;
    if (x + w + 1 > data.width)
        x = 1;
    y = 1;
    // y ends as the lowest bottom edge among the overlapping frames, whatever their order, so a
    // hole above a remaining frame is not reused.
    for (const auto& frame : atlas.frames) {
        const Rectangle_t<int>& r = frame->rect;
        if (r.x + r.width + kGap > x && r.x - kGap < x + w && r.y + r.height + kGap > y)
            y = r.y + r.height + kGap;
    }
    return y + h + 1 <= data.height;
}

int ParticleDevice::createTexture(std::unique_ptr<ITexture>& out, const CBitmap* bitmap, uint32_t)
{
    // Emptied before the guard is taken: destroying an old particle image calls removeAtlasFrame,
    // which takes the same guard.
    out.reset();
    if (!bitmap || !bitmap->pixels)
        return 0;
    const int w = bitmap->width, h = bitmap->height;
    // The largest side is 1022: placed at 1 it covers pixels 1 to 1022 and leaves a one-pixel
    // border on both sides.
    if (!(w > 0 && w + kGap <= kAtlasSize && h > 0 && h + kGap <= kAtlasSize))
        return 0;

    // Held until the return, so that choosing a place, adding the frame and writing its pixels are
    // one step; otherwise two threads could choose the same place.
    MutexLock guard(m_AtlasGuard.get());
    std::shared_ptr<Image> atlas;
    std::shared_ptr<ImageData> data;
    int x = 1, y = 1;
    for (const std::shared_ptr<Image>& candidate : m_Atlases) {
        if (findPlace(*candidate, w, h, x, y)) {
            atlas = candidate;
            data = candidate->frames.back()->imageData;
            break;
        }
    }
    if (!atlas) {
        if (!m_Renderer)
            return 0;
        data = m_Renderer->createImageData(kAtlasName, kAtlasSize, kAtlasSize, false);
        if (!data)
            return 0;
        data->pixelGuard = m_AtlasGuard;
        atlas = std::make_shared<Image>(std::vector<Image::FramePtr>());
        m_Atlases.push_back(atlas);
        // findPlace writes x and y even when it fails, so they are set again for the new atlas.
        x = y = 1;
    }
    auto frame = std::make_shared<ImageFrame>(0.0f, 0.0f, Rectangle_t<int>(x, y, w, h), data);
    // The atlas must own the frame before the particle image is made, since that image keeps only
    // a weak reference.
    atlas->frames.push_back(frame);
    out = std::make_unique<ParticleImageData>(frame, sharedFromThis<ParticleDevice>(), *bitmap);
    return 1;
}

void ParticleDevice::removeAtlasFrame(const ImageFrame* frame)
{
    MutexLock guard(m_AtlasGuard.get());
    for (auto atlas = m_Atlases.begin(); atlas != m_Atlases.end(); ++atlas) {
        std::vector<Image::FramePtr>& frames = (*atlas)->frames;
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            if (it->get() != frame)
                continue;
            frames.erase(it);
            if (frames.empty())
                m_Atlases.erase(atlas);
            // The erasures invalidate the iterators of both loops, so the search has to stop here.
            return;
        }
    }
}

std::vector<std::shared_ptr<Image>> ParticleDevice::getAtlases() const
{
    MutexLock guard(m_AtlasGuard.get());
    return m_Atlases;
}

int ParticleDevice::setTexture(int, ITexture* texture)
{
    if (!m_Graphics)
        return 0;
    // A null texture, one of another class, or one whose frame is gone switches to drawing plain
    // colour.
    auto* image = dynamic_cast<ParticleImageData*>(texture);
    m_CurrentFrame = image ? image->getFrame() : nullptr;
    m_Graphics->setImageFrame(m_CurrentFrame);
    m_Graphics->setDrawMode(m_CurrentFrame ? kDrawImage : kDrawColor);
    return 1;
}

int ParticleDevice::renderPrimitives(IVertexBuffer2* vertices, int, int quadCount, int)
{
    if (quadCount <= 0)
        return 1;
    auto* source = dynamic_cast<ParticleVertexBuffer*>(vertices);
    if (!m_Graphics || !source)
        return 0;
    Graphics& g = *m_Graphics;
    // Never more quads than the block holds.
    size_t n = size_t(quadCount);
    // A quad takes four vertices; the division drops an incomplete last quad.
    const size_t held = source->getByteSize() / (4 * sizeof(ParticleVertex));
    if (n > held)
        n = held;
    const Color color = g.getCurrentColor();
    if (n == 0 || color.a == 0.0f)
        return 1;
    const ImageFrame* frame = m_CurrentFrame.get();
    if (!frame && g.getDrawMode() == kDrawImage)
        return 1;

    // A translucent context colour always blends. With an opaque one, normal and copy-colour modes
    // blend only for a picture with alpha, buffer mode never does, and the other modes follow the
    // flag that setBlending sets.
    bool blending;
    if (color.a < 1.0f)
        blending = true;
    else if (g.getBlendMode() == kBlendNormal || g.getBlendMode() == kBlendCopyColor)
        blending = frame && frame->imageData && frame->imageData->hasAlpha;
    else if (g.getBlendMode() == kBlendBuffer)
        blending = false;
    else
        blending = g.hasRenderFlag(kUseAlpha);

    // Particle coordinates run over the frame, not the atlas: with u0 = 0.25 and du = 0.125, an
    // input of 0.5 becomes 0.3125.
    float u0 = 0.0f, v0 = 0.0f, du = 1.0f, dv = 1.0f;
    if (frame) {
        u0 = frame->u;
        v0 = frame->v;
        du = frame->du;
        dv = frame->dv;
    }
    Matrix3x3 m;
    const bool transform = g.applyFrameTransform(m);
    // White skips the multiplication, which would darken slightly: 255 * 255 >> 8 is 254.
    const bool modulate = color != Color::white;
    const uint32_t ca = color.packed >> 24, cr = (color.packed >> 16) & 0xFFu, cg = (color.packed >> 8) & 0xFFu,
                   cb = color.packed & 0xFFu;
    const uint8_t* block = source->getBlock();
    auto place = [&](size_t i, Vertex& v) {
        ParticleVertex in;
        // Copied out because the block is raw bytes, not an array of ParticleVertex objects.
        std::memcpy(&in, block + i * sizeof(ParticleVertex), sizeof(in));
        v.x = in.x;
        v.y = in.y;
        if (transform)
            m.apply(v.x, v.y);
        v.z = in.z;
        v.u = u0 + du * in.u;
        v.v = v0 + dv * in.v;
        if (modulate) {
            // Particle colours have red in the lowest byte, the engine's have blue there. Opaque
            // red 0xFF0000FF under the context colour 0x80FFFFFF becomes 0x7FFE0000.
            const uint32_t s = in.color;
            const uint32_t a = ((s >> 24) * ca) >> 8, r = ((s & 0xFFu) * cr) >> 8, gr = (((s >> 8) & 0xFFu) * cg) >> 8,
                           b = (((s >> 16) & 0xFFu) * cb) >> 8;
            v.color = a << 24 | r << 16 | gr << 8 | b;
        } else {
            v.color = swapRedBlue(in.color);
        }
    };

    // Under a node that clips what it draws (a dialog's card, a window in a picture) every particle
    // is cut to the clip region, as a sprite is: nothing of it shows beyond.
    if (g.getClipDepth() > 1) {
        for (size_t i = 0; i < n; ++i) {
            Quad quad;
            for (size_t k = 0; k < 4; ++k) {
                Vertex v;
                place(4 * i + k, v);
                QuadCorner& corner = quad.vertex[k];
                // The context takes half a pixel off the corners it writes; particles' are exact.
                corner.x = v.x + 0.5f;
                corner.y = v.y + 0.5f;
                corner.u = v.u;
                corner.v = v.v;
                Color color;
                color.setARGB(v.color);
                quad.setCornerColor(int(k), color);
            }
            // The corners were written directly, so values derived from them are marked out of
            // date.
            quad.boundsDirty = quad.rectangleDirty = quad.convexDirty = true;
            g.drawClippedQuad(quad, frame, blending);
        }
        m_DrawnQuads += long(n);
        return 1;
    }

    BatchEntry* entry = g.newBatchEntry(static_cast<int>(4 * n), static_cast<int>(6 * n));
    // Without room the whole draw is dropped and counted, not shortened.
    if (!entry || !entry->vertexBuffer || !entry->indexBuffer) {
        ++m_DroppedBatches;
        return 0;
    }
    entry->texture.reset();
    if (frame)
        entry->texture = frame->imageData;
    entry->kind = kBatchTriangles;
    entry->primitive = kPrimitiveList;
    entry->blendMode = g.getBlendMode();
    entry->blending = blending;

    uint16_t* indices = g.getIndexData(*entry);
    for (size_t i = 0; i < n; ++i) {
        // Indices count from the start of the vertex buffer and must fit 16 bits. With vertexStart
        // 100, the second quad has b = 104 and gives the triangles 104, 105, 106 and 104, 106,
        // 107.
        const uint16_t b = static_cast<uint16_t>(entry->vertexStart + 4 * i);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::memcpy(indices + 6 * i, quad, sizeof(quad));
    }
    Vertex* out = entry->vertexBuffer->getVertices() + entry->vertexStart;
    for (size_t i = 0; i < 4 * n; ++i)
        place(i, out[i]);
    // Committed last, once the entry's state, indices and vertices are all written.
    g.getRenderer()->commitVertices(*entry);
    m_DrawnQuads += long(n);
    return 1;
}

} // namespace VQ2
