// The images ".pyro" files hold (TGA, DDS, Photoshop, PNG, JPEG, JPEG 2000), told apart by their
// first bytes: an image that decodes holds its pixels, within the size limit.

#include "FuzzTarget.h"

#include "ImageFixtures.h"
#include "particles/EmbeddedImageFixtures.h"

#include "resources/particles/EmbeddedImage.h"

// Hands each input to decodeEmbeddedImage and, if that succeeds, checks the size and pixel count
// of the result. The seeds are tiny images built in memory, some by complete encoders and others
// from a header helper followed by pixel data written out here. In the latter, the packet, block
// and channel bytes have to agree with the size and format given to the header.
VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace EmbeddedImageFixtures;
    const Pixels four = {0xFF0000FF, 0xFF00FF00, 0x80FF0000, 0x00FFFFFF};
    Out rle = tgaHeader(10, 24, 3, 2, 0x20);
    // The high bit marks a run of 2 + 1 = 3 equal pixels; the 0x02 further down starts 3 literal
    // ones. Together they fill the 3 by 2 image.
    rle.u8(0x82);
    tgaPixel(rle, 0xFF0000FF, 24);
    rle.u8(0x02);
    for (uint32_t p : {0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu})
        tgaPixel(rle, p, 24);
    Out argb = ddsHeader(2, 1, 0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    argb.le32(0x80FF0000).le32(0xFF00FF00);
    const int ramp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    Out dxt1 = ddsHeader(4, 4, 0x4, "DXT1", 0, 0, 0, 0, 0);
    // 0xF800 is greater than 0x001F, which selects DXT1's four-colour mode, so the ramp's indices
    // 0 to 3 each pick an opaque colour.
    colourBlock(dxt1, 0xF800, 0x001F, ramp);
    Out dxt5 = ddsHeader(4, 4, 0x4, "DXT5", 0, 0, 0, 0, 0);
    // DXT5 stores 8 alpha bytes ahead of the colours: two end values, then 16 three-bit indices in
    // 6 bytes.
    dxt5.u8(0xFF).u8(0x00).u8(0x24).u8(0x92).u8(0x49).u8(0x24).u8(0x92).u8(0x49);
    colourBlock(dxt5, 0xFFFF, 0x0000, ramp);
    Out psd = psdHeader(4, 2, 1, 8, 3, 0);
    // Photoshop stores whole channels in turn, here two bytes each, so the first pixel is FF, 00,
    // 00, FF and the second 00, 00, FF, 80.
    psd.u8(0xFF).u8(0x00).u8(0x00).u8(0x00).u8(0x00).u8(0xFF).u8(0xFF).u8(0x80);
    Out packed = psdHeader(1, 3, 1, 8, 1, 1);
    // The row's packed length, 2, comes first. 0xFE is -2 as a signed byte, which repeats the next
    // byte 1 + 2 = 3 times, once per pixel.
    packed.be16(2).u8(0xFE).u8(0x40);
    auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    return {
        {"plain.tga", text(plainTga(2, 32, 2, four, false, 8))},
        {"grey.tga", text(plainTga(3, 8, 2, four, true, 0))},
        {"rle.tga", text(rle.bytes)},
        {"argb.dds", text(argb.bytes)},
        {"dxt1.dds", text(dxt1.bytes)},
        {"dxt5.dds", text(dxt5.bytes)},
        {"rgba.psd", text(psd.bytes)},
        {"packbits.psd", text(packed.bytes)},
        {"rgba.jp2", text(encodeJp2(2, 2, 4, four))},
        {"grey.jp2", text(encodeJp2(2, 2, 1, four))},
        {"rgba.png", ImageFixtures::writeRgbaPng(2, 2, {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0})},
        {"colour.jpg", ImageFixtures::makeJpeg(false, false, true, 9, 5).bytes},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PyroParticles::DecodedImage image;
    if (!PyroParticles::decodeEmbeddedImage(data, size, image))
        return 0;
    VQ2Fuzz::check(PyroParticles::acceptableImageSize(image.width, image.height) &&
                       image.pixels.size() == size_t(image.width) * size_t(image.height),
                   "a decoded image holds its pixels within the size limit");
    return 0;
}
