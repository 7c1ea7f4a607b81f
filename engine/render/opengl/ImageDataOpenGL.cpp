#include "render/opengl/ImageDataOpenGL.h"

namespace VQ2 {

ImageDataOpenGL::ImageDataOpenGL(ImageManager* manager, const std::string& imageName, int w, int h, int texWidth,
                                 int texHeight, bool plain)
    : MemoryImageData(manager, imageName, w, h, texWidth, texHeight, plain)
{
}

ImageDataOpenGL::~ImageDataOpenGL() = default;

bool ImageDataOpenGL::doLock(int mode)
{
    if (!m_Pixels)
        return false;
    if (mode & kLockWrite)
        dirty = true;
    return true;
}

} // namespace VQ2
