#include "render/opengl/ImageDataOpenGL.h"

#include "core/Log.h"
#include "platform/Platform.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace VQ2 {

namespace {

std::atomic<bool> g_KeepsPixelsAfterUpload{false};
std::atomic<long long> g_DeviceBytes{0};

// The image data whose pixels were dropped; image data may die on the loader's thread.
std::recursive_mutex g_DroppedGuard;
std::set<ImageDataOpenGL*>& droppedPixels()
{
    static std::set<ImageDataOpenGL*> dropped;
    return dropped;
}

} // namespace

ImageDataOpenGL::ImageDataOpenGL(ImageManager* manager, const std::string& imageName, int w, int h, int texWidth,
                                 int texHeight, bool plain)
    : MemoryImageData(manager, imageName, w, h, texWidth, texHeight, plain)
{
}

ImageDataOpenGL::~ImageDataOpenGL()
{
    g_DeviceBytes.fetch_sub(m_DeviceBytes, std::memory_order_relaxed);
    // Under the guard even when nothing was dropped: a restore may be reading this one back.
    std::lock_guard<std::recursive_mutex> guard(g_DroppedGuard);
    droppedPixels().erase(this);
}

void ImageDataOpenGL::setKeepsPixelsAfterUpload(bool keep)
{
    g_KeepsPixelsAfterUpload = keep;
}

long long ImageDataOpenGL::deviceBytes()
{
    return g_DeviceBytes.load(std::memory_order_relaxed);
}

void ImageDataOpenGL::restoreDroppedPixels()
{
    std::lock_guard<std::recursive_mutex> guard(g_DroppedGuard);
    const std::set<ImageDataOpenGL*> dropped = droppedPixels();
    for (ImageDataOpenGL* image : dropped)
        image->readBack(kLockRead);
}

bool ImageDataOpenGL::chooseAlphaStorage()
{
    m_AlphaStorage = false;
    m_ColourWritten = false;
    const uint32_t* pixels = getPixels();
    if (!pixels || keepsPixels())
        return false;
    const size_t count = size_t(textureWidth) * size_t(textureHeight);
    // A mask takes its colour from the vertices whatever its own; any other picture is multiplied
    // by them, which white alone leaves as an alpha texture does.
    const uint32_t colour = maskOnly && count > 0 ? pixels[0] & 0x00FFFFFFu : 0x00FFFFFFu;
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] & 0x00FFFFFFu) != colour)
            return false;
    m_AlphaColour = colour;
    m_AlphaStorage = true;
    return true;
}

void ImageDataOpenGL::madeTexture()
{
    const long long bytes = static_cast<long long>(textureWidth) * textureHeight * (m_AlphaStorage ? 1 : 4);
    g_DeviceBytes.fetch_add(bytes - m_DeviceBytes, std::memory_order_relaxed);
    m_DeviceBytes = bytes;
    // Pixels another thread may write (pixelGuard), or that were wanted after an upload once,
    // stay in main memory.
    if (g_KeepsPixelsAfterUpload || m_ReadBack || pixelGuard || lockCount > 0 || keepsPixels() || !m_Pixels)
        return;
    std::lock_guard<std::recursive_mutex> guard(g_DroppedGuard);
    freePixels();
    Platform::noteFreedMemory(static_cast<size_t>(textureWidth) * textureHeight * 4);
    m_Dropped = true;
    droppedPixels().insert(this);
}

bool ImageDataOpenGL::readBack(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(g_DroppedGuard);
    if (!m_Dropped)
        return m_Pixels != nullptr;
    if (!GLObjectQueue::onOwnerThread() || !textureName || !textureName->isCurrent()) {
        logFormat("The pixels of '%s' live in a GL texture that this thread cannot read.\n", name.c_str());
        return false;
    }
    if (!allocatePixels())
        return false;
    // A discarding write needs no old picture.
    if ((mode & kLockRead) || !(mode & kLockDiscard)) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
        glBindTexture(GL_TEXTURE_RECTANGLE, textureName->get());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, m_Pixels);
        glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(bound));
        // An alpha texture reads back black: the colour all its pixels shared goes back in.
        if (m_AlphaStorage) {
            const size_t count = size_t(textureWidth) * size_t(textureHeight);
            for (size_t i = 0; i < count; ++i)
                m_Pixels[i] = (m_Pixels[i] & 0xFF000000u) | m_AlphaColour;
        }
    }
    m_Dropped = false;
    m_ReadBack = true;
    droppedPixels().erase(this);
    return true;
}

bool ImageDataOpenGL::doLock(int mode)
{
    if (!m_Pixels && !(m_Dropped && readBack(mode)))
        return false;
    if (mode & kLockWrite)
        m_ColourWritten = true;
    if (!(mode & kLockWrite) || dirty)
        return true;
    if (!lockingRegion) {
        dirty = true;
        return true;
    }
    const Rectangle_t<int>& region = *lockingRegion;
    if (region.width <= 0 || region.height <= 0)
        return true;
    if (dirtyRegion.width <= 0 || dirtyRegion.height <= 0) {
        dirtyRegion = region;
        return true;
    }
    const int right = std::max(dirtyRegion.x + dirtyRegion.width, region.x + region.width);
    const int bottom = std::max(dirtyRegion.y + dirtyRegion.height, region.y + region.height);
    dirtyRegion.x = std::min(dirtyRegion.x, region.x);
    dirtyRegion.y = std::min(dirtyRegion.y, region.y);
    dirtyRegion.width = right - dirtyRegion.x;
    dirtyRegion.height = bottom - dirtyRegion.y;
    return true;
}

} // namespace VQ2
