#include "resources/ResourceFont.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "resources/ResourceImage.h"

namespace VQ2 {

ResourceFont::ResourceFont(Renderer* renderer) : m_Renderer(renderer) {}

ResourceFont::~ResourceFont() = default;

std::shared_ptr<Image> ResourceFont::loadSubImage(const PropertyNode& node, ResourceManager* manager)
{
    const bool hasImage = node.hasProperty("image"), hasMask = node.hasProperty("mask");
    if (!hasImage && !hasMask)
        return nullptr;
    const std::string folder = getDirectoryPart(m_File);
    auto path = [&](const char* key) {
        return node.hasProperty(key) ? folder + "/" + propertyToString(node.getPropertyRef(key)) : std::string();
    };
    // One frame, no padding: the glyphs are cut from the image by the font itself.
    auto image = std::make_shared<ResourceImage>(m_Renderer, path("image"), path("mask"), 1, 0);
    image->setArchiveMode(m_ArchiveMode);
    image->load(manager);
    if (image->getError() != kErrorNone) {
        setError(image->getError());
        return nullptr;
    }
    return image->getImage();
}

void ResourceFont::load(ResourceManager* manager)
{
    m_Loaded.store(false);
    m_Font.reset();
    auto store = std::make_shared<PropertyStore>();
    if (m_File.empty() || !store->loadFile(m_File, m_ArchiveMode)) {
        setError(kErrorSubResource);
        setLoaded();
        return;
    }
    std::shared_ptr<PropertyNode> fontNode = store->getNode("font");
    if (!fontNode) {
        // Nothing to build a font from.
        setError(kErrorInvalidFormat);
        setLoaded();
        return;
    }
    std::shared_ptr<Image> baseImage;
    if (std::shared_ptr<PropertyNode> imageNode = fontNode->getNode("image"))
        baseImage = loadSubImage(*imageNode, manager);
    auto font = std::make_shared<BitmapFont>(fontNode, baseImage);
    if (std::shared_ptr<PropertyVector> layers = fontNode->getVector("layers")) {
        for (const PropertyPtr& element : layers->elements()) {
            auto* layerNode = dynamic_cast<PropertyNode*>(element.get());
            if (!layerNode)
                continue;
            std::shared_ptr<Image> layerImage = loadSubImage(*layerNode, manager);
            // Colour and padding are required: a layer without them is refused, not guessed.
            if (!layerNode->hasProperty("color") || !layerNode->hasProperty("padding")) {
                setError(kErrorInvalidFormat);
                continue;
            }
            Color color;
            color.setARGB(static_cast<uint32_t>(stringToInt(propertyToString(layerNode->getPropertyRef("color")))));
            const float padding = stringToFloat(propertyToString(layerNode->getPropertyRef("padding")));
            auto layer = std::make_shared<FontLayer>(color, padding, layerImage);
            if (std::shared_ptr<PropertyVector> chars = layerNode->getVector("chars")) {
                for (const PropertyPtr& entry : chars->elements()) {
                    auto* character = dynamic_cast<PropertyNode*>(entry.get());
                    if (!character)
                        continue;
                    auto number = [character](const char* key) {
                        return character->hasProperty(key)
                                   ? stringToFloat(propertyToString(character->getPropertyRef(key)))
                                   : 0.0f;
                    };
                    layer->offsets[BitmapFont::readGlyphCode(*character)] = {number("sx"), number("sy")};
                }
            }
            font->addLayer(layer);
        }
    }
    m_Font = font;
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceFont::getObject()
{
    return m_Font;
}

void ResourceFont::unload()
{
    ResourceObject::unload();
    m_Font.reset();
}

bool ResourceFont::isSameAs(const ResourceObject& other) const
{
    return dynamic_cast<const ResourceFont*>(&other) && ResourceObject::isSameAs(other);
}

std::string ResourceFont::describe() const
{
    return std::string(" Object: ") + (m_Font ? "not 0" : "NULL") + "; " + ResourceObject::describe();
}

std::shared_ptr<BaseObject> ResourceFont::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceFont>(m_Renderer);
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
