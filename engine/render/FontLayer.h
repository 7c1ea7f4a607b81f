#pragma once

#include "core/BaseObject.h"
#include "geometry/Color.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace VQ2 {

class Image;

// One layer of a bitmap font (a fill, an outline, a shadow): drawn in its colour from its own
// image, each character moved by the layer's offset for it.
class FontLayer : public BaseObject {
public:
    // The image may be empty (a layer drawn from the font's base image).
    FontLayer(const Color& color, float padding, const std::shared_ptr<Image>& image);
    ~FontLayer() override;

    // The offset of a character; (0, 0) when the layer has none for it.
    std::pair<float, float> getOffset(uint32_t code) const;

    Color color;
    float padding;
    std::shared_ptr<Image> image;
    // Per-character offsets (sx, sy) by character code.
    std::map<uint32_t, std::pair<float, float>> offsets;
};

} // namespace VQ2
