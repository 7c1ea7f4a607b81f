#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace VQ2 {

class Image;
class ImageData;
class ImageLoader;
class Renderer;

// The image kind of resource ("Image"): names an image file, how it is cut into frames and an
// optional mask file, and builds one Image whose frames lie in one texture or in one texture per
// frame. Every image resource cut from one file shares one decoder through the resource manager,
// so the file is decoded once. Loading only fills image data with pixels: the renderer makes the
// device textures later, on the main thread, so loading may run on the loader thread.
//
// Rectangles are checked against the decoded file and the mask: a source rectangle that does not
// fit the file is refused with "Invalid format.", a mask that does not cover a frame with "A
// sub-resource didn't load.".
class ResourceImage : public ResourceObject {
public:
    explicit ResourceImage(Renderer* renderer);
    // An image resource outside the resource tables: one column, frameCount frames in a vertical
    // strip; padding 1 on, 0 off, 2 the renderer's choice.
    ResourceImage(Renderer* renderer, const std::string& file, const std::string& mask, int frameCount, int padding);
    ~ResourceImage() override;

    void readProperties(PropertyNode* node) override;
    void readTable(const LuaVar& table) override;
    // Takes the manager's shared decoder for the source file (a decoder of its own without one).
    void prepare(ResourceManager* manager) override;
    // Builds the image; the decoder is dropped afterwards. Ends loaded, with an error on failure.
    void load(ResourceManager* manager) override;
    std::shared_ptr<BaseObject> getObject() override;
    // Nothing while any frame's pixels were changed at run time (they could not be made again).
    void unload() override;
    bool isSameAs(const ResourceObject& other) const override;
    // The base text, then " WxH" of the first frame when an image is held.
    std::string describe() const override;

    // The first image of the table; empty when none.
    std::shared_ptr<Image> getImage() const;
    const std::map<std::string, std::shared_ptr<Image>>& getImages() const { return m_Images; }
    // The atlas when set; else the file, unless only a mask is named; else the mask.
    std::string sourceName() const;
    // Whether a frame's image data was changed at run time.
    bool isTouched() const;

    // A decoder of a data file: read from the file itself in plain mode, else read whole through
    // the file archive (null when that fails). Mode 1 is the application's default mode.
    static std::shared_ptr<ImageLoader> makeLoader(const std::string& file, int archiveMode);

    // Whole-file decodes the image resources started (for checks of decoder sharing).
    static int decodeCount() { return s_Decodes.load(); }

    // The Lua class "ResourceImage", base "ResourceObject".
    static void registerLuaClass(LuaState* state);

    // Registered under "Image" once the renderer has started; every resource it makes uses it.
    class _Factory : public SharedFactory {
    public:
        explicit _Factory(Renderer* renderer) : m_Renderer(renderer) {}
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;

    private:
        Renderer* m_Renderer;
    };

    Renderer* getRenderer() const { return m_Renderer; }
    const std::string& getMask() const { return m_Mask; }
    const std::string& getDescriptionFile() const { return m_DescriptionFile; }
    int getFrameCount() const { return m_FrameCount; }
    int getColumnCount() const { return m_ColumnCount; }
    int getPadding() const { return m_Padding; }
    bool getSeparateFrames() const { return m_SeparateFrames; }
    int getUseAlphaChannel() const { return m_UseAlphaChannel; }
    const std::string& getAtlas() const { return m_Atlas; }
    int getSourceX() const { return m_SourceX; }
    int getSourceY() const { return m_SourceY; }
    int getSourceWidth() const { return m_SourceWidth; }
    int getSourceHeight() const { return m_SourceHeight; }
    int getOffsetX() const { return m_OffsetX; }
    int getOffsetY() const { return m_OffsetY; }
    bool hasLoader() const { return m_Loader != nullptr; }

private:
    // A file name ending in ".xml" names a description file, which this kind does not read.
    void applyDescriptionFileRule();
    // The build; returns the error code, kErrorNone on success.
    int32_t build(ResourceManager* manager);
    // Cuts the separate mask's alpha into the frames.
    int32_t applySeparateMask(bool pad);
    void fail(int32_t code);

    Renderer* m_Renderer;
    std::string m_Mask;
    std::string m_DescriptionFile;
    std::map<std::string, std::shared_ptr<Image>> m_Images;
    std::shared_ptr<ImageLoader> m_Loader;
    int m_FrameCount = 1;
    int m_ColumnCount = 1;
    int m_Padding = 2;
    bool m_SeparateFrames = false;
    int m_UseAlphaChannel = 2;
    std::string m_Atlas;
    int m_SourceX = 0, m_SourceY = 0, m_SourceWidth = 0, m_SourceHeight = 0;
    int m_OffsetX = 0, m_OffsetY = 0;

    static std::atomic<int> s_Decodes;
};

} // namespace VQ2
