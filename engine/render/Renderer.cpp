#include "render/Renderer.h"

#include "core/Message.h"

#include "app/GameWindow.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/VertexBuffer.h"
#include "render/direct3d/RendererD3D.h"
#include "render/iRenderTarget.h"
#include "render/opengl/RendererOpenGL.h"

namespace VQ2 {

Renderer::Renderer(ImageManager* manager, GameWindow* gameWindow) : imageManager(manager), window(gameWindow) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createBackEnd(bool openGL, ImageManager* manager, GameWindow* gameWindow,
                                                  MessageSender* messageSender)
{
    if (openGL)
        return std::unique_ptr<Renderer>(new RendererOpenGL(manager, gameWindow));
    return std::unique_ptr<Renderer>(new RendererD3D(gameWindow, manager, messageSender));
}

namespace {

int roundUpToPowerOfTwo(int side)
{
    int power = 1;
    while (power < side && power < (1 << 30))
        power <<= 1;
    return power;
}

} // namespace

void Renderer::adjustTextureSize(int& width, int& height) const
{
    if (squareTextures) {
        int side = width > height ? width : height;
        if (powerOfTwoTextures)
            side = roundUpToPowerOfTwo(side);
        width = height = side;
    } else if (powerOfTwoTextures) {
        width = roundUpToPowerOfTwo(width);
        height = roundUpToPowerOfTwo(height);
    }
}

bool Renderer::textureSizeFor(int width, int height, int& textureWidth, int& textureHeight) const
{
    if (!fitsMaxTextureSize(width, height) || width <= 0 || height <= 0)
        return false;
    textureWidth = width;
    textureHeight = height;
    adjustTextureSize(textureWidth, textureHeight);
    return true;
}

bool Renderer::fitsMaxTextureSize(int width, int height)
{
    return width <= kMaxTextureSize && height <= kMaxTextureSize;
}

std::shared_ptr<Image> Renderer::createImage(const std::string& name, int width, int height, bool clear)
{
    return std::make_shared<Image>(createImageData(name, width, height, clear), 1, 1);
}

std::shared_ptr<Image> Renderer::createBufferImage(const std::string& name, int width, int height)
{
    return std::make_shared<Image>(createRenderTarget(name, width, height, true, false), 1, 1);
}

std::string Renderer::errorText(int code)
{
    switch (code) {
    case 0:
        return "None.";
    case 2:
        return "DirectX DLL not found.\nPlease make sure DirectX 9 or higher is installed.";
    case 3:
        return "No window handle.";
    case 4:
        return "No DirectX create function.";
    case 5:
        return "Re-initialization failed.";
    case 6:
        return "Failed to create a DirectX object.";
    case 7:
        return "Couldn't find any adapters.";
    case 8:
        return "Getting the current adapter's display mode failed.";
    case 9:
        return "No adapter supports hardware acceleration.\nPlease make DirectX and hardware acceleration are enabled "
               "on your computer.";
    case 10:
        return "No adapter supports the minimum required texture size (1024x1024).";
    case 11:
        return "No adapter can provide a fitting display mode.";
    case 12:
        return "Could not read the adapter ID.";
    case 13:
        return "Failed to create a DirectX device.";
    case 14:
        return "The DirectX device was NULL.";
    default:
        return "Unknown error.";
    }
}

void Renderer::commitVerticesOfPart(const BatchEntry& entry, int vertexCount)
{
    BatchEntry part = entry;
    part.vertexStart = entry.vertexStart + entry.vertexCount - vertexCount;
    part.vertexCount = vertexCount;
    doCommitVertices(part);
}

void Renderer::setWindowTarget(const std::shared_ptr<iRenderTarget>& target)
{
    if (target) {
        windowTarget = target;
        windowGraphics = target->createGraphics();
    } else {
        windowTarget.reset();
        windowGraphics.reset();
    }
}

void Renderer::setRenderTarget(const std::shared_ptr<iRenderTarget>& target)
{
    renderTarget = target;
    if (target && target == windowTarget)
        resetViewSize();
    else if (target)
        setViewSize(static_cast<float>(target->width), static_cast<float>(target->height));
    else
        resetViewSize();
}

void Renderer::setTexture(const std::shared_ptr<ImageData>& imageData)
{
    texture = imageData;
}

void Renderer::releaseResources()
{
    vertexBuffer.reset();
    indexBuffer.reset();
    windowTarget.reset();
    windowGraphics.reset();
    texture.reset();
    renderTarget.reset();
}

void Renderer::onMessage(const Message& message)
{
    handleMessage(message.id);
}

void Renderer::handleMessage(int messageId)
{
    switch (messageId) {
    case kMessageDisplayChanged:
    case kMessageRestored:
        resetDevice();
        break;
    case kMessageMinimizedChanged:
        if (window && window->isFullscreen())
            resetDevice();
        break;
    case kMessageCursorChanged:
        updateCursor();
        break;
    default:
        break;
    }
}

uint64_t Renderer::presentedPictureStamp() const
{
    return window ? window->getPictureLosses() : 0;
}

int Renderer::getWindowWidth() const
{
    const int width = window ? window->getWidth() : 0;
    return width > 0 ? width : (windowTarget ? windowTarget->width : 0);
}

int Renderer::getWindowHeight() const
{
    const int height = window ? window->getHeight() : 0;
    return height > 0 ? height : (windowTarget ? windowTarget->height : 0);
}

} // namespace VQ2
