// Image decoding from memory, as the mask resource reads images from the archive: whatever the
// header says is the size of what is decoded, masks and copies included.

#include "FuzzTarget.h"

#include "ImageFixtures.h"

#include "render/ImageData.h"
#include "render/MaskData.h"
#include "resources/ImageLoader.h"

// Opens each input with an ImageLoader over the bytes in memory, then decodes it, makes masks and
// copies it into other image data. Each stage relies on the one before: the size comes from the
// header, load() decodes, and masks and copy use the decoded image. Failing to open or to decode
// ends the input normally; after that, a mismatch or a failed copy aborts the run. The seeds vary
// colour type, bit depth, interlacing and progressive coding.
VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace ImageFixtures;
    Seeds seeds = {
        {"palette.png", makePng(Palette, 8, false).bytes},
        {"palette4.png", makePng(Palette, 4, false).bytes},
        {"grey.png", makePng(Grey, 8, false).bytes},
        {"grey16-interlaced.png", makePng(Grey, 16, true).bytes},
        {"grey-alpha.png", makePng(GreyAlpha, 8, false).bytes},
        {"rgb.png", makePng(Rgb, 8, true).bytes},
        {"rgba16.png", makePng(Rgba, 16, false).bytes},
        {"colour.jpg", makeJpeg(false, false).bytes},
        {"progressive.jpg", makeJpeg(false, true).bytes},
        {"grey.jpg", makeJpeg(true, false).bytes},
    };
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VQ2::ImageLoader loader("fuzz", data, static_cast<int32_t>(size));
    int width = 0, height = 0;
    if (!loader.getSize(width, height))
        return 0;
    VQ2Fuzz::check(width > 0 && height > 0 && width <= VQ2::ImageLoader::kMaxSide &&
                       height <= VQ2::ImageLoader::kMaxSide,
                   "an image that opens has a size within the limits");
    // A good header does not promise good data: a truncated image can pass getSize and still fail
    // here.
    if (!loader.load())
        return 0;
    int loadedWidth = 0, loadedHeight = 0;
    VQ2Fuzz::check(loader.getSize(loadedWidth, loadedHeight) && loadedWidth == width && loadedHeight == height,
                   "the decoded image has the size of its header");
    // A kind that yields no mask is accepted; the size is checked only when one is returned.
    for (const int kind : {VQ2::ImageLoader::MaskAlpha, VQ2::ImageLoader::MaskColorLUT}) {
        if (auto mask = loader.createMaskData(kind))
            VQ2Fuzz::check(mask->getWidth() == width && mask->getHeight() == height, "a mask has the image's size");
    }
    VQ2::MemoryImageData copy(nullptr, "fuzz", 16, 16, 16, 16, true);
    bool transparent = false;
    // The 20s exceed the 16 by 16 of the target, and halving a side of 1 gives 0; the copy must
    // still return true.
    VQ2Fuzz::check(loader.copyToImageData(copy, 2, 2, width / 2, height / 2, 20, 20, true, false, 0, transparent, true),
                   "a decoded image copies into image data");
    return 0;
}
