/*
 * Keeps a picture in two places, a GL texture drawn into through a framebuffer and the pixels in
 * main memory, and copies between them when one side is out of date. beginDraw makes missing GL
 * objects, uploads changed pixels and redirects drawing; endDraw puts back the earlier framebuffer
 * and viewport. pixelsPending marks a lock since the last pass, textureNewer a pass not yet read
 * back. Passes on one target cannot nest, as there is room for one saved state.
 */
#include "render/opengl/ImageDataBufferOpenGL.h"

#include "core/Log.h"

#include <GL/glew.h>

namespace VQ2 {

std::shared_ptr<ImageDataBufferOpenGL> ImageDataBufferOpenGL::create(Renderer* renderer, ImageManager* manager,
                                                                     const std::string& name, int w, int h,
                                                                     int texWidth, int texHeight)
{
    std::shared_ptr<ImageDataBufferOpenGL> target(
        new ImageDataBufferOpenGL(renderer, manager, name, w, h, texWidth, texHeight));
    target->m_Self = target;
    return target;
}

ImageDataBufferOpenGL::ImageDataBufferOpenGL(Renderer* renderer, ImageManager* manager, const std::string& imageName,
                                             int w, int h, int texWidth, int texHeight)
    : BufferOpenGL(renderer), ImageDataOpenGL(manager, imageName, w, h, texWidth, texHeight, false)
{
    // The drawing surface spans the whole texture, whose size is given apart from the picture's w
    // x h.
    iRenderTarget::width = texWidth;
    iRenderTarget::height = texHeight;
}

ImageDataBufferOpenGL::~ImageDataBufferOpenGL() = default;

bool ImageDataBufferOpenGL::prepareSurface()
{
    if (!m_Pixels || !glGenFramebuffers)
        return false;
    // Names from a destroyed context mean nothing in this one, so both objects are made again, the
    // texture from main memory.
    if (textureName && !textureName->isCurrent())
        textureName.reset();
    if (m_Framebuffer && !m_Framebuffer->isCurrent())
        m_Framebuffer.reset();
    if (!textureName) {
        GLuint name = 0;
        glGenTextures(1, &name);
        textureName = std::make_shared<GLName>(GLObjectQueue::kTexture, name);
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, m_Pixels);
        // keepsPixels is true for this class, so the call counts the texture's memory but leaves
        // m_Pixels in place for later copies.
        madeTexture();
        dirty = false;
        pixelsPending = false;
        textureNewer = false;
        // An older framebuffer would still be attached to the previous texture.
        m_Framebuffer.reset();
    }
    if (!m_Framebuffer) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        m_Framebuffer = std::make_shared<GLName>(GLObjectQueue::kFramebuffer, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, textureName->get(), 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // The earlier binding returns before the status is judged, so a failure leaves it
        // unchanged too.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            logFormat("Render target '%s' cannot be drawn into (framebuffer status 0x%x)\n", name.c_str(), status);
            m_Framebuffer.reset();
            return false;
        }
    }
    return true;
}

void ImageDataBufferOpenGL::uploadPixels()
{
    glBindTexture(GL_TEXTURE_RECTANGLE, textureName->get());
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, textureWidth, textureHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    m_Pixels);
    dirty = false;
    textureNewer = false;
}

void ImageDataBufferOpenGL::readBackPixels()
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer->get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, textureWidth, textureHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, m_Pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    textureNewer = false;
}

void ImageDataBufferOpenGL::beginDraw()
{
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
    // Read before prepareSurface, which clears the flag when it makes the texture.
    const bool lockedSinceLastPass = pixelsPending;
    if (!prepareSurface())
        return;
    m_ReadBackAfterDraw = lockedSinceLastPass;
    if (pixelsPending || dirty)
        uploadPixels();
    pixelsPending = false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer->get());
    glViewport(0, 0, textureWidth, textureHeight);
}

void ImageDataBufferOpenGL::endDraw()
{
    // When beginDraw could not prepare the surface, it left the framebuffer and viewport as they
    // were.
    if (!m_Pixels || !m_Framebuffer)
        return;
    // After a lock the result is copied back at once; otherwise the slow read waits until a lock
    // needs it.
    if (m_ReadBackAfterDraw) {
        readBackPixels();
        m_ReadBackAfterDraw = false;
    } else {
        textureNewer = true;
    }
    dirty = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_SavedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

bool ImageDataBufferOpenGL::doLock(int mode)
{
    if (!m_Pixels)
        return false;
    // A discarding write does not need the old picture.
    const bool keepsContent = (mode & kLockRead) || !(mode & kLockDiscard);
    // Reading back needs the context, which is current on the owner thread.
    if (textureNewer && keepsContent && m_Framebuffer && GLObjectQueue::onOwnerThread())
        readBackPixels();
    return ImageDataOpenGL::doLock(mode);
}

bool ImageDataBufferOpenGL::doUnlock()
{
    // Read-only locks count too: the next pass starts from main memory and ends with a read-back.
    pixelsPending = true;
    return true;
}

} // namespace VQ2
