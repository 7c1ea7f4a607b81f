#include "resources/ImageLoader.h"

#include "core/Files.h"

#include "render/ImageData.h"
#include "render/MaskData.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>
// jpeglib.h needs the stdio declarations first.
#include <cstdio>
#include <jpeglib.h>

namespace VQ2 {

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

const uint8_t kPngSignature[4] = {0x89, 0x50, 0x4E, 0x47};

} // namespace

// The libpng read and info structures, and the read position when decoding from memory.
// libpng reports errors by longjmp to the jmp_buf set in the function that made the call; no C++
// object with a destructor may be created between that setjmp and the library calls.
struct ImageLoader::PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* memory = nullptr;
    size_t memorySize = 0;
    size_t memoryPos = 0;
    std::string* lastError = nullptr;

    ~PngDecoder()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    static void error(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
        self->lastError->assign(message ? message : "");
        png_longjmp(png, 1);
    }

    // Warnings (bad ancillary chunks and the like) do not stop the decode and are not shown.
    static void warning(png_structp, png_const_charp) {}

    static void readMemory(png_structp png, png_bytep out, png_size_t count)
    {
        auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
        if (count > self->memorySize - self->memoryPos)
            png_error(png, "Read past the end of the image data");
        std::memcpy(out, self->memory + self->memoryPos, count);
        self->memoryPos += count;
    }
};

// The libjpeg decompressor with an error manager whose fatal exit jumps back to the decode
// instead of ending the program, and a source over a memory block.
struct ImageLoader::JpegDecoder {
    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
        std::string* lastError;
    };

    // Reads the block in place. When it is used up the end-of-image code is supplied, so a block
    // that ends early finishes the image instead of failing.
    struct MemorySource {
        jpeg_source_mgr pub;
        const uint8_t* data;
        size_t left;
    };

    jpeg_decompress_struct cinfo;
    ErrorManager error;
    MemorySource source;
    bool created = false;

    JpegDecoder()
    {
        std::memset(&cinfo, 0, sizeof(cinfo));
        std::memset(&error, 0, sizeof(error));
        std::memset(&source, 0, sizeof(source));
    }

    ~JpegDecoder()
    {
        // Destroying also aborts a decode in progress; it reports no errors.
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    static void errorExit(j_common_ptr cinfo)
    {
        auto* self = reinterpret_cast<ErrorManager*>(cinfo->err);
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        self->lastError->assign(text);
        std::longjmp(self->jump, 1);
    }

    // Warnings about damaged data are not shown; the decode goes on.
    static void outputMessage(j_common_ptr) {}

    static void initSource(j_decompress_ptr) {}
    static void termSource(j_decompress_ptr) {}

    static boolean fillInputBuffer(j_decompress_ptr cinfo)
    {
        static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
        auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
        if (src->left > 0) {
            src->pub.next_input_byte = src->data;
            src->pub.bytes_in_buffer = src->left;
            src->data += src->left;
            src->left = 0;
        } else {
            src->pub.next_input_byte = endOfImage;
            src->pub.bytes_in_buffer = 2;
        }
        return TRUE;
    }

    static void skipInputData(j_decompress_ptr cinfo, long count)
    {
        if (count <= 0)
            return;
        auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
        size_t n = size_t(count);
        if (n <= src->pub.bytes_in_buffer) {
            src->pub.next_input_byte += n;
            src->pub.bytes_in_buffer -= n;
            return;
        }
        n -= src->pub.bytes_in_buffer;
        src->pub.bytes_in_buffer = 0;
        n = std::min(n, src->left);
        src->data += n;
        src->left -= n;
    }

    void useMemory(const uint8_t* data, size_t size)
    {
        source.pub.init_source = initSource;
        source.pub.fill_input_buffer = fillInputBuffer;
        source.pub.skip_input_data = skipInputData;
        source.pub.resync_to_restart = jpeg_resync_to_restart;
        source.pub.term_source = termSource;
        source.pub.next_input_byte = nullptr;
        source.pub.bytes_in_buffer = 0;
        source.data = data;
        source.left = size;
        cinfo.src = &source.pub;
    }
};

ImageLoader::ImageLoader(const std::string& fileName, const uint8_t* memoryData, int32_t memorySize)
    : m_FileName(fileName), m_MemoryData(memoryData), m_MemorySize(memoryData ? std::max(memorySize, 0) : 0)
{
}

ImageLoader::~ImageLoader()
{
    close();
}

std::FILE* ImageLoader::openImageFile(const std::string& fileName)
{
    return openFile(fileName, "rb");
}

int ImageLoader::detectFormat()
{
    uint8_t header[11] = {};
    size_t count = 0;
    if (m_MemoryData) {
        // The block is what the decoders read, already deciphered by the file layer.
        count = std::min(sizeof(header), size_t(m_MemorySize));
        std::memcpy(header, m_MemoryData, count);
    } else {
        if (!m_File)
            m_File = openImageFile(m_FileName);
        if (!m_File)
            return FormatUnknown;
        // The decoders read the file as it is, so the detection does too, whatever the
        // default archive mode: enciphered data always arrives as a deciphered memory block.
        count = std::fread(header, 1, sizeof(header), m_File);
        std::rewind(m_File);
    }
    if (count > 3 && std::memcmp(header, kPngSignature, 4) == 0)
        return FormatPng;
    if (count == sizeof(header) && header[0] == 0xFF && header[1] == 0xD8 &&
        (std::memcmp(header + 6, "JFIF", 4) == 0 || std::memcmp(header + 6, "Exif", 4) == 0))
        return FormatJpeg;
    return FormatUnknown;
}

bool ImageLoader::open()
{
    if (isOpen())
        return true;
    m_LastError.clear();
    if (!m_MemoryData && !m_File) {
        m_File = openImageFile(m_FileName);
        if (!m_File)
            return false;
    }
    m_Format = m_ForcedFormat != FormatUnknown ? m_ForcedFormat : detectFormat();
    bool ok = false;
    if (m_Format == FormatPng)
        ok = openPng();
    else if (m_Format == FormatJpeg)
        ok = openJpeg();
    if (!ok) {
        close();
        return false;
    }
    return true;
}

bool ImageLoader::openPng()
{
    m_Png.reset(new PngDecoder());
    PngDecoder* d = m_Png.get();
    d->lastError = &m_LastError;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, &PngDecoder::error, &PngDecoder::warning);
    if (!d->png)
        return false;
    d->info = png_create_info_struct(d->png);
    if (!d->info)
        return false;
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    if (m_MemoryData) {
        d->memory = m_MemoryData;
        d->memorySize = size_t(m_MemorySize);
        d->memoryPos = 0;
        png_set_read_fn(d->png, d, &PngDecoder::readMemory);
    } else {
        png_init_io(d->png, m_File);
    }
    png_set_user_limits(d->png, kMaxSide, kMaxSide);
    png_read_info(d->png, d->info);
    m_Width = int(png_get_image_width(d->png, d->info));
    m_Height = int(png_get_image_height(d->png, d->info));
    return true;
}

bool ImageLoader::openJpeg()
{
    m_Jpeg.reset(new JpegDecoder());
    JpegDecoder* d = m_Jpeg.get();
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = &JpegDecoder::errorExit;
    d->error.pub.output_message = &JpegDecoder::outputMessage;
    d->error.lastError = &m_LastError;
    if (setjmp(d->error.jump))
        return false;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    if (m_MemoryData)
        d->useMemory(m_MemoryData, size_t(m_MemorySize));
    else
        jpeg_stdio_src(&d->cinfo, m_File);
    // Only the header: starting the decompression takes memory in proportion to the image (a
    // progressive one keeps every coefficient), so it waits until load has checked the size.
    jpeg_read_header(&d->cinfo, TRUE);
    if (d->cinfo.image_width > unsigned(kMaxSide) || d->cinfo.image_height > unsigned(kMaxSide))
        return false;
    m_Width = int(d->cinfo.image_width);
    m_Height = int(d->cinfo.image_height);
    return true;
}

bool ImageLoader::allocatePixels()
{
    if (m_Width <= 0 || m_Height <= 0 || m_Width > kMaxSide || m_Height > kMaxSide ||
        size_t(m_Width) * size_t(m_Height) > kMaxPixels)
        return false;
    m_Pixels.reset(new (std::nothrow) uint32_t[size_t(m_Width) * size_t(m_Height)]);
    return m_Pixels != nullptr;
}

bool ImageLoader::load()
{
    if (m_Loaded)
        return true;
    if (!open())
        return false;
    bool ok = allocatePixels() && (m_Format == FormatPng ? decodePng() : decodeJpeg());
    if (!ok) {
        close();
        return false;
    }
    m_Loaded = true;
    // Only the pixels are read from here on.
    freeDecoders();
    closeFile();
    return true;
}

bool ImageLoader::decodePng()
{
    PngDecoder* d = m_Png.get();
    int colorType = png_get_color_type(d->png, d->info);
    m_ChannelShift = (colorType & PNG_COLOR_MASK_ALPHA) ? 24 : 16;

    // Made before the setjmp, so that a jump back skips no destructor.
    std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[size_t(m_Height)]);
    if (!rows)
        return false;
    for (int y = 0; y < m_Height; ++y)
        rows[size_t(y)] = reinterpret_cast<png_bytep>(m_Pixels.get() + size_t(y) * size_t(m_Width));

    if (setjmp(png_jmpbuf(d->png)))
        return false;
    // Every colour type and depth becomes 8-bit red, green, blue and alpha: palettes and grey
    // levels expanded, transparency chunks turned into alpha, 16-bit samples cut to their high byte,
    // opaque images given alpha 255. The byte order then makes each pixel a native 0xAARRGGBB word.
    png_set_expand(d->png);
    png_set_strip_16(d->png);
    png_set_gray_to_rgb(d->png);
    if (kLittleEndian) {
        png_set_bgr(d->png);
        png_set_filler(d->png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(d->png);
        png_set_filler(d->png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    if (png_get_rowbytes(d->png, d->info) != size_t(m_Width) * 4)
        png_error(d->png, "Unexpected row layout");
    png_read_image(d->png, rows.get());
    png_read_end(d->png, nullptr);
    return true;
}

bool ImageLoader::decodeJpeg()
{
    JpegDecoder* d = m_Jpeg.get();
    m_ChannelShift = 16;
    if (setjmp(d->error.jump))
        return false;
    // No image within the pixel limit needs more for its coefficients; beyond it the library
    // stops with an error instead of taking memory.
    d->cinfo.mem->max_memory_to_use = long(kMaxPixels * 8);
    // Colour and greyscale images alike come out as 32-bit words of the pixel format.
    d->cinfo.out_color_space = kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&d->cinfo);
    if (d->cinfo.output_components != 4 || d->cinfo.output_width != unsigned(m_Width) ||
        d->cinfo.output_height != unsigned(m_Height))
        return false;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(m_Pixels.get() + size_t(d->cinfo.output_scanline) * size_t(m_Width));
        jpeg_read_scanlines(&d->cinfo, &row, 1);
    }
    return true;
}

void ImageLoader::freeDecoders()
{
    m_Png.reset();
    m_Jpeg.reset();
}

void ImageLoader::closeFile()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
}

void ImageLoader::close()
{
    freeDecoders();
    closeFile();
    m_Pixels.reset();
    m_Loaded = false;
    m_Format = FormatUnknown;
    m_Width = 0;
    m_Height = 0;
}

bool ImageLoader::isSameAs(const Loader& other) const
{
    auto* image = dynamic_cast<const ImageLoader*>(&other);
    return image && image->m_FileName == m_FileName;
}

bool ImageLoader::getSize(int& width, int& height)
{
    if (!open())
        return false;
    width = m_Width;
    height = m_Height;
    return true;
}

bool ImageLoader::copyToImageData(ImageData& imageData, int destX, int destY, int srcX, int srcY, int width, int height,
                                  bool pad, bool alphaOnly, uint32_t colour, bool& transparent, bool bleed)
{
    if (!imageData.lock(kLockWrite))
        return false;
    if (!m_Loaded) {
        imageData.unlock();
        return false;
    }

    // Clip to the decoded image and to the pixel memory of the image data.
    auto clip = [](int& dest, int& src, int& size, int srcLimit, int destLimit) {
        if (src < 0) {
            dest -= src;
            size += src;
            src = 0;
        }
        if (dest < 0) {
            src -= dest;
            size += dest;
            dest = 0;
        }
        size = std::min({size, srcLimit - src, destLimit - dest});
    };
    clip(destX, srcX, width, m_Width, imageData.getTextureWidth());
    clip(destY, srcY, height, m_Height, imageData.getTextureHeight());

    if (width > 0 && height > 0) {
        uint32_t allAlpha = 0xFFFFFFFFu;
        for (int line = 0; line < height; ++line) {
            const uint32_t* src = m_Pixels.get() + size_t(srcY + line) * size_t(m_Width) + size_t(srcX);
            uint32_t* dst = imageData.getPixel(destX, destY + line);
            if (alphaOnly) {
                const int shift = m_ChannelShift;
                for (int i = 0; i < width; ++i) {
                    uint32_t value = colour | (((src[i] >> shift) & 0xFFu) << 24);
                    dst[i] = value;
                    allAlpha &= value;
                }
            } else {
                for (int i = 0; i < width; ++i) {
                    dst[i] = src[i];
                    allAlpha &= src[i];
                }
            }
        }
        bool rectTransparent = (allAlpha >> 24) != 0xFFu;
        if (rectTransparent)
            transparent = true;
        if (pad)
            imageData.padEdges(destX, destY, width, height);
        if (rectTransparent && bleed)
            imageData.bleedTransparent(destX, destY, width, height);
    }
    return imageData.unlock();
}

std::unique_ptr<MaskData> ImageLoader::createMaskData(int kind)
{
    if (kind != MaskAlpha && kind != MaskBits && kind != MaskColorLUT)
        return nullptr;
    if (!load() || m_Format != FormatPng)
        return nullptr;
    const size_t count = size_t(m_Width) * size_t(m_Height);
    const uint32_t* pixels = m_Pixels.get();
    if (kind == MaskColorLUT) {
        auto mask = std::make_unique<MaskData>(m_Width, m_Height, 32);
        std::memcpy(mask->getData(), pixels, count * 4);
        return mask;
    }
    auto mask = std::make_unique<MaskData>(m_Width, m_Height, 8);
    uint8_t* out = mask->getData();
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(pixels[i] >> m_ChannelShift);
    return mask;
}

} // namespace VQ2
