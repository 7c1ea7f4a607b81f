#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace PyroParticles {

// An image decoded from a file held inside a ".pyro" file: 32-bit pixels, red in the lowest
// byte and alpha in the highest (0xAABBGGRR), rows top first.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Decodes the bytes of one embedded image file; false when they are not an image or do not
// decode. The engine's decoder is resources/particles/EmbeddedImage.h.
using ImageDecoder = std::function<bool(const uint8_t* data, size_t size, DecodedImage& out)>;

} // namespace PyroParticles
