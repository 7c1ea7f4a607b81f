/*
 * Unpacks 0xAARRGGBB pixels into PNG rows, filling each row when ToolPng::writePng calls back for
 * it.
 */
#include "Picture.h"

#include "PngWriter.h"

namespace VQ2Tools {

bool writePng(const std::string& path, const Picture& picture, bool grey)
{
    return ToolPng::writePng(path, picture.width, picture.height, grey, [&](int y, uint8_t* row) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.get(x, y);
            if (grey) {
                row[x] = static_cast<uint8_t>(p >> 24);
            } else {
                // Shifting gives R, G, B, A on any byte order: 0xFFB8860B is stored as B8 86 0B
                // FF.
                uint8_t* out = &row[static_cast<size_t>(x) * 4];
                out[0] = static_cast<uint8_t>(p >> 16);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p);
                out[3] = static_cast<uint8_t>(p >> 24);
            }
        }
    });
}

} // namespace VQ2Tools
