/*
 * Builds one layer of a bitmap font and looks up the glyph corners it lists itself.
 */
#include "render/FontLayer.h"

#include "render/Image.h"

namespace VQ2 {

FontLayer::FontLayer(const Color& layerColor, float layerPadding, const std::shared_ptr<Image>& layerImage)
    : image(layerImage), padding(layerPadding), color(layerColor)
{
}

FontLayer::~FontLayer() = default;

const std::pair<float, float>* FontLayer::findPosition(uint32_t code) const
{
    auto found = positions.find(code);
    // Points into the map, so it holds only while that entry exists.
    return found == positions.end() ? nullptr : &found->second;
}

} // namespace VQ2
