#include "render/BitmapFont.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "render/FontLayer.h"
#include "render/Image.h"

namespace VQ2 {

BitmapFont::BitmapFont(const std::shared_ptr<PropertyNode>& definition, const std::shared_ptr<Image>& baseImage)
    : m_Definition(definition), m_BaseImage(baseImage)
{
}

BitmapFont::~BitmapFont() = default;

uint32_t BitmapFont::readGlyphCode(const PropertyNode& character)
{
    if (!character.hasProperty("c"))
        return 0;
    const std::string text = propertyToString(character.getPropertyRef("c"));
    if (text.empty())
        return 0;
    if (text[0] == '#' && text.size() > 1)
        return static_cast<uint32_t>(stringToInt(text));
    // The first character, decoded from UTF-8; a broken sequence gives its first byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = bytes[0];
    int length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        code = lead & 0x07u;
    } else if (lead >= 0xE0) {
        length = lead < 0xF0 ? 3 : 1;
        code = lead < 0xF0 ? lead & 0x0Fu : lead;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    }
    if (length == 1 || text.size() < size_t(length))
        return lead;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0u) != 0x80u)
            return lead;
        code = (code << 6) | (bytes[i] & 0x3Fu);
    }
    return code;
}

void BitmapFont::addLayer(const std::shared_ptr<FontLayer>& layer)
{
    if (!layer)
        return;
    layers.push_back(layer);
    if (layer->padding > maxLayerPadding)
        maxLayerPadding = layer->padding;
}

} // namespace VQ2
