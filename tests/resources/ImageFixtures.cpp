/*
 * Makes PNG and JPEG files in memory with libpng and libjpeg, together with the pixels a decoder
 * should return for them. Samples are computed from the coordinates, so equal arguments give equal
 * images. makePng packs each sample into its row and in the same pass records the expected 8-bit
 * pixel, before writePng encodes the rows. makeJpeg records the pixels before a lossy encoding, so
 * its users have to allow a tolerance. The two functions that take ARGB pixels only reorder the
 * bytes and use the same encoders.
 */
#include "ImageFixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace ImageFixtures {

namespace {

// Scrambles position and channel into a repeatable number, with unsigned overflow as part of the
// mixing. The shifts bring high bits down, because a remainder by a power of two keeps only the
// low ones.
uint32_t mix(int x, int y, int channel)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(channel + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Sixteen bits keep the high byte, so 0x1234 gives 0x12. Fewer than eight are stretched to the
// full range: the 4-bit value 10 gives 10 * 255 / 15 = 170.
uint8_t to8(uint32_t sample, int bitDepth)
{
    if (bitDepth == 16)
        return uint8_t(sample >> 8);
    if (bitDepth == 8)
        return uint8_t(sample);
    return uint8_t(sample * 255 / ((1u << bitDepth) - 1));
}

// Packs small samples from the high bits down, as PNG expects. The 2-bit values 1, 2, 3 build up
// 0x40, 0x60, 0x6C in one byte. bitPos must be 0 at the start of a row, which makes the first
// sample open a new byte.
void appendSample(std::vector<uint8_t>& row, int& bitPos, uint32_t sample, int bitDepth)
{
    if (bitDepth == 16) {
        row.push_back(uint8_t(sample >> 8));
        row.push_back(uint8_t(sample));
    } else if (bitDepth == 8) {
        row.push_back(uint8_t(sample));
    } else {
        if (bitPos == 0)
            row.push_back(0);
        row.back() |= uint8_t(sample << (8 - bitDepth - bitPos));
        bitPos = (bitPos + bitDepth) % 8;
    }
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string writePng(int width, int height, int colorType, int bitDepth, bool interlaced,
                     std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette,
                     const std::vector<png_byte>& trns)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // libpng reports an error by jumping back here, so this stands before the calls that write,
    // and the structures are released before the exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG fixture could not be written");
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty())
        png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    // This writes the chunks that precede the image data, so the header, palette and transparency
    // have to be set by now.
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

PngFixture makePng(int colorType, int bitDepth, bool interlaced, int width, int height)
{
    PngFixture f;
    f.width = width;
    f.height = height;
    const uint32_t range = 1u << bitDepth;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    if (colorType == Palette) {
        // One bit allows 2 colours and two bits 4; deeper palettes stop at 7.
        int size = int(std::min<uint32_t>(range, 7));
        for (int i = 0; i < size; ++i)
            palette.push_back(png_color{png_byte(20 + i * 30), png_byte(200 - i * 25), png_byte((i * 67) % 256)});
        const png_byte alphas[3] = {0, 90, 180};
        // At least one colour stays opaque: 2 colours get 1 transparency entry, larger palettes 3.
        // Colours beyond the entries have alpha 255.
        trns.assign(alphas, alphas + std::min(size - 1, 3));
    }
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        int bitPos = 0;
        for (int x = 0; x < width; ++x) {
            uint8_t a = 255, r, g, b, channel;
            if (colorType == Palette) {
                uint32_t index = mix(x, y, 0) % palette.size();
                appendSample(rows[size_t(y)], bitPos, index, bitDepth);
                r = palette[index].red;
                g = palette[index].green;
                b = palette[index].blue;
                if (index < trns.size())
                    a = trns[index];
                // Without an alpha channel of its own, the image's mask value is the red one, even
                // where the palette gives transparency.
                channel = r;
            } else if (colorType == Grey || colorType == GreyAlpha) {
                uint32_t grey = mix(x, y, 0) % range;
                appendSample(rows[size_t(y)], bitPos, grey, bitDepth);
                r = g = b = channel = to8(grey, bitDepth);
                if (colorType == GreyAlpha) {
                    uint32_t alpha = mix(x, y, 3) % range;
                    appendSample(rows[size_t(y)], bitPos, alpha, bitDepth);
                    a = channel = to8(alpha, bitDepth);
                }
            } else {
                uint32_t s[4];
                for (int c = 0; c < 4; ++c)
                    s[c] = mix(x, y, c) % range;
                for (int c = 0; c < (colorType == Rgba ? 4 : 3); ++c)
                    appendSample(rows[size_t(y)], bitPos, s[c], bitDepth);
                r = to8(s[0], bitDepth);
                g = to8(s[1], bitDepth);
                b = to8(s[2], bitDepth);
                channel = r;
                if (colorType == Rgba)
                    a = channel = to8(s[3], bitDepth);
            }
            // Recorded row by row even when the file is interlaced, since a decoder must undo the
            // passes.
            f.pixels.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
            f.channel.push_back(channel);
        }
    }
    f.bytes = writePng(width, height, colorType, bitDepth, interlaced, rows, palette, trns);
    return f;
}

std::string writeRgbaPng(int width, int height, const std::vector<uint32_t>& argb)
{
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // PNG wants red first and alpha last: 0x80112233 becomes the bytes 11 22 33 80.
            uint32_t p = argb[size_t(y * width + x)];
            rows[size_t(y)].insert(rows[size_t(y)].end(),
                                   {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    return writePng(width, height, Rgba, 8, false, rows, {}, {});
}

namespace {

std::string encodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality,
                       bool progressive, bool jfifHeader)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null, the library allocates the buffer and replaces it as it grows; the final
    // block is left to this function to free after the copy.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the colour space set above and overwrite the other settings, so
    // quality, progression and the JFIF choice come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = jfifHeader ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

} // namespace

JpegFixture makeJpeg(bool grey, bool progressive, bool jfifHeader, int width, int height)
{
    JpegFixture f;
    f.width = width;
    f.height = height;
    std::vector<uint8_t> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At the default 37 x 21 the ramps run from 40 to 195 in red, 30 to 201 in green and
            // 200 down to 104 in blue. Grey images use the green ramp.
            uint8_t r = uint8_t(40 + x * 160 / width), g = uint8_t(30 + y * 180 / height),
                    b = uint8_t(200 - (x + y) * 100 / (width + height));
            if (grey) {
                samples.push_back(g);
                f.pixels.push_back(0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g);
            } else {
                samples.insert(samples.end(), {r, g, b});
                f.pixels.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
            }
        }
    f.bytes = encodeJpeg(width, height, grey ? 1 : 3, samples, 95, progressive, jfifHeader);
    return f;
}

std::string writeJpeg(int width, int height, const std::vector<uint32_t>& argb, int quality, bool progressive)
{
    std::vector<uint8_t> samples;
    samples.reserve(argb.size() * 3);
    for (uint32_t p : argb)
        samples.insert(samples.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return encodeJpeg(width, height, 3, samples, quality, progressive, true);
}

} // namespace ImageFixtures
