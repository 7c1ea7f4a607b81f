#pragma once

#include "render/ImageData.h"
#include "render/opengl/GLObjectQueue.h"

#include <memory>

namespace VQ2 {

// Pixels of a texture in main memory; the GL texture is made and uploaded by the back-end when
// the image is first drawn, so image data can be built and filled on any thread.
class ImageDataOpenGL : public MemoryImageData {
public:
    ImageDataOpenGL(ImageManager* manager, const std::string& name, int width, int height, int textureWidth,
                    int textureHeight, bool plainTexture);
    ~ImageDataOpenGL() override;

    // A write lock marks the memory for upload: all of it, or the locked region's rectangle.
    bool doLock(int mode) override;

    // The GL texture name; empty until the first bind.
    std::shared_ptr<GLName> textureName;
    // The whole memory changed since the last upload.
    bool dirty = true;
    // Otherwise the bounds of the regions changed since then (empty when none).
    Rectangle_t<int> dirtyRegion;
};

} // namespace VQ2
