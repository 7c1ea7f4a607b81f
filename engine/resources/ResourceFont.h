#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <memory>
#include <string>

namespace VQ2 {

class BitmapFont;
class Image;
class PropertyNode;
class Renderer;

// The font kind of resource ("Font"): reads a font definition file, loads the font's base image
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
    // Loads the image described by the node's "image" and "mask" values. Empty without either;
    // a failure becomes the font's error and gives no image.
    std::shared_ptr<Image> loadSubImage(const PropertyNode& node, ResourceManager* manager);

    Renderer* m_Renderer;
    std::shared_ptr<BitmapFont> m_Font;
};

} // namespace VQ2
