#pragma once
// Writes 32-bit pixels 0xAARRGGBB to a PNG file (RGBA, 8 bits a channel): screenshots and the
// harness's pictures.

#include <cstdint>
#include <string>

namespace VQ2 {

// Rows are pitchBytes apart. False (and logged) when the file cannot be written or the size is
// not positive; a half-written file is removed.
bool writePngFile(const std::string& path, int width, int height, const uint32_t* pixels, int pitchBytes);

} // namespace VQ2
