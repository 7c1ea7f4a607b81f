#pragma once

#include "core/BaseObject.h"
#include "geometry/Color.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Quad.h"
#include "geometry/Rectangle_t.h"
#include "render/BatchEntry.h"
#include "render/ClipResult_t.h"
#include "render/Fans_t.h"
#include "render/GraphicsSettings.h"
#include "render/PresentedFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VQ2 {

class ImageData;
class ImageFrame;
class Renderer;
class iRenderTarget;
struct Vertex;

// The 2-D drawing context. It draws into one target on one renderer, keeps the transform, colour
// and clip stacks that children inherit, writes every drawn quad straight into the renderer's
// locked vertex and index buffers, records one batch entry per draw and, at the end of the frame,
// merges runs of compatible entries into single draws. The attributes of the thing being drawn
// are copied into the context before it draws.
class Graphics final : public GraphicsSettings, public BaseObject {
public:
    Graphics(Renderer* renderer, std::shared_ptr<iRenderTarget> target);
    ~Graphics() override;

    void copyFrom(const GraphicsSettings& other) override;
    void reset() override;
    float getX() const override { return m_X; }
    float getY() const override { return m_Y; }
    bool applyFrameTransform(Matrix3x3& out) override;
    // The position is part of the settings' transform.
    void setPosition(float x, float y)
    {
        if (x != m_X || y != m_Y) {
            m_X = x;
            m_Y = y;
            markTransformDirty();
        }
    }

    // Shares an outside quad.
    void setQuad(const std::shared_ptr<Quad>& quad);
    // A quad of this rectangle owned by the context (rewritten in place once owned).
    void setOwnQuad(const RectangleF& rect);
    // Takes a sprite's attributes, its position and its quad. The quad is borrowed, not shared:
    // the draws use it until another quad is set or the frame ends, while the sprite is there.
    // A transform the sprite has built is taken as it is instead of being built again; else the
    // context builds its own from what it copied, and the sprite's stays unbuilt.
    void setupFromSprite(const GraphicsSettings& sprite, Quad& quad, float x, float y);

    bool begin();
    // True when the frame was drawn and the renderer finished it.
    bool end();
    // The end of a frame of the window that is presented when this answers true. A frame that
    // would draw exactly the picture presented last, while the renderer keeps that picture on
    // screen, is not drawn: the answer is false and the picture stays.
    bool endPresented();

    void pushTransform(const Matrix3x3& m);
    void pushTranslation(float x, float y);
    void popTransform();
    void pushColor(const Color& color);
    void pushColorRGB(float r, float g, float b);
    void pushAlpha(float factor);
    void popColor();
    void pushClipRect(const RectangleF& rect);
    void pushClipShape(const Fans_t& region);
    void popClip();

    void drawImage();
    void fillQuad();
    void fillRect(const RectangleF& rect);
    void drawOutline();
    // Queues a clear of the target to the current colour.
    void addBatchEntry();
    // Draws a quad given in the target's pixels, its corners' colours and texture coordinates as
    // they are, cut to the clip region on top: the particle device draws through it while a node's
    // clip is pushed.
    void drawClippedQuad(Quad& quad, const ImageFrame* frame, bool blending);

    // The colour a draw tints with: the context's, under the colours its parents pushed.
    Color getCurrentColor() const
    {
        return m_ColorStack.empty() ? m_Color : colorUnderStack();
    }
    // The entry for the next draw, or null when the buffers cannot take it.
    BatchEntry* newBatchEntry(int vertexCount, int indexCount);
    // First index of an entry in the locked index buffer; null without one.
    uint16_t* getIndexData(const BatchEntry& entry) const;

    const std::shared_ptr<iRenderTarget>& getTarget() const { return m_Target; }
    Renderer* getRenderer() const { return m_Renderer; }
    uint32_t getBatchCount() const { return m_BatchCount; }
    const BatchEntry& getBatchEntry(uint32_t index) const { return m_Batch[index]; }
    const RectangleF& getRootClip() const { return m_RootClip; }
    const Matrix3x3* getTopTransform() const { return m_TransformStack.empty() ? nullptr : &m_TransformStack.back(); }
    size_t getClipDepth() const { return m_ClipStack.size(); }
    const Fans_t& getTopClip() const { return *m_ClipStack.back(); }

    // The contexts between begin and end, innermost last.
    static size_t activeCount();

private:
    Color colorUnderStack() const;
    bool prepareQuad();
    // The image drawn from the work quad, which prepareQuad (or a transform) has placed.
    void drawPreparedImage(const ImageFrame* frame, const Color& color);
    void drawTransformedImage(const Matrix3x3& m, const ImageFrame* frame, const Color& color);
    bool blendsImage(const ImageFrame& frame, const Color& color) const;
    // The part of the texture the quad's texture coordinates are mapped into (the frame's, the
    // tile's, or both); false when they are used as they are.
    bool textureMapping(const ImageFrame& frame, RectangleF& map) const;
    void emitQuad(Quad& quad, const ImageFrame* frame, bool blending);
    // A quad moved by (dx, dy) and tinted, its bounds already moved, without a copy of it.
    void emitMovedQuad(const Quad& quad, float dx, float dy, const RectangleF& bounds, const Color& color,
                       const ImageFrame* frame, bool blending);
    // Where a quad's four vertices and six indices go in the locked buffers, and the entry that
    // draws them: one that begins with them, or the entry before grown over them.
    struct QuadPlace {
        BatchEntry* entry = nullptr;
        int vertexStart = 0;
        int indexStart = 0;
        bool grown = false;
    };
    // Room for a quad of the frame's texture (none without a frame) in the context's state. When
    // the last entry is a list of triangles with that texture and state whose vertices and indices
    // end where the buffers' free room begins, it grows over the quad: the flush would draw the two
    // as one anyway, and a frame of many sprites of one texture then writes and reads back one
    // entry instead of one a quad. Else a new entry, as newBatchEntry(4, 6) and fillEntry make it
    // (the common case, with room in the entries and both buffers, taken inline). False when the
    // buffers cannot take the quad.
    bool placeQuad(const ImageFrame* frame, bool blending, QuadPlace& place);
    // Hands the quad's vertices to the back-end and writes its indices, once its vertices are written.
    void writeQuadIndices(const QuadPlace& place);
    void emitFans(const std::vector<ClipResult_t::Polygon>& fans, const ImageFrame* frame, bool blending);
    void emitClipped(Quad& quad, int clipClass, int mask, const ImageFrame* frame, bool blending);
    int classify(Quad& quad);
    void fillWorkQuad();
    void flush();
    // Releases the entries' counts on their textures: those the flush found, or all.
    void releaseTextures();
    // Draws the queued entries mid-frame and starts the buffers again; only when that loses
    // no other context's vertices and the request then fits.
    bool canDrawQueuedFor(int vertexCount, int indexCount) const;
    void drawQueued();
    void noteTargetDrawn();
    void lockBuffers(int mode);
    void unlockBuffers();
    void fillEntry(BatchEntry& entry, const ImageFrame* frame, bool blending) const;
    // Ends the frame, drawing the queued entries when asked.
    bool finish(bool draw);
    // Whether the queued frame of the window can be set beside the one presented last: it is the
    // only one drawn, starts with a clear (so that it does not depend on what the buffer held)
    // and nothing of it went to the target early.
    bool canRepeatPresented() const;
    // Whether the flush draws the next entry as part of the run that ends with the one before it.
    static bool continuesRun(const BatchEntry& run, const BatchEntry& next, const ImageData* nextTexture)
    {
        return continuesRunAs(run, next, next.kind, next.primitive, nextTexture, next.blendMode, next.blending);
    }
    // The same, with the next entry's state given apart from its place in the buffers: an entry
    // being filled is judged on the values about to be written, not on them read back at once
    // (a wide read of fields just written narrow waits for the writes to reach memory).
    static bool continuesRunAs(const BatchEntry& run, const BatchEntry& next, int kind, int primitive,
                               const ImageData* texture, int blendMode, bool blending);

    std::shared_ptr<iRenderTarget> m_Target;
    Renderer* m_Renderer;
    std::vector<std::shared_ptr<Fans_t>> m_ClipStack;
    std::vector<Matrix3x3> m_TransformStack;
    std::vector<Color> m_ColorStack;
    RectangleF m_RootClip;
    Quad m_WorkQuad;
    ClipResult_t m_ClipResult;
    // The context's own quad or one handed to it; the draws use m_DrawnQuad: this one's, or a
    // sprite's.
    std::shared_ptr<Quad> m_Quad;
    bool m_OwnsQuad = false;
    // The locked buffers' memory as the last newBatchEntry found it, for the entry it made.
    Vertex* m_EntryVertices = nullptr;
    uint16_t* m_EntryIndices = nullptr;
    std::vector<BatchEntry> m_Batch;
    uint32_t m_BatchCount = 0;
    // The entries that the last flush found holding a count on their texture, and how many
    // entries that flush saw; kNoHolders when the list does not stand for this frame's entries.
    static constexpr uint32_t kNoHolders = UINT32_MAX;
    std::vector<uint32_t> m_Holders;
    uint32_t m_HoldersOf = kNoHolders;
    // Some entries of this frame were drawn before its end.
    bool m_DrewEarly = false;
    PresentedFrame m_Presented;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

inline bool Graphics::continuesRunAs(const BatchEntry& run, const BatchEntry& next, int kind, int primitive,
                                     const ImageData* texture, int blendMode, bool blending)
{
    // A context begun in between leaves its own vertices in the gap: only adjacent ranges can be
    // drawn as one.
    if (next.vertexBuffer != run.vertexBuffer || next.indexBuffer != run.indexBuffer || kind != run.kind ||
        next.vertexStart != run.vertexStart + run.vertexCount ||
        (run.indexCount > 0 && next.indexStart != run.indexStart + run.indexCount))
        return false;
    if (run.kind == kBatchClear)
        return next.color.a == run.color.a && next.color.r == run.color.r && next.color.g == run.color.g &&
               next.color.b == run.color.b;
    return texture == run.texture.get() && blendMode == run.blendMode && blending == run.blending &&
           run.primitive == kPrimitiveList && primitive == kPrimitiveList;
}

} // namespace VQ2
