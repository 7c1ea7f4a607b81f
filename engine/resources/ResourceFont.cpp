/*
 * Builds a bitmap font from an XML definition, with one image for the font and optional images for
 * its layers. load reads a file and finds images beside it, while readDefinition parses a memory
 * block and uses the caller's image function; both end in buildFont. That method checks the whole
 * definition before loading any image. A bad definition gives no font and a fault text, whereas a
 * missing image only sets the error code and the font is still built.
 */
#include "resources/ResourceFont.h"

#include "core/AbstractProperty.h"
#include "core/Conversions.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "resources/ResourceImage.h"

#include <cmath>

namespace VQ2 {

namespace {

// True when the text begins with a decimal number and its value is finite, so the later
// conversions of the same text give usable values.
bool isNumber(const PropertyNode& node, const char* key)
{
    const std::string text = node.getString(key);
    return !decimalPrefix(text).empty() && std::isfinite(stringToFloat(text));
}

// A layer's required values and its character list, or the first fault.
std::string checkLayer(const PropertyNode& layer, int32_t index)
{
    // The colour is only checked for presence here; its text is converted in buildFont.
    for (const char* key : {"color", "padding"}) {
        if (!layer.hasProperty(key))
            return formatString("layer %d has no \"%s\"", index, key);
    }
    if (!isNumber(layer, "padding") || stringToFloat(layer.getString("padding")) < 0.0f)
        return formatString("layer %d has a padding that is no number of 0 or more", index);
    // The character list is optional: without one the loop does not run and the layer passes.
    std::shared_ptr<PropertyVector> chars = layer.getVector("chars");
    for (int32_t i = 0; chars && i < chars->size(); ++i) {
        std::shared_ptr<PropertyNode> entry = chars->getNodeAt(i);
        if (!entry || entry->getString("c").empty() || !isNumber(*entry, "sx") || !isNumber(*entry, "sy"))
            return formatString("entry %d of the characters of layer %d lacks \"c\", \"sx\" or \"sy\"", i, index);
    }
    return std::string();
}

// The image a node names: its "image" and "mask" values; a mask alone makes a mask-only image.
// With `maskNeedsImage` the mask counts only beside an image.
std::shared_ptr<Image> loadNamedImage(const PropertyNode& node, bool maskNeedsImage,
                                      const ResourceFont::ImageLoader& loadImage, int32_t& error)
{
    // With only a "mask" value, a font node loads nothing and reports no error, while a layer or a
    // separate image node calls loadImage with an empty image name.
    const bool hasImage = node.hasProperty("image");
    const bool hasMask = node.hasProperty("mask") && (hasImage || !maskNeedsImage);
    if (!hasImage && !hasMask)
        return nullptr;
    int32_t imageError = ResourceObject::kErrorNone;
    std::shared_ptr<Image> image = loadImage(hasImage ? node.getString("image") : std::string(),
                                             hasMask ? node.getString("mask") : std::string(), imageError);
    if (imageError != ResourceObject::kErrorNone || !image) {
        // An image function that returns null without a code still counts as a failure. The error
        // is written only on failure, so the caller must start it at kErrorNone, and a later
        // success does not erase an earlier failure.
        error = imageError != ResourceObject::kErrorNone ? imageError : ResourceObject::kErrorSubResource;
        return nullptr;
    }
    return image;
}

} // namespace

ResourceFont::ResourceFont(Renderer* renderer) : m_Renderer(renderer) {}

ResourceFont::~ResourceFont() = default;

std::shared_ptr<BitmapFont> ResourceFont::buildFont(const std::shared_ptr<PropertyNode>& fontNode,
                                                    const ImageLoader& loadImage, int32_t& error, std::string& fault)
{
    if (!fontNode) {
        fault = "no \"font\" node";
        return nullptr;
    }
    // The loops below use the layer list without a null test and so rely on this check to refuse a
    // definition that lacks it.
    if (!BitmapFont::checkDefinition(*fontNode, fault))
        return nullptr;
    std::shared_ptr<PropertyVector> layers = fontNode->getVector("layers");
    // All layers are checked first, so a fault in the last one costs no image loading, and the
    // second loop can dereference layers and character entries without testing them again.
    for (int32_t i = 0; i < layers->size(); ++i) {
        std::shared_ptr<PropertyNode> layer = layers->getNodeAt(i);
        fault = layer ? checkLayer(*layer, i) : formatString("layer %d is no node", i);
        if (!fault.empty())
            return nullptr;
    }
    // The font's own image: a node with "image" and "mask", or those values in the font node.
    std::shared_ptr<Image> image;
    if (std::shared_ptr<PropertyNode> imageNode = fontNode->getNode("image"))
        image = loadNamedImage(*imageNode, false, loadImage, error);
    else
        image = loadNamedImage(*fontNode, true, loadImage, error);
    // The image may be null here, either because none was named or because loading failed; only
    // the second case has set the error.
    auto font = std::make_shared<BitmapFont>(fontNode, image);
    for (int32_t i = 0; i < layers->size(); ++i) {
        const PropertyNode& node = *layers->getNodeAt(i);
        Color color;
        // The cast wraps negative numbers into the unsigned range, so -1 becomes 0xFFFFFFFF,
        // opaque white.
        color.setARGB(static_cast<uint32_t>(stringToInt(node.getString("color"))));
        auto layer = std::make_shared<FontLayer>(color, stringToFloat(node.getString("padding")),
                                                 loadNamedImage(node, false, loadImage, error));
        if (std::shared_ptr<PropertyVector> chars = node.getVector("chars")) {
            // A later entry for the same character replaces the earlier.
            for (int32_t c = 0; c < chars->size(); ++c) {
                const PropertyNode& entry = *chars->getNodeAt(c);
                layer->positions[BitmapFont::readGlyphCode(entry)] = {stringToFloat(entry.getString("sx")),
                                                                      stringToFloat(entry.getString("sy"))};
            }
        }
        font->addLayer(layer);
    }
    return font;
}

std::shared_ptr<BitmapFont> ResourceFont::readDefinition(const char* data, size_t size, const ImageLoader& loadImage,
                                                         int32_t& error, std::string& fault)
{
    PropertyStore store;
    if (!store.parse(data, size)) {
        fault = "no XML";
        return nullptr;
    }
    return buildFont(store.getNode("font"), loadImage, error, fault);
}

void ResourceFont::load(ResourceManager* manager)
{
    // The flag is lowered before the old font is dropped, and setLoaded comes last on both ways
    // out, after the error and the font are in place.
    m_Loaded.store(false);
    m_Font.reset();
    auto store = std::make_shared<PropertyStore>();
    // Loading reports nothing to the user (it may run on the loader thread, under its locks).
    store->setQuiet(true);
    if (m_File.empty() || !store->loadFile(m_File, m_ArchiveMode)) {
        setError(kErrorSubResource);
        setLoaded();
        return;
    }
    const std::string folder = getDirectoryPart(m_File);
    // Captures locals by reference, which is sound because buildFont calls it only while load is
    // still running.
    auto loadImage = [&](const std::string& image, const std::string& mask, int32_t& error) {
        // Names are relative to the font file's folder: with "fonts", "a.png" becomes
        // "fonts/a.png". An empty name must stay empty, or it would turn into the path "fonts/"
        // and no longer mean that nothing was named.
        auto path = [&folder](const std::string& name) { return name.empty() ? name : folder + "/" + name; };
        // One frame, no padding: the font cuts its glyphs from the image itself.
        auto resource = std::make_shared<ResourceImage>(m_Renderer, path(image), path(mask), 1, 0);
        resource->setArchiveMode(m_ArchiveMode);
        resource->load(manager);
        error = resource->getError();
        return error == kErrorNone ? resource->getImage() : std::shared_ptr<Image>();
    };
    int32_t error = kErrorNone;
    std::string fault;
    std::shared_ptr<BitmapFont> font = buildFont(store->getNode("font"), loadImage, error, fault);
    // Without a font the format error takes precedence over any image error. Otherwise an image
    // error is reported and the font is kept, so getObject can return a font although the error
    // code is set.
    if (!font) {
        logFormat("Font definition %s: %s.\n", m_File.c_str(), fault.c_str());
        setError(kErrorInvalidFormat);
    } else if (error != kErrorNone) {
        setError(error);
    }
    m_Font = font;
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceFont::getObject()
{
    // Null before loading, after unload and when the definition was refused.
    return m_Font;
}

void ResourceFont::unload()
{
    ResourceObject::unload();
    m_Font.reset();
}

bool ResourceFont::isSameAs(const ResourceObject& other) const
{
    // The type test keeps another kind of resource that reads the same file from being taken for
    // this font.
    return dynamic_cast<const ResourceFont*>(&other) && ResourceObject::isSameAs(other);
}

std::string ResourceFont::describe() const
{
    return std::string(" Object: ") + (m_Font ? "not 0" : "NULL") + "; " + ResourceObject::describe();
}

std::shared_ptr<BaseObject> ResourceFont::_Factory::createFromNode(AbstractProperty* property)
{
    // The factory passes its renderer on because load needs it to create the image resources.
    auto resource = std::make_shared<ResourceFont>(m_Renderer);
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
