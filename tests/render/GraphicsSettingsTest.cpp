/*
 * Checks the drawing attributes of GraphicsSettings: how they combine into a transform, when that
 * transform is rebuilt, and how they survive being copied or written and read back. Setters mark
 * the cached transform as dirty only on a real change, and the next query rebuilds it;
 * PlacedSettings makes the rebuilds countable. Named anchors and pivots are turned into
 * coordinates from the size of the current frame, so tests that need those coordinates set a frame
 * first. The Lua and property tests write settings out, read them into a fresh object and compare
 * both with expectSameAttributes. The two forms differ in their units: Lua tables hold the
 * rotation in degrees, property nodes in radians.
 */
#include "render/GraphicsSettings.h"
#include "core/PropertyStore.h"
#include "core/PropertyTree.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace VQ2;

namespace {

constexpr float kPi = 3.14159265f;

// Settings with a position, counting how often the transform is rebuilt (the rebuild is the
// only reader of the position).
class PlacedSettings : public GraphicsSettings {
public:
    // Only getX counts, so one rebuild adds exactly one to the counter although both coordinates
    // are read.
    float getX() const override
    {
        ++positionReads;
        return x;
    }
    float getY() const override { return y; }
    // Marks the transform only when a coordinate differs, since the base class cannot notice a
    // change of a position that it merely reads through getX and getY.
    void setPosition(float px, float py)
    {
        if (px != x || py != y) {
            x = px;
            y = py;
            markTransformDirty();
        }
    }
    float x = 0.0f, y = 0.0f;
    // Mutable because the counting happens in a const getter.
    mutable int positionReads = 0;
};

// The frame covers the whole image, so w and h are the sizes from which named anchors are
// resolved. The offset shifts the frame when it is placed.
std::shared_ptr<ImageFrame> makeFrame(int w, int h, float offsetX = 0.0f, float offsetY = 0.0f)
{
    auto data = std::make_shared<MemoryImageData>(nullptr, "frame", w, h, w, h, true);
    return std::make_shared<ImageFrame>(offsetX, offsetY, Rectangle_t<int>(0, 0, w, h), data);
}

void expectNear(const PointF& actual, float x, float y, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

// Every attribute that the Lua and property forms carry.
void expectSameAttributes(const GraphicsSettings& a, const GraphicsSettings& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.getSkewX(), b.getSkewX(), tolerance);
    EXPECT_NEAR(a.getSkewY(), b.getSkewY(), tolerance);
    EXPECT_NEAR(a.getScaleX(), b.getScaleX(), tolerance);
    EXPECT_NEAR(a.getScaleY(), b.getScaleY(), tolerance);
    EXPECT_NEAR(a.getRotation(), b.getRotation(), tolerance);
    EXPECT_NEAR(a.getColor().a, b.getColor().a, tolerance);
    // Red, green and blue may differ by half of an 8-bit step, about 0.002, because a stored form
    // may round them to bytes. Alpha is held to the plain tolerance. The allowance remains even
    // when the tolerance is 0.
    EXPECT_NEAR(a.getColor().r, b.getColor().r, 0.5f / 255.0f + tolerance);
    EXPECT_NEAR(a.getColor().g, b.getColor().g, 0.5f / 255.0f + tolerance);
    EXPECT_NEAR(a.getColor().b, b.getColor().b, 0.5f / 255.0f + tolerance);
    EXPECT_EQ(a.getFlip(), b.getFlip());
    EXPECT_EQ(a.getBlendMode(), b.getBlendMode());
    EXPECT_EQ(a.getRenderFlags(), b.getRenderFlags());
    EXPECT_EQ(a.getAnchor().type, b.getAnchor().type);
    EXPECT_EQ(a.getAnchor().x, b.getAnchor().x);
    EXPECT_EQ(a.getAnchor().y, b.getAnchor().y);
    EXPECT_EQ(a.getPivot().type, b.getPivot().type);
    EXPECT_EQ(a.getPivot().x, b.getPivot().x);
    EXPECT_EQ(a.getPivot().y, b.getPivot().y);
    EXPECT_EQ(a.getLinkPivot(), b.getLinkPivot());
}

} // namespace

TEST(GraphicsSettingsTransform, IdentityIsDetectedWithinTheTolerance)
{
    GraphicsSettings s;
    EXPECT_FALSE(s.hasTransform());
    s.setScaleX(1.0005f);
    // A scale that is off by 0.0005 counts as no transform, and the matrix is then exactly the
    // identity, not one with 1.0005 in it. An error of 0.002 is large enough to count.
    EXPECT_FALSE(s.hasTransform());
    EXPECT_EQ(s.getTransformMatrix(), Matrix3x3());
    s.setScaleX(1.002f);
    EXPECT_TRUE(s.hasTransform());

    GraphicsSettings turned;
    turned.setRotation(6.2831855f); // a full turn is no rotation
    EXPECT_FALSE(turned.hasTransform());
    turned.setRotation(-0.0005f); // its remainder lies just below a full turn
    // The remainder is about 6.2827, which is not near 0, so this tiny turn counts although a
    // scale error of the same size would not.
    EXPECT_TRUE(turned.hasTransform());
    turned.setRotation(-6.2831855f);
    EXPECT_FALSE(turned.hasTransform());
}

TEST(GraphicsSettingsTransform, RebuiltOnlyWhenAnAttributeChanged)
{
    PlacedSettings s;
    s.setPosition(5.0f, 0.0f);
    EXPECT_TRUE(s.hasTransform());
    // hasTransform itself triggers the rebuild, so the position has been read once by now.
    EXPECT_EQ(s.positionReads, 1);
    s.hasTransform();
    s.updateTransform();
    // The inverse comes from the same cached state and must not read the position again.
    s.getInverseTransformMatrix();
    EXPECT_EQ(s.positionReads, 1);

    // Setting a value it already has marks nothing.
    s.setScaleX(1.0f);
    // These values equal the current ones, the defaults or the position set above, so none of
    // these setters may mark anything.
    s.setScaleUniform(1.0f);
    s.setSkewX(0.0f);
    s.setSkewY(0.0f);
    s.setRotation(0.0f);
    s.setPosition(5.0f, 0.0f);
    // The anchor was a named point before. An explicit (0, 0) has the same coordinates but another
    // type, and that alone makes it a change.
    s.setAnchorXY(0.0f, 0.0f); // the first explicit point is a change
    EXPECT_TRUE(s.isTransformDirty());
    s.updateTransform();
    s.setAnchorXY(0.0f, 0.0f);
    s.setAnchorPoint(AnchorPoint(0.0f, 0.0f));
    // The same holds for the first explicit pivot. Together with the first query and the new
    // anchor it accounts for the three rebuilds counted below.
    s.setPivotXY(1.0f, 1.0f);
    s.updateTransform();
    s.setPivotXY(1.0f, 1.0f);
    s.setPivotPoint(AnchorPoint(1.0f, 1.0f));
    EXPECT_FALSE(s.isTransformDirty());
    EXPECT_EQ(s.positionReads, 3);

    // Non-transform attributes never mark it.
    s.setAlpha(0.5f);
    s.setColor32(0xFF102030u);
    s.setBlendMode(kBlendAdditive);
    s.setFlipHorizontal(true);
    s.setTileRect(0, 0, 0.5f, 0.5f);
    EXPECT_FALSE(s.isTransformDirty());

    // A new frame marks it only when its offset differs.
    s.setImageFrame(makeFrame(8, 8));
    EXPECT_FALSE(s.isTransformDirty());
    // The offset goes from 0 to 1 here, while the frame before it had the same offset as no frame
    // at all. Taking the frame away brings the offset back to 0, which is a change again.
    s.setImageFrame(makeFrame(8, 8, 1.0f, 0.0f));
    EXPECT_TRUE(s.isTransformDirty());
    s.updateTransform();
    s.setImageFrame(nullptr);
    EXPECT_TRUE(s.isTransformDirty());

    const struct {
        const char* what;
        void (*change)(PlacedSettings&);
    } changes[] = {
        {"skewX", [](PlacedSettings& p) { p.setSkewX(0.25f); }},
        {"skewY", [](PlacedSettings& p) { p.setSkewY(0.25f); }},
        {"scaleX", [](PlacedSettings& p) { p.setScaleX(2.0f); }},
        {"scaleY", [](PlacedSettings& p) { p.setScaleY(2.0f); }},
        {"rotation", [](PlacedSettings& p) { p.setRotation(1.0f); }},
        {"position", [](PlacedSettings& p) { p.setPosition(6.0f, 1.0f); }},
        {"anchor kind", [](PlacedSettings& p) { p.setAnchorKind(AnchorPoint::kCenter); }},
        {"pivot kind", [](PlacedSettings& p) { p.setPivotKind(AnchorPoint::kCenter); }},
        {"reset", [](PlacedSettings& p) { p.reset(); }},
    };
    // Each entry starts from a new object, so one change cannot hide behind the mark left by
    // another.
    for (const auto& c : changes) {
        PlacedSettings t;
        // Clears the dirty state of a new object first; otherwise the rebuild that is counted
        // could come from the construction and not from the change.
        t.updateTransform();
        const int reads = t.positionReads;
        c.change(t);
        t.updateTransform();
        // Exactly one more read: none would mean a stale transform, and more would mean needless
        // rebuilding.
        EXPECT_EQ(t.positionReads, reads + 1) << c.what;
    }
}

TEST(GraphicsSettingsTransform, InverseUndoesEveryCombination)
{
    const float rotations[] = {0.0f, 0.7f};
    const float skewsX[] = {0.0f, 0.3f};
    const float skewsY[] = {0.0f, -0.2f};
    const PointF scales[] = {{1.0f, 1.0f}, {2.0f, 0.5f}};
    const PointF points[] = {{0.0f, 0.0f}, {13.0f, -7.0f}, {-4.5f, 20.25f}};
    for (float rotation : rotations)
        for (float kx : skewsX)
            for (float ky : skewsY)
                for (const PointF& scale : scales) {
                    PlacedSettings s;
                    s.setImageFrame(makeFrame(40, 20));
                    s.setAnchorKind(AnchorPoint::kBottomRight);
                    // Setting the pivot after the anchor matters, because until it is set the
                    // pivot follows the anchor. Here the anchor is (40, 20) and the pivot (20,
                    // 10).
                    s.setPivotKind(AnchorPoint::kCenter);
                    s.setPosition(3.0f, -2.0f);
                    s.setRotation(rotation);
                    s.setSkewX(kx);
                    s.setSkewY(ky);
                    s.setScaleX(scale.x);
                    s.setScaleY(scale.y);
                    const Matrix3x3 forward = s.getTransformMatrix();
                    const Matrix3x3 inverse = s.getInverseTransformMatrix();
                    // M(p) = L·(p − d) + d + position with L = R·S·K and d = pivot − anchor.
                    const double c = std::cos(double(rotation)), sn = std::sin(double(rotation));
                    // The entries of R·S·K written out, with K holding kx and ky beside its
                    // diagonal of ones. The skews are plain factors, not angles.
                    const double l00 = c * scale.x - sn * scale.y * ky, l01 = c * scale.x * kx - sn * scale.y;
                    const double l10 = sn * scale.x + c * scale.y * ky, l11 = sn * scale.x * kx + c * scale.y;
                    const double dx = 20.0 - 40.0, dy = 10.0 - 20.0;
                    for (const PointF& p : points) {
                        // With no rotation or skew and a scale of (2, 0.5), the point (0, 0) gives
                        // px = 20 and py = 10. It maps to x = 40 - 20 + 3 = 23 and y = 5 - 10 - 2
                        // = -7.
                        const double px = p.x - dx, py = p.y - dy;
                        const PointF mapped = forward.apply(p);
                        expectNear(mapped, float(l00 * px + l01 * py + dx + 3.0),
                                   float(l10 * px + l11 * py + dy - 2.0));
                        // The inverse is applied to the mapped point and not to the expected one,
                        // so it must undo what the forward matrix really did.
                        expectNear(inverse.apply(mapped), p.x, p.y);
                    }
                }
}

TEST(GraphicsSettingsTransform, CentredFrameTurnsAboutThePosition)
{
    PlacedSettings s;
    s.setImageFrame(makeFrame(100, 50));
    s.setAnchorKind(AnchorPoint::kCenter);
    s.setPosition(10.0f, 20.0f);
    s.setRotation(kPi / 2.0f);
    Matrix3x3 m;
    EXPECT_TRUE(s.applyFrameTransform(m));
    // The centre of a 100 by 50 frame is the anchor and, being linked, also the pivot, so it lands
    // on the position whatever the rotation.
    expectNear(m.apply(PointF(50.0f, 25.0f)), 10.0f, 20.0f);
    // The top-left corner is 50 left and 25 up of the centre; a quarter turn (y down) takes it to
    // 25 right and 50 up.
    expectNear(m.apply(PointF(0.0f, 0.0f)), 35.0f, -30.0f);

    // Without a rotation the anchor alone places the frame, offset included.
    PlacedSettings plain;
    plain.setImageFrame(makeFrame(100, 50, 2.0f, 3.0f));
    plain.setAnchorKind(AnchorPoint::kCenter);
    Matrix3x3 placed;
    // Returns true although hasTransform is false: anchor and frame offset move the frame without
    // being part of the transform. The corner lands on 2 - 50 = -48 and 3 - 25 = -22.
    EXPECT_TRUE(plain.applyFrameTransform(placed));
    EXPECT_FALSE(plain.hasTransform());
    expectNear(placed.apply(PointF(0.0f, 0.0f)), -48.0f, -22.0f);
    GraphicsSettings untouched;
    Matrix3x3 none;
    // With no frame, anchor or transform there is nothing to apply, and the return value says so.
    EXPECT_FALSE(untouched.applyFrameTransform(none));
}

TEST(GraphicsSettingsTransform, ScaleActsAboutThePivotWhichKeepsItsPlace)
{
    PlacedSettings s;
    s.setImageFrame(makeFrame(100, 50));
    s.setPivotKind(AnchorPoint::kBottomRight);
    s.setPosition(10.0f, 20.0f);
    s.setScaleUniform(3.0f);
    Matrix3x3 m;
    s.applyFrameTransform(m);
    // position + pivot − anchor, with a top-left anchor.
    expectNear(m.apply(PointF(100.0f, 50.0f)), 110.0f, 70.0f);
    // This point lies 10 left of the pivot, which the scale stretches to 30, so x is 110 - 30 =
    // 80.
    expectNear(m.apply(PointF(90.0f, 50.0f)), 80.0f, 70.0f);
}

TEST(GraphicsSettingsAnchors, LinkedPivotFollowsTheAnchorUntilUnlinked)
{
    GraphicsSettings s;
    s.setImageFrame(makeFrame(64, 32));
    // Resolved against the 64 by 32 frame, which therefore has to be set before. The pivot takes
    // the same coordinates because it is still linked.
    s.setAnchorKind(AnchorPoint::kBottomRight);
    EXPECT_EQ(s.getAnchor().x, 64.0f);
    EXPECT_EQ(s.getAnchor().y, 32.0f);
    EXPECT_EQ(s.getPivot().x, 64.0f);
    EXPECT_EQ(s.getPivot().y, 32.0f);
    // Choosing a pivot breaks the link, so the later change to a centred anchor must leave it at
    // (0, 0).
    s.setPivotKind(AnchorPoint::kTopLeft);
    EXPECT_FALSE(s.getLinkPivot());
    s.setAnchorKind(AnchorPoint::kCenter);
    EXPECT_EQ(s.getAnchor().x, 32.0f);
    EXPECT_EQ(s.getPivot().x, 0.0f);
    EXPECT_EQ(s.getPivot().y, 0.0f);

    GraphicsSettings explicitPoints;
    // An explicit anchor is passed on to a linked pivot just like a named one, type included.
    explicitPoints.setAnchorXY(3.0f, 4.0f);
    EXPECT_EQ(explicitPoints.getPivot().type, AnchorPoint::kExplicit);
    EXPECT_EQ(explicitPoints.getPivot().y, 4.0f);
    explicitPoints.setPivotXY(1.0f, 1.0f);
    explicitPoints.setAnchorXY(5.0f, 6.0f);
    EXPECT_EQ(explicitPoints.getPivot().x, 1.0f);
}

TEST(GraphicsSettingsAnchors, SameNamedPointTwiceDoesNothingTheSecondTime)
{
    GraphicsSettings s;
    s.setImageFrame(makeFrame(64, 32));
    AnchorPoint centre(AnchorPoint::kCenter);
    // setAnchorPoint takes the coordinates from the point it is given, so a named point must be
    // resolved by the caller first.
    centre.resolve(64.0f, 32.0f);
    s.setAnchorPoint(centre);
    EXPECT_TRUE(s.isTransformDirty());
    s.updateTransform();
    // A new frame does not resolve the anchor again; the x of 32 from the old frame stays until
    // setAnchorKind is called.
    s.setImageFrame(makeFrame(10, 10));
    AnchorPoint other(AnchorPoint::kCenter);
    other.resolve(10.0f, 10.0f);
    s.setAnchorPoint(other);
    // For a named point only the name is compared. The coordinates resolved for the smaller frame
    // differ, but they are ignored.
    EXPECT_FALSE(s.isTransformDirty());
    EXPECT_EQ(s.getAnchor().x, 32.0f);
    // Unlike setAnchorPoint, this resolves again even for the name already in use: half of 10 is
    // 5, and the linked pivot follows.
    s.setAnchorKind(AnchorPoint::kCenter); // re-resolves
    EXPECT_EQ(s.getAnchor().x, 5.0f);
    EXPECT_EQ(s.getPivot().x, 5.0f);
}

TEST(GraphicsSettingsCopy, CopyResetAndSelfCopy)
{
    auto frame = makeFrame(16, 16);
    GraphicsSettings a;
    a.setImageFrame(frame);
    a.setColor(Color(0.5f, 0.25f, 1.0f, 0.0f));
    a.setTileRect(0.5f, 0.0f, 0.5f, 1.0f);
    a.setFlipVertical(true);
    a.setBlendMode(7);
    a.setSkewX(0.1f);
    a.setScaleY(2.0f);
    a.setRotation(0.5f);
    a.setAnchorKind(AnchorPoint::kRight);
    // Breaks the link to the anchor, so the copy must also carry the unlinked state and the
    // pivot's own coordinates.
    a.setPivotXY(2.0f, 3.0f);
    a.setRenderFlag(kRoundPos, true);
    a.setDrawMode(kDrawLines);

    GraphicsSettings b(a);
    expectSameAttributes(a, b, 0.0f);
    // The frame, tile rectangle and draw mode are checked one by one, since expectSameAttributes
    // does not compare them.
    EXPECT_EQ(b.getImageFrame(), frame);
    EXPECT_EQ(b.getTileRect(), a.getTileRect());
    EXPECT_EQ(b.getDrawMode(), kDrawLines);
    EXPECT_EQ(b.getColor().packed, a.getColor().packed);

    // Clears the dirty state first, so that the mark found afterwards can only come from copying.
    // Copying an object onto itself must lose no attribute and still mark the transform.
    b.updateTransform();
    b.copyFrom(b);
    EXPECT_TRUE(b.isTransformDirty());
    expectSameAttributes(a, b, 0.0f);

    b.reset();
    GraphicsSettings fresh;
    // Comparing with a new object ties reset to the constructor's defaults, so an attribute that
    // reset forgets shows up here.
    expectSameAttributes(b, fresh, 0.0f);
    EXPECT_EQ(b.getImageFrame(), nullptr);
    EXPECT_EQ(b.getTileRect(), RectangleF(0, 0, 1, 1));
    EXPECT_EQ(b.getDrawMode(), kDrawImage);
    EXPECT_EQ(b.getRenderFlags(), 0x2C00u);
    EXPECT_EQ(b.getColor().packed, 0xFFFFFFFFu);
}

TEST(GraphicsSettingsColor, SettersKeepOrReplaceAlpha)
{
    GraphicsSettings s;
    s.setAlpha(0.5f);
    // The alpha of 0 in this colour is ignored and the 0.5 set before stays, which packs to 0x80.
    s.setColorRGB(Color(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.getColor().a, 0.5f);
    EXPECT_EQ(s.getColor().packed, 0x80FF0000u);
    // The 32-bit form replaces the alpha as well, here with 0x40, and the float channels are
    // worked out from the bytes.
    s.setColor32(0x40112233u);
    EXPECT_EQ(s.getColor().packed, 0x40112233u);
    EXPECT_FLOAT_EQ(s.getColor().g, 0x22 / 255.0f);
    s.setAlpha(1.5f); // not clamped
    EXPECT_EQ(s.getAlpha(), 1.5f);
}

namespace {

// The fixture is built anew for each test, so globals such as _value set in one test are not seen
// by the next.
class GraphicsSettingsLua : public ::testing::Test {
protected:
    // doString runs statements and hands back no value here, so the expression is stored in a
    // global and fetched from there. Each call overwrites that global.
    LuaVar eval(const std::string& expression)
    {
        lua.doString("_value = " + expression);
        return LuaVar::globalsOf(&lua).getField("_value");
    }
    LuaVar written(GraphicsSettings& s)
    {
        LuaVar table(&lua);
        table.setNewTable();
        s.writeProperties(table);
        return table;
    }
    // The keys of a table, sorted and joined.
    std::string keysOf(const LuaVar& table)
    {
        LuaVar::globalsOf(&lua)["_probe"] = table;
        // pairs visits keys in no fixed order, so they are sorted to give a text that can be
        // compared.
        lua.doString("local keys = {} for k in pairs(_probe) do keys[#keys + 1] = k end table.sort(keys)\n"
                     "_text = table.concat(keys, ',')");
        return LuaVar::globalsOf(&lua).getField("_text").toString();
    }
    LuaState lua;
};

} // namespace

TEST_F(GraphicsSettingsLua, FreshSettingsWriteOnlyTheLink)
{
    GraphicsSettings s;
    // Values at their defaults are left out. The link is written as long as the pivot follows the
    // anchor; an unlinked pivot is written as "pivot" instead, as the round trip shows.
    EXPECT_EQ(keysOf(written(s)), "linkPivot");
}

TEST_F(GraphicsSettingsLua, ReadsTheTableKeys)
{
    GraphicsSettings s;
    s.setAlpha(0.25f);
    s.set(eval("{color = {a = 0.5, r = 0, g = 1, b = 0}, rotation = 90, flip = 'both', blendMode = 'copy_color',"
               " draw = 'lines', scale = 2, scaleY = 3, tileRect = {0.5, 0, w = 0.5}, roundPos = true,"
               " useAlpha = false, ignoreParentsColor = true, skewX = 1, anchor = 'bottom'}"));
    EXPECT_EQ(s.getAlpha(), 0.25f); // "color" keeps the alpha
    // The alpha of 0.25 packs to 0x40, which shows that the 0.5 in the table was not used.
    EXPECT_EQ(s.getColor().packed, 0x4000FF00u);
    // Lua gives the angle in degrees, and 90 becomes π / 2.
    EXPECT_FLOAT_EQ(s.getRotation(), 1.5707963f);
    EXPECT_EQ(s.getFlip(), 3u);
    EXPECT_EQ(s.getBlendMode(), kBlendCopyColor);
    EXPECT_EQ(s.getDrawMode(), kDrawLines);
    EXPECT_EQ(s.getScaleX(), 2.0f);
    // "scale" sets both axes and "scaleY" then replaces one of them, whatever the order in the
    // table.
    EXPECT_EQ(s.getScaleY(), 3.0f);
    // The first two entries are x and y by position and w is given by name; the missing height
    // stays at 1.
    EXPECT_EQ(s.getTileRect(), RectangleF(0.5f, 0.0f, 0.5f, 1.0f));
    // useAlpha = false takes its flag away, two flags are switched on by the table, and the two
    // for children remain from the defaults.
    EXPECT_EQ(s.getRenderFlags(), uint32_t(kRoundPos | kIgnoreParentsColor | kAlphaChildren | kTransformChildren));
    EXPECT_EQ(s.getSkewX(), 1.0f);
    EXPECT_EQ(s.getAnchor().type, AnchorPoint::kBottom);
    EXPECT_EQ(s.getPivot().type, AnchorPoint::kBottom);
    EXPECT_TRUE(s.isTransformDirty());

    s.set(eval("{color32 = {a = 0.5, r = 0, g = 1, b = 0}}"));
    EXPECT_EQ(s.getAlpha(), 0.5f);
    // Unknown names, names in the wrong case and values of the wrong type leave the attribute as
    // it was. A numeric string is not converted, so the rotation stays at 90 degrees.
    s.set(eval("{flip = 'sideways', blendMode = 'Additive', draw = 3, rotation = '45'}"));
    EXPECT_EQ(s.getFlip(), 3u);
    EXPECT_EQ(s.getBlendMode(), kBlendCopyColor);
    EXPECT_EQ(s.getDrawMode(), kDrawLines);
    EXPECT_FLOAT_EQ(s.getRotation(), 1.5707963f);
    s.set(eval("{flip = 'none'}"));
    EXPECT_EQ(s.getFlip(), 0u);

    // The pivot unlinks, then "linkPivot" (read after it) links again for later anchor changes.
    GraphicsSettings p;
    p.set(eval("{pivot = {x = 4, y = 5}, linkPivot = true}"));
    // Linking again does not move the pivot at once; it keeps (4, 5) until the anchor next
    // changes.
    EXPECT_EQ(p.getPivot().x, 4.0f);
    EXPECT_TRUE(p.getLinkPivot());
    p.set(eval("{anchorPoint = 'center', anchor = 'right'}"));
    // When both keys are present, "anchorPoint" decides.
    EXPECT_EQ(p.getAnchor().type, AnchorPoint::kCenter);
    EXPECT_EQ(p.getPivot().type, AnchorPoint::kCenter);
}

TEST_F(GraphicsSettingsLua, WriteAndReadRoundTrip)
{
    GraphicsSettings s;
    s.set(eval("{rotation = 90}"));
    // Stored in radians and written back in degrees, so a table that was written can be read again
    // without a change of unit.
    LuaVar rotation = written(s).getField("rotation");
    EXPECT_NEAR(rotation.toNumber(), 90.0, 1e-4);

    GraphicsSettings all;
    all.setSkewX(1.0f);
    all.setSkewY(-0.5f);
    all.setScaleX(2.0f);
    all.setRotation(0.3f);
    all.setColor(Color(0.5f, 0.25f, 1.0f, 0.0f));
    all.setFlipHorizontal(true);
    all.setBlendMode(kBlendMultiply);
    all.setDrawMode(kDrawColor);
    all.setRenderFlag(kColorChildren, true);
    all.setRenderFlag(kAlphaChildren, false);
    all.setRenderFlag(kUseAlpha, false);
    all.setRenderFlag(kIgnoreParentsTransform, true);
    AnchorPoint unrounded(AnchorPoint::kTop);
    // Not a default, so it has to travel with the named anchor; it is checked separately below.
    unrounded.roundDown = false;
    all.setAnchorPoint(unrounded);
    all.setPivotXY(7.5f, 2.0f);

    const LuaVar table = written(all);
    // "scaleY" is missing because it is still 1, and only render flags that differ from the
    // defaults appear. Alpha has a key of its own because "color" does not change it on reading.
    EXPECT_EQ(keysOf(table), "alpha,alphaChildren,anchor,blendMode,color,colorChildren,draw,flip,"
                             "ignoreParentsTransform,pivot,rotation,scaleX,skewX,skewY,useAlpha");
    EXPECT_EQ(table.getField("skewX").toNumber(), 1.0);
    GraphicsSettings back;
    back.set(table);
    expectSameAttributes(all, back, 1e-6f);
    EXPECT_EQ(back.getDrawMode(), kDrawColor);
    EXPECT_FALSE(back.getAnchor().roundDown);

    // A tinted colour with alpha comes back whole.
    GraphicsSettings tinted;
    tinted.setColor(Color(0.5f, 1.0f, 0.0f, 0.0f));
    GraphicsSettings tintedBack;
    tintedBack.set(written(tinted));
    // Compared exactly, which works because 0.5, 1 and 0 come through both keys unrounded.
    EXPECT_EQ(tintedBack.getColor(), tinted.getColor());
}

TEST(GraphicsSettingsProperties, ReadsThePropertyKeys)
{
    PropertyNode node("sprite", "Sprite");
    node.addValue(new PropertyValue("alpha", 0.5));
    node.addValue(new PropertyValue("color", "#FF0000"));
    node.addValue(new PropertyValue("rotation", 1.5707963));
    node.addValue(new PropertyValue("scale", 2.0));
    node.addValue(new PropertyValue("scalex", 5.0));
    node.addValue(new PropertyValue("flip", "vertical"));
    node.addValue(new PropertyValue("blendmode", "additive"));
    node.setBool("roundpos", true);
    node.setBool("usealphachannel", false);
    node.addValue(new PropertyValue("anchorpointx", 4.0));
    node.addValue(new PropertyValue("pivotpoint", "center"));
    GraphicsSettings s;
    // The frame must be there before reading, because "pivotpoint" is resolved against its size:
    // the centre of 10 by 20 is (5, 10).
    s.setImageFrame(makeFrame(10, 20));
    // Set beforehand to show that reading "vertical" adds to the flip and does not replace it.
    s.setFlipHorizontal(true);
    s.readSettingsProperties(node);
    EXPECT_EQ(s.getColor().packed, 0x80FF0000u);
    EXPECT_FLOAT_EQ(s.getRotation(), 1.5707963f); // radians, no conversion
    EXPECT_EQ(s.getScaleX(), 2.0f);               // "scale" wins over "scalex"
    EXPECT_EQ(s.getScaleY(), 2.0f);
    EXPECT_EQ(s.getFlip(), 3u); // flips are only switched on
    EXPECT_EQ(s.getBlendMode(), kBlendAdditive);
    EXPECT_EQ(s.getRenderFlags(), uint32_t(kRoundPos | kAlphaChildren | kTransformChildren));
    EXPECT_EQ(s.getAnchor().type, AnchorPoint::kExplicit);
    EXPECT_EQ(s.getAnchor().x, 4.0f);
    // Only the x coordinate is given. That is enough to make the anchor explicit, and the missing
    // y becomes 0.
    EXPECT_EQ(s.getAnchor().y, 0.0f);
    EXPECT_EQ(s.getPivot().type, AnchorPoint::kCenter);
    EXPECT_EQ(s.getPivot().x, 5.0f);
    EXPECT_EQ(s.getPivot().y, 10.0f);
    // A pivot of its own in the node breaks the link, just as the setter does.
    EXPECT_FALSE(s.getLinkPivot());

    PropertyNode unknown("sprite", "Sprite");
    unknown.addValue(new PropertyValue("anchorpoint", "middle"));
    // An unknown "anchorpoint" name does not fall back to the coordinate keys; the anchor stays as
    // it was.
    unknown.addValue(new PropertyValue("anchorpointx", 9.0));
    unknown.addValue(new PropertyValue("blendmode", "Blend"));
    GraphicsSettings t;
    t.setAnchorKind(AnchorPoint::kBottom);
    t.setBlendMode(kBlendCopy);
    t.readSettingsProperties(unknown);
    EXPECT_EQ(t.getAnchor().type, AnchorPoint::kBottom);
    EXPECT_EQ(t.getBlendMode(), kBlendCopy);
}

TEST(GraphicsSettingsProperties, PropertyNodeRoundTrip)
{
    struct Case {
        const char* what;
        void (*setUp)(GraphicsSettings&);
    };
    const Case cases[] = {
        {"defaults", [](GraphicsSettings&) {}},
        {"everything",
         [](GraphicsSettings& s) {
             s.setAlpha(0.75f);
             s.setColorRGB(Color(1.0f, 0.2f, 0.4f, 0.6f));
             // A value with many digits, so that a text form with too few of them would show up in
             // the comparison.
             s.setRotation(1.2345678f);
             s.setSkewX(1.0f);
             s.setSkewY(-0.125f);
             s.setScaleX(0.5f);
             s.setScaleY(1.0f);
             s.setFlipHorizontal(true);
             s.setBlendMode(kBlendBuffer);
             s.setRenderFlag(kRoundPos, true);
             s.setRenderFlag(kUseAlpha, false);
             s.setAnchorKind(AnchorPoint::kBottomRight);
         }},
        {"explicit anchor, linked", [](GraphicsSettings& s) { s.setAnchorXY(3.5f, -2.0f); }},
        {"unlinked top-left pivot",
         [](GraphicsSettings& s) {
             s.setAnchorKind(AnchorPoint::kCenter);
             // Top-left alone could pass for an untouched pivot, but under a centred anchor it has
             // to be written, or reading would link it to the centre.
             s.setPivotKind(AnchorPoint::kTopLeft);
         }},
        {"explicit pivot", [](GraphicsSettings& s) { s.setPivotXY(0.1f, 7.0f); }},
        {"uniform scale", [](GraphicsSettings& s) { s.setScaleUniform(3.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicsSettings original, back;
        original.setImageFrame(makeFrame(30, 20));
        // Both objects get frames of the same size, so a named anchor resolves to the same
        // coordinates on each side.
        back.setImageFrame(makeFrame(30, 20));
        c.setUp(original);
        PropertyNode node("sprite", "Sprite");
        original.writeSettingsProperties(node);
        back.readSettingsProperties(node);
        expectSameAttributes(original, back);
        // Written twice, the same keys come out.
        PropertyNode again("sprite", "Sprite");
        back.writeSettingsProperties(again);
        // A fatal check, because the loop below uses the same index in both nodes.
        ASSERT_EQ(again.size(), node.size());
        for (int32_t i = 0; i < node.size(); ++i) {
            EXPECT_EQ(again.children()[i]->getName(), node.children()[i]->getName());
            // Names and text must match in the same order, so saving settings that were just
            // loaded changes nothing.
            EXPECT_EQ(propertyToString(*again.children()[i]), propertyToString(*node.children()[i]));
        }
        // Through an XML file and back.
        VQ2Test::TempDir dir;
        PropertyStore store(dir.path() + "/sprite.xml");
        store.setMode(0);
        original.writeSettingsProperties(*store.addNode("sprite", "Sprite"));
        ASSERT_TRUE(store.save());
        // A second store reads the file from disk, so the comparison cannot be satisfied by values
        // still held in the first one.
        PropertyStore loaded(dir.path() + "/sprite.xml");
        loaded.setMode(0);
        ASSERT_TRUE(loaded.loadAll());
        // Stops here if the node is missing, since the pointer is dereferenced below.
        ASSERT_TRUE(loaded.getNode("sprite"));
        GraphicsSettings fromFile;
        fromFile.setImageFrame(makeFrame(30, 20));
        fromFile.readSettingsProperties(*loaded.getNode("sprite"));
        // The values have now passed through text in a file and must still agree within the
        // default tolerance of 1e-6.
        expectSameAttributes(original, fromFile);
    }
}
