#pragma once

#include "render/particles/DecodedImage.h"

#include <cstddef>
#include <cstdint>

// The image files held inside ".pyro" files (shape frames and mesh bitmaps): recognised by their
// first bytes and decoded to 32-bit pixels, red in the lowest byte and alpha in the highest
// (0xAABBGGRR), rows top first; decodeEmbeddedImage is the decoder a loaded file's device
// objects are made with. PNG and JPEG go through the engine's image loader, JPEG 2000
// through OpenJPEG; TGA, DDS and Photoshop files have small decoders of their own. Every decoder
// works on the bytes alone and checks every size against them.
namespace PyroParticles {

enum class EmbeddedImageType { None, Dds, Png, Psd, Jpeg, Jpeg2000, Tga };

// Images wider or taller than this are refused before any pixel memory is taken.
constexpr int kMaxEmbeddedImageSide = 2048;

// The type the first bytes announce, tested in a fixed order; the bytes are only looked at.
EmbeddedImageType detectEmbeddedImage(const uint8_t* data, size_t size);

// False (out emptied) when the bytes are not an image or do not decode.
bool decodeEmbeddedImage(const uint8_t* data, size_t size, DecodedImage& out);

bool decodeTga(const uint8_t* data, size_t size, DecodedImage& out);
bool decodeDds(const uint8_t* data, size_t size, DecodedImage& out);
bool decodePsd(const uint8_t* data, size_t size, DecodedImage& out);
bool decodeJpeg2000(const uint8_t* data, size_t size, DecodedImage& out);
// PNG and JPEG through the engine's image loader.
bool decodeWithImageLoader(const uint8_t* data, size_t size, bool jpeg, DecodedImage& out);

// Whether a width x height image may be decoded (both sides 1 to kMaxEmbeddedImageSide).
bool acceptableImageSize(int64_t width, int64_t height);

} // namespace PyroParticles
