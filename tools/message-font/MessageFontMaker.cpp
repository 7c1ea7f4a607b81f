// message-font-maker FACE OUTPUT
// Draws the engine's built-in message font: the printable characters of Latin-1 (U+0020 to
// U+007E and U+00A0 to U+00FF) of a monospaced TrueType face, one bit a pixel, in cells of 8 by
// 16 pixels, as a C++ table of 16 rows a glyph (the leftmost pixel in the highest bit).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kPixelSize = 13;
constexpr int kBaseline = 12; // the row the glyphs stand on, from the cell's top

std::vector<unsigned> codePoints()
{
    std::vector<unsigned> points;
    for (unsigned c = 0x20; c <= 0x7E; ++c)
        points.push_back(c);
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
        points.push_back(c);
    return points;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: message-font-maker FACE OUTPUT\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        std::fprintf(stderr, "message-font-maker: cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "message-font-maker: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/message-font from DejaVu Sans Mono at %d pixels; do not edit.\n"
                 "// U+0020 to U+007E, then U+00A0 to U+00FF: %d rows of %d pixels a glyph.\n",
                 kPixelSize, kCellHeight, kCellWidth);
    for (unsigned cp : codePoints()) {
        unsigned char rows[kCellHeight] = {};
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const int row = kBaseline - glyph->bitmap_top + static_cast<int>(y);
                if (row < 0 || row >= kCellHeight)
                    continue;
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    const int column = glyph->bitmap_left + static_cast<int>(x);
                    if (column < 0 || column >= kCellWidth)
                        continue;
                    const unsigned char* line = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
                    if (line[x / 8] & (0x80 >> (x % 8)))
                        rows[row] |= static_cast<unsigned char>(0x80 >> column);
                }
            }
        }
        std::fprintf(out, "{");
        for (int r = 0; r < kCellHeight; ++r)
            std::fprintf(out, "0x%02X%s", rows[r], r + 1 < kCellHeight ? "," : "");
        std::fprintf(out, "}, // U+%04X\n", cp);
    }
    std::fclose(out);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
