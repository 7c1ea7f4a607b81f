#pragma once

#include "core/BaseObject.h"
#include "core/VQVector.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class FontLayer;
class Image;
class PropertyNode;

// A bitmap font: its definition (metrics and character table), its base image and its layers.
// The font resource builds it; labels draw with it. Only what the resource needs is here: the
// definition is kept whole for the text layout to read.
class BitmapFont : public BaseObject {
public:
    // The "font" node of a font definition file and the base image (either may be empty).
    BitmapFont(const std::shared_ptr<PropertyNode>& definition, const std::shared_ptr<Image>& baseImage);
    ~BitmapFont() override;

    // The code of one entry of a character table, from its value "c": a text beginning with "#"
    // is a number ("#" and a hexadecimal code, as every number of the data files), any other the
    // code of its first (UTF-8) character. 0 without "c".
    static uint32_t readGlyphCode(const PropertyNode& character);

    // Appends a layer and raises the largest layer padding to its padding.
    void addLayer(const std::shared_ptr<FontLayer>& layer);

    const std::shared_ptr<PropertyNode>& getDefinition() const { return m_Definition; }
    const std::shared_ptr<Image>& getBaseImage() const { return m_BaseImage; }

    // In file order.
    VQVector<std::shared_ptr<FontLayer>> layers;
    float maxLayerPadding = 0.0f;

private:
    std::shared_ptr<PropertyNode> m_Definition;
    std::shared_ptr<Image> m_BaseImage;
};

} // namespace VQ2
