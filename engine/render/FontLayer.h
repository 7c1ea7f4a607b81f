#pragma once

#include "geometry/Color.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace VQ2 {

class Image;

// One image layer of a bitmap font (a fill, an outline, a shadow): its own atlas, its colour and
// the padding its atlas adds on every side of every glyph. Glyphs are found in the atlas by the
// font's grid, or by the layer's own positions when it lists them.
class FontLayer {
public:
    // The image may be empty: the layer then draws from the font's own image.
    FontLayer(const Color& color, float padding, const std::shared_ptr<Image>& image);
    virtual ~FontLayer();

    // The top-left of a character in this layer's atlas; null when the layer does not list it.
    const std::pair<float, float>* findPosition(uint32_t code) const;

    std::shared_ptr<Image> image;
    float padding;
    Color color;
    // Per-character top-left corners (sx, sy) in this layer's atlas; usually empty.
    std::unordered_map<uint32_t, std::pair<float, float>> positions;
};

} // namespace VQ2
