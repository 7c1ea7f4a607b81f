/*
 * Checks writePngFile from both sides: a small picture must come back from ImageLoader bit for
 * bit, and calls that cannot succeed must return false without leaving a file.
 */
#include "resources/PngWriter.h"
#include "resources/ImageLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace VQ2;
using VQ2Test::TempDir;

TEST(PngWriter, WritesPixelsThatTheLoaderReadsBackExactly)
{
    TempDir dir;
    // Rows with padding past the width, and every channel distinct.
    const int width = 3, height = 2, pitch = 5 * 4;
    // Each row takes 5 pixels, 3 of picture and 2 of filler. A writer that took the rows as packed
    // would put the filler at indices 3 and 4 into the second row.
    std::vector<uint32_t> pixels(5 * height, 0xDEADBEEF);
    const uint32_t picture[] = {0xFF102030, 0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x7F7F7F7F, 0x00000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * 5 + x] = picture[y * width + x];
    const std::string path = dir.path() + "/picture.png";
    ASSERT_TRUE(writePngFile(path, width, height, pixels.data(), pitch));
    ImageLoader loader(path);
    ASSERT_TRUE(loader.load());
    int w = 0, h = 0;
    ASSERT_TRUE(loader.getSize(w, h));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_EQ(std::vector<uint32_t>(loader.getPixels(), loader.getPixels() + width * height),
              std::vector<uint32_t>(picture, picture + width * height));
}

TEST(PngWriter, RefusesWhatItCannotWriteAndLeavesNoFile)
{
    TempDir dir;
    const uint32_t pixel = 0xFFFFFFFF;
    EXPECT_FALSE(writePngFile(dir.path() + "/empty.png", 0, 1, &pixel, 4));
    // Two pixels need 8 bytes and the pitch gives 4.
    EXPECT_FALSE(writePngFile(dir.path() + "/short.png", 2, 1, &pixel, 4)) << "a pitch shorter than a row";
    EXPECT_FALSE(writePngFile(dir.path() + "/none.png", 1, 1, nullptr, 4));
    EXPECT_FALSE(writePngFile(dir.path() + "/no-such-folder/x.png", 1, 1, &pixel, 4));
    // The path in the missing folder is left out, since opening it would fail anyway.
    for (const char* name : {"/empty.png", "/short.png", "/none.png"})
        EXPECT_EQ(std::fopen((dir.path() + name).c_str(), "rb"), nullptr) << name;
}
