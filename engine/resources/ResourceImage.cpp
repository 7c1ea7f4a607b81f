/*
 * Turns an image file, a frame grid and an optional mask into one Image whose frames point into
 * textures. Settings come from the constructor, a property node or a Lua table; prepare then takes
 * a decoder, and load runs build, which checks the sizes, decodes, copies the frames and finally
 * merges the mask. The decoder is held only from prepare to the end of load. Pixels changed at run
 * time block both load and unload.
 */
#include "resources/ResourceImage.h"

#include "core/AbstractProperty.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/FileArchive.h"
#include "resources/ImageLoader.h"
#include "resources/Mask.h"
#include "resources/MemoryBuffer.h"
#include "resources/ResourceManager.h"

#include <vector>

namespace VQ2 {

std::atomic<int> ResourceImage::s_Decodes{0};

namespace {

// A decoder of bytes read whole through the file archive; it owns them.
class BufferedImageLoader : public ImageLoader {
public:
    // The base reads the pointer and size before m_Buffer takes the buffer over, because base
    // classes are initialised before members.
    BufferedImageLoader(const std::string& file, std::unique_ptr<MemoryBuffer> buffer)
        : ImageLoader(file, buffer->data, buffer->size), m_Buffer(std::move(buffer))
    {
    }
    // Closes the decoder while m_Buffer is still alive; the base destructor runs only after the
    // members, and so the bytes, are gone.
    ~BufferedImageLoader() override { close(); }

private:
    std::unique_ptr<MemoryBuffer> m_Buffer;
};

// White with no alpha: a mask-only copy takes its alpha from the file.
constexpr uint32_t kMaskColour = 0x00FFFFFFu;

} // namespace

ResourceImage::ResourceImage(Renderer* renderer) : m_Renderer(renderer) {}

ResourceImage::ResourceImage(Renderer* renderer, const std::string& file, const std::string& mask, int frameCount,
                             int padding)
    : ResourceObject(file), m_Renderer(renderer), m_Mask(mask.empty() ? mask : normalizeRelativePath(mask)),
      m_FrameCount(frameCount), m_Padding(padding)
{
    applyDescriptionFileRule();
}

ResourceImage::~ResourceImage() = default;

// Moves the name over, so "ui/logo.xml" leaves m_File empty, and build then ends with
// kErrorPrerequisites. It has to run after m_File is set.
void ResourceImage::applyDescriptionFileRule()
{
    if (!m_File.empty() && getExtensionLower(m_File) == "xml") {
        m_DescriptionFile = m_File;
        m_File.clear();
    }
}

// The order of the grid keys matters: columncount sets the frame count too, framecount overrides
// that, and rowcount then works out one of the two from the other.
void ResourceImage::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (!node)
        return;
    auto text = [node](const char* key) { return propertyToString(node->getPropertyRef(key)); };
    auto integer = [node](const char* key, int& out) {
        if (node->hasProperty(key))
            out = propertyToInt(node->getPropertyRef(key));
    };
    if (node->hasProperty("mask"))
        m_Mask = normalizeRelativePath(text("mask"));
    if (node->hasProperty("separateframes"))
        m_SeparateFrames = propertyToBool(node->getPropertyRef("separateframes"));
    if (node->hasProperty("padding"))
        m_Padding = propertyToBool(node->getPropertyRef("padding")) ? 1 : 0;
    if (node->hasProperty("columncount")) {
        m_ColumnCount = propertyToInt(node->getPropertyRef("columncount"));
        m_FrameCount = m_ColumnCount;
    }
    const bool frameCountGiven = node->hasProperty("framecount");
    integer("framecount", m_FrameCount);
    if (node->hasProperty("rowcount")) {
        const int rows = propertyToInt(node->getPropertyRef("rowcount"));
        // A row count below 1 describes nothing and is ignored.
        if (rows >= 1) {
            // Rounded up so that the last row may be partly filled: 10 frames in 3 rows give (10 +
            // 2) / 3 = 4 columns. Without a frame count the grid is taken as full, so 4 columns
            // and 3 rows give 12 frames.
            if (frameCountGiven)
                m_ColumnCount = (m_FrameCount + rows - 1) / rows;
            else
                m_FrameCount = rows * m_ColumnCount;
        }
    }
    if (node->hasProperty("usealphachannel"))
        m_UseAlphaChannel = propertyToBool(node->getPropertyRef("usealphachannel")) ? 1 : 0;
    integer("x", m_SourceX);
    integer("y", m_SourceY);
    integer("width", m_SourceWidth);
    integer("height", m_SourceHeight);
    integer("offsetx", m_OffsetX);
    integer("offsety", m_OffsetY);
    if (node->hasProperty("atlas"))
        m_Atlas = normalizeRelativePath(text("atlas"));
    applyDescriptionFileRule();
}

std::string ResourceImage::sourceName() const
{
    if (!m_Atlas.empty())
        return m_Atlas;
    if (!m_File.empty() || m_Mask.empty())
        return m_File;
    return m_Mask;
}

// The default mode is resolved here only to choose between plain file and archive; readFile gets
// the mode as passed. An unreadable or empty file gives null, which build reports as
// kErrorFileNotFound.
std::shared_ptr<ImageLoader> ResourceImage::makeLoader(const std::string& file, int archiveMode)
{
    const int mode = archiveMode == FileArchive::kModeDefault ? FileArchive::s_DefaultMode : archiveMode;
    if (mode == FileArchive::kModeFile)
        return fileExists(file) ? std::make_shared<ImageLoader>(file) : nullptr;
    auto buffer = std::make_unique<MemoryBuffer>();
    if (!FileArchive::readFile(file, *buffer, archiveMode) || buffer->size <= 0)
        return nullptr;
    return std::make_shared<BufferedImageLoader>(file, std::move(buffer));
}

// Keeps a decoder that is already held, so build can call it again after an earlier prepare. The
// one made here is dropped when the manager knows an equal one still in use.
void ResourceImage::prepare(ResourceManager* manager)
{
    if (m_Loader)
        return;
    const std::string source = sourceName();
    if (source.empty())
        return;
    std::shared_ptr<ImageLoader> loader = makeLoader(source, m_ArchiveMode);
    if (loader && manager)
        loader = std::dynamic_pointer_cast<ImageLoader>(manager->shareLoader(loader));
    m_Loader = loader;
}

bool ResourceImage::isTouched() const
{
    for (const auto& entry : m_Images) {
        if (!entry.second)
            continue;
        for (const auto& frame : entry.second->frames) {
            if (frame && frame->imageData && frame->imageData->touched)
                return true;
        }
    }
    return false;
}

void ResourceImage::fail(int32_t code)
{
    setError(code);
    m_Images.clear();
}

// The old images go first, so a failed build leaves none. The resource ends as loaded either way,
// and callers must look at the error code.
void ResourceImage::load(ResourceManager* manager)
{
    if (isTouched())
        return;
    m_Images.clear();
    const int32_t error = build(manager);
    if (error != kErrorNone)
        fail(error);
    m_Loader.reset();
    setLoaded();
}

namespace {

// Keeps the frame's corner in the source file for the mask pass, as the frame itself only knows
// its place in the texture.
struct CutFrame {
    std::shared_ptr<ImageFrame> frame;
    int sourceX, sourceY;
};

} // namespace

// Rejects bad settings before asking the decoder for pixels, so a wrong grid costs no decode.
// m_Images is filled before the mask is merged; after a mask error it is load, through fail, that
// clears it.
int32_t ResourceImage::build(ResourceManager* manager)
{
    prepare(manager);
    const std::string source = sourceName();
    if (!m_DescriptionFile.empty())
        return kErrorPrerequisites;
    if (source.empty())
        return kErrorFilenameEmpty;
    if (!m_File.empty() && m_File == m_Mask)
        return kErrorUnspecified;
    // No decoder: the file is neither in the data folder nor in the archive.
    if (!m_Loader)
        return kErrorFileNotFound;
    if (!m_Renderer)
        return kErrorPrerequisites;
    int fileWidth = 0, fileHeight = 0;
    if (!m_Loader->getSize(fileWidth, fileHeight) || fileWidth <= 0 || fileHeight <= 0)
        return kErrorInvalidFormat;

    // The frame area must lie within the decoded file: frames are read from it.
    const int areaX = m_SourceX, areaY = m_SourceY;
    // A size below 1 means the full extent of the file, not what is left after the offset: x = 10
    // without a width sticks out by 10 and is refused. The sums are made in 64 bits so that large
    // values cannot wrap round and pass.
    const int areaWidth = m_SourceWidth >= 1 ? m_SourceWidth : fileWidth;
    const int areaHeight = m_SourceHeight >= 1 ? m_SourceHeight : fileHeight;
    if (areaX < 0 || areaY < 0 || int64_t(areaX) + areaWidth > fileWidth || int64_t(areaY) + areaHeight > fileHeight)
        return kErrorInvalidFormat;
    if (m_FrameCount < 1 || m_ColumnCount < 1)
        return kErrorInvalidFormat;
    const int columns = m_ColumnCount;
    // Rounded up: 10 frames in 4 columns need (10 + 3) / 4 = 3 rows. Frame sizes are rounded down,
    // so an area 130 wide in 4 columns gives frames of 32 and leaves 2 pixels unused.
    const int rows = (m_FrameCount + columns - 1) / columns;
    const int frameWidth = areaWidth / columns;
    const int frameHeight = areaHeight / rows;
    if (frameWidth < 1 || frameHeight < 1)
        return kErrorInvalidFormat;

    const bool atlas = !m_Atlas.empty();
    bool pad = !atlas && (m_Padding == 2 ? m_Renderer->alwaysPad : m_Padding == 1);
    // The padding keeps neighbouring frames from bleeding into each other when filtered. A frame
    // as large as a texture may be goes without it rather than being refused for two pixels.
    if (pad && !Renderer::fitsMaxTextureSize(frameWidth + 2, frameHeight + 2) &&
        Renderer::fitsMaxTextureSize(frameWidth, frameHeight))
        pad = false;
    const int border = pad ? 1 : 0;
    // The textures follow the part of the file that is cut, except for an atlas, whose texture
    // mirrors the whole file so that frames keep their places.
    int textureWidth = atlas ? fileWidth : areaWidth;
    int textureHeight = atlas ? fileHeight : areaHeight;
    // Each cell grows by one pixel on every side: an area 256 wide in 4 columns becomes 264, cells
    // are 66 wide, and the 64 pixel frames start at 1, 67, 133 and 199.
    if (pad) {
        textureWidth += 2 * columns;
        textureHeight += 2 * rows;
    }
    const int cellWidth = textureWidth / columns;
    const int cellHeight = textureHeight / rows;
    bool separate = m_SeparateFrames;
    // A sheet over the texture limit is split into one texture per frame, even if that was not
    // asked for, as long as a single cell fits.
    if (!Renderer::fitsMaxTextureSize(textureWidth, textureHeight)) {
        if (!Renderer::fitsMaxTextureSize(cellWidth, cellHeight))
            return kErrorTooBig;
        separate = true;
    }

    if (!m_Loader->isLoaded())
        ++s_Decodes;
    if (!m_Loader->load())
        return kErrorInvalidFormat;

    const bool maskOnly = m_File.empty() && !m_Mask.empty();
    const bool separateMask = !m_File.empty() && !m_Mask.empty();
    // With a separate mask the final alpha is not known during the copy, so bleeding waits until
    // the mask has been merged.
    const bool bleed = !separateMask && m_UseAlphaChannel != 0;

    std::shared_ptr<ImageData> shared;
    // The shared texture stays locked for writing throughout the frame loop, so a return from
    // inside the loop has to unlock it first.
    if (!separate) {
        shared = m_Renderer->createImageData(source, textureWidth, textureHeight, false);
        if (!shared || !shared->lock(kLockWrite))
            return kErrorOutOfMemory;
    }
    bool anyTransparent = false;
    std::vector<CutFrame> cut;
    for (int index = 0; index < m_FrameCount; ++index) {
        const int row = index / columns, column = index % columns;
        std::shared_ptr<ImageData> imageData = shared;
        if (separate) {
            imageData = m_Renderer->createImageData(source, cellWidth, cellHeight, false);
            if (!imageData || !imageData->lock(kLockWrite))
                continue;
        }
        const int sourceX = areaX + column * frameWidth;
        const int sourceY = areaY + row * frameHeight;
        // In a shared texture a frame sits inside its padded cell; in a texture of its own only
        // the border offset remains, and in a shared atlas texture it keeps its source position.
        int placeX = column * cellWidth + border, placeY = row * cellHeight + border;
        if (separate) {
            placeX = border;
            placeY = border;
        } else if (atlas) {
            placeX = sourceX;
            placeY = sourceY;
        }
        bool transparent = false;
        // The frame and its padding border lie inside the texture by construction; checked all
        // the same, since a write outside would corrupt memory.
        const bool fits = imageData->containsRect(placeX - border, placeY - border, frameWidth + 2 * border,
                                                  frameHeight + 2 * border);
        if (fits) {
            m_Loader->copyToImageData(*imageData, placeX, placeY, sourceX, sourceY, frameWidth, frameHeight, pad,
                                      maskOnly, kMaskColour, transparent, bleed);
            cut.push_back(
                CutFrame{std::make_shared<ImageFrame>(
                             0.0f, 0.0f, Rectangle_t<int>(placeX, placeY, frameWidth, frameHeight), imageData),
                         sourceX, sourceY});
        }
        anyTransparent = anyTransparent || transparent;
        if (separate) {
            imageData->unlock();
            imageData->hasAlpha = transparent;
            imageData->maskOnly = maskOnly;
            imageData->touched = false;
        }
        if (!fits && shared) {
            shared->unlock();
            return kErrorInvalidFormat;
        }
    }
    if (shared) {
        shared->unlock();
        shared->hasAlpha = anyTransparent;
        shared->maskOnly = maskOnly;
        shared->touched = false;
    }
    // 2 means that no choice was given and keeps what the copy found; 0 and 1 override it.
    if (m_UseAlphaChannel != 2) {
        for (const CutFrame& entry : cut)
            entry.frame->imageData->hasAlpha = m_UseAlphaChannel == 1;
    }
    // Happens only with separate textures, where a frame whose texture could not be made or locked
    // is skipped; a frame that does not fit a shared texture has returned already.
    if (cut.empty())
        return kErrorInvalidFormat;
    std::vector<Image::FramePtr> frames;
    for (const CutFrame& entry : cut)
        frames.push_back(entry.frame);
    m_Images[""] = std::make_shared<Image>(frames);

    if (!separateMask)
        return kErrorNone;
    Mask mask;
    mask.setFile(m_Mask);
    mask.setArchiveMode(m_ArchiveMode);
    mask.setThreshold(0.5f);
    while (!mask.isLoaded() && mask.getError() == kErrorNone)
        mask.load(manager);
    const MaskData* data = mask.getMaskData();
    // The loop below reads one byte per pixel, with rows getWidth() bytes apart, so other depths
    // are refused.
    if (mask.getError() != kErrorNone || !data || data->getBitsPerPixel() != 8)
        return kErrorSubResource;
    // The mask is addressed in the coordinates of the image file, not of the texture: a frame cut
    // from (64, 0) takes its alpha from (64, 0) of the mask, wherever padding has put it.
    for (const CutFrame& entry : cut) {
        ImageFrame& frame = *entry.frame;
        // A mask smaller than the part of the image a frame is cut from cannot give its alpha.
        if (!data->containsRect(entry.sourceX, entry.sourceY, frame.rect.width, frame.rect.height))
            return kErrorSubResource;
        ImageData& imageData = *frame.imageData;
        if (!imageData.lock(kLockWrite))
            return kErrorSubResource;
        for (int y = 0; y < frame.rect.height; ++y) {
            const uint8_t* alpha =
                data->getData() + size_t(entry.sourceY + y) * size_t(data->getWidth()) + entry.sourceX;
            // Keeps the colour and replaces the top byte: 0xFF112233 with a mask value of 0x80
            // becomes 0x80112233.
            uint32_t* pixel = frame.getPixel(0, y);
            for (int x = 0; x < frame.rect.width; ++x)
                pixel[x] = (pixel[x] & 0x00FFFFFFu) | (uint32_t(alpha[x]) << 24);
        }
        // The alpha has changed since the copy, so the border is filled again before the colours
        // are bled.
        if (pad)
            imageData.padEdges(frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height);
        imageData.bleedTransparent(frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height);
        imageData.unlock();
        imageData.hasAlpha = m_UseAlphaChannel != 0;
        imageData.maskOnly = false;
    }
    return kErrorNone;
}

std::shared_ptr<BaseObject> ResourceImage::getObject()
{
    return sharedFromThis<BaseObject>();
}

// The touched test comes before the base call, so that a protected image keeps its base state as
// well as its pixels.
void ResourceImage::unload()
{
    if (isTouched())
        return;
    ResourceObject::unload();
    m_Images.clear();
    m_Loader.reset();
}

// The frame grid and source rectangle are not compared. A resource without a file, such as a
// mask-only one, equals nothing, not even itself.
bool ResourceImage::isSameAs(const ResourceObject& other) const
{
    const auto* image = dynamic_cast<const ResourceImage*>(&other);
    return image && !m_File.empty() && m_File == image->m_File && m_Mask == image->m_Mask;
}

std::string ResourceImage::describe() const
{
    std::string text = ResourceObject::describe();
    std::shared_ptr<Image> image = getImage();
    if (image && image->getFirstFrame()) {
        const Image::FramePtr frame = image->getFirstFrame();
        text += " " + std::to_string(frame->rect.width) + "x" + std::to_string(frame->rect.height);
    }
    return text;
}

std::shared_ptr<Image> ResourceImage::getImage() const
{
    return m_Images.empty() ? std::shared_ptr<Image>() : m_Images.begin()->second;
}

// A property that is not a node casts to null; readProperties then reads no image settings and the
// resource is returned all the same.
std::shared_ptr<BaseObject> ResourceImage::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceImage>(m_Renderer);
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
