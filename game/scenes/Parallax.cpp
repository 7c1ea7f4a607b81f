/*
 * Loads a depth layer's settings over its defaults and answers pixel hit tests against its current
 * image. The zoom's working values are only stored in the object; nothing here computes them.
 */
#include "scenes/Parallax.h"

#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "render/Image.h"
#include "scene/Modifier.h"
#include "scenes/SceneObjectSupport.h"

namespace {

void parallaxReadInt(const VQ2::PropertyNode& node, const char* key, int& field)
{
    // Without the check a missing key would replace the default, such as the react distance of 40,
    // with the conversion of an absent text.
    if (node.hasProperty(key))
        field = VQ2::stringToInt(node.getString(key));
}

} // namespace

Parallax::Parallax()
{
    setLuaClass("Parallax");
}

Parallax::~Parallax() = default;

void Parallax::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Sprite::loadFromProperties(node);
    VQ2::iHitMask::loadFromProperties(node);
    if (node) {
        parallaxReadInt(*node, "data1", m_z);
        parallaxReadInt(*node, "reactDistance", m_reactDistance);
        parallaxReadInt(*node, "fadeDistance", m_fadeDistance);
        parallaxReadInt(*node, "triggerStart", m_triggerStart);
        parallaxReadInt(*node, "triggerStop", m_triggerStop);
        // "transitionID" wins over "data2", even when it is empty.
        const std::string data2 = node->getString("data2");
        if (!data2.empty())
            m_transitionId = data2;
        // With "data2" as "3" and an empty "transitionID" the id ends up empty; with neither key
        // it stays "99".
        if (node->hasProperty("transitionID"))
            m_transitionId = node->getString("transitionID");
        if (node->hasProperty("target"))
            m_target = node->getString("target");
        if (node->hasProperty("slide")) {
            const std::string slide = node->getString("slide");
            // Only an empty text or exactly "false" turns sliding off.
            m_slide = !slide.empty() && slide != "false";
        }
    }
    // Set after the hit mask's own load, so this threshold has the last word.
    setThreshold(kThreshold);
}

// The layer's own fields, depth and zoom values included, keep their contents.
void Parallax::reset()
{
    VQ2::Sprite::reset();
    VQ2::iHitMask::reset();
}

void Parallax::writeProperties(VQ2::LuaVar& table)
{
    VQ2::Sprite::writeProperties(table);
    VQ2::iHitMask::writeProperties(table);
}

bool Parallax::isInside(float x, float y)
{
    return SceneObjects::maskedHit(*this, *this, x, y);
}

std::shared_ptr<VQ2::ImageFrame> Parallax::getMaskImage()
{
    return m_Image ? m_Image->getFirstFrame() : std::shared_ptr<VQ2::ImageFrame>();
}
