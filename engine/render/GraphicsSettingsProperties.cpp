/*
 * Reads and writes drawing attributes as properties of a PropertyNode. Reading goes by the
 * presence of a key, so attributes whose keys are absent keep their values, and most values pass
 * through the virtual setters, which mark the cached transform when needed. Writing emits mainly
 * what differs from the defaults, under the same keys. Fewer attributes are covered than in Lua
 * tables: the tile rectangle, the draw mode and the flags about parents and children have no key
 * here.
 */
#include "core/Conversions.h"
#include "core/PropertyTree.h"
#include "render/GraphicsSettings.h"

namespace VQ2 {

namespace {

// Callers check hasProperty first, since the property is fetched here without a test or a
// fallback.
float floatOf(const PropertyNode& node, const char* key)
{
    return propertyToFloat(node.getPropertyRef(key));
}

// Nine significant digits bring a float back exactly.
void writeFloat(PropertyNode& node, const char* key, float value)
{
    node.addValue(new PropertyValue(key, "Float", formatString("%.9g", static_cast<double>(value))));
}

// A named kind, or explicit coordinates under the "x" and "y" keys when the name is absent.
template <typename SetKind, typename SetXY>
void readPoint(const PropertyNode& node, const std::string& key, SetKind setKind, SetXY setXY)
{
    // The name takes precedence: while its key exists the coordinates are ignored, even if the
    // name is unknown, and then the point stays as it was. Without it one coordinate is enough and
    // the other becomes 0, so "anchorpointx" 5 alone gives (5, 0).
    if (node.hasProperty(key)) {
        const int32_t kind = node.getEnumIndex(key, AnchorPoint::kNames, -1);
        if (kind >= 0)
            setKind(kind);
    } else if (node.hasProperty(key + "x") || node.hasProperty(key + "y")) {
        const std::string kx = key + "x", ky = key + "y";
        setXY(node.hasProperty(kx) ? floatOf(node, kx.c_str()) : 0.0f,
              node.hasProperty(ky) ? floatOf(node, ky.c_str()) : 0.0f);
    }
}

// Writes the form readPoint expects: the name alone, or both coordinates, zeros included. Writing
// a name beside coordinates would hide them on reading.
void writePoint(PropertyNode& node, const std::string& key, const AnchorPoint& point)
{
    if (point.isNamed()) {
        node.addValue(new PropertyValue(key, AnchorPoint::nameOf(point.type)));
    } else {
        writeFloat(node, (key + "x").c_str(), point.x);
        writeFloat(node, (key + "y").c_str(), point.y);
    }
}

} // namespace

void GraphicsSettings::readSettingsProperties(const PropertyNode& node)
{
    if (node.hasProperty("alpha"))
        setAlpha(floatOf(node, "alpha"));
    if (node.hasProperty("color")) {
        Color color;
        // The writer stores six hex digits, which carry no alpha, so only red, green and blue are
        // taken from the parsed value and the alpha read above survives.
        color.setARGB(static_cast<uint32_t>(propertyToInt(node.getPropertyRef("color"))));
        setColorRGB(color);
    }
    // Radians here, unlike Lua tables.
    if (node.hasProperty("rotation"))
        setRotation(floatOf(node, "rotation"));
    if (node.hasProperty("skewx"))
        setSkewX(floatOf(node, "skewx"));
    if (node.hasProperty("skewy"))
        setSkewY(floatOf(node, "skewy"));
    if (node.hasProperty("roundpos"))
        setRenderFlag(kRoundPos, node.getBool("roundpos"));
    if (node.hasProperty("usealphachannel"))
        setRenderFlag(kUseAlpha, node.getBool("usealphachannel"));
    // "scale" excludes the axis keys here, whereas in a Lua table "scaleX" and "scaleY" still
    // apply on top of it.
    if (node.hasProperty("scale")) {
        const float scale = floatOf(node, "scale");
        setScaleX(scale);
        setScaleY(scale);
    } else {
        if (node.hasProperty("scalex"))
            setScaleX(floatOf(node, "scalex"));
        if (node.hasProperty("scaley"))
            setScaleY(floatOf(node, "scaley"));
    }
    // These literals must match the entries of kFlipNames, which the writer uses. Other text
    // leaves flips that are already on as they are.
    const std::string flip = node.getString("flip");
    if (flip == "both" || flip == "horizontal")
        setFlipHorizontal(true);
    if (flip == "both" || flip == "vertical")
        setFlipVertical(true);
    // The fallback of -1 tells a missing name from index 0, which is a real mode and can set
    // blending back to normal.
    const int32_t blend = node.getEnumIndex("blendmode", kBlendNames, -1);
    if (blend >= 0)
        setBlendMode(blend);
    readPoint(
        node, "anchorpoint", [this](int32_t kind) { setAnchorKind(kind); },
        [this](float x, float y) { setAnchorXY(x, y); });
    // Reading a pivot unlinks it from the anchor. Without these keys a linked pivot stays linked
    // and takes the anchor read above.
    readPoint(
        node, "pivotpoint", [this](int32_t kind) { setPivotKind(kind); },
        [this](float x, float y) { setPivotXY(x, y); });
}

void GraphicsSettings::writeSettingsProperties(PropertyNode& node) const
{
    if (m_Color.a != 1.0f)
        writeFloat(node, "alpha", m_Color.a);
    // The test looks at the float channels but the text comes from the packed value, so the two
    // must agree. The mask drops the top byte, as alpha has its own key: 0x80FF8000 leaves FF8000.
    if (m_Color.r != 1.0f || m_Color.g != 1.0f || m_Color.b != 1.0f)
        node.addValue(
            new PropertyValue("color", "#" + intToHexString(6, static_cast<int32_t>(m_Color.packed & 0xFFFFFFu))));
    if (m_Rotation != 0.0f)
        writeFloat(node, "rotation", m_Rotation);
    if (m_SkewX != 0.0f)
        writeFloat(node, "skewx", m_SkewX);
    if (m_SkewY != 0.0f)
        writeFloat(node, "skewy", m_SkewY);
    if (hasRenderFlag(kRoundPos))
        node.setBool("roundpos", true);
    // Using alpha is on by default, so only its absence is written, while "roundpos" is off by
    // default and written only when on.
    if (!hasRenderFlag(kUseAlpha))
        node.setBool("usealphachannel", false);
    // Equal scales share one key, omitted at 1. Unequal ones are both written, even an axis at 1:
    // 1 by 2 gives "scalex" 1 and "scaley" 2.
    if (m_ScaleX == m_ScaleY) {
        if (m_ScaleX != 1.0f)
            writeFloat(node, "scale", m_ScaleX);
    } else {
        writeFloat(node, "scalex", m_ScaleX);
        writeFloat(node, "scaley", m_ScaleY);
    }
    // The mask limits the index to 1, 2 or 3 once zero is ruled out: horizontal, vertical or both.
    const uint32_t flips = m_Flip & (kFlipHorizontal | kFlipVertical);
    if (flips != 0)
        node.addValue(new PropertyValue("flip", kFlipNames[flips]));
    if (m_BlendMode > 0 && m_BlendMode <= kBlendBuffer)
        node.addValue(new PropertyValue("blendmode", kBlendNames[m_BlendMode]));
    if (m_Anchor.type != AnchorPoint::kTopLeft)
        writePoint(node, "anchorpoint", m_Anchor);
    // A linked pivot follows the anchor; an unlinked one is written even at the top-left, since
    // reading it is what unlinks it.
    if (!m_LinkPivot)
        writePoint(node, "pivotpoint", m_Pivot);
}

} // namespace VQ2
