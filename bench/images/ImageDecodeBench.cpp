// Decodes a 2048 x 2048 RGBA PNG and a JPEG of the same picture with the image loader and with
// plain libpng / libjpeg calls, and prints the median times and their ratio (target: at most 1.2).
#include "ImageFixtures.h"

#include "render/ImageData.h"
#include "resources/ImageLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// The heading and the tile copy in main spell out 2048 and 1024 themselves, so a change here has
// to be made there too.
const int kSide = 2048;
// Odd, so that the median is one measured time: index 9 / 2 = 4 is the fifth of nine.
const int kRounds = 9;

std::vector<uint32_t> makePicture()
{
    // Gradients, soft shapes and a little noise: compresses like artwork, not like a flat fill.
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    // A fixed seed gives the same picture, and so comparable files, in every run.
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator needs. Its
            // low bits repeat after short periods, so the next line takes the top four, a value
            // from 0 to 15.
            noise = noise * 1103515245u + 12345u;
            int n = int(noise >> 28);
            int dx = x % 256 - 128, dy = y % 256 - 128;
            // A disc of radius 90 in the middle of each 256 x 256 cell, which brightens red and
            // blue.
            int disc = dx * dx + dy * dy < 90 * 90 ? 60 : 0;
            // The limit keeps red from spilling into the alpha bits: at x = 2000, y = 128 the
            // gradient gives 250 and the disc 60, so 310 becomes 255.
            uint32_t r = uint32_t(std::min(255, x / 8 + disc + n));
            uint32_t g = uint32_t(std::min(255, y / 8 + n));
            uint32_t b = uint32_t(std::min(255, (x + y) / 16 + disc));
            // Opaque within 120 pixels of the cell's centre; outside it alpha falls from 255 at
            // the cell's left edge to 0 at its right edge.
            uint32_t a = uint32_t(dx * dx + dy * dy < 120 * 120 ? 255 : std::max(0, 255 - (x % 256)));
            pixels[size_t(y) * kSide + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return pixels;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The reference for PNG: it asks for no conversion, so the rows arrive as the file stores them.
// The pixels are dropped, as only the time and the success count.
bool libpngDecode(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    // With no error handlers given, libpng reports a failure by jumping back here, so this must be
    // set before the reading calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_read_update_info(png, info);
    // Valid for the buffer only after the info update above; a row of 2048 pixels of 4 bytes takes
    // 8192 bytes.
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // Sized in full before the row pointers are taken, since a later growth could move the buffer
    // and leave them dangling.
    pixels.resize(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(pixels.data() + rowBytes * y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

bool libjpegDecode(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the decompressor is created. The standard one
    // ends the program on a fatal error, so a false result here means only that the file did not
    // open.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output sizes are set by jpeg_start_decompress, so they can't be read earlier.
    size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    std::vector<JSAMPLE> pixels(rowBytes * cinfo.output_height);
    // The library advances output_scanline by the rows it has delivered, so the loop needs no
    // counter and each row's address follows from it.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}

bool loaderDecode(const std::string& path)
{
    // A new loader for each call, so no round starts with an image that an earlier one left in the
    // object.
    VQ2::ImageLoader loader(path);
    return loader.load();
}

double medianMs(const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        // A failed run ends the program, because its time would distort the median.
        if (!run()) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void compare(const char* label, const std::string& path, const std::function<bool()>& reference)
{
    // Warm the file cache and both code paths first.
    reference();
    // The warm-up results are ignored; a decode that keeps failing is caught by the timed rounds.
    loaderDecode(path);
    double ref = medianMs(reference);
    double ours = medianMs([&] { return loaderDecode(path); });
    std::printf("%-5s library %8.2f ms   loader %8.2f ms   ratio %.3f (target <= 1.2)\n", label, ref, ours, ours / ref);
}

} // namespace

int main()
{
    char dirTemplate[] = "/tmp/vq2-image-bench-XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    std::string dir = dirTemplate;
    std::vector<uint32_t> picture = makePicture();
    std::string pngPath = dir + "/picture.png", jpegPath = dir + "/picture.jpg";
    writeFile(pngPath, ImageFixtures::writeRgbaPng(kSide, kSide, picture));
    writeFile(jpegPath, ImageFixtures::writeJpeg(kSide, kSide, picture, 90, false));
    std::printf("2048 x 2048, median of %d decodes\n", kRounds);

    compare("PNG", pngPath, [&] { return libpngDecode(pngPath); });
    compare("JPEG", jpegPath, [&] { return libjpegDecode(jpegPath); });

    // One decode serves every rectangle cut from the file: copying it out in 1024 x 1024 tiles.
    VQ2::ImageLoader loader(pngPath);
    // Loaded outside the timed function, so the figure below covers the copying alone.
    loader.load();
    VQ2::ImageData data(nullptr, "bench", 1024, 1024, 1024, 1024);
    bool transparent = false;
    // One timed run copies all four tiles, from (0, 0), (1024, 0), (0, 1024) and (1024, 1024),
    // each over the last in the same target. A failed copy makes the whole run count as failed.
    double copy = medianMs([&] {
        bool ok = true;
        for (int i = 0; i < 4; ++i)
            ok &= loader.copyToImageData(data, 0, 0, (i % 2) * 1024, (i / 2) * 1024, 1024, 1024, false, false, 0,
                                         transparent, false);
        return ok;
    });
    std::printf("copy of the four 1024 x 1024 tiles from one decode: %.2f ms\n", copy);

    std::remove(pngPath.c_str());
    std::remove(jpegPath.c_str());
    // Removes only an empty folder, so both pictures have to go first.
    rmdir(dir.c_str());
    return 0;
}
