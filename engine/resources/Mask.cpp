/*
 * Builds hit masks from a frame's alpha or from an image file and answers whether a point is
 * solid. Either way 8-bit data is made first, and a bit mask is then converted from it with the
 * threshold byte, so the kind and threshold must be set before that step. For files,
 * readProperties only records the settings and load does the decoding.
 */
#include "resources/Mask.h"

#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/PropertyTree.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "resources/ImageLoader.h"
#include "resources/ResourceImage.h"

namespace VQ2 {

Mask::Mask() = default;

bool Mask::isUsableThreshold(float threshold)
{
    // Only a NaN differs from itself. Infinities pass and are clamped by getThresholdByte.
    if (threshold == threshold)
        return true;
    logFormat("A hit mask threshold that is not a number is refused.\n");
    return false;
}

Mask::Mask(ImageFrame& frame, int kind, float threshold) : m_Kind(kind)
{
    setThreshold(threshold);
    const int width = frame.getWidth(), height = frame.getHeight();
    auto data = std::make_unique<MaskData>(width, height, 8);
    m_MaskData = std::move(data);
    // The rectangle is tested before locking, so leaving here never leaves the image data locked.
    if (!frame.containsBlock(0, 0, width, height) || !frame.imageData->lock(kLockRead))
        return;
    uint8_t* out = m_MaskData->getData();
    for (int row = 0; row < height; ++row) {
        // The pointer is fetched anew for each row because image rows may be spaced wider than the
        // frame, while the mask bytes are written without gaps.
        const uint32_t* line = frame.getPixel(0, row);
        for (int column = 0; column < width; ++column)
            *out++ = static_cast<uint8_t>(line[column] >> 24);
    }
    frame.imageData->unlock();
    if (m_Kind == kBitMask)
        makeBitMask();
    setLoaded();
}

Mask::~Mask() = default;

void Mask::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (!node)
        return;
    static const struct {
        const char* key;
        int kind;
    } kFiles[] = {{"alphamask", kAlphaMask}, {"bitmask", kBitMask}, {"colorlut", kColorLUT}};
    for (const auto& entry : kFiles) {
        if (node->hasProperty(entry.key)) {
            setFile(propertyToString(node->getPropertyRef(entry.key)));
            m_Kind = entry.kind;
        }
    }
    if (node->hasProperty("hitmaskthreshold"))
        setThreshold(propertyToFloat(node->getPropertyRef("hitmaskthreshold")));
}

void Mask::load(ResourceManager*)
{
    if (m_File.empty()) {
        setError(kErrorFilenameEmpty);
        setLoaded();
        return;
    }
    std::shared_ptr<ImageLoader> loader = ResourceImage::makeLoader(m_File, m_ArchiveMode);
    if (!loader) {
        setError(kErrorFileNotFound);
        setLoaded();
        return;
    }
    if (loader->load()) {
        if (std::unique_ptr<MaskData> data = loader->createMaskData(m_Kind))
            m_MaskData = std::move(data);
    }
    // A file that decodes but gives no mask data, such as a JPEG, ends here like one that fails to
    // decode.
    if (!m_MaskData) {
        setError(kErrorUnspecified);
        setLoaded();
        return;
    }
    // The loader delivers 8 bits per pixel for this kind too; the reduction to one bit happens
    // here.
    if (m_Kind == kBitMask)
        makeBitMask();
    setLoaded();
}

std::shared_ptr<BaseObject> Mask::getObject()
{
    return sharedFromThis<BaseObject>();
}

void Mask::unload()
{
    ResourceObject::unload();
    m_MaskData.reset();
}

std::string Mask::describe() const
{
    return ResourceObject::describe() + " Mask";
}

uint8_t Mask::getThresholdByte() const
{
    // Kept within the byte range before the conversion, so that no threshold, however large,
    // overflows the integer.
    const float scaled = m_HitmaskThreshold * 255.0f + 0.5f;
    // A threshold of 0.5 scales to 127.5 + 0.5 = 128 and gives 128; a threshold of 1.0 scales to
    // 255.5 and is caught by the upper limit.
    if (!(scaled >= 1.0f))
        return 0;
    if (!(scaled < 255.0f))
        return 255;
    return static_cast<uint8_t>(scaled);
}

void Mask::makeBitMask()
{
    if (m_MaskData)
        m_MaskData->makeBitMask(getThresholdByte());
}

std::shared_ptr<Mask> Mask::bitMaskCopy(float threshold) const
{
    // Data already reduced to one bit has lost its alpha levels and cannot be converted at another
    // threshold.
    if (!m_MaskData || m_MaskData->getBitsPerPixel() != 8)
        return std::shared_ptr<Mask>();
    auto copy = std::make_shared<Mask>();
    copy->m_MaskData = m_MaskData->clone();
    copy->m_Kind = kBitMask;
    // Must precede makeBitMask, which reads it. A NaN is refused, and the copy then uses its own
    // default of 0.5, not this mask's threshold.
    copy->setThreshold(threshold);
    copy->makeBitMask();
    copy->setLoaded();
    return copy;
}

bool Mask::isSolidAt(int x, int y) const
{
    // The threshold is read at each call, so setThreshold affects 8-bit masks at once, while a bit
    // mask keeps the one it was converted with.
    return m_MaskData && m_MaskData->isSolidAt(x, y, getThresholdByte());
}

std::shared_ptr<BaseObject> Mask::_Factory::createFromNode(AbstractProperty* property)
{
    auto mask = std::make_shared<Mask>();
    // A property that is not a node becomes null here, which leaves the mask with its defaults.
    mask->readProperties(dynamic_cast<PropertyNode*>(property));
    return mask;
}

} // namespace VQ2
