/*
 * Moves drawing attributes between Lua tables and GraphicsSettings. Reading passes most values
 * through the virtual setters, so a derived class's overrides take part, while the tile rectangle,
 * draw mode and render flags are stored without one. Where keys overlap, the order of the reads
 * decides which wins. Writing leaves out values that equal their defaults, and an omitted key
 * leaves the present value in place when the table is read.
 */
#include "render/GraphicsSettings.h"
#include "script/LuaVar.h"

namespace VQ2 {

namespace {

// Tables hold the rotation in degrees, m_Rotation in radians: set multiplies by this and
// writeProperties divides, so 90 is stored as about 1.5708 and written as about 90 again.
constexpr double kRadiansPerDegree = 0.01745329238474369;

struct FlagKey {
    const char* key;
    uint32_t flag;
};

// Drives both set and writeProperties, so a new flag needs just a row here to be read and written.
const FlagKey kFlagKeys[] = {
    {"ignoreParentsColor", kIgnoreParentsColor},
    {"ignoreParentsAlpha", kIgnoreParentsAlpha},
    {"ignoreParentsTransform", kIgnoreParentsTransform},
    {"colorChildren", kColorChildren},
    {"alphaChildren", kAlphaChildren},
    {"transformChildren", kTransformChildren},
    {"roundPos", kRoundPos},
    {"useAlpha", kUseAlpha},
};

// A colour given as a number or a table, starting from opaque white.
bool readColor(const LuaVar& table, const char* key, Color& out)
{
    const LuaVar value = table.getField(key);
    if (!value.isNumber() && !value.isTable())
        return false;
    // The caller reuses one Color for two keys, so without this reset, channels missing from the
    // second value could keep those of the first.
    out = Color();
    Color::fromLua(value, out);
    out.updatePacked();
    return true;
}

} // namespace

void GraphicsSettings::set(const LuaVar& table)
{
    Color color;
    // "color32" goes first because it replaces alpha too; "alpha" and "color" then override their
    // own parts of it.
    if (readColor(table, "color32", color))
        setColor(color);
    float number = 0.0f;
    if (table.readNumberField("alpha", number))
        setAlpha(number);
    if (readColor(table, "color", color))
        setColorRGB(color);

    const LuaVar anchor = table.getField("anchorPoint|anchor");
    if (!anchor.isNil())
        setAnchorPoint(AnchorPoint::fromLua(anchor));
    const LuaVar pivot = table.getField("pivotPoint|pivot");
    if (!pivot.isNil())
        setPivotPoint(AnchorPoint::fromLua(pivot));
    // Comes after the pivot because setting a pivot unlinks it: a table with both a pivot and a
    // true "linkPivot" ends up linked.
    bool flag = false;
    if (table.readBoolField("linkPivot", flag))
        setLinkPivot(flag);

    if (table.readNumberField("skewX", number))
        setSkewX(number);
    if (table.readNumberField("skewY", number))
        setSkewY(number);
    if (table.readNumberField("rotation", number))
        setRotation(static_cast<float>(number * kRadiansPerDegree));
    // The uniform scale precedes the single axes so that they can refine it: "scale" 2 with
    // "scaleY" 3 gives 2 by 3.
    if (table.readNumberField("scale", number))
        setScaleUniform(number);
    if (table.readNumberField("scaleX", number))
        setScaleX(number);
    if (table.readNumberField("scaleY", number))
        setScaleY(number);

    const LuaVar tileRect = table.getField("tileRect");
    if (tileRect.isTable())
        tileRect.toRect(m_TileRect);

    const int flip = table.readEnumField("flip", kFlipNames);
    // The index doubles as the flip bits: 1 is horizontal, 2 vertical and 3 both, so index 0
    // switches both off. A negative index leaves the flips alone.
    if (flip >= 0) {
        setFlipHorizontal(flip == 1 || flip == 3);
        setFlipVertical(flip == 2 || flip == 3);
    }
    const int blend = table.readEnumField("blendMode", kBlendNames);
    if (blend >= 0)
        setBlendMode(blend);
    const int draw = table.readEnumField("draw", kDrawNames);
    if (draw >= 0)
        m_DrawMode = static_cast<int8_t>(draw);

    for (const FlagKey& entry : kFlagKeys) {
        if (table.readBoolField(entry.key, flag))
            setRenderFlag(entry.flag, flag);
    }
    // The setters mark the transform only on a real change; this forces a rebuild on the next read
    // whatever the table held.
    m_TransformDirty = true;
}

void GraphicsSettings::writeProperties(LuaVar& table)
{
    LuaState* state = table.getState();
    if (m_Anchor.type != AnchorPoint::kTopLeft) {
        LuaVar value(state);
        AnchorPoint::toLua(value, m_Anchor);
        table["anchor"] = value;
    }
    if (m_Pivot.type != AnchorPoint::kTopLeft) {
        LuaVar value(state);
        AnchorPoint::toLua(value, m_Pivot);
        table["pivot"] = value;
    }
    if (m_LinkPivot)
        table["linkPivot"] = true;
    if (m_SkewX != 0.0f)
        table["skewX"] = static_cast<double>(m_SkewX);
    if (m_SkewY != 0.0f)
        table["skewY"] = static_cast<double>(m_SkewY);
    if (m_Rotation != 0.0f)
        table["rotation"] = static_cast<double>(m_Rotation) / kRadiansPerDegree;
    // Modes 6 and 7 have no name and are left out; the bound also keeps the index off the null
    // entry that ends the names.
    if (m_BlendMode > 0 && m_BlendMode <= kBlendBuffer)
        table["blendMode"] = kBlendNames[m_BlendMode];
    if (m_DrawMode > 0 && m_DrawMode <= kDrawLines)
        table["draw"] = kDrawNames[m_DrawMode];

    for (const FlagKey& entry : kFlagKeys) {
        const bool on = hasRenderFlag(entry.flag);
        // A flag is written only where it departs from the defaults: "alphaChildren" appears only
        // as false, "roundPos" only as true.
        if (on != ((kDefaultRenderFlags & entry.flag) != 0))
            table[entry.key] = on;
    }

    const bool tinted = m_Color.r != 1.0f || m_Color.g != 1.0f || m_Color.b != 1.0f;
    if (tinted) {
        LuaVar value(state);
        Color::toLua(value, m_Color);
        table["color"] = value;
    }
    // "color" is read back without its alpha, so the alpha is always written on its own.
    if (m_Color.a != 1.0f)
        table["alpha"] = static_cast<double>(m_Color.a);

    // With unequal scales an axis at 1 is omitted, so 1 by 2 writes only "scaleY" 2.
    if (m_ScaleX != m_ScaleY) {
        if (m_ScaleX != 1.0f)
            table["scaleX"] = static_cast<double>(m_ScaleX);
        if (m_ScaleY != 1.0f)
            table["scaleY"] = static_cast<double>(m_ScaleY);
    } else if (m_ScaleX != 1.0f) {
        table["scale"] = static_cast<double>(m_ScaleX);
    }

    const uint32_t flips = m_Flip & (kFlipHorizontal | kFlipVertical);
    if (flips != 0)
        table["flip"] = kFlipNames[flips];
}

} // namespace VQ2
