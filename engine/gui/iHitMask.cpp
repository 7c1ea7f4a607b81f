/*
 * Answers whether a point falls on a solid mask pixel, doing the costly part as late as possible.
 * Loading from properties or from a Lua table only stores a mask and a threshold. The first
 * testPoint that gets past its range checks calls usableBitMask, which converts an alpha mask or
 * builds one from the sprite's image and keeps the result in m_Mask. Later tests reuse that bit
 * mask until the member is replaced or reset.
 */
#include "gui/iHitMask.h"

#include "app/Application.h"
#include "core/Assert.h"
#include "core/PropertyNode.h"
#include "core/PropertyTree.h"
#include "render/ImageFrame.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

namespace {

// Gives an empty pointer when there is no application or no resource manager. Callers assign the
// result straight to m_Mask, so a failed lookup also drops the mask held before.
std::shared_ptr<Mask> maskResource(const std::string& name, const std::string& section)
{
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getMask(name, section) : std::shared_ptr<Mask>();
}

bool hasBits(const Mask& mask, int bitsPerPixel)
{
    return mask.getMaskData() && mask.getMaskData()->getBitsPerPixel() == bitsPerPixel;
}

} // namespace

iHitMask::~iHitMask() = default;

void iHitMask::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("hitmask")) {
        // A mask resource is nothing without its section: a data error, and the mask stays.
        if (VQ2_ASSERT_TEXT(node->hasProperty("section"), "A hit mask needs the section of its resource."))
            m_Mask = maskResource(node->getString("hitmask"), node->getString("section"));
    }
    if (node->hasProperty("hitmaskthreshold"))
        setThreshold(propertyToFloat(node->getPropertyRef("hitmaskthreshold")));
}

void iHitMask::setThreshold(float threshold)
{
    if (Mask::isUsableThreshold(threshold))
        m_Threshold = threshold;
}

void iHitMask::setProperties(const LuaVar& table)
{
    if (!table.isTable())
        return;
    // A name without a section leaves the mask as it was. A native object that is not a Mask
    // clears it, while a table without a native pointer changes nothing.
    const LuaVar value = table.getField("hitmask|hitMask");
    if (value.isString()) {
        std::string section;
        if (table.readStringField("section", section))
            m_Mask = maskResource(value.toString(), section);
    } else if (value.isTable() || value.isLightUserdata()) {
        const LuaVar object = value.isTable() ? value.getNativeField() : value;
        if (object.isLightUserdata()) {
            auto* mask = dynamic_cast<Mask*>(object.getInterface());
            m_Mask = mask ? mask->sharedFromThis<Mask>() : std::shared_ptr<Mask>();
        }
    }
    float threshold = 0.0f;
    if (table.readNumberField("hitmaskThreshold|hitMaskThreshold", threshold))
        setThreshold(threshold);
}

void iHitMask::reset()
{
    m_Mask.reset();
    m_Threshold = -1.0f;
}

void iHitMask::writeProperties(LuaVar& table)
{
    if (m_Threshold >= 0.0f)
        table["hitMaskThreshold"] = static_cast<double>(m_Threshold);
}

// Every mask returned has data of one bit per pixel, which testPoint relies on when it
// dereferences getMaskData.
const Mask* iHitMask::usableBitMask()
{
    if (m_Mask) {
        if (m_Mask->getKind() == Mask::kBitMask && hasBits(*m_Mask, 1))
            return m_Mask.get();
        // Only an alpha mask of 8 bits per pixel with a threshold of 0 or more can be converted.
        if (m_Mask->getKind() != Mask::kAlphaMask || m_Threshold < 0.0f || !hasBits(*m_Mask, 8))
            return nullptr;
        // Other users of the resource keep their alpha mask and their own threshold.
        std::shared_ptr<Mask> bits = m_Mask->bitMaskCopy(m_Threshold);
        if (!bits)
            return nullptr;
        m_Mask = bits;
        return m_Mask.get();
    }
    if (m_Threshold < 0.0f)
        return nullptr;
    const std::shared_ptr<ImageFrame> frame = getMaskImage();
    if (!frame)
        return nullptr;
    auto built = std::make_shared<Mask>(*frame, Mask::kBitMask, m_Threshold);
    // Pixels that cannot be read give no mask; a later test tries again.
    if (!built->isLoaded() || !hasBits(*built, 1))
        return nullptr;
    m_Mask = built;
    return m_Mask.get();
}

int iHitMask::testPoint(float x, float y)
{
    // Far beyond any mask (or not a number): nothing to truncate to.
    if (!(x > -1.0e9f && x < 1.0e9f && y > -1.0e9f && y < 1.0e9f))
        return kMiss;
    const int xi = static_cast<int>(x);
    const int yi = static_cast<int>(y);
    const int t = m_Tolerance;
    // The whole square lies left of or above the mask, so the answer is a miss and no mask is
    // built for it.
    if (xi + t < 0 || yi + t < 0)
        return kMiss;
    const Mask* mask = usableBitMask();
    if (!mask)
        return kNoMask;
    const MaskData& data = *mask->getMaskData();
    // With a tolerance of 2, x = 10.7 truncates to 10 and columns 8 to 12 are tested. The square
    // may reach past the mask's edges, so contains must come before valueAt.
    for (int i = xi - t; i <= xi + t; ++i) {
        for (int j = yi - t; j <= yi + t; ++j) {
            if (data.contains(i, j) && data.valueAt(i, j) != 0)
                return kHit;
        }
    }
    return kMiss;
}

} // namespace VQ2
