// ".pyro" particle files, and the images they hold: a file either reads or is refused with its
// fault; every shape frame and mesh bitmap of a file that reads goes through the image decoders.

#include "PyroSeeds.h"

#include "render/particles/PyroError.h"
#include "render/particles/PyroFile.h"
#include "resources/particles/EmbeddedImage.h"

namespace {

void decodes(const std::vector<uint8_t>& image)
{
    PyroParticles::DecodedImage decoded;
    if (PyroParticles::decodeEmbeddedImage(image.data(), image.size(), decoded))
        VQ2Fuzz::check(decoded.width > 0 && decoded.height > 0 &&
                           decoded.pixels.size() == size_t(decoded.width) * size_t(decoded.height),
                       "a decoded image holds its pixels");
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    return VQ2Fuzz::pyroSeeds({
        R"(
shape spark
  frame spark 8 ffcc00
  frame disc 4 80ffffff
  animation 12 cycles 3 pingpong
emitter burst
  duration 0.1
  direction 270
  spread 360
  areaHeight 0:10 1:30 smooth
  flag ellipse
  layer sparks
    useShape spark
    blend additive
    burst 20
    life 0.8
    sizeOverLife 0:1 1:0.25
    color 0:ffff0000 1:0000ff00 repeat 2
)",
        R"(
shape puff
  frame smoke 8
emitter trail
  layer dust
    useShape puff
    blend multiply
    rate 5
)",
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<PyroParticles::PyroFile> file;
    try {
        file = PyroParticles::PyroFile::load(data, size, nullptr);
    } catch (const PyroParticles::PyroError&) {
        return 0;
    }
    for (const auto& shape : file->getData().shapes)
        for (const auto& frame : shape.frames)
            decodes(frame.image);
    for (const auto& bitmap : file->getData().mesh.bitmaps)
        decodes(bitmap.image);
    return 0;
}
