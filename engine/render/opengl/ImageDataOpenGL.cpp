#include "render/opengl/ImageDataOpenGL.h"

#include <algorithm>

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
