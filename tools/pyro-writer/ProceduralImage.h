#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PyroWriter {

// The images an effect description can ask for, drawn into a size x size square of one colour
// whose alpha carries the shape: "disc" (soft round blob), "ring", "star" (five points),
// "spark" (a glint with four rays), "square" (solid) and "smoke" (a noisy soft blob, the same
// noise every time).
bool isFrameKind(const std::string& kind);

// The image as a PNG file; empty for an unknown kind or a size outside 1 to 1022.
std::vector<uint8_t> makeFramePng(const std::string& kind, int size, uint32_t argb);

// The same image's pixels, 0xAARRGGBB, rows top first; empty as above.
std::vector<uint32_t> makeFramePixels(const std::string& kind, int size, uint32_t argb);

constexpr int kMaxFrameSize = 1022;

} // namespace PyroWriter
