#pragma once

#include "core/BaseObject.h"
#include "core/iMessageListener.h"
#include "geometry/Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class GameWindow;
class Graphics;
class Image;
class ImageData;
class ImageManager;
class MessageSender;
class IndexBuffer;
class VertexBuffer;
class iRenderTarget;
struct BatchEntry;

// Engine message ids the renderer reacts to.
enum RendererMessage {
    kMessageDisplayChanged = 514,
    kMessageMinimizedChanged = 517,
    kMessageRestored = 519,
    kMessageCursorChanged = 524,
};

// The abstract graphics device. It owns the shared vertex and index buffers every drawing
// context writes into, the window's target and its drawing context, the current target and
// texture, and the capability flags that decide texture sizes. Everything else draws through
// Graphics.
class Renderer : public BaseObject, public iMessageListener {
public:
    // Largest texture side that image and render-target requests may ask for.
    static constexpr int kMaxTextureSize = 1024;

    Renderer(ImageManager* imageManager, GameWindow* window);
    ~Renderer() override;

    // Makes the back-end for the manifest's choice: OpenGL, or Direct3D 9 on the software device
    // (which sends its presented-frame message through the sender).
    static std::unique_ptr<Renderer> createBackEnd(bool openGL, ImageManager* imageManager, GameWindow* window,
                                                   MessageSender* messageSender = nullptr);

    // 0 on success, else an error code whose text errorText gives.
    virtual int createDevice() = 0;
    virtual int resetDevice() = 0;
    // The 2-D projection of the next frame: an explicit size, or the window's.
    virtual void setViewSize(float width, float height) = 0;
    virtual void resetViewSize() = 0;
    virtual void beginFrame() = 0;
    virtual bool endFrame() = 0;
    virtual void present() {}
    virtual void reset() = 0;
    virtual bool isDeviceLost() = 0;
    virtual void testDeviceLost() = 0;
    virtual void setDeviceLost() = 0;
    virtual void setWindowTarget(const std::shared_ptr<iRenderTarget>& target);
    virtual void setBlendMode(int mode) = 0;
    virtual void setBlending(bool on) = 0;
    virtual void setRenderTarget(const std::shared_ptr<iRenderTarget>& target);
    virtual void setTexture(const std::shared_ptr<ImageData>& imageData);
    // Flags: bit 0 colour, bit 1 depth.
    virtual void clear(const Color& color, int flags) = 0;
    virtual void drawBatch(const BatchEntry& entry) = 0;
    // Empty for sides above the size limit.
    virtual std::shared_ptr<ImageData> createImageData(const std::string& name, int width, int height, bool clear) = 0;
    // Image data that is also an iRenderTarget; empty for sides above the size limit.
    virtual std::shared_ptr<ImageData> createRenderTarget(const std::string& name, int width, int height, bool hasAlpha,
                                                          bool clear) = 0;
    virtual std::shared_ptr<ImageData> getBackBuffer() = 0;
    // Whether the picture presented last stays on screen until the next present, so that a frame
    // that would draw it again need not be drawn (while the stamp below stays the same).
    virtual bool keepsPresentedPicture() const { return false; }
    // Changes whenever the presented picture may be gone or need drawing anew (the window's
    // picture losses).
    uint64_t presentedPictureStamp() const;
    // The frame repeated the presented picture and was not drawn; the back-end's own work of a
    // frame goes on.
    virtual void skipFrame() {}
    // Called after a context wrote an entry's triangle vertices. Only a back-end that sets
    // vertexCommits is told (doCommitVertices); the others read the vertices as the contexts write
    // them, and the call, one for every quad, stops here.
    void commitVertices(const BatchEntry& entry)
    {
        if (vertexCommits)
            doCommitVertices(entry);
    }
    // The same for the last vertexCount vertices of an entry that grew over them: only those are
    // new, the back-end is told of them as of an entry of their own with the entry's state.
    void commitGrownVertices(const BatchEntry& entry, int vertexCount)
    {
        if (vertexCommits)
            commitVerticesOfPart(entry, vertexCount);
    }
    // Sends at most `budget` bytes of the picture to the device ahead of its first draw, in bands
    // of whole rows (at least one row), and takes them off the budget; a picture drawn before all
    // its rows are sent is sent whole then, as without this. Making the picture's texture costs its
    // whole size, since the device clears all of its storage then: that comes off the budget first,
    // and the rows wait for a later call when nothing is left. A texture bigger than what is left
    // is made only by the frame's first call, whatever its budget, so that a frame makes at most
    // one. A picture on the device that was written whole since is sent again in bands. True once
    // the picture needs no more.
    virtual bool prepareTexture(ImageData&, uint64_t& /*budget*/) { return true; }
    virtual void evictManagedResources() {}
    virtual void reserved() {}
    virtual void updateCursor() {}
    virtual void updateViewport() = 0;

    void adjustTextureSize(int& width, int& height) const;
    // The texture size for an image of this size; false for sides that are not positive or are
    // above the size limit.
    bool textureSizeFor(int width, int height, int& textureWidth, int& textureHeight) const;
    static bool fitsMaxTextureSize(int width, int height);
    // An image of one frame holding new image data; without frames when the request failed.
    std::shared_ptr<Image> createImage(const std::string& name, int width, int height, bool clear);
    // An image of one frame on a new render target.
    std::shared_ptr<Image> createBufferImage(const std::string& name, int width, int height);
    static std::string errorText(int code);
    // Application teardown: drops the buffers, targets, the window's context and the texture.
    void releaseResources();

    // Engine message by id (display change, minimised, restored, cursor).
    void handleMessage(int messageId);
    void onMessage(const Message& message) override;

    bool isDeviceReady() const { return deviceReady; }
    GameWindow* getWindow() const { return window; }
    ImageManager* getImageManager() const { return imageManager; }
    VertexBuffer* getVertexBuffer() const { return vertexBuffer.get(); }
    IndexBuffer* getIndexBuffer() const { return indexBuffer.get(); }
    const std::shared_ptr<iRenderTarget>& getWindowTarget() const { return windowTarget; }
    const std::shared_ptr<iRenderTarget>& getRenderTarget() const { return renderTarget; }
    const std::shared_ptr<ImageData>& getTexture() const { return texture; }
    const std::shared_ptr<Graphics>& getWindowGraphics() const { return windowGraphics; }
    // The game window's logical size; the window target's when the window gives none.
    int getWindowWidth() const;
    int getWindowHeight() const;

    bool deviceReady = false;
    bool separateAlphaBlend = true;
    bool vsync = true;
    bool powerOfTwoTextures = false;
    bool squareTextures = false;
    bool widescreenContent = false;
    bool alwaysPad = false;
    bool depthBuffer = false;
    int maxTextureWidth = kMaxTextureSize;
    int maxTextureHeight = kMaxTextureSize;
    // Vertex buffer capacity; the index buffer holds 3/2 as many indices.
    int vertexCount = 40000;
    // Bytes of pixels sent to device textures so far (back-ends that upload count them).
    uint64_t textureBytesUploaded = 0;
    // Drawing states (blending and blend mode, texture or none, its kind and storage, window or
    // render target) drawn for the first time so far: a driver that builds a program for each
    // state it meets (a software one does, in milliseconds) builds one at such a draw. Back-ends
    // that know their states count them.
    int drawStatesFirstDrawn = 0;

protected:
    std::shared_ptr<iRenderTarget> windowTarget;
    std::shared_ptr<VertexBuffer> vertexBuffer;
    std::shared_ptr<IndexBuffer> indexBuffer;
    std::shared_ptr<iRenderTarget> renderTarget;
    std::shared_ptr<ImageData> texture;
    std::shared_ptr<Graphics> windowGraphics;
    ImageManager* imageManager;
    GameWindow* window;
    // Whether doCommitVertices wants every entry's vertices once they are written.
    bool vertexCommits = false;

    virtual void doCommitVertices(const BatchEntry&) {}
    void commitVerticesOfPart(const BatchEntry& entry, int vertexCount);
};

} // namespace VQ2
