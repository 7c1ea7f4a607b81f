#pragma once

#include "render/ImageData.h"
#include "render/opengl/GLObjectQueue.h"

#include <memory>

namespace VQ2 {

// Pixels of a texture in main memory; the GL texture is made and uploaded by the back-end when
// the image is first drawn, so image data can be built and filled on any thread. Once uploaded,
// a picture's pixels live in the driver's copy only: a later lock on the owner thread of the GL
// context reads them back and keeps them from then on.
class ImageDataOpenGL : public MemoryImageData {
public:
    ImageDataOpenGL(ImageManager* manager, const std::string& name, int width, int height, int textureWidth,
                    int textureHeight, bool plainTexture);
    ~ImageDataOpenGL() override;

    // Whether pictures keep their pixels in main memory after their first upload too (off unless
    // set; the memory bench measures both).
    static void setKeepsPixelsAfterUpload(bool keep);
    // Bytes of the GL textures that image data hold; read-only, for the benches.
    static long long deviceBytes();
    // Reads every picture whose pixels were dropped back into main memory, before the context
    // that holds their textures goes; owner thread, with that context current.
    static void restoreDroppedPixels();

    // A write lock marks the memory for upload: all of it, or the locked region's rectangle.
    bool doLock(int mode) override;
    bool isValid() override { return m_Pixels != nullptr || m_Dropped; }

    // Called by the back-end once it made the texture from the pixels, with it bound: counts the
    // texture and drops the pixels unless they are still needed.
    void madeTexture();
    // Whether a new texture may hold the alpha channel only: a mask whose pixels all share one
    // colour, or a picture white in every pixel; the colour is kept to rebuild the pixels on a read
    // back. Called by the back-end as it makes the texture.
    bool chooseAlphaStorage();
    // The texture holds the alpha channel only.
    bool alphaStorage() const { return m_AlphaStorage; }
    // A write to the pixels since may have changed their colour, or a mask of another colour than
    // white became a picture: the alpha texture must be made again from them.
    bool alphaStorageStale() const
    {
        return m_AlphaStorage && (m_ColourWritten || (!maskOnly && m_AlphaColour != 0x00FFFFFFu));
    }
    // The pixels live in the texture only.
    bool pixelsDropped() const { return m_Dropped; }

    // The GL texture name; empty until the first bind.
    std::shared_ptr<GLName> textureName;
    // The whole memory changed since the last upload.
    bool dirty = true;
    // Otherwise the bounds of the regions changed since then (empty when none).
    Rectangle_t<int> dirtyRegion;
    // While the texture is sent in bands ahead of its first draw: the rows of the pixels it holds
    // and the content version they were read at.
    bool sendingBands = false;
    int rowsSent = 0;
    uint32_t rowsSentVersion = 0;

protected:
    // Render targets draw into their texture and read it back themselves: they keep their pixels.
    virtual bool keepsPixels() const { return false; }

private:
    bool readBack(int mode);

    long long m_DeviceBytes = 0;
    bool m_AlphaStorage = false;
    bool m_ColourWritten = false;
    uint32_t m_AlphaColour = 0;
    bool m_Dropped = false;
    // Read back once: locked after its upload, so kept in main memory from then on.
    bool m_ReadBack = false;
};

} // namespace VQ2
