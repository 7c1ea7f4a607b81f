/*
 * Builds an 8-bit mask from a frame's alpha or loads one from a file, and answers whether a point
 * is solid. For a file, readProperties sets the name, kind and threshold that load then uses, so
 * it has to run first. Bit masks get one more pass that applies the threshold to the finished
 * data.
 */
#include "render/Mask.h"

#include "app/PropertyTree.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "resources/ImageLoader.h"

#include <cstdio>

namespace VQ2 {

namespace {

bool fileExists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

Mask::Mask() = default;

Mask::Mask(ImageFrame& frame, int kind, float threshold) : m_Kind(kind), m_HitmaskThreshold(threshold)
{
    const int width = frame.getWidth(), height = frame.getHeight();
    auto data = std::make_unique<MaskData>(width, height, 8);
    m_MaskData = std::move(data);
    if (!frame.containsBlock(0, 0, width, height) || !frame.imageData->lock(kLockRead))
        return;
    // One pointer runs through all rows, which relies on the mask data being width x height bytes
    // without row padding.
    uint8_t* out = m_MaskData->getData();
    for (int row = 0; row < height; ++row) {
        const uint32_t* line = frame.getPixel(0, row);
        for (int column = 0; column < width; ++column)
            *out++ = static_cast<uint8_t>(line[column] >> 24);
    }
    frame.imageData->unlock();
    if (m_Kind == kBitMask)
        makeBitMask();
    m_Loaded = true;
}

Mask::~Mask() = default;

void Mask::readProperties(const PropertyNode& node)
{
    if (node.hasProperty("file"))
        m_FileName = node.getString("file");
    if (node.hasProperty("archive"))
        m_ArchiveMode = propertyToInt(node.getPropertyRef("archive"));
    static const struct {
        const char* key;
        int kind;
    } kFiles[] = {{"alphamask", kAlphaMask}, {"bitmask", kBitMask}, {"colorlut", kColorLUT}};
    // Entries are tried in table order and a later match overwrites an earlier one, so "colorlut"
    // wins over "bitmask", and each of them over "file".
    for (const auto& entry : kFiles) {
        if (node.hasProperty(entry.key)) {
            m_FileName = node.getString(entry.key);
            m_Kind = entry.kind;
        }
    }
    if (node.hasProperty("hitmaskthreshold"))
        m_HitmaskThreshold = propertyToFloat(node.getPropertyRef("hitmaskthreshold"));
}

void Mask::load()
{
    if (m_FileName.empty()) {
        m_Error = kErrorFilenameEmpty;
        // Set on failure as well: m_Loaded tells that load has run, and m_Error tells how it
        // ended.
        m_Loaded = true;
        return;
    }
    if (!fileExists(m_FileName)) {
        m_Error = kErrorFileNotFound;
        m_Loaded = true;
        return;
    }
    ImageLoader loader(m_FileName);
    if (loader.load()) {
        if (std::unique_ptr<MaskData> data = loader.createMaskData(m_Kind))
            m_MaskData = std::move(data);
    }
    if (!m_MaskData) {
        m_Error = kErrorUnspecified;
        m_Loaded = true;
        return;
    }
    if (m_Kind == kBitMask)
        makeBitMask();
    m_Loaded = true;
}

void Mask::unload()
{
    m_Loaded = false;
    m_Error = kErrorNone;
    m_MaskData.reset();
}

uint8_t Mask::getThresholdByte() const
{
    // Adding 0.5 rounds to the nearest byte: a threshold of 0.5 gives 128. Values outside 0 to 1
    // are clamped to 0 or 255.
    const int t = static_cast<int>(m_HitmaskThreshold * 255.0f + 0.5f);
    if (t <= 0)
        return 0;
    if (t > 254)
        return 255;
    return static_cast<uint8_t>(t);
}

void Mask::makeBitMask()
{
    if (m_MaskData)
        m_MaskData->makeBitMask(getThresholdByte());
}

bool Mask::isSolidAt(int x, int y) const
{
    // The threshold is converted at each query, while a bit mask's data was cut with the threshold
    // in force when it was made. Without mask data no point is solid.
    return m_MaskData && m_MaskData->isSolidAt(x, y, getThresholdByte());
}

} // namespace VQ2
