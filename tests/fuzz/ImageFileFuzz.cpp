// Images read from a file, as the image resources read them: the format is told by the file's
// first bytes, and the decoders read the file itself. The file gives what the same bytes give
// from memory (whose reading the image target checks): it opens, decodes and fails alike, to the
// same size and pixels.

#include "FuzzTarget.h"

#include "ImageFixtures.h"

#include "resources/ImageLoader.h"
#include "support/TestSupport.h"

#include <cstring>

namespace {

const std::string& imagePath()
{
    static const std::string path = [] {
        static VQ2Test::TempDir dir;
        return dir.path() + "/image";
    }();
    return path;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace ImageFixtures;
    return {
        {"palette.png", makePng(Palette, 8, false).bytes}, {"grey16-interlaced.png", makePng(Grey, 16, true).bytes},
        {"rgba.png", makePng(Rgba, 8, false).bytes},       {"colour.jpg", makeJpeg(false, false).bytes},
        {"progressive.jpg", makeJpeg(false, true).bytes},  {"grey.jpg", makeJpeg(true, false).bytes},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VQ2Fuzz::writeFile(imagePath(), data, size);
    VQ2::ImageLoader file(imagePath());
    VQ2::ImageLoader memory("memory", data, static_cast<int32_t>(size));
    int width = 0, height = 0, memoryWidth = 0, memoryHeight = 0;
    const bool opens = file.getSize(width, height);
    VQ2Fuzz::check(memory.getSize(memoryWidth, memoryHeight) == opens && memoryWidth == width && memoryHeight == height,
                   "a file opens as the same bytes in memory do, with their size");
    if (!opens)
        return 0;
    const bool loads = file.load();
    VQ2Fuzz::check(memory.load() == loads, "a file decodes as the same bytes in memory do");
    if (loads)
        VQ2Fuzz::check(std::memcmp(file.getPixels(), memory.getPixels(), size_t(width) * size_t(height) * 4) == 0,
                       "a file decodes to the pixels of the same bytes in memory");
    return 0;
}
