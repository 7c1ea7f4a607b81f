#pragma once

#include "resources/Loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace VQ2 {

class ImageData;
class MaskData;

// Turns a PNG or JPEG file into 32-bit 0xAARRGGBB pixels. The whole image is decoded once and
// kept, so every frame or resource cut from one file costs one decode; rectangles of it are then
// copied into image data or turned into a hit mask. Decoding only produces pixels: no graphics
// device is touched, so it may run on the resource loader thread.
//
// Every PNG colour type and bit depth (palette with or without transparency, grey, grey with
// alpha, RGB, RGBA, 16-bit, interlaced) and colour or greyscale JPEGs decode to the same form.
// Decoding errors of the libraries are caught and make open, load or getSize return false.
class ImageLoader : public Loader {
public:
    enum Format { FormatUnknown = -1, FormatPng = 0, FormatJpeg = 1 };
    enum MaskKind { MaskAlpha = 0, MaskBits = 1, MaskColorLUT = 2 };

    // With memoryData null the file fileName is read; otherwise the given block is decoded. The
    // block stays the caller's and must outlive the loader's use of it.
    explicit ImageLoader(const std::string& fileName, const uint8_t* memoryData = nullptr, int32_t memorySize = 0);
    ~ImageLoader() override;

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Detects the format and reads the image header. True at once when already open.
    bool open() override;
    // Opens when needed and decodes the whole image. True at once when already loaded; on
    // failure the loader is closed.
    bool load() override;
    // Frees the decoder and the decoded pixels and closes the file.
    void close() override;
    // True for an image loader of the same file name (exact comparison).
    bool isSameAs(const Loader& other) const override;

    // Width and height from the image header, opening when needed; false when it cannot be opened.
    bool getSize(int& width, int& height);

    // Copies the width x height rectangle at (srcX, srcY) of the decoded image to (destX, destY)
    // of the image data, as 0xAARRGGBB. alphaOnly writes colour | (channel << 24), where the
    // channel is the alpha of images that have an alpha channel and the red (grey level) of the
    // others. transparent is set (never cleared) when a written alpha is not 255; then bleed runs
    // the colour bleeding on the rectangle. pad copies its edges one pixel outward. The rectangle
    // is clipped to the image and to the image data. Returns the image data's unlock result;
    // false when it cannot be locked or when nothing is decoded.
    bool copyToImageData(ImageData& imageData, int destX, int destY, int srcX, int srcY, int width, int height,
                         bool pad, bool alphaOnly, uint32_t colour, bool& transparent, bool bleed);

    // A hit mask of the decoded PNG: kinds 0 and 1 give 8 bits per pixel (the channel alphaOnly
    // uses), kind 2 gives 32-bit pixels. Loads when needed; null for a JPEG, an image that does
    // not decode or an unknown kind.
    std::unique_ptr<MaskData> createMaskData(int kind);

    // The format of the image bytes: PNG, JPEG or unknown (also when the file cannot be opened).
    // It reads the same bytes as the decoders: the memory block, or the file as it is.
    int detectFormat();
    // Decodes as that format whatever the first bytes say (for callers that recognised the
    // format by rules of their own); FormatUnknown goes back to detection.
    void forceFormat(int format) { m_ForcedFormat = format; }

    const std::string& getFileName() const { return m_FileName; }
    bool isLoaded() const { return m_Loaded; }
    // The decoded pixels, 0xAARRGGBB, rows of the image width one after the other; null until
    // loaded.
    const uint32_t* getPixels() const { return m_Loaded ? m_Pixels.get() : nullptr; }
    bool isOpen() const { return m_Loaded || m_Png || m_Jpeg; }
    // The last decoding error reported by libpng or libjpeg, for diagnostics.
    const std::string& getLastError() const { return m_LastError; }

    // Images larger than this, on either side, are refused before any pixel memory is taken.
    static constexpr int kMaxSide = 16384;
    static constexpr size_t kMaxPixels = size_t(8192) * 8192;

private:
    struct PngDecoder;
    struct JpegDecoder;

    static std::FILE* openImageFile(const std::string& fileName);

    bool openPng();
    bool openJpeg();
    bool decodePng();
    bool decodeJpeg();
    bool allocatePixels();
    void freeDecoders();
    void closeFile();

    std::string m_FileName;
    std::FILE* m_File = nullptr;
    const uint8_t* m_MemoryData;
    int32_t m_MemorySize;
    bool m_Loaded = false;
    std::unique_ptr<PngDecoder> m_Png;
    std::unique_ptr<JpegDecoder> m_Jpeg;

    int m_Format = FormatUnknown;
    int m_ForcedFormat = FormatUnknown;
    int m_Width = 0;
    int m_Height = 0;
    // Shift of the channel that alphaOnly copies and 8-bit masks read: 24 alpha, 16 red.
    int m_ChannelShift = 16;
    std::unique_ptr<uint32_t[]> m_Pixels;
    std::string m_LastError;
};

} // namespace VQ2
