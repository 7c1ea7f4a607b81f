#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace VQ2 {

class BitmapFont;
class Image;
class PropertyNode;
class Renderer;

// The font kind of resource ("Font"): reads a font definition file, loads the font's own image
// and its layers' images as private image resources (in the definition's folder, with the font's
// archive mode) and builds the BitmapFont that labels draw with.
class ResourceFont : public ResourceObject {
public:
    explicit ResourceFont(Renderer* renderer);
    ~ResourceFont() override;

    void load(ResourceManager* manager) override;
    // The font; empty until loaded.
    std::shared_ptr<BaseObject> getObject() override;
    void unload() override;
    bool isSameAs(const ResourceObject& other) const override;
    // " Object: " with "not 0" or "NULL", "; ", then the base's description.
    std::string describe() const override;

    const std::shared_ptr<BitmapFont>& getFont() const { return m_Font; }
    Renderer* getRenderer() const { return m_Renderer; }

    // Loads the image and mask files a definition names (either may be empty, not both); sets
    // `error` to an error code and gives no image when that fails.
    using ImageLoader =
        std::function<std::shared_ptr<Image>(const std::string& image, const std::string& mask, int32_t& error)>;

    // Builds the font of a definition's "font" node with its layers. A malformed definition
    // (BitmapFont::checkDefinition, a layer without "color" or "padding", a layer character
    // without "c", "sx" or "sy") gives no font and the fault in `fault`. A failed image leaves
    // its error code in `error` and the font without that image.
    static std::shared_ptr<BitmapFont> buildFont(const std::shared_ptr<PropertyNode>& fontNode,
                                                 const ImageLoader& loadImage, int32_t& error, std::string& fault);
    // The same from the bytes of a definition file; text that is no XML or holds no "font" node
    // is a fault as well.
    static std::shared_ptr<BitmapFont> readDefinition(const char* data, size_t size, const ImageLoader& loadImage,
                                                      int32_t& error, std::string& fault);

    // The Lua class "ResourceFont", base "ResourceObject".
    static void registerLuaClass(LuaState* state);

    // Registered under "Font" once the renderer has started.
    class _Factory : public SharedFactory {
    public:
        explicit _Factory(Renderer* renderer) : m_Renderer(renderer) {}
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;

    private:
        Renderer* m_Renderer;
    };

private:
    Renderer* m_Renderer;
    std::shared_ptr<BitmapFont> m_Font;
};

} // namespace VQ2
