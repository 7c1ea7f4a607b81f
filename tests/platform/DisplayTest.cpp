/*
 * Opens small SDL windows through the platform layer and checks what reaches them. One test hands
 * 32-bit pixel arrays to presentPixels and reads the result back through windowPixel, first at the
 * window's own size, then from a buffer of half that size. The other checks the answers about the
 * desktop mode, the window's display and the video driver. Both skip where no display can be held.
 */
#include "platform/Display.h"
#include "platform/GLContext.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace VQ2;

namespace {

// The window's framebuffer pixel at (x, y) as 0xRRGGBB.
uint32_t windowPixel(void* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(window));
    if (!surface)
        return 0xDEADBEEFu;
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint32 raw = 0;
    // The surface may use fewer than four bytes a pixel, so only that many are copied, into a
    // value zeroed beforehand.
    std::memcpy(&raw, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

} // namespace

TEST(DisplayTest, PixelsArePresentedIntoTheWindowAndStretchedToItsSize)
{
    if (!Platform::holdDisplays() || Platform::displayCount() == 0)
        GTEST_SKIP() << "no display";
    void* window = Platform::createGLWindow("present test", 16, 8, false);
    ASSERT_NE(window, nullptr);
    // Alpha is ignored: a transparent pixel shows its colour.
    std::vector<uint32_t> pixels(16 * 8, 0x00102030u);
    // Rows are 16 pixels wide, so index 3 * 16 + 5 = 53 is the pixel at x 5, y 3.
    pixels[3 * 16 + 5] = 0xFFFF8000u;
    ASSERT_TRUE(Platform::presentPixels(window, pixels.data(), 16, 8, 16 * 4));
    EXPECT_EQ(windowPixel(window, 0, 0), 0x102030u);
    EXPECT_EQ(windowPixel(window, 5, 3), 0xFF8000u);
    EXPECT_EQ(windowPixel(window, 6, 3), 0x102030u);

    // A back buffer of half the size fills the window, each pixel twice as large.
    std::vector<uint32_t> half(8 * 4, 0xFF000000u);
    half[1 * 8 + 2] = 0xFF00FF00u;
    ASSERT_TRUE(Platform::presentPixels(window, half.data(), 8, 4, 8 * 4));
    // Pixel (2, 1) of the 8 x 4 buffer doubles to columns 4 to 5 and rows 2 to 3; column 6 already
    // belongs to its black neighbour.
    for (auto [x, y] : {std::pair{4, 2}, {5, 2}, {4, 3}, {5, 3}})
        EXPECT_EQ(windowPixel(window, x, y), 0x00FF00u) << x << ", " << y;
    EXPECT_EQ(windowPixel(window, 6, 2), 0u);

    EXPECT_FALSE(Platform::presentPixels(window, half.data(), 8, 4, 16)); // a pitch shorter than a row
    EXPECT_FALSE(Platform::presentPixels(nullptr, half.data(), 8, 4, 32));
    Platform::destroyGLWindow(window);
}

TEST(DisplayTest, DisplaysReportTheirDesktopModeAndTheWindowsDisplay)
{
    if (!Platform::holdDisplays() || Platform::displayCount() == 0)
        GTEST_SKIP() << "no display";
    Platform::DisplayMode desktop;
    ASSERT_TRUE(Platform::desktopDisplayMode(0, desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    EXPECT_TRUE(desktop.bitsPerPixel == 32 || desktop.bitsPerPixel == 16) << desktop.bitsPerPixel;
    // Displays count from 0, so the count itself is the first index that must be refused.
    EXPECT_FALSE(Platform::desktopDisplayMode(Platform::displayCount(), desktop));
    void* window = Platform::createGLWindow("display test", 8, 8, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::windowDisplay(window), 0);
    EXPECT_EQ(Platform::windowDisplay(nullptr), -1);
    Platform::destroyGLWindow(window);
    EXPECT_FALSE(Platform::videoDriverName().empty());
    EXPECT_TRUE(Platform::isHeadlessVideoDriver("dummy"));
    EXPECT_FALSE(Platform::isHeadlessVideoDriver("x11"));
}
