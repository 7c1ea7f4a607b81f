#pragma once

// Writes 8-bit PNG files for the data-making tools, one row at a time: grey (one byte a pixel)
// or RGBA (four bytes a pixel, in that order).

#include "TemporaryFile.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ToolPng {

// fillRow writes row y into the buffer it is given. False when the file cannot be written. A
// temporary file (renamed over its target afterwards) is made new (ToolFiles::openTemporary).
inline bool writePng(const std::string& path, int width, int height, bool grey,
                     const std::function<void(int y, uint8_t* row)>& fillRow, bool temporary = false)
{
    FILE* file = temporary ? ToolFiles::openTemporary(path) : std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * (grey ? 1 : 4));
    for (int y = 0; y < height; ++y) {
        fillRow(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace ToolPng
