/*
 * Turns draw calls into vertices, indices and batch entries in the renderer's shared buffers and
 * hands them over when the frame ends. begin locks the buffers for the outermost context and sizes
 * the root clip. A draw then combines the settings with the tops of the transform, colour and clip
 * stacks, and writes its corners either straight into the buffers or through a scratch quad that
 * may be clipped first. finish unlocks, lets flush merge neighbouring entries into single draws,
 * and releases the textures. Nested contexts append to the same buffers, so one begun inside
 * another has to end before it.
 */
#include "render/Graphics.h"

#include "render/Clipping.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "render/VertexBuffer.h"
#include "render/iRenderTarget.h"

#include <algorithm>
#include <cmath>

namespace VQ2 {

namespace {

// Contexts between begin and end; process-wide, used on the rendering thread only.
std::vector<Graphics*>& activeContexts()
{
    static std::vector<Graphics*> contexts;
    return contexts;
}

constexpr size_t kInitialBatchSize = 20;
// How far the root region reaches past the root clip on every side. A quad that sticks out over
// the edge by less than this counts as inside and goes out whole, without any clipping work.
constexpr float kRootMargin = 1024.0f;

bool graphicsHasArea(const RectangleF& r)
{
    return r.width > 0.0f && r.height > 0.0f;
}

void writeVertex(Vertex& out, const QuadVertex& in)
{
    // Every quad corner is written half a pixel up and to the left, so a corner at 10 is stored as
    // 9.5. The points of drawOutline are written without this shift.
    out.x = in.x - 0.5f;
    out.y = in.y - 0.5f;
    out.z = 0.0f;
    out.color = in.color.packed;
    out.u = in.u;
    out.v = in.v;
}

void writeVertex(Vertex& out, const QuadCorner& in)
{
    out.x = in.x - 0.5f;
    out.y = in.y - 0.5f;
    out.z = 0.0f;
    out.color = in.packed;
    out.u = in.u;
    out.v = in.v;
}

} // namespace

Graphics::Graphics(Renderer* renderer, std::shared_ptr<iRenderTarget> target)
    : m_Target(std::move(target)), m_Renderer(renderer), m_Batch(kInitialBatchSize)
{
    // The root region, still empty. begin fills it in through front(), and popClip leaves it in
    // place, so the stack has to hold it from the start.
    m_ClipStack.push_back(std::make_shared<Fans_t>());
}

Graphics::~Graphics()
{
    // A context dropped between begin and end ends what it began, without drawing: it leaves
    // the active stack, and the last one out unlocks the shared buffers for the next frame.
    std::vector<Graphics*>& active = activeContexts();
    // remove drops every entry of this context, whereas finish takes out just the latest one.
    const auto self = std::remove(active.begin(), active.end(), this);
    if (self == active.end())
        return;
    active.erase(self, active.end());
    if (active.empty() && m_Renderer)
        unlockBuffers();
}

size_t Graphics::activeCount()
{
    return activeContexts().size();
}

void Graphics::copyFrom(const GraphicsSettings& other)
{
    GraphicsSettings::copyFrom(other);
    setPosition(other.getTransformX(), other.getTransformY());
    takeBuiltTransform(other);
}

// Loads the sprite's settings with the place x, y and borrows its quad by plain pointer. The quad
// must stay alive until the drawing is done; begin and finish end the borrowing by going back to
// m_Quad.
void Graphics::setupFromSprite(const GraphicsSettings& sprite, Quad& quad, float x, float y)
{
    if (&sprite == this) {
        copyFrom(sprite);
        setPosition(x, y);
    } else if (sprite.isTransformDirty()) {
        // A sprite moved since its transform was last built, as a script moves many every frame:
        // the context builds its own, which is what it would build from the copy, and the sprite
        // is left to build its transform when something asks for it.
        copyUnbuiltFrom(sprite, x, y);
        m_X = x;
        m_Y = y;
    } else {
        // The common case in one pass: a built transform is the sprite's at the place it was
        // built, which is where copyFrom would have put the context.
        copyBuiltFrom(sprite, x, y);
        m_X = x;
        m_Y = y;
    }
    m_DrawnQuad = &quad;
}

void Graphics::reset()
{
    GraphicsSettings::reset();
    m_X = m_Y = 0.0f;
}

void Graphics::setQuad(const std::shared_ptr<Quad>& quad)
{
    m_Quad = quad;
    m_DrawnQuad = m_Quad.get();
    // The quad now belongs to the caller too, so the next setOwnQuad has to make a new one and not
    // overwrite these corners.
    m_OwnsQuad = false;
}

void Graphics::setOwnQuad(const RectangleF& rect)
{
    // A quad the context made itself is rewritten in place, which spares an allocation on each
    // call.
    if (m_OwnsQuad && m_Quad) {
        m_Quad->bounds = rect;
        m_Quad->rebuildFromBounds();
    } else {
        m_Quad = std::make_shared<Quad>(Quad::fromRect(rect));
        m_OwnsQuad = true;
    }
    m_DrawnQuad = m_Quad.get();
}

// ---- stacks ----

void Graphics::pushTransform(const Matrix3x3& m)
{
    if (m_TransformStack.empty())
        m_TransformStack.push_back(m);
    else
        m_TransformStack.push_back(m_TransformStack.back() * m);
}

void Graphics::pushTranslation(float x, float y)
{
    pushTransform(Matrix3x3(1.0f, 0.0f, x, 0.0f, 1.0f, y));
}

void Graphics::popTransform()
{
    if (!m_TransformStack.empty())
        m_TransformStack.pop_back();
}

void Graphics::pushColor(const Color& color)
{
    if (m_ColorStack.empty()) {
        m_ColorStack.push_back(color);
        return;
    }
    Color c = m_ColorStack.back();
    c.a *= color.a;
    c.r *= color.r;
    c.g *= color.g;
    c.b *= color.b;
    // Vertices are written from the packed value, so it has to be rebuilt whenever the components
    // change.
    c.updatePacked();
    m_ColorStack.push_back(c);
}

void Graphics::pushColorRGB(float r, float g, float b)
{
    // An entry is pushed even when the stack is empty, so that popColor pairs with this push just
    // as with pushColor.
    Color c = m_ColorStack.empty() ? Color() : m_ColorStack.back();
    c.r *= r;
    c.g *= g;
    c.b *= b;
    c.updatePacked();
    m_ColorStack.push_back(c);
}

void Graphics::pushAlpha(float factor)
{
    Color c = m_ColorStack.empty() ? Color() : m_ColorStack.back();
    c.a *= factor;
    c.updatePacked();
    m_ColorStack.push_back(c);
}

void Graphics::popColor()
{
    if (!m_ColorStack.empty())
        m_ColorStack.pop_back();
}

void Graphics::pushClipRect(const RectangleF& rect)
{
    Fans_t region;
    region.setRectangle(rect);
    pushClipShape(region);
}

// The shape is given in local coordinates and kept in target coordinates: the copy is mapped by
// the transform on top at this moment, and later pushes or pops of transforms do not move it. The
// caller's shape stays unchanged.
void Graphics::pushClipShape(const Fans_t& shape)
{
    auto region = std::make_shared<Fans_t>(shape);
    if (!m_TransformStack.empty())
        region->transform(m_TransformStack.back());
    // The first region above the root is stored as it is. From the second on, each is cut to the
    // one below, so the top holds the overlap of all pushed regions and drawing needs to look at
    // no other.
    if (m_ClipStack.size() > 1)
        *region = intersectRegions(*region, *m_ClipStack.back());
    m_ClipStack.push_back(std::move(region));
}

void Graphics::popClip()
{
    // The root region stays.
    if (m_ClipStack.size() > 1)
        m_ClipStack.pop_back();
}

// Needs a non-empty colour stack, since it reads the top unchecked. An own alpha of 0.5 under a
// top alpha of 0.5 gives 0.25, or 0.5 again when the node ignores its parents' alpha.
Color Graphics::colorUnderStack() const
{
    const Color& top = m_ColorStack.back();
    Color c(m_Color.a * top.a, m_Color.r * top.r, m_Color.g * top.g, m_Color.b * top.b);
    if (m_RenderFlags & kIgnoreParentsAlpha) {
        c.a = m_Color.a;
        c.updatePacked();
    }
    if (m_RenderFlags & kIgnoreParentsColor) {
        c.r = m_Color.r;
        c.g = m_Color.g;
        c.b = m_Color.b;
        c.updatePacked();
    }
    return c;
}

bool Graphics::applyFrameTransform(Matrix3x3& out)
{
    bool changed = false;
    if (!m_TransformStack.empty() && !(m_RenderFlags & kIgnoreParentsTransform)) {
        // Replaces what the caller passed in, so this has to come before the context's own
        // transform and the frame placement are added.
        out = m_TransformStack.back();
        changed = true;
    }
    // Without the virtual calls: nothing derives from the context.
    if (applyFrameTransformWith(out, m_TransformDirty ? GraphicsSettings::hasTransform() : m_HasTransform))
        changed = true;
    if (m_RenderFlags & kRoundPos) {
        // Rounds the place to the nearest whole number with halves going down: 2.6 becomes 3, 2.5
        // becomes 2 and -0.5 becomes -1. It comes last so that the sum of all translations is
        // rounded, not each part.
        out.m02 = std::ceil(out.m02 - 0.5f);
        out.m12 = std::ceil(out.m12 - 0.5f);
    }
    return changed;
}

bool Graphics::prepareQuad()
{
    if (!m_DrawnQuad) {
        m_WorkQuad.reset();
        return false;
    }
    // Works on a copy, because the drawn quad may be borrowed from a sprite and is needed
    // unchanged for the next draw.
    m_WorkQuad = *m_DrawnQuad;
    Matrix3x3 m;
    if (applyFrameTransform(m)) {
        // A matrix that only translates, the frequent case, moves the corners without the full
        // multiplication.
        if (m.m00 == 1.0f && m.m11 == 1.0f && m.m01 == 0.0f && m.m10 == 0.0f)
            m_WorkQuad.translate(m.m02, m.m12);
        else
            m_WorkQuad.transform(m);
    }
    return true;
}

// ---- frame ----

void Graphics::lockBuffers(int mode)
{
    if (VertexBuffer* vb = m_Renderer->getVertexBuffer()) {
        if (!vb->lock(mode))
            m_Renderer->setDeviceLost();
    }
    if (IndexBuffer* ib = m_Renderer->getIndexBuffer()) {
        if (!ib->lock(mode))
            m_Renderer->setDeviceLost();
    }
}

void Graphics::unlockBuffers()
{
    if (VertexBuffer* vb = m_Renderer->getVertexBuffer()) {
        if (!vb->unlock())
            m_Renderer->setDeviceLost();
    }
    if (IndexBuffer* ib = m_Renderer->getIndexBuffer()) {
        if (!ib->unlock())
            m_Renderer->setDeviceLost();
    }
}

bool Graphics::begin()
{
    std::vector<Graphics*>& active = activeContexts();
    // Only the outermost context starts the buffers afresh. A nested one goes on behind the
    // vertices already queued there.
    if (active.empty())
        lockBuffers(kLockWriteDiscard);
    m_BatchCount = 0;
    m_HoldersOf = kNoHolders;
    m_DrewEarly = false;
    active.push_back(this);
    // A quad borrowed in an earlier frame may be gone.
    m_DrawnQuad = m_Quad.get();

    float targetWidth = 0.0f, targetHeight = 0.0f;
    // For an image target the size is taken from the image data itself, for other targets from the
    // target.
    if (auto* image = dynamic_cast<ImageData*>(m_Target.get())) {
        targetWidth = static_cast<float>(image->width);
        targetHeight = static_cast<float>(image->height);
    } else if (m_Target) {
        targetWidth = static_cast<float>(m_Target->width);
        targetHeight = static_cast<float>(m_Target->height);
    }
    // The larger of target and window on each axis: a 256 by 256 target with a 1280 by 720 window
    // gets a root clip of 1280 by 720. Images wholly outside it are dropped before any clipping.
    m_RootClip = RectangleF(0.0f, 0.0f, std::max(targetWidth, static_cast<float>(m_Renderer->getWindowWidth())),
                            std::max(targetHeight, static_cast<float>(m_Renderer->getWindowHeight())));
    m_ClipStack.front()->setRectangle(RectangleF(m_RootClip.x - kRootMargin, m_RootClip.y - kRootMargin,
                                                 m_RootClip.width + 2 * kRootMargin,
                                                 m_RootClip.height + 2 * kRootMargin));
    return true;
}

bool Graphics::end()
{
    return finish(true);
}

// The presented picture can stand in for this frame only if the batch describes the frame
// completely. It must go to the window, come from the sole active context, have no part drawn
// early and gone from the batch, and start with a clear, so that nothing of the picture before
// shows through.
bool Graphics::canRepeatPresented() const
{
    const std::vector<Graphics*>& active = activeContexts();
    return m_Renderer->keepsPresentedPicture() && m_Target && m_Target == m_Renderer->getWindowTarget() &&
           active.size() == 1 && active.back() == this && !m_DrewEarly && m_BatchCount > 0 &&
           m_Batch[0].kind == kBatchClear;
}

bool Graphics::endPresented()
{
    if (!canRepeatPresented()) {
        m_Presented.forget();
        return finish(true);
    }
    // Has to run before finish, which empties the batch and releases its textures. When it answers
    // true the frame is ended without drawing and the picture already presented stays; the caller
    // then gets false, as for a frame that failed.
    if (m_Presented.record(m_Batch.data(), m_BatchCount, m_Renderer->presentedPictureStamp(),
                           m_Renderer->getWindowWidth(), m_Renderer->getWindowHeight())) {
        finish(false);
        m_Renderer->skipFrame();
        return false;
    }
    // The recording is kept only once its frame was really drawn. After a failure it is forgotten,
    // or a later equal frame would be skipped although its picture never appeared.
    const bool drawn = finish(true);
    if (drawn)
        m_Presented.keepRecorded();
    else
        m_Presented.forget();
    return drawn;
}

// Ends the recording, with or without drawing it. The buffers are unlocked first in either case,
// since the renderer draws from them, and are locked again below if an outer context is still
// recording.
bool Graphics::finish(bool draw)
{
    unlockBuffers();
    bool result = false;
    bool frameFailed = false;
    if (draw && m_BatchCount > 0 && m_Target && m_Target->isReady()) {
        m_Renderer->setRenderTarget(m_Target);
        m_Renderer->beginFrame();
        m_Target->beginDraw();
        flush();
        result = m_Renderer->endFrame();
        frameFailed = !result;
        if (result)
            m_Target->endDraw();
        noteTargetDrawn();
    }
    // Entries of a frame that was not drawn must not keep their textures alive.
    releaseTextures();
    m_BatchCount = 0;
    m_DrawnQuad = m_Quad.get();

    std::vector<Graphics*>& active = activeContexts();
    auto self = std::find(active.rbegin(), active.rend(), this);
    // The search runs from the back and finds the latest entry of this context; base() of the next
    // reverse iterator is the forward iterator to that same element.
    if (self != active.rend())
        active.erase(std::next(self).base());
    // An outer context goes on recording, so it gets its buffers locked again, normally without
    // discarding what it has queued. When none is left, the window becomes the render target
    // again.
    if (!active.empty())
        lockBuffers(frameFailed ? kLockWriteDiscard : kLockWrite);
    else
        m_Renderer->setRenderTarget(m_Renderer->getWindowTarget());
    return result;
}

// Reserves one batch entry with room for the given vertices and indices, or returns null when they
// do not fit, in which case callers leave the draw out. The entry pointer holds only until the
// next reservation, because growing the batch moves the entries.
BatchEntry* Graphics::newBatchEntry(int vertexCount, int indexCount)
{
    if (m_BatchCount >= m_Batch.size())
        m_Batch.resize(m_BatchCount + 100);
    BatchEntry& entry = m_Batch[m_BatchCount];
    VertexBuffer* vb = m_Renderer->getVertexBuffer();
    IndexBuffer* ib = m_Renderer->getIndexBuffer();
    void* const vbData = vb ? vb->getData() : nullptr;
    void* const ibData = ib ? ib->getData() : nullptr;
    const bool vbReady = vbData != nullptr;
    const bool ibReady = ibData != nullptr;
    bool refused = false;
    if (vertexCount > 0 && (!vbReady || vb->position + vertexCount > vb->capacity))
        refused = true;
    // Vertices may fill their buffer exactly, but indices must end below the capacity: at position
    // 594 of 600, six more are refused. placeQuad and canDrawQueuedFor use the same limits and
    // have to change together with these.
    if (indexCount > 0 && (!ibReady || ib->position + indexCount >= ib->capacity))
        refused = true;
    if (refused && vbReady && (indexCount == 0 || ibReady) && canDrawQueuedFor(vertexCount, indexCount)) {
        // Full: what is queued goes to the target now and the buffers fill again from the start,
        // so that every quad of the frame is drawn whatever the buffers hold.
        drawQueued();
        // Goes at most one level deep: drawQueued sets the batch count to 0, and with that
        // canDrawQueuedFor refuses a second round.
        return newBatchEntry(vertexCount, indexCount);
    }
    if (refused) {
        // The slot is emptied and m_BatchCount not raised, so the refused entry never reaches the
        // flush.
        entry.vertexStart = entry.vertexCount = entry.indexStart = entry.indexCount = 0;
        entry.vertexBuffer = nullptr;
        entry.indexBuffer = nullptr;
        return nullptr;
    }
    // These point to the start of the whole buffers, not of the entry; writers add the entry's
    // vertexStart or indexStart.
    m_EntryVertices = static_cast<Vertex*>(vbData);
    m_EntryIndices = static_cast<uint16_t*>(ibData);
    // Slots are reused from frame to frame, so an old mark has to go. fillEntry sets it again
    // where it applies.
    entry.joinsPrevious = false;
    if (vb) {
        entry.vertexStart = vb->position;
        entry.vertexCount = vertexCount;
        entry.vertexBuffer = vb;
        vb->position += vertexCount;
    } else {
        entry.vertexStart = entry.vertexCount = 0;
        entry.vertexBuffer = nullptr;
    }
    if (indexCount > 0) {
        entry.indexStart = ib->position;
        entry.indexCount = indexCount;
        entry.indexBuffer = ib;
        ib->position += indexCount;
    } else {
        entry.indexStart = entry.indexCount = 0;
        entry.indexBuffer = nullptr;
    }
    m_BatchCount += 1;
    return &entry;
}

bool Graphics::canDrawQueuedFor(int vertexCount, int indexCount) const
{
    // Only the innermost context may draw early, and only while no outer context has vertices
    // in the buffers that refilling them would overwrite.
    const std::vector<Graphics*>& active = activeContexts();
    if (m_BatchCount == 0 || active.empty() || active.back() != this || m_Renderer->isDeviceLost())
        return false;
    for (const Graphics* other : active) {
        if (other != this && other->m_BatchCount > 0)
            return false;
    }
    // A request larger than the empty buffers never fits.
    const VertexBuffer* vb = m_Renderer->getVertexBuffer();
    const IndexBuffer* ib = m_Renderer->getIndexBuffer();
    // The vertex buffer is used unchecked here: newBatchEntry asks only after it has found the
    // buffer and its data present.
    return vertexCount <= vb->capacity && (indexCount == 0 || (ib && indexCount < ib->capacity));
}

// Draws the queued part of the frame in the middle of recording and starts over with empty
// buffers. If the target is not ready, the queued entries are dropped undrawn, as in finish.
void Graphics::drawQueued()
{
    unlockBuffers();
    if (m_Target && m_Target->isReady()) {
        m_Renderer->setRenderTarget(m_Target);
        m_Renderer->beginFrame();
        m_Target->beginDraw();
        flush();
        if (m_Renderer->endFrame())
            m_Target->endDraw();
        noteTargetDrawn();
    }
    releaseTextures();
    m_BatchCount = 0;
    // From here on the batch holds only the rest of the frame, so canRepeatPresented must not take
    // it for the whole.
    m_DrewEarly = true;
    lockBuffers(kLockWriteDiscard);
}

void Graphics::noteTargetDrawn()
{
    // A render target's pixels are what its texture shows.
    if (auto* image = dynamic_cast<ImageData*>(m_Target.get()))
        image->noteContentChanged();
}

uint16_t* Graphics::getIndexData(const BatchEntry& entry) const
{
    if (!entry.indexBuffer || !entry.indexBuffer->getIndices())
        return nullptr;
    return entry.indexBuffer->getIndices() + entry.indexStart;
}

inline void Graphics::fillEntry(BatchEntry& entry, const ImageFrame* frame, bool blending) const
{
    ImageData* texture = frame ? frame->imageData.get() : nullptr;
    // An entry that the flush draws as part of the entry before it needs no count of its own on
    // the texture: the first entry of the run holds it to the end of the frame, and only first
    // entries reach the renderer.
    const bool joinsRun = texture && m_BatchCount >= 2 && &entry == &m_Batch[m_BatchCount - 1] &&
                          continuesRunAs(m_Batch[m_BatchCount - 2], entry, kBatchTriangles, kPrimitiveList, texture,
                                         m_BlendMode, blending);
    entry.blending = blending;
    entry.joinsPrevious = joinsRun;
    entry.blendMode = m_BlendMode;
    entry.kind = kBatchTriangles;
    entry.primitive = kPrimitiveList;
    if (joinsRun)
        entry.texture = std::shared_ptr<ImageData>(std::shared_ptr<ImageData>(), texture);
    else
        entry.texture = frame ? frame->imageData : nullptr;
}

// Finds room for 4 vertices and 6 indices in up to three steps: it grows the last entry, else
// takes the next free slot, else asks newBatchEntry, which can enlarge the batch or draw early.
// Ten sprites in a row with the same texture and blending thus end up as one entry of 40 vertices
// and 60 indices. False means there is no room and nothing was reserved.
[[gnu::always_inline]] inline bool Graphics::placeQuad(const ImageFrame* frame, bool blending, QuadPlace& place)
{
    VertexBuffer* vb = m_Renderer->getVertexBuffer();
    IndexBuffer* ib = m_Renderer->getIndexBuffer();
    void* const vbData = vb ? vb->getData() : nullptr;
    void* const ibData = ib ? ib->getData() : nullptr;
    if (vbData && ibData && vb->position + 4 <= vb->capacity && ib->position + 6 < ib->capacity) {
        m_EntryVertices = static_cast<Vertex*>(vbData);
        m_EntryIndices = static_cast<uint16_t*>(ibData);
        place.vertexStart = vb->position;
        place.indexStart = ib->position;
        if (m_BatchCount > 0) {
            // A context begun in between leaves its own vertices in the gap: only an entry that
            // ends where the quad begins grows.
            BatchEntry& last = m_Batch[m_BatchCount - 1];
            const ImageData* texture = frame ? frame->imageData.get() : nullptr;
            if (last.vertexBuffer == vb && last.indexBuffer == ib && last.kind == kBatchTriangles &&
                last.primitive == kPrimitiveList && last.indexCount > 0 &&
                last.vertexStart + last.vertexCount == vb->position &&
                last.indexStart + last.indexCount == ib->position && last.texture.get() == texture &&
                last.blendMode == m_BlendMode && last.blending == blending) {
                last.vertexCount += 4;
                last.indexCount += 6;
                vb->position += 4;
                ib->position += 6;
                place.entry = &last;
                // Tells writeQuadIndices to commit just the 4 new vertices, since the earlier ones
                // of this entry were committed with their own quads.
                place.grown = true;
                return true;
            }
        }
        // With every slot in use the quad falls through to newBatchEntry, which enlarges the
        // batch.
        if (m_BatchCount < m_Batch.size()) {
            BatchEntry& entry = m_Batch[m_BatchCount];
            entry.vertexStart = vb->position;
            entry.vertexCount = 4;
            entry.vertexBuffer = vb;
            vb->position += 4;
            entry.indexStart = ib->position;
            entry.indexCount = 6;
            entry.indexBuffer = ib;
            ib->position += 6;
            m_BatchCount += 1;
            fillEntry(entry, frame, blending);
            place.entry = &entry;
            place.grown = false;
            return true;
        }
    }
    BatchEntry* entry = newBatchEntry(4, 6);
    if (!entry)
        return false;
    fillEntry(*entry, frame, blending);
    place.entry = entry;
    place.vertexStart = entry->vertexStart;
    place.indexStart = entry->indexStart;
    place.grown = false;
    return true;
}

// Called after the four corners are written. It commits them and then adds the triangles 0-1-2 and
// 0-2-3, numbered from the start of the whole buffer: a quad at vertex 8 gets 8, 9, 10, 8, 10, 11.
inline void Graphics::writeQuadIndices(const QuadPlace& place)
{
    if (place.grown)
        m_Renderer->commitGrownVertices(*place.entry, 4);
    else
        m_Renderer->commitVertices(*place.entry);
    if (m_Renderer->isDeviceLost())
        return;
    // Stored one by one: a pattern built on the stack and copied is read back wider than it was
    // written, which waits for the writes.
    uint16_t* indices = m_EntryIndices + place.indexStart;
    const uint16_t s = static_cast<uint16_t>(place.vertexStart);
    indices[0] = s;
    indices[1] = static_cast<uint16_t>(s + 1);
    indices[2] = static_cast<uint16_t>(s + 2);
    indices[3] = s;
    indices[4] = static_cast<uint16_t>(s + 2);
    indices[5] = static_cast<uint16_t>(s + 3);
}

// Takes a quad that is finished, with its place, clipping, colours and texture coordinates
// settled; a quad without area uses no room in the buffers.
void Graphics::emitQuad(Quad& quad, const ImageFrame* frame, bool blending)
{
    if (!graphicsHasArea(quad.getBounds()))
        return;
    QuadPlace place;
    if (!placeQuad(frame, blending, place))
        return;
    Vertex* vertices = m_EntryVertices + place.vertexStart;
    for (int i = 0; i < 4; ++i)
        writeVertex(vertices[i], quad.vertex[i]);
    writeQuadIndices(place);
}

void Graphics::emitFans(const std::vector<ClipResult_t::Polygon>& fans, const ImageFrame* frame, bool blending)
{
    int triangles = 0, usedFans = 0;
    for (const ClipResult_t::Polygon& fan : fans) {
        // Polygons with fewer than three corners enclose nothing. They are left out here and again
        // in the writing loop, so that the reserved counts match what is written.
        if (fan.size() >= 3) {
            triangles += static_cast<int>(fan.size()) - 2;
            usedFans += 1;
        }
    }
    if (triangles == 0)
        return;
    // A fan of n corners makes n - 2 triangles, so adding 2 per fan gives back the corners. A
    // pentagon and a triangle make 4 triangles, 4 + 2 * 2 = 8 vertices and 12 indices.
    BatchEntry* entry = newBatchEntry(triangles + 2 * usedFans, 3 * triangles);
    if (!entry)
        return;
    fillEntry(*entry, frame, blending);
    if (m_Renderer->isDeviceLost())
        return;
    Vertex* vertices = entry->vertexBuffer->getVertices();
    uint16_t* indices = getIndexData(*entry);
    int s = entry->vertexStart;
    for (const ClipResult_t::Polygon& fan : fans) {
        const int n = static_cast<int>(fan.size());
        if (n < 3)
            continue;
        for (int i = 0; i < n; ++i)
            writeVertex(vertices[s + i], fan[static_cast<size_t>(i)]);
        // All triangles of a fan share its first corner: four corners starting at vertex 20 give
        // 20, 21, 22 and 20, 22, 23.
        for (int i = 0; i < n - 2; ++i) {
            *indices++ = static_cast<uint16_t>(s);
            *indices++ = static_cast<uint16_t>(s + 1 + i);
            *indices++ = static_cast<uint16_t>(s + 2 + i);
        }
        s += n;
    }
    m_Renderer->commitVertices(*entry);
}

int Graphics::classify(Quad& quad)
{
    return m_ClipStack.empty() ? kQuadInside : classifyQuad(*m_ClipStack.back(), quad);
}

void Graphics::emitClipped(Quad& quad, int clipClass, int mask, const ImageFrame* frame, bool blending)
{
    if (clipClass == kQuadInside) {
        emitQuad(quad, frame, blending);
        return;
    }
    clipQuad(m_ClipResult, quad, *m_ClipStack.back(), mask);
    // A result that is still a quad takes the cheaper way, which can grow the last entry. Polygons
    // reserve an entry of their own.
    if (m_ClipResult.quad)
        emitQuad(*m_ClipResult.quad, frame, blending);
    else
        emitFans(m_ClipResult.polygons, frame, blending);
}

// ---- drawing ----

void Graphics::drawImage()
{
    if (m_DrawMode == kDrawColor) {
        fillQuad();
        return;
    }
    if (m_DrawMode == kDrawLines) {
        drawOutline();
        return;
    }
    const ImageFrame* frame = m_ImageFrame.get();
    const Color color = getCurrentColor();
    if (color.a == 0.0f || !frame || !m_DrawnQuad)
        return;
    const RectangleF& quadBounds = m_DrawnQuad->getBounds();
    if (quadBounds.width <= 0.0f || quadBounds.height <= 0.0f)
        return;
    {
        // Most sprites: moved at most, and inside the clip. The corners go straight to the vertex
        // buffer, as the general path below would write them.
        float dx = 0.0f, dy = 0.0f;
        bool moved = false;
        const bool hasTransform = GraphicsSettings::hasTransform();
        const bool placedOnly = !hasTransform || m_TranslationOnly ||
                                (m_Transform.m00 == 1.0f && m_Transform.m11 == 1.0f && m_Transform.m01 == 0.0f &&
                                 m_Transform.m10 == 0.0f);
        // Rounded positions are excluded because this shortcut never rounds. They take the matrix
        // branch, where applyFrameTransform does it.
        if (placedOnly && !(m_RenderFlags & kRoundPos) &&
            (m_TransformStack.empty() || (m_RenderFlags & kIgnoreParentsTransform))) {
            // A node without parents' transform that is at most placed: the frame transform in
            // the same steps as applyFrameTransform takes them, without the matrices.
            float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
            if (hasTransform) {
                m00 = m_Transform.m00, m01 = m_Transform.m01, dx = m_Transform.m02;
                m10 = m_Transform.m10, m11 = m_Transform.m11, dy = m_Transform.m12;
                moved = true;
            }
            PointF o;
            if (placeOffset(o)) {
                // The offset is turned and scaled by the node's own matrix before it is added,
                // which is the same as appending a translation to that matrix.
                dx += m00 * o.x + m01 * o.y;
                dy += m10 * o.x + m11 * o.y;
                moved = true;
            }
        } else {
            Matrix3x3 m;
            if (applyFrameTransform(m)) {
                // Parents that only translate leave a plain move as well, so such sprites still
                // qualify for the direct way.
                if (m.m00 == 1.0f && m.m11 == 1.0f && m.m01 == 0.0f && m.m10 == 0.0f) {
                    dx = m.m02;
                    dy = m.m12;
                    moved = true;
                } else {
                    drawTransformedImage(m, frame, color);
                    return;
                }
            }
        }
        RectangleF bounds = quadBounds;
        if (moved) {
            bounds.x += dx;
            bounds.y += dy;
        }
        if (!intersectsRect(bounds, m_RootClip))
            return;
        const Fans_t* clip = m_ClipStack.empty() ? nullptr : m_ClipStack.back().get();
        // Only a region that is still an exact rectangle can be tested this cheaply. For any other
        // shape, or a quad crossing the edge, the scratch quad is built and classified below.
        if (!clip || (clip->rect && containsRect(*clip->rect, bounds))) {
            emitMovedQuad(*m_DrawnQuad, dx, dy, bounds, color, frame, blendsImage(*frame, color));
            return;
        }
    }
    prepareQuad();
    drawPreparedImage(frame, color);
}

// Uses the matrix drawImage has already worked out, so that prepareQuad does not have to build it
// a second time.
void Graphics::drawTransformedImage(const Matrix3x3& m, const ImageFrame* frame, const Color& color)
{
    m_WorkQuad = *m_DrawnQuad;
    m_WorkQuad.transform(m);
    drawPreparedImage(frame, color);
}

// Decides whether the entry needs blending. A tint with alpha below 1 always does, whatever the
// mode. An opaque tint in the normal or copy-colour mode leaves it to the texture's alpha, the
// buffer mode then never blends, and the remaining modes follow kUseAlpha.
bool Graphics::blendsImage(const ImageFrame& frame, const Color& color) const
{
    if (color.a < 1.0f)
        return true;
    if (m_BlendMode == kBlendNormal || m_BlendMode == kBlendCopyColor)
        return frame.imageData && frame.imageData->hasAlpha;
    if (m_BlendMode == kBlendBuffer)
        return false;
    return (m_RenderFlags & kUseAlpha) != 0;
}

[[gnu::always_inline]] inline bool Graphics::textureMapping(const ImageFrame& frame, RectangleF& map) const
{
    const bool whole = frame.spansWholeTextureU() && frame.spansWholeTextureV();
    const bool flips = (m_Flip & (kFlipHorizontal | kFlipVertical)) != 0;
    const RectangleF& t = m_TileRect;
    if (t.x == 0.0f && t.y == 0.0f && t.width == 1.0f && t.height == 1.0f) {
        // False tells the caller to keep the quad's own coordinates. A flip needs a mapping even
        // over the whole texture, because the coordinates are flipped only as part of the mapping.
        if (whole && !flips)
            return false;
        map = RectangleF(frame.u, frame.v, frame.du, frame.dv);
    } else if (whole) {
        map = t;
    } else {
        // The tile rectangle is relative to the frame. With a frame at u 0.5 and du 0.25, a tile
        // at x 0.5 of width 0.5 maps to 0.625 with width 0.125.
        map = RectangleF(frame.u + t.x * frame.du, frame.v + t.y * frame.dv, t.width * frame.du, t.height * frame.dv);
    }
    return true;
}

namespace {

// The four corners of a quad moved by (dx, dy), untinted and unflipped.
template <bool kMapped>
void writeMovedCorners(Vertex* out, const QuadCorner* in, float dx, float dy, const RectangleF& map)
{
    for (int i = 0; i < 4; ++i) {
        out[i].x = (in[i].x + dx) - 0.5f;
        out[i].y = (in[i].y + dy) - 0.5f;
        out[i].z = 0.0f;
        out[i].color = in[i].packed;
        out[i].u = kMapped ? map.x + map.width * in[i].u : in[i].u;
        out[i].v = kMapped ? map.y + map.height * in[i].v : in[i].v;
    }
}

} // namespace

// Expects a frame that is not null and a moved quad that lies inside the clip, for nothing is
// clipped here. bounds are the quad's bounds after the move.
void Graphics::emitMovedQuad(const Quad& quad, float dx, float dy, const RectangleF& bounds, const Color& color,
                             const ImageFrame* frame, bool blending)
{
    if (!graphicsHasArea(bounds))
        return;
    RectangleF map;
    const bool mapped = textureMapping(*frame, map);
    const bool flipH = (m_Flip & kFlipHorizontal) != 0, flipV = (m_Flip & kFlipVertical) != 0;
    QuadPlace place;
    if (!placeQuad(frame, blending, place))
        return;
    Vertex* vertices = m_EntryVertices + place.vertexStart;
    // White multiplies every component by 1, so without a tint the packed corner colours can be
    // copied as they are.
    const bool tinted = !(color == Color::white);
    if (!tinted && !flipH && !flipV) {
        // Most quads: the corners moved, in their own colours, their texture coordinates mapped
        // onto the frame when it is part of its texture.
        if (mapped)
            writeMovedCorners<true>(vertices, quad.vertex, dx, dy, map);
        else
            writeMovedCorners<false>(vertices, quad.vertex, dx, dy, map);
        writeQuadIndices(place);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const QuadCorner& in = quad.vertex[i];
        Vertex& out = vertices[i];
        out.x = (in.x + dx) - 0.5f;
        out.y = (in.y + dy) - 0.5f;
        out.z = 0.0f;
        if (tinted) {
            // The tint has to be multiplied into the separate components, so the corner's packed
            // value is taken only when there is no tint.
            Color c = quad.getCornerColor(i);
            c.a *= color.a;
            c.r *= color.r;
            c.g *= color.g;
            c.b *= color.b;
            c.updatePacked();
            out.color = c.packed;
        } else {
            out.color = in.packed;
        }
        out.u = in.u;
        out.v = in.v;
        if (mapped) {
            // As Quad::mapTexCoord does it.
            if (flipH)
                out.u = 1.0f - out.u;
            if (flipV)
                out.v = 1.0f - out.v;
            // The flip comes first, inside the range 0 to 1, and only then the mapping. A u of
            // 0.25 flips to 0.75 and lands at 0.875 in a map that starts at 0.5 with width 0.5;
            // the other order would leave the frame.
            out.u = map.x + map.width * out.u;
            out.v = map.y + map.height * out.v;
        }
    }
    writeQuadIndices(place);
}

// Expects m_WorkQuad in target coordinates, but not yet mapped or tinted.
void Graphics::drawPreparedImage(const ImageFrame* frame, const Color& color)
{
    if (!intersectsRect(m_WorkQuad.getBounds(), m_RootClip))
        return;
    const int clipClass = classify(m_WorkQuad);
    if (clipClass == kQuadOutside)
        return;

    RectangleF map;
    // Mapping and tinting wait until the quad is known to be visible, but must come before the
    // clipping, which interpolates the final coordinates and colours at the cut edges.
    if (textureMapping(*frame, map))
        m_WorkQuad.mapTexCoord(map, (m_Flip & kFlipHorizontal) != 0, (m_Flip & kFlipVertical) != 0);
    m_WorkQuad.multiplyColor(color);
    emitClipped(m_WorkQuad, clipClass, kClipImage, frame, blendsImage(*frame, color));
}

// Draws a quad the caller has finished: neither the transform stack nor the current colour is
// applied, only the clip.
void Graphics::drawClippedQuad(Quad& quad, const ImageFrame* frame, bool blending)
{
    if (!intersectsRect(quad.getBounds(), m_RootClip))
        return;
    const int clipClass = classify(quad);
    if (clipClass == kQuadOutside)
        return;
    emitClipped(quad, clipClass, kClipImage, frame, blending);
}

void Graphics::fillWorkQuad()
{
    const int clipClass = classify(m_WorkQuad);
    if (clipClass == kQuadOutside)
        return;
    // Fills have no texture, so the mask leaves texture coordinates out of the clipping, and they
    // always blend.
    emitClipped(m_WorkQuad, clipClass, kClipFill, nullptr, true);
}

void Graphics::fillQuad()
{
    if (!m_DrawnQuad || !graphicsHasArea(m_DrawnQuad->getBounds()))
        return;
    prepareQuad();
    // Multiplies the colour into the quad's own corner colours, so a gradient between its corners
    // survives the fill.
    m_WorkQuad.multiplyColor(getCurrentColor());
    fillWorkQuad();
}

// Fills the given rectangle without touching the drawn quad; the scratch quad takes its shape and
// is placed by the same transform as an image, the frame placement included.
void Graphics::fillRect(const RectangleF& rect)
{
    m_WorkQuad.bounds = rect;
    m_WorkQuad.rebuildFromBounds();
    Matrix3x3 m;
    if (applyFrameTransform(m))
        m_WorkQuad.transform(m);
    if (!graphicsHasArea(m_WorkQuad.getBounds()))
        return;
    // Replaces the corner colours instead of multiplying them, since the scratch quad may still
    // carry those of an earlier draw.
    m_WorkQuad.setColor(getCurrentColor());
    fillWorkQuad();
}

void Graphics::drawOutline()
{
    if (!m_DrawnQuad || !graphicsHasArea(m_DrawnQuad->getBounds()))
        return;
    prepareQuad();

    // Pull the right and bottom edges in so that the lines fall on the last column and row.
    QuadCorner* corner = m_WorkQuad.vertex;
    auto direction = [corner](int from) {
        const QuadCorner& a = corner[from];
        const QuadCorner& b = corner[(from + 1) % 4];
        float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // An edge of no length keeps the direction (0, 0), which avoids a division by zero and
        // moves no corner.
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
        }
        return PointF(dx, dy);
    };
    auto moveAlong = [](QuadCorner& p, const PointF& d) {
        // Holds for edges that run left or straight down, which on a clockwise quad are the bottom
        // and right ones, and moves the corner one unit inward. Corners (0,0), (10,0), (10,5),
        // (0,5) become (0,0), (9,0), (9,4), (0,4).
        if (d.x < -0.001f || (std::fabs(d.x) <= 0.001f && d.y > 0.001f)) {
            p.x += -d.y;
            p.y += d.x;
        }
    };
    PointF incoming = direction(0);
    // Each corner is moved for both edges that meet in it. The incoming direction is carried over
    // from the step before, because the corner at its other end has moved since and measuring
    // again would give a slanted edge.
    for (int k : {1, 2, 3, 0}) {
        const PointF outgoing = direction(k);
        moveAlong(corner[k], incoming);
        moveAlong(corner[k], outgoing);
        incoming = outgoing;
    }
    m_WorkQuad.markDirty();

    // Five points without indices: the strip goes round the four corners and returns to the first,
    // which closes the outline.
    BatchEntry* entry = newBatchEntry(5, 0);
    if (!entry)
        return;
    entry->texture.reset();
    entry->primitive = kPrimitiveStrip;
    entry->blendMode = m_BlendMode;
    entry->kind = kBatchLines;
    entry->blending = true;
    const uint32_t packed = getCurrentColor().packed;
    Vertex* vertices = entry->vertexBuffer->getVertices() + entry->vertexStart;
    for (int i = 0; i < 5; ++i) {
        const QuadCorner& p = corner[i % 4];
        vertices[i].x = p.x;
        vertices[i].y = p.y;
        vertices[i].z = 0.0f;
        vertices[i].color = packed;
    }
}

// Queues a clear with the current colour. It takes no vertices but keeps its place in the order,
// so it covers what was queued before it and not what follows.
void Graphics::addBatchEntry()
{
    if (m_BatchCount >= m_Batch.size())
        m_Batch.resize(m_BatchCount + 100);
    VertexBuffer* vb = m_Renderer->getVertexBuffer();
    if (vb && vb->position > vb->capacity)
        return;
    BatchEntry& entry = m_Batch[m_BatchCount];
    entry.vertexStart = vb ? vb->position : 0;
    entry.vertexCount = 0;
    entry.vertexBuffer = vb;
    entry.indexStart = entry.indexCount = 0;
    entry.indexBuffer = nullptr;
    // This kind also keeps placeQuad from growing an entry across the clear, and as the first
    // entry it is what canRepeatPresented looks for.
    entry.kind = kBatchClear;
    entry.joinsPrevious = false;
    entry.color = getCurrentColor();
    entry.texture.reset();
    m_BatchCount += 1;
}

// Draws the batch in order and merges each run of matching neighbours into one call: two entries
// of 4 vertices and 6 indices go out as one of 8 and 12.
void Graphics::flush()
{
    // The entries that hold a count on their texture are noted on the way, so that the end of
    // the frame releases them without walking every entry again.
    m_Holders.clear();
    uint32_t i = 0;
    while (i < m_BatchCount) {
        BatchEntry& first = m_Batch[i];
        if (first.texture.use_count() > 0)
            m_Holders.push_back(i);
        uint32_t j = i + 1;
        for (; j < m_BatchCount; ++j) {
            const BatchEntry& next = m_Batch[j];
            // An entry found joining the one before when it was filled joins this run: the run
            // holds that entry's buffers, kind, texture and state, and ends where it begins.
            if (!next.joinsPrevious && !continuesRun(first, next, next.texture.get()))
                break;
            // The sums are written into the first entry itself, so a batch can be flushed only
            // once; both callers empty it right afterwards.
            first.vertexCount += next.vertexCount;
            first.indexCount += next.indexCount;
            if (next.texture.use_count() > 0)
                m_Holders.push_back(j);
        }
        m_Renderer->drawBatch(first);
        i = j;
    }
    // Records which batch size the list of holders belongs to, so that releaseTextures can tell
    // whether the list is still complete.
    m_HoldersOf = m_BatchCount;
}

void Graphics::releaseTextures()
{
    // Entries only ever join the end: the same count means no entry came after the flush.
    if (m_HoldersOf == m_BatchCount) {
        for (const uint32_t i : m_Holders)
            m_Batch[i].texture.reset();
    } else {
        // Without a matching flush, as when the target was not ready or the frame was skipped,
        // every entry is walked.
        for (uint32_t i = 0; i < m_BatchCount; ++i)
            m_Batch[i].texture.reset();
    }
    // Makes the list invalid, so that a later batch that happens to have the same count is not
    // released by these old positions.
    m_HoldersOf = kNoHolders;
}

} // namespace VQ2
