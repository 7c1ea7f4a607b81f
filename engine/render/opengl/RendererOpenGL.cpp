#include "render/opengl/RendererOpenGL.h"

#include "app/GameWindow.h"
#include "core/Log.h"
#include "core/MutexLock.h"
#include "platform/Display.h"
#include "platform/GLContext.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/opengl/BufferOpenGL.h"
#include "render/opengl/GLObjectQueue.h"
#include "render/opengl/ImageDataBufferOpenGL.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "render/opengl/IndexBufferOpenGL.h"
#include "render/opengl/VertexBufferOpenGL.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <new>
#include <vector>

namespace VQ2 {

namespace {

// 16-bit indices address at most this many vertices.
constexpr int kMaxVertexCount = 65536;

// The programs of textured draws: positions as fixed function transforms them (ftransform is
// invariant with it), texture coordinates through the texture matrix, which turns them into
// texels of the rectangle texture.
const char* const kTexturedVertexShader = R"(#version 110
varying vec4 colour;
varying vec2 texel;
void main()
{
    gl_Position = ftransform();
    colour = gl_Color;
    texel = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
)";

// The texture environment's modulation: texel times colour.
const char* const kModulateFragmentShader = R"(#version 110
#extension GL_ARB_texture_rectangle : require
uniform sampler2DRect picture;
varying vec4 colour;
varying vec2 texel;
void main()
{
    gl_FragColor = texture2DRect(picture, texel) * colour;
}
)";

// A picture kept as alpha only, or a mask: the colour, its alpha times the texel's.
const char* const kAlphaFragmentShader = R"(#version 110
#extension GL_ARB_texture_rectangle : require
uniform sampler2DRect picture;
varying vec4 colour;
varying vec2 texel;
void main()
{
    gl_FragColor = vec4(colour.rgb, colour.a * texture2DRect(picture, texel).a);
}
)";

// A compiled shader of the kind, or 0 with the reason logged.
GLuint compileRendererShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    if (!shader)
        return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        logFormat("A shader of the OpenGL renderer did not compile: %s\n", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A linked program of the two sources, or 0.
GLuint linkRendererProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = compileRendererShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = vertex ? compileRendererShader(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    GLuint program = vertex && fragment ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char text[512] = {};
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            logFormat("A program of the OpenGL renderer did not link: %s\n", text);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The program keeps its shaders; their names can go.
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    return program;
}

} // namespace

RendererOpenGL::RendererOpenGL(ImageManager* manager, GameWindow* gameWindow)
    : Renderer(manager, gameWindow), m_TextureTarget(GL_TEXTURE_RECTANGLE)
{
}

RendererOpenGL::~RendererOpenGL()
{
    delete[] m_ClientVertices;
    if (m_Context) {
        // Shared members may hold GL names; let them go while the context still exists. Without
        // its window the context cannot become current, and the driver keeps what it held.
        if (m_Context->makeCurrent())
            deletePrograms();
        else
            logFormat("The GL context outlived its window: the driver keeps its textures.\n");
        releaseResources();
        GLObjectQueue::contextDestroyed();
        m_Context.reset();
    }
}

int RendererOpenGL::createDevice()
{
    void* nativeWindow = window ? window->nativeWindow() : nullptr;
    if (!nativeWindow)
        return 3;
    if (m_Context) {
        m_Context->makeCurrent();
        // The new context starts without textures: pictures that live only in one come back.
        ImageDataOpenGL::restoreDroppedPixels();
        deletePrograms();
        releaseResources();
        GLObjectQueue::contextDestroyed();
        m_Context.reset();
    }
    std::string error;
    m_Context = Platform::GLContext::create(nativeWindow, &error);
    if (!m_Context) {
        logFormat("OpenGL context could not be made: %s\n", error.c_str());
        return 1;
    }
    GLObjectQueue::contextCreated();

    // Textures of any width and height are part of OpenGL 2: each side keeps its own size, and a
    // strip or a sheet takes no more memory than its pixels.
    squareTextures = false;
    separateAlphaBlend = Platform::GLContext::isExtensionSupported("GL_EXT_blend_equation_separate");
    m_RenderTargets = glGenFramebuffers != nullptr && glFramebufferTexture2D != nullptr;
    makePrograms();

    float w = 0.0f, h = 0.0f;
    windowDrawableSize(w, h);
    setWindowTarget(BufferOpenGL::create(this, static_cast<int>(w), static_cast<int>(h)));

    vertexCount = std::max(4, std::min(vertexCount, kMaxVertexCount));
    try {
        vertexBuffer = std::make_shared<VertexBufferOpenGL>(vertexCount);
        indexBuffer = std::make_shared<IndexBufferOpenGL>(vertexCount * 3 / 2);
        delete[] m_ClientVertices;
        m_ClientVertices = nullptr;
        m_ClientCapacity = 0;
        m_DirectVertices = Platform::GLContext::isExtensionSupported("GL_ARB_vertex_array_bgra") ||
                           Platform::GLContext::isExtensionSupported("GL_EXT_vertex_array_bgra");
        if (!m_DirectVertices) {
            m_ClientVertices = new GLVertex[static_cast<size_t>(vertexCount)]();
            m_ClientCapacity = vertexCount;
        }
        vertexCommits = !m_DirectVertices;
    } catch (const std::bad_alloc&) {
        logMessage("Renderer", "Out of memory for the vertex buffers.\n");
        return 1;
    }
    updateViewport();
    deviceReady = true;
    return 0;
}

void RendererOpenGL::makePrograms()
{
    m_ModulateProgram = m_AlphaProgram = m_CurrentProgram = 0;
    if (!GLEW_VERSION_2_0 || !glCreateShader || !glUseProgram ||
        !Platform::GLContext::isExtensionSupported("GL_ARB_texture_rectangle"))
        return;
    m_ModulateProgram = linkRendererProgram(kTexturedVertexShader, kModulateFragmentShader);
    m_AlphaProgram = m_ModulateProgram ? linkRendererProgram(kTexturedVertexShader, kAlphaFragmentShader) : 0;
    // Both or neither: a textured draw never depends on which of them built.
    if (!m_AlphaProgram)
        deletePrograms();
}

void RendererOpenGL::deletePrograms()
{
    if (m_CurrentProgram)
        glUseProgram(0);
    if (m_ModulateProgram)
        glDeleteProgram(m_ModulateProgram);
    if (m_AlphaProgram)
        glDeleteProgram(m_AlphaProgram);
    m_ModulateProgram = m_AlphaProgram = m_CurrentProgram = 0;
}

void RendererOpenGL::useProgram(unsigned program)
{
    if (program == m_CurrentProgram)
        return;
    glUseProgram(program);
    m_CurrentProgram = program;
}

void RendererOpenGL::windowDrawableSize(float& width, float& height) const
{
    width = static_cast<float>(getWindowWidth());
    height = static_cast<float>(getWindowHeight());
    if ((width <= 0.0f || height <= 0.0f) && m_Context && m_Context->window()) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_Context->window()), &w, &h);
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }
}

void RendererOpenGL::setViewSize(float width, float height)
{
    m_ExplicitViewSize = true;
    m_ExplicitWidth = width;
    m_ExplicitHeight = height;
}

void RendererOpenGL::beginFrame()
{
    if (!m_Context)
        return;
    m_Context->makeCurrent();
    GLObjectQueue::runPending();

    // Texture targets are drawn top row first, as their pixels are stored; the window's back
    // buffer is turned over so that y grows downward on screen.
    const bool toTexture = dynamic_cast<ImageDataBufferOpenGL*>(renderTarget.get()) != nullptr;
    if (!toTexture)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glShadeModel(GL_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_CULL_FACE);
    glFrontFace(toTexture ? GL_CCW : GL_CW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    if (m_ExplicitViewSize) {
        m_ViewWidth = m_ExplicitWidth;
        m_ViewHeight = m_ExplicitHeight;
    } else {
        windowDrawableSize(m_ViewWidth, m_ViewHeight);
    }
    glViewport(0, 0, static_cast<GLsizei>(m_ViewWidth), static_cast<GLsizei>(m_ViewHeight));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0.0, m_ViewWidth, 0.0, m_ViewHeight, -1.0, 1.0);
    glPushMatrix();
    if (toTexture) {
        glTranslatef(0.5f, 0.5f, 0.0f);
    } else {
        // The half-pixel shift cancels the one the drawing context subtracts from every vertex.
        glScalef(1.0f, -1.0f, 1.0f);
        glTranslatef(0.5f, 0.5f - m_ViewHeight, 0.0f);
    }
    clear(Color(1.0f, 0.0f, 0.0f, 0.0f), 2);
    // The texture matrix is set again by the first textured draw.
    m_TexelScaleX = m_TexelScaleY = 0.0f;
}

bool RendererOpenGL::endFrame()
{
    if (!m_Context)
        return false;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return true;
}

std::shared_ptr<ImageData> RendererOpenGL::getBackBuffer()
{
    if (!m_Context)
        return nullptr;
    m_Context->makeCurrent();
    float w = 0.0f, h = 0.0f;
    windowDrawableSize(w, h);
    const int width = static_cast<int>(w), height = static_cast<int>(h);
    if (width <= 0 || height <= 0)
        return nullptr;
    auto copy = std::make_shared<MemoryImageData>(nullptr, "BackBuffer", width, height, width, height, true);
    if (!copy->isValid())
        return nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows run bottom up.
    copy->lock(kLockWrite);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        uint32_t* out = copy->getPixels() + static_cast<size_t>(y) * (copy->getPitch() / 4);
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    copy->unlock();
    copy->hasAlpha = false;
    return copy;
}

void RendererOpenGL::present()
{
    if (!m_Context)
        return;
    // The frame's work is handed to the driver here whatever the swap does. A swap of a window
    // without a screen (the offscreen driver) neither flushes nor waits, so the driver would go on
    // queueing frames (and their buffers) faster than it draws them: there the frame is finished.
    if (Platform::isHeadlessVideoDriver(Platform::videoDriverName()))
        glFinish();
    else
        glFlush();
    m_Context->swapBuffers();
    m_PreparedThisFrame = false;
}

void RendererOpenGL::skipFrame()
{
    // GL objects given up meanwhile are deleted as a drawn frame would.
    if (m_Context && m_Context->makeCurrent())
        GLObjectQueue::runPending();
    m_PreparedThisFrame = false;
}

void RendererOpenGL::setBlendMode(int mode)
{
    if (!m_Blending) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    switch (mode) {
    case 0:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case 1:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case 2:
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case 3:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case 4:
    case 5:
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case 6:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (separateAlphaBlend && glBlendEquationSeparateEXT)
            glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_MAX);
        else
            glBlendEquation(GL_FUNC_ADD);
        break;
    case 7:
        // Colour kept, alpha replaced by the source's.
        glBlendFunc(GL_ZERO, GL_ZERO);
        glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        break;
    default:
        break;
    }
}

void RendererOpenGL::setRenderTarget(const std::shared_ptr<iRenderTarget>& target)
{
    if (target != renderTarget)
        Renderer::setRenderTarget(target);
}

void RendererOpenGL::setTexture(const std::shared_ptr<ImageData>& imageData)
{
    // The image manager's clock stamps lastUse once the manager has one.
    if (imageData != texture)
        Renderer::setTexture(imageData);
}

void RendererOpenGL::clear(const Color& color, int flags)
{
    GLbitfield mask = 0;
    if (flags & 1)
        mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & 2) && depthBuffer)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (mask == 0)
        return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(mask);
}

void RendererOpenGL::bindTexture(const std::shared_ptr<ImageData>& imageData)
{
    auto* image = dynamic_cast<ImageDataOpenGL*>(imageData.get());
    if (!image || !image->isValid()) {
        m_TextureBound = false;
        glDisable(m_TextureTarget);
        return;
    }
    glEnable(m_TextureTarget);
    m_TextureBound = true;
    MutexLock pixelGuard(image->pixelGuard.get());
    if (image->textureName && (!image->textureName->isCurrent() || image->alphaStorageStale()))
        image->textureName.reset();
    if (!image->textureName) {
        makeTexture(*image, image->getPixels());
        textureBytesUploaded += uint64_t(image->textureWidth) * uint64_t(image->textureHeight) * 4u;
        image->sendingBands = false;
        image->madeTexture();
    } else if (image->sendingBands) {
        // Sent in part ahead of this draw: the whole picture now, never a part of it on screen.
        glBindTexture(m_TextureTarget, image->textureName->get());
        sendRows(*image, 0, image->textureHeight);
        image->sendingBands = false;
        image->madeTexture();
    } else {
        glBindTexture(m_TextureTarget, image->textureName->get());
        const Rectangle_t<int>& region = image->dirtyRegion;
        if (image->dirty) {
            sendRows(*image, 0, image->textureHeight);
        } else if (region.width > 0 && region.height > 0) {
            // Only the changed rectangle, read out of the rows of the whole texture.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, image->getPitch() / 4);
            glTexSubImage2D(m_TextureTarget, 0, region.x, region.y, region.width, region.height, GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, image->getPixel(region.x, region.y));
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            textureBytesUploaded += uint64_t(region.width) * uint64_t(region.height) * 4u;
        }
    }
    image->dirty = false;
    image->dirtyRegion = Rectangle_t<int>();
    pixelGuard.unlock();
    if (image->maskOnly) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

void RendererOpenGL::noteDrawState(const BatchEntry& entry)
{
    auto powerOfTwo = [](int side) { return side > 0 && (side & (side - 1)) == 0; };
    unsigned key = (entry.kind == kBatchTriangles ? 1u : 0u) | (m_Blending ? 2u : 0u) |
                   (static_cast<unsigned>(std::clamp(entry.blendMode, -1, 8) + 1) << 2) |
                   (renderTarget && renderTarget != windowTarget ? 64u : 0u);
    if (m_TextureBound) {
        const auto& image = static_cast<const ImageDataOpenGL&>(*entry.texture);
        key |= 128u | (image.maskOnly ? 256u : 0u) | (image.alphaStorage() ? 512u : 0u) |
               (powerOfTwo(image.textureWidth) ? 1024u : 0u) | (powerOfTwo(image.textureHeight) ? 2048u : 0u);
    }
    if (!m_DrawStatesDrawn.test(key)) {
        m_DrawStatesDrawn.set(key);
        ++drawStatesFirstDrawn;
    }
}

void RendererOpenGL::makeTexture(ImageDataOpenGL& image, const void* pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    image.textureName = std::make_shared<GLName>(GLObjectQueue::kTexture, name);
    glBindTexture(m_TextureTarget, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A mask of one colour, or a white picture, says nothing but its alpha: one byte a pixel.
    const GLint format = image.chooseAlphaStorage() ? GL_ALPHA8 : GL_RGBA8;
    glTexImage2D(m_TextureTarget, 0, format, image.textureWidth, image.textureHeight, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

void RendererOpenGL::sendRows(ImageDataOpenGL& image, int firstRow, int rowCount)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(m_TextureTarget, 0, 0, firstRow, image.textureWidth, rowCount, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    image.getPixel(0, firstRow));
    textureBytesUploaded += uint64_t(image.textureWidth) * uint64_t(rowCount) * 4u;
}

bool RendererOpenGL::prepareTexture(ImageData& imageData, uint64_t& budget)
{
    auto* image = dynamic_cast<ImageDataOpenGL*>(&imageData);
    // Render targets, pictures whose pixels live on the device only and pictures being written
    // are left to their draw.
    if (!m_Context || !image || !image->plainTexture || image->isLocked() || !image->getPixels())
        return true;
    MutexLock pixelGuard(image->pixelGuard.get());
    if (image->textureName && (!image->textureName->isCurrent() || image->alphaStorageStale()))
        image->textureName.reset();
    if (image->textureName && !image->sendingBands) {
        if (!image->dirty)
            return true;
        // Written whole since it reached the device (a particle atlas that took a new library's
        // shapes): sent again in bands, rather than all in the frame that next draws it.
        image->sendingBands = true;
        image->rowsSent = 0;
    }
    if (budget == 0)
        return false;
    const uint64_t rowBytes = uint64_t(image->textureWidth) * 4u;
    if (!image->textureName) {
        // The driver clears the whole storage as it makes it: about the cost of sending every row.
        const uint64_t storage = rowBytes * uint64_t(image->textureHeight);
        if (storage > budget && m_PreparedThisFrame)
            return false;
        m_PreparedThisFrame = true;
        makeTexture(*image, nullptr);
        image->sendingBands = true;
        image->rowsSent = 0;
        budget -= std::min(budget, storage);
        if (budget == 0)
            return false;
    } else {
        glBindTexture(m_TextureTarget, image->textureName->get());
    }
    // Pixels written since the first band are sent again from the top.
    if (image->rowsSent > 0 && image->rowsSentVersion != image->getContentVersion())
        image->rowsSent = 0;
    if (image->rowsSent == 0)
        image->rowsSentVersion = image->getContentVersion();
    m_PreparedThisFrame = true;
    const int rows = static_cast<int>(
        std::min<uint64_t>(std::max<uint64_t>(budget / rowBytes, 1), uint64_t(image->textureHeight - image->rowsSent)));
    sendRows(*image, image->rowsSent, rows);
    budget -= std::min(budget, uint64_t(rows) * rowBytes);
    image->rowsSent += rows;
    if (image->rowsSent < image->textureHeight)
        return false;
    image->sendingBands = false;
    image->dirty = false;
    image->dirtyRegion = Rectangle_t<int>();
    image->madeTexture();
    return true;
}

void RendererOpenGL::doCommitVertices(const BatchEntry& entry)
{
    if (!entry.vertexBuffer || !m_ClientVertices)
        return;
    const Vertex* source = entry.vertexBuffer->getVertices();
    if (!source || entry.vertexStart < 0 || entry.vertexStart + entry.vertexCount > m_ClientCapacity)
        return;
    // Rectangle textures are addressed in texels. Render targets hold their picture top row
    // first like every other texture, so no coordinate is turned over.
    const float textureWidth = entry.texture ? static_cast<float>(entry.texture->textureWidth) : 0.0f;
    const float textureHeight = entry.texture ? static_cast<float>(entry.texture->textureHeight) : 0.0f;
    for (int i = entry.vertexStart; i < entry.vertexStart + entry.vertexCount; ++i) {
        const Vertex& in = source[i];
        GLVertex& out = m_ClientVertices[i];
        out.x = in.x;
        out.y = in.y;
        out.r = static_cast<uint8_t>(in.color >> 16);
        out.g = static_cast<uint8_t>(in.color >> 8);
        out.b = static_cast<uint8_t>(in.color);
        out.a = static_cast<uint8_t>(in.color >> 24);
        if (entry.texture) {
            out.u = in.u * textureWidth;
            out.v = in.v * textureHeight;
        }
    }
}

void RendererOpenGL::setTexelScale(float x, float y)
{
    // Rectangle textures are addressed in texels.
    if (x == m_TexelScaleX && y == m_TexelScaleY)
        return;
    m_TexelScaleX = x;
    m_TexelScaleY = y;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(x, y, 1.0f);
    glMatrixMode(GL_MODELVIEW);
}

void RendererOpenGL::drawBatch(const BatchEntry& entry)
{
    if (!m_Context)
        return;
    if (entry.kind == kBatchClear) {
        clear(entry.color, 1);
        return;
    }
    setBlending(entry.blending);
    setBlendMode(entry.blendMode);
    bindTexture(entry.kind == kBatchTriangles ? entry.texture : nullptr);
    noteDrawState(entry);

    if (entry.kind == kBatchTriangles) {
        setTexture(entry.texture);
        if (m_TextureBound && m_ModulateProgram && m_UsePrograms) {
            const auto& image = static_cast<const ImageDataOpenGL&>(*entry.texture);
            useProgram(image.maskOnly || image.alphaStorage() ? m_AlphaProgram : m_ModulateProgram);
        } else {
            useProgram(0);
        }
        if (m_DirectVertices) {
            const auto* buffer = dynamic_cast<VertexBufferOpenGL*>(entry.vertexBuffer);
            if (!buffer || !buffer->memory())
                return;
            const Vertex* vertices = buffer->memory();
            glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].color);
            if (m_TextureBound) {
                glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
                setTexelScale(static_cast<float>(entry.texture->textureWidth),
                              static_cast<float>(entry.texture->textureHeight));
            }
        } else {
            glVertexPointer(2, GL_FLOAT, sizeof(GLVertex), &m_ClientVertices[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GLVertex), &m_ClientVertices[0].r);
            if (m_TextureBound)
                glTexCoordPointer(2, GL_FLOAT, sizeof(GLVertex), &m_ClientVertices[0].u);
        }
        if (!m_TextureBound)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        switch (entry.primitive) {
        case kPrimitiveList: {
            auto* indices = dynamic_cast<IndexBufferOpenGL*>(entry.indexBuffer);
            if (indices && indices->memory() && entry.indexCount > 0) {
                // The entry's indices name its own vertices only: with their range given, the
                // driver need not read every index to learn which vertices to take.
                glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(entry.vertexStart),
                                    static_cast<GLuint>(entry.vertexStart + entry.vertexCount - 1), entry.indexCount,
                                    GL_UNSIGNED_SHORT, indices->memory() + entry.indexStart);
                ++m_DrawCalls;
            }
            break;
        }
        case kPrimitiveStrip:
            glDrawArrays(GL_TRIANGLE_STRIP, entry.vertexStart, entry.vertexCount);
            ++m_DrawCalls;
            break;
        case kPrimitiveFan:
            glDrawArrays(GL_TRIANGLE_FAN, entry.vertexStart, entry.vertexCount);
            ++m_DrawCalls;
            break;
        default:
            break;
        }
        if (!m_TextureBound)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else if (entry.kind == kBatchLines) {
        setTexture(nullptr);
        useProgram(0);
        auto* vertices = dynamic_cast<VertexBufferOpenGL*>(entry.vertexBuffer);
        if (!vertices || !vertices->memory())
            return;
        GLenum mode;
        if (entry.primitive == kPrimitiveList)
            mode = GL_LINES;
        else if (entry.primitive == kPrimitiveStrip)
            mode = GL_LINE_STRIP;
        else
            return;
        glBegin(mode);
        for (int i = entry.vertexStart; i < entry.vertexStart + entry.vertexCount; ++i) {
            const Vertex& v = vertices->memory()[i];
            glColor4f(((v.color >> 16) & 0xFF) / 255.0f, ((v.color >> 8) & 0xFF) / 255.0f, (v.color & 0xFF) / 255.0f,
                      (v.color >> 24) / 255.0f);
            glVertex2f(v.x, v.y);
        }
        glEnd();
        ++m_DrawCalls;
    }
}

std::shared_ptr<ImageData> RendererOpenGL::createImageData(const std::string& name, int width, int height, bool clear)
{
    int textureWidth, textureHeight;
    if (!textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    std::shared_ptr<ImageDataOpenGL> image;
    try {
        image = std::make_shared<ImageDataOpenGL>(imageManager, name, width, height, textureWidth, textureHeight, true);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (clear)
        image->clearTransparent();
    return image;
}

std::shared_ptr<ImageData> RendererOpenGL::createRenderTarget(const std::string& name, int width, int height,
                                                              bool hasAlpha, bool clear)
{
    int textureWidth, textureHeight;
    if (!m_RenderTargets || !textureSizeFor(width, height, textureWidth, textureHeight))
        return nullptr;
    std::shared_ptr<ImageDataBufferOpenGL> target;
    try {
        target = ImageDataBufferOpenGL::create(this, imageManager, name, width, height, textureWidth, textureHeight);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    target->hasAlpha = hasAlpha;
    if (clear)
        target->clearTransparent();
    return target;
}

void RendererOpenGL::updateCursor()
{
    if (window && window->hasCustomCursor())
        window->refreshCursor();
}

} // namespace VQ2
