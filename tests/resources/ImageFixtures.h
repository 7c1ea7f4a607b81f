#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG and JPEG files made on the spot with the libraries' own writers, with the pixels a correct
// decoder must give for them.
namespace ImageFixtures {

// PNG colour types as in the file format.
enum { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngFixture {
    std::string bytes;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // expected 0xAARRGGBB
    std::vector<uint8_t> channel; // expected alpha-only / 8-bit mask value
};

// A width x height image of the given layout whose samples are spread over the whole range of the
// bit depth. Palette images have transparency entries for their first colours.
PngFixture makePng(int colorType, int bitDepth, bool interlaced, int width = 13, int height = 7);

// A PNG of 8-bit RGBA pixels given as 0xAARRGGBB.
std::string writeRgbaPng(int width, int height, const std::vector<uint32_t>& argb);

struct JpegFixture {
    std::string bytes;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // the pixels that were encoded, 0xFFRRGGBB
};

// A smooth image (JPEG loses little on it) in colour or greyscale.
JpegFixture makeJpeg(bool grey, bool progressive, bool jfifHeader = true, int width = 37, int height = 21);

// The same pixels as an RGB JPEG (alpha ignored).
std::string writeJpeg(int width, int height, const std::vector<uint32_t>& argb, int quality, bool progressive);

} // namespace ImageFixtures
