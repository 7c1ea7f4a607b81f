#include "render/FontLayer.h"

#include "render/Image.h"

namespace VQ2 {

FontLayer::FontLayer(const Color& layerColor, float layerPadding, const std::shared_ptr<Image>& layerImage)
    : color(layerColor), padding(layerPadding), image(layerImage)
{
}

FontLayer::~FontLayer() = default;

std::pair<float, float> FontLayer::getOffset(uint32_t code) const
{
    auto found = offsets.find(code);
    return found == offsets.end() ? std::pair<float, float>(0.0f, 0.0f) : found->second;
}

} // namespace VQ2
