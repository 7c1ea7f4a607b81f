/*
 * Writes pixels to a PNG file through libpng, one converted row at a time. writePngFile checks the
 * arguments and owns the file, while writeRows owns the libpng structures. A libpng error is
 * logged in pngError and jumps back into writeRows, which frees the structures and returns false;
 * the file is then closed and removed.
 */
#include "resources/PngWriter.h"

#include "core/Log.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace VQ2 {

namespace {

// libpng's errors end in a jump back to the writer; its warnings are dropped.
void pngError(png_structp png, png_const_charp message)
{
    logFormat("PNG writing failed: %s\n", message);
    // libpng requires that an error handler does not return. The 1 becomes the result of setjmp
    // and selects the cleanup branch.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Kept apart so that no local of the caller lives across the jump.
bool writeRows(FILE* file, int width, int height, const uint32_t* pixels, int pitchBytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Created before setjmp, so a jump back does not skip its destructor.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // The step is in bytes, so padding after the last pixel of a row is skipped.
        const auto* in = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            // Shifting makes the R, G, B, A order independent of the machine's byte order:
            // 0x80FF2010 is written as FF 20 10 80.
            row[x * 4] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePngFile(const std::string& path, int width, int height, const uint32_t* pixels, int pitchBytes)
{
    if (width <= 0 || height <= 0 || !pixels || pitchBytes < width * 4) {
        logFormat("PNG writing refused for '%s': %d x %d pixels\n", path.c_str(), width, height);
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        logFormat("PNG writing failed: '%s' cannot be opened\n", path.c_str());
        return false;
    }
    const bool written = writeRows(file, width, height, pixels, pitchBytes);
    // Closing can still fail while flushing buffered data, so its result counts too. It runs even
    // after a failed write, and before the removal.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace VQ2
