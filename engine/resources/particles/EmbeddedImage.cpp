/*
 * Recognises an image by its first bytes and hands it to the matching decoder. decodeEmbeddedImage
 * asks detectEmbeddedImage for the type, runs that decoder and empties the output if it fails. PNG
 * and JPEG go through decodeWithImageLoader, which converts the engine loader's pixels to this
 * module's channel order.
 */
#include "resources/particles/EmbeddedImage.h"

#include "render/particles/PyroGraphics.h"
#include "resources/ImageLoader.h"

#include <cstring>
#include <limits>
#include <new>

namespace PyroParticles {

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* bytes)
{
    return size >= 4 && std::memcmp(data, bytes, 4) == 0;
}

int16_t signed16(const uint8_t* p)
{
    // A stored value of 0x8000 or more turns negative, so isTgaHeader refuses it with its test for
    // sizes above zero.
    return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

// TGA has no signature at its start, so a known pixel depth and positive sizes in the 18-byte
// header must do.
bool isTgaHeader(const uint8_t* data, size_t size)
{
    if (size < 18)
        return false;
    const uint8_t depth = data[16];
    return (depth == 8 || depth == 16 || depth == 24 || depth == 32) && signed16(data + 12) > 0 &&
           signed16(data + 14) > 0;
}

} // namespace

bool acceptableImageSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxEmbeddedImageSide && height <= kMaxEmbeddedImageSide;
}

EmbeddedImageType detectEmbeddedImage(const uint8_t* data, size_t size)
{
    if (!data)
        return EmbeddedImageType::None;
    if (startsWith(data, size, "DDS "))
        return EmbeddedImageType::Dds;
    if (startsWith(data, size, "\x89PNG"))
        return EmbeddedImageType::Png;
    if (startsWith(data, size, "8BPS"))
        return EmbeddedImageType::Psd;
    if (startsWith(data, size, "\xFF\xD8\xFF\xE0"))
        return EmbeddedImageType::Jpeg;
    // The signature follows a 4-byte box length, so it is looked for at offset 4.
    if (size >= 8 && std::memcmp(data + 4, "jP  ", 4) == 0)
        return EmbeddedImageType::Jpeg2000;
    // Tested last because it is the weakest check: data of another type could pass it by chance.
    if (isTgaHeader(data, size))
        return EmbeddedImageType::Tga;
    return EmbeddedImageType::None;
}

bool decodeEmbeddedImage(const uint8_t* data, size_t size, DecodedImage& out)
{
    bool ok = false;
    try {
        switch (detectEmbeddedImage(data, size)) {
        case EmbeddedImageType::Dds:
            ok = decodeDds(data, size, out);
            break;
        case EmbeddedImageType::Png:
            ok = decodeWithImageLoader(data, size, false, out);
            break;
        case EmbeddedImageType::Psd:
            ok = decodePsd(data, size, out);
            break;
        case EmbeddedImageType::Jpeg:
            ok = decodeWithImageLoader(data, size, true, out);
            break;
        case EmbeddedImageType::Jpeg2000:
            ok = decodeJpeg2000(data, size, out);
            break;
        case EmbeddedImageType::Tga:
            ok = decodeTga(data, size, out);
            break;
        case EmbeddedImageType::None:
            break;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as a failed decode; other exceptions go on to the caller.
        ok = false;
    }
    if (!ok)
        out = DecodedImage();
    return ok;
}

bool decodeWithImageLoader(const uint8_t* data, size_t size, bool jpeg, DecodedImage& out)
{
    // The loader is given the length as an int32_t, so a larger size must be refused before the
    // cast.
    if (size > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    VQ2::ImageLoader loader("", data, static_cast<int32_t>(size));
    loader.forceFormat(jpeg ? VQ2::ImageLoader::FormatJpeg : VQ2::ImageLoader::FormatPng);
    int width = 0, height = 0;
    // The order matters: the size is checked before load, so an image over the limit is refused
    // without loading its pixels.
    if (!loader.getSize(width, height) || !acceptableImageSize(width, height) || !loader.load())
        return false;
    const uint32_t* argb = loader.getPixels();
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    // Exchanges the lowest and third bytes, so 0xFF102030 becomes 0xFF302010, with red lowest as
    // DecodedImage needs it.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = PyroGraphics::swapRedBlue(argb[i]);
    return true;
}

} // namespace PyroParticles
