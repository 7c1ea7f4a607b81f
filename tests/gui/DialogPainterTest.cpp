/*
 * Checks how a dialog background is put together from corner, edge and centre images, and how
 * sizes are rounded to fit them. The tests place frames straight into a painter's cells, let it
 * paint into a target and read single pixels back. Frames filled by code() carry their own
 * coordinates as colour, so a pixel tells which column and row of a tile was copied there.
 * Painting into lockable pixels and painting through a drawing context are both covered, as is the
 * rule that a failed paint leaves the painter still needing one.
 */
#include "GuiTestSupport.h"

#include "core/PropertyStore.h"
#include "gui/DialogPainter.h"
#include "render/BatchEntry.h"
#include "render/ImageFrame.h"
#include "render/Lockable.h"
#include "support/ImageFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A painter whose cells are given frames instead of resources.
class CellPainter : public DialogPainter {
public:
    // An index out of range gives null, just like a cell left empty, so a test fills only the
    // parts it is about.
    std::shared_ptr<ImageFrame> getImage(int index) override
    {
        return index >= 0 && index < kCellCount ? cells[size_t(index)] : nullptr;
    }
    std::array<std::shared_ptr<ImageFrame>, kCellCount> cells;
};

class DialogPainterTest : public GuiFixture {
public:
    // A frame of w x h whose pixels are pixel(x, y).
    std::shared_ptr<ImageFrame> frame(int w, int h, const std::function<uint32_t(int, int)>& pixel)
    {
        // The generator is also given a frame number, which is ignored here because each image has
        // a single frame.
        images.push_back(makeImage(1, w, h, [&pixel](int, int x, int y) { return pixel(x, y); }));
        return images.back()->getFirstFrame();
    }
    std::shared_ptr<ImageFrame> solid(int w, int h, uint32_t color)
    {
        return frame(w, h, [color](int, int) { return color; });
    }
    // A texture target of w x h, as a dialog paints into by default.
    std::shared_ptr<ImageFrame> target(int w, int h)
    {
        images.push_back(renderer->createImage("target", w, h, false));
        return images.back()->getFirstFrame();
    }
    static uint32_t pixel(ImageFrame& frame, int x, int y)
    {
        EXPECT_TRUE(frame.imageData->lock(kLockRead));
        // The value is copied out before unlock(), as the pointer from getPixel() is meant for use
        // only while the data is locked.
        const uint32_t value = *frame.getPixel(x, y);
        frame.imageData->unlock();
        return value;
    }

    // Keeps the images for the length of the test, since the helpers hand out only their first
    // frames.
    std::vector<std::shared_ptr<Image>> images;
};

// Opaque pixels that tell where in their frame they came from.
uint32_t code(int x, int y)
{
    // The column goes into the green byte and the row into the blue one: code(2, 4) is 0xFF000204.
    // Both must stay below 256, or a column would spill into red and a row into green.
    return 0xFF000000u | uint32_t(x << 8) | uint32_t(y);
}

// Alike after blending: the alpha exact, each colour channel within one step (the pixel
// primitives round the last column of an odd-width block).
bool alike(uint32_t a, uint32_t b)
{
    // The shifts 0, 8 and 16 take blue, green and red; alpha is compared exactly after the loop.
    // So code(2, 3) and code(3, 3) count as alike, but code(2, 3) and code(4, 3) do not.
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > 1 || difference < -1)
            return false;
    }
    return (a >> 24) == (b >> 24);
}

} // namespace

TEST_F(DialogPainterTest, SizesGrowToWholeEdgeTilesAndNeverBelowTheCorners)
{
    struct Case {
        const char* what;
        std::function<void(DialogPainterTest&, CellPainter&)> cells;
        // True asks adjustWidth(), false adjustHeight().
        bool width;
        float asked, fitted;
    };
    // The corners take 20 + 20 and the rest is rounded up to whole edge tiles of 30. Asking for
    // 110 leaves 70, which needs three tiles: 40 + 90 = 130. Asking for 100 leaves exactly two
    // tiles, and 10 is raised to the 40 of the corners.
    auto corners20Edge30 = [](DialogPainterTest& t, CellPainter& p) {
        p.cells[DialogPainter::kTopLeft] = t.solid(20, 20, code(0, 0));
        p.cells[DialogPainter::kTopRight] = t.solid(20, 20, code(0, 0));
        p.cells[DialogPainter::kBottomLeft] = t.solid(20, 20, code(0, 0));
        p.cells[DialogPainter::kTop] = t.solid(30, 20, code(0, 0));
        p.cells[DialogPainter::kLeft] = t.solid(20, 30, code(0, 0));
    };
    // Without images there is nothing to round to: 5.5 keeps its fraction, and a negative size
    // becomes 0.
    auto none = [](DialogPainterTest&, CellPainter&) {};
    // The two corners are diagonal to each other, yet both count: 8 for the left side and 8 for
    // the right give the minimum of 16.
    auto corners8 = [](DialogPainterTest& t, CellPainter& p) {
        p.cells[DialogPainter::kTopLeft] = t.solid(8, 8, code(0, 0));
        p.cells[DialogPainter::kBottomRight] = t.solid(8, 8, code(0, 0));
    };
    // With no corners the side edges give the 10 + 10, and with no top edge the centre sets the
    // step: 71 leaves 51, which takes three tiles of 25, so 20 + 75 = 95.
    auto edgesAndCentre = [](DialogPainterTest& t, CellPainter& p) {
        p.cells[DialogPainter::kLeft] = t.solid(10, 10, code(0, 0));
        p.cells[DialogPainter::kRight] = t.solid(10, 10, code(0, 0));
        p.cells[DialogPainter::kCentre] = t.solid(25, 25, code(0, 0));
    };
    const Case cases[] = {
        {"three tiles for 70", corners20Edge30, true, 110.0f, 130.0f},
        {"an exact fit", corners20Edge30, true, 100.0f, 100.0f},
        {"the corners at least", corners20Edge30, true, 10.0f, 40.0f},
        {"heights by the left edge", corners20Edge30, false, 110.0f, 130.0f},
        {"no images", none, true, 5.5f, 5.5f},
        {"no images, negative", none, true, -1.0f, 0.0f},
        {"corners only", corners8, true, 3.0f, 16.0f},
        {"edges and centre tiles", edgesAndCentre, true, 71.0f, 95.0f},
    };
    for (const Case& c : cases) {
        auto painter = std::make_shared<CellPainter>();
        c.cells(*this, *painter);
        EXPECT_FLOAT_EQ(c.width ? painter->adjustWidth(c.asked) : painter->adjustHeight(c.asked), c.fitted) << c.what;
    }
}

TEST_F(DialogPainterTest, PaintsCornersOnceAndRepeatsEdgesCutAtTheCorners)
{
    auto painter = std::make_shared<CellPainter>();
    const uint32_t cornerColors[4] = {0xFF110000u, 0xFF220000u, 0xFF330000u, 0xFF440000u};
    painter->cells[DialogPainter::kTopLeft] = solid(8, 8, cornerColors[0]);
    painter->cells[DialogPainter::kTopRight] = solid(8, 8, cornerColors[1]);
    painter->cells[DialogPainter::kBottomLeft] = solid(8, 8, cornerColors[2]);
    painter->cells[DialogPainter::kBottomRight] = solid(8, 8, cornerColors[3]);
    painter->cells[DialogPainter::kTop] = frame(10, 8, code);
    painter->cells[DialogPainter::kBottom] = frame(10, 8, code);
    painter->cells[DialogPainter::kLeft] = frame(8, 10, code);
    painter->cells[DialogPainter::kRight] = frame(8, 10, code);
    painter->setProperties(eval("{centerColor = {r = 0, g = 1, b = 0}}"));
    // The right corners start at 37 - 8 = 29 and the bottom ones at 29 - 8 = 21. The 21 columns
    // between the corners hold two tiles of 10 and one column of a third: paint() fills the size
    // it is given and cuts, while rounding up is left to adjustWidth() and adjustHeight().
    std::shared_ptr<ImageFrame> out = target(37, 29);
    ASSERT_TRUE(painter->paint(*out));
    EXPECT_FALSE(painter->needsPainting());

    EXPECT_EQ(pixel(*out, 0, 0), cornerColors[0]);
    EXPECT_EQ(pixel(*out, 36, 7), cornerColors[1]);
    EXPECT_EQ(pixel(*out, 7, 28), cornerColors[2]);
    EXPECT_EQ(pixel(*out, 29, 21), cornerColors[3]);
    // The top edge from x = 8, one tile every 10 pixels, cut where the right corner starts.
    for (int x = 8; x < 29; ++x)
        EXPECT_PRED2(alike, pixel(*out, x, 3), code((x - 8) % 10, 3)) << x;
    // Column 20 is (20 - 8) % 10 = 2 within its tile, and row 25 is 4 below the bottom edge's
    // start at 21. In the next two checks row 19 is (19 - 8) % 10 = 1, and column 31 is 2 past the
    // right edge's start at 29.
    EXPECT_PRED2(alike, pixel(*out, 20, 25), code(2, 4)); // the bottom edge at H - 8
    EXPECT_PRED2(alike, pixel(*out, 2, 19), code(2, 1));  // the left edge from y = 8
    EXPECT_PRED2(alike, pixel(*out, 31, 19), code(2, 1)); // the right edge at W - 8
    EXPECT_EQ(pixel(*out, 18, 14), 0xFF00FF00u);          // the centre colour between them
}

TEST_F(DialogPainterTest, ACentreImageAloneCoversTheWholeTarget)
{
    auto painter = std::make_shared<CellPainter>();
    // With no border cells nothing moves the centre inwards, so its tiles start at (0, 0): the
    // pixel at (15, 9) has to be code(1, 4).
    painter->cells[DialogPainter::kCentre] = frame(7, 5, code);
    std::shared_ptr<ImageFrame> out = target(20, 12);
    ASSERT_TRUE(painter->paint(*out));
    for (int y = 0; y < 12; y += 3)
        for (int x = 0; x < 20; x += 3)
            EXPECT_PRED2(alike, pixel(*out, x, y), code(x % 7, y % 5)) << x << "," << y;
}

TEST_F(DialogPainterTest, CentredImagesSplitTheOverhang)
{
    struct Case {
        int width;
        // The tile columns expected at the left and right ends of the target.
        int firstColumn, lastColumn;
    };
    // A 100 pixel area of 30 pixel tiles overhangs by 20: the pattern starts 10 pixels early.
    const Case cases[] = {{100, 10, 19}, {90, 0, 29}};
    for (const Case& c : cases) {
        auto painter = std::make_shared<CellPainter>();
        painter->cells[DialogPainter::kCentre] = frame(30, 4, code);
        // At width 100 the last pixel shows column (99 + 10) % 30 = 19. A width of 90 is exactly
        // three tiles, so there is no overhang to split and the ends show columns 0 and 29.
        painter->setCenterImages(true);
        std::shared_ptr<ImageFrame> out = target(c.width, 4);
        ASSERT_TRUE(painter->paint(*out));
        EXPECT_PRED2(alike, pixel(*out, 0, 1), code(c.firstColumn, 1)) << c.width;
        EXPECT_PRED2(alike, pixel(*out, c.width - 1, 1), code(c.lastColumn, 1)) << c.width;
    }
}

TEST_F(DialogPainterTest, OffsetsPlaceTheCentreAndTheClearKeepsNoAlpha)
{
    auto painter = std::make_shared<CellPainter>();
    // A left edge only one pixel wide: the offsets, not the edge, place the centre.
    painter->cells[DialogPainter::kLeft] = solid(1, 4, 0xFF0000FFu);
    // Positional bounds are read as left, right, top, bottom. Here that is 3, 2, 4 and 1, so in
    // the 12 x 10 target the centre covers columns 3 to 9 and rows 4 to 8.
    painter->setProperties(eval("{bounds = {3, 2, 4, 1}, centerColor = {r = 1, g = 0, b = 0}, centerAlpha = 0.5,"
                                " clearColor = {a = 0.7, r = 0, g = 0, b = 1}}"));
    std::shared_ptr<ImageFrame> out = target(12, 10);
    ASSERT_TRUE(painter->paint(*out));
    EXPECT_EQ(pixel(*out, 0, 5), 0xFF0000FFu);
    EXPECT_EQ(pixel(*out, 2, 5), 0x000000FFu); // cleared: the clear colour, alpha 0
    // No blue is left in this value: the centre colour replaces the cleared pixels instead of
    // blending with them. An alpha of 0.5 becomes 0x80.
    EXPECT_EQ(pixel(*out, 3, 4), 0x80FF0000u); // half-transparent red from (left, top)
    EXPECT_EQ(pixel(*out, 9, 8), 0x80FF0000u);
    // Column 10 and, in the next check, row 9 are the first ones past the centre, so they still
    // show the clear.
    EXPECT_EQ(pixel(*out, 10, 8), 0x000000FFu);
    EXPECT_EQ(pixel(*out, 9, 9), 0x000000FFu);
}

TEST_F(DialogPainterTest, ATileWithoutWidthOrHeightIsSkipped)
{
    auto painter = std::make_shared<CellPainter>();
    std::shared_ptr<ImageFrame> base = solid(4, 4, 0xFF123456u);
    // Tiles are repeated in steps of their own size, and a step of 0 would never reach the far
    // side. One frame has no width, the other no height, to cover both directions.
    painter->cells[DialogPainter::kTop] =
        std::make_shared<ImageFrame>(0.0f, 0.0f, Rectangle_t<int>(0, 0, 0, 4), base->imageData);
    painter->cells[DialogPainter::kCentre] =
        std::make_shared<ImageFrame>(0.0f, 0.0f, Rectangle_t<int>(0, 0, 4, 0), base->imageData);
    // A usable part beside the empty ones shows that skipping them does not end the painting.
    painter->cells[DialogPainter::kBottomRight] = base;
    std::shared_ptr<ImageFrame> out = target(16, 16);
    ASSERT_TRUE(painter->paint(*out));
    EXPECT_EQ(pixel(*out, 15, 15), 0xFF123456u);
    EXPECT_EQ(pixel(*out, 8, 8), 0xFF000000u); // no usable centre image: the centre colour
}

TEST_F(DialogPainterTest, ReadsItsKeysFromTablesAndPropertyNodes)
{
    auto painter = std::make_shared<DialogPainter>();
    const uint32_t before = painter->getGeneration();
    // Image names go by position, so the empty string has to stay as a place holder: dropping it
    // would move c to another cell. Offsets are whole pixels, and 2.9 is cut to 2.
    painter->setProperties(eval("{section = 's', images = {'a', '', 'c'}, centerImages = true, offsetTop = 6,"
                                " offsetLeft = 2.9}"));
    EXPECT_EQ(painter->getSection(), "s");
    EXPECT_EQ(painter->getImageNames(), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_TRUE(painter->getCenterImages());
    ASSERT_TRUE(painter->getOffsets());
    EXPECT_EQ(painter->getOffsets()->left, 2);
    EXPECT_EQ(painter->getOffsets()->top, 6);
    EXPECT_NE(painter->getGeneration(), before);
    // Positional and named bounds are the same; a setup without offsets keeps them.
    painter->setProperties(eval("{bounds = {offsetLeft = 4, offsetRight = 4, offsetTop = 6, offsetBottom = 8}}"));
    // A copy, not a reference, so that it still holds the old values after the calls below.
    const DialogPainter::Offsets named = *painter->getOffsets();
    painter->setProperties(eval("{bounds = {4, 4, 6, 8}}"));
    // The text in offsetLeft is no number, so left and bottom must stay as they were. centerAlpha,
    // given without a colour, changes just the alpha of the centre colour.
    painter->setProperties(eval("{centerAlpha = 0.25, offsetLeft = 'x', offsetTop = 1}"));
    EXPECT_EQ(painter->getOffsets()->left, named.left);
    EXPECT_EQ(painter->getOffsets()->bottom, named.bottom);
    EXPECT_EQ(painter->getOffsets()->bottom, 8);
    EXPECT_FLOAT_EQ(painter->getCenterColor().a, 0.25f);

    PropertyStore store;
    // Attribute names are in lower case here, and colours may be written with # or with 0x. The
    // centre colour's alpha comes from centeralpha: 0.5 over 0xFF0000 gives 0x80FF0000.
    ASSERT_TRUE(store.parse("<R><DialogPainter id='p' section='t' clearcolor='#102030' centercolor='0xFF0000'"
                            " centeralpha='0.5' centerimages='false' offsetright='5'>"
                            "<Vector id='images'><String value='x'/><String value=''/></Vector>"
                            "</DialogPainter></R>"));
    painter->loadFromProperties(store.getNode("p").get());
    EXPECT_EQ(painter->getSection(), "t");
    EXPECT_EQ(painter->getImageNames(), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(painter->getClearColor().packed & 0x00FFFFFFu, 0x102030u);
    EXPECT_EQ(painter->getCenterColor().packed, 0x80FF0000u);
    EXPECT_FALSE(painter->getCenterImages());
    EXPECT_EQ(painter->getOffsets()->right, 5);
    // One offset is enough in a node, and the sides it does not name become 0 instead of keeping
    // the 4 from the tables above.
    EXPECT_EQ(painter->getOffsets()->left, 0);
}

TEST_F(DialogPainterTest, ARenderTargetIsPaintedThroughADrawingContext)
{
    auto painter = std::make_shared<CellPainter>();
    painter->cells[DialogPainter::kTopLeft] = solid(8, 8, 0xFF112233u);
    painter->cells[DialogPainter::kTop] = solid(10, 8, 0xFF445566u);
    painter->setProperties(eval("{clearColor = 0x00FF00}"));
    images.push_back(renderer->createBufferImage("target", 40, 30));
    std::shared_ptr<ImageFrame> out = images.back()->getFirstFrame();
    ASSERT_TRUE(out);
    // Drops what was recorded while the images were made, so the first draw below is the painter's
    // own.
    renderer->clearRecords();
    ASSERT_TRUE(painter->paint(*out));
    ASSERT_FALSE(renderer->draws.empty());
    const RecordingRenderer::Draw& clear = renderer->draws.front();
    EXPECT_EQ(clear.kind, kBatchClear);
    EXPECT_EQ(clear.color.packed, 0x0000FF00u);
    std::vector<int> blendModes;
    // Only triangle batches carry the fills and tiles looked at here; the clear and other entries
    // are passed over.
    for (const RecordingRenderer::Draw& draw : renderer->draws) {
        if (draw.kind != kBatchTriangles)
            continue;
        blendModes.push_back(draw.blendMode);
        // Within the target (vertices sit half a pixel off the pixel grid).
        for (const Vertex& v : draw.vertices) {
            EXPECT_GE(v.x, -1.0f);
            EXPECT_LE(v.x, 41.0f);
            EXPECT_GE(v.y, -1.0f);
            EXPECT_LE(v.y, 31.0f);
        }
    }
    // The centre fill replaces, the border blends.
    ASSERT_FALSE(blendModes.empty());
    // The order matters: the centre fill copies over what is there, so it has to come before the
    // border, which is blended on top.
    EXPECT_EQ(blendModes.front(), kBlendCopyColor);
    EXPECT_EQ(blendModes.back(), 6);

    renderer->failEndFrame = true;
    // The successful paint above has used up the request, so it is made again. With failEndFrame
    // set, paint() must return false and leave the request standing, so that a later call tries
    // again.
    painter->setNeedsPainting();
    EXPECT_FALSE(painter->paint(*out));
    EXPECT_TRUE(painter->needsPainting());
}

TEST_F(DialogPainterTest, ATargetThatCannotBeLockedStaysToBePainted)
{
    auto painter = std::make_shared<CellPainter>();
    ImageFrame locked(0.0f, 0.0f, Rectangle_t<int>(0, 0, 2, 2), std::make_shared<UnlockableImageData>());
    // Painting into such a target gets nowhere, so paint() has to say so. Had it dropped the
    // request all the same, the background would never be filled in.
    EXPECT_FALSE(painter->paint(locked));
    EXPECT_TRUE(painter->needsPainting());
}
