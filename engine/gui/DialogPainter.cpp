/*
 * Composes a dialog's background from up to nine images, a centre, four edges and four corners, at
 * whatever size is asked for. A description, from a Lua table or a property node, sets the image
 * names, colours and offsets; the images are fetched on the first request and kept until the
 * section changes. Both paint entry points wrap their target in a canvas and run the same layout,
 * which hands each cell to the tiling routine. That routine repeats the image over the cell's area
 * and leaves the canvas to write pixels or issue draw calls, so the layout exists once for both
 * ways of painting.
 */
#include "gui/DialogPainter.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/PropertyTree.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/ResourceManager.h"
#include "script/LuaVar.h"

#include <algorithm>
#include <cmath>

namespace VQ2 {

// Where the picture goes: a locked texture written pixel by pixel, or a drawing context on a
// render target. Both are clipped to the target.
class PaintCanvas {
public:
    PaintCanvas(int width_, int height_) : width(width_), height(height_) {}
    virtual ~PaintCanvas() = default;

    // The whole target in the colour's red, green and blue, alpha 0.
    virtual void clear(const Color& color) = 0;
    // The rectangle in the colour, alpha included.
    virtual void fill(const Color& color, int x, int y, int w, int h) = 0;
    // Tiles of one area follow; everything is cut at the area's edges.
    virtual void beginArea(int x, int y, int w, int h) = 0;
    // Has to follow each beginArea exactly once: the drawing canvas pushes a clip rectangle there
    // and pops it here.
    virtual void endArea() = 0;
    // The tile at (tileX, tileY), of which the part (x, y, w, h) lies in the area. A centre tile
    // replaces what is beneath; the border's blend over it.
    virtual void drawTile(const std::shared_ptr<ImageFrame>& frame, int tileX, int tileY, int x, int y, int w, int h,
                          bool centre) = 0;

    // Fixed for the canvas's life; the tiling cuts each area to these bounds before it draws.
    const int width;
    const int height;
};

namespace {

struct Area {
    int x, y, w, h;
};

// The common part of two rectangles. Where they do not meet, the size is 0 and not negative: x 0
// to 10 against x 20 to 25 gives left 20, right 10, and so width 0.
Area intersect(const Area& a, const Area& b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    return Area{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Writes straight into the target's pixels. It needs no area state, since drawTile is given the
// part already cut to the area and the target.
class PixelCanvas : public PaintCanvas {
public:
    explicit PixelCanvas(ImageFrame& target) : PaintCanvas(target.getWidth(), target.getHeight()), m_Target(target) {}

    // The mask drops the top byte of the packed colour, its alpha, so the target starts fully
    // transparent whatever alpha the colour has.
    void clear(const Color& color) override { m_Target.fillRect(color.packed & 0x00FFFFFFu, 0, 0, width, height); }
    void fill(const Color& color, int x, int y, int w, int h) override
    {
        const Area inside = intersect(Area{x, y, w, h}, Area{0, 0, width, height});
        m_Target.fillRect(color.packed, inside.x, inside.y, inside.w, inside.h);
    }
    void beginArea(int, int, int, int) override {}
    void endArea() override {}
    void drawTile(const std::shared_ptr<ImageFrame>& frame, int tileX, int tileY, int x, int y, int w, int h,
                  bool) override
    {
        // The visible part of the tile as a frame of its own, so that it is read from its origin.
        ImageFrame part(0.0f, 0.0f, Rectangle_t<int>(frame->rect.x + (x - tileX), frame->rect.y + (y - tileY), w, h),
                        frame->imageData);
        part.blendTo(m_Target, x, y, w, h, 1.0f);
        part.mergeAlphaTo(m_Target, x, y, w, h);
    }

private:
    ImageFrame& m_Target;
};

// Draws through the graphics and lets its clip rectangles do the cutting: one for the whole target
// during the canvas's life, and one more between beginArea and endArea. That is why drawTile
// ignores the visible part and draws the tile whole.
class GraphicsCanvas : public PaintCanvas {
public:
    GraphicsCanvas(Graphics& graphics, int width_, int height_) : PaintCanvas(width_, height_), m_Graphics(graphics)
    {
        m_Graphics.pushClipRect(RectangleF(0.0f, 0.0f, float(width), float(height)));
    }
    ~GraphicsCanvas() override { m_Graphics.popClip(); }

    void clear(const Color& color) override
    {
        m_Graphics.setAlpha(0.0f);
        m_Graphics.setColorRGB(color);
        m_Graphics.addBatchEntry();
        // Images are drawn as they are.
        m_Graphics.setColor(Color::white);
    }
    void fill(const Color& color, int x, int y, int w, int h) override
    {
        m_Graphics.setBlendMode(kBlendCopyColor);
        m_Graphics.setColor(color);
        m_Graphics.fillRect(RectangleF(float(x), float(y), float(w), float(h)));
        // Back to white, as clear leaves it, so that tiles drawn after the fill are not tinted by
        // its colour.
        m_Graphics.setColor(Color::white);
    }
    void beginArea(int x, int y, int w, int h) override
    {
        m_Graphics.pushClipRect(RectangleF(float(x), float(y), float(w), float(h)));
    }
    void endArea() override { m_Graphics.popClip(); }
    void drawTile(const std::shared_ptr<ImageFrame>& frame, int tileX, int tileY, int, int, int, int,
                  bool centre) override
    {
        // The border is blended over what lies beneath, the target keeping the larger alpha.
        m_Graphics.setBlendMode(centre ? kBlendCopyColor : 6);
        m_Graphics.setImageFrame(frame);
        m_Graphics.setOwnQuad(
            RectangleF(float(tileX), float(tileY), float(frame->getWidth()), float(frame->getHeight())));
        m_Graphics.drawImage();
    }

private:
    Graphics& m_Graphics;
};

// A number of a description cut toward zero; 0 for what is no number an int can hold.
int truncatedInt(const LuaVar& value)
{
    // The test is written as a negated "in range" so that NaN, which fails both comparisons, is
    // caught too; casting such a value to int would be undefined. 2.9 becomes 2 and -2.9 becomes
    // -2.
    const double number = value.toNumber();
    if (!(number > -2147483648.0 && number < 2147483648.0))
        return 0;
    return static_cast<int>(number);
}

// An offsets record from a table: named keys first, else the elements 1 to 4.
DialogPainter::Offsets offsetsFrom(const LuaVar& table)
{
    DialogPainter::Offsets offsets;
    // The order of fields and keys also fixes the meaning of the plain elements: {8, 8, 24, 6} is
    // left 8, right 8, top 24, bottom 6. A named key holding something other than a number still
    // rules out the element, and its field keeps its initial value.
    int* const fields[] = {&offsets.left, &offsets.right, &offsets.top, &offsets.bottom};
    const char* const keys[] = {"offsetLeft", "offsetRight", "offsetTop", "offsetBottom"};
    for (int i = 0; i < 4; ++i) {
        LuaVar value = table.getField(keys[i]);
        if (value.isNil())
            value = table.get(i + 1);
        if (value.isNumber())
            *fields[i] = truncatedInt(value);
    }
    return offsets;
}

// Red, green and blue of a colour value (number or table), read over white.
bool readRGB(const LuaVar& value, Color& out)
{
    if (!value.isNumber() && !value.isTable())
        return false;
    Color read = Color::white;
    Color::fromLua(value, read);
    // Only the three channels are copied, so the alpha in out survives; centerAlpha sets it
    // separately. The packed form has to be renewed afterwards, because the pixel canvas fills
    // with that and not with the separate channels.
    out.r = read.r;
    out.g = read.g;
    out.b = read.b;
    out.updatePacked();
    return true;
}

} // namespace

DialogPainter::DialogPainter() = default;

DialogPainter::~DialogPainter() = default;

void DialogPainter::setSection(const std::string& section)
{
    m_Section = section;
    // The images are not fetched here but by the next getImage, so the names may still be set
    // after the section, as both loaders below do.
    m_ImagesLoaded = false;
    pictureChanged();
}

// Fills one frame per name at the same index, since the cell constants are used as indices into
// this list. An empty name, an image not found or an absent resource manager leaves a null frame
// in its place, so the later cells do not shift.
void DialogPainter::loadImages()
{
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    // The frames follow the names exactly: none is left over from a longer list of another section.
    m_Frames.assign(m_ImageNames.size(), std::shared_ptr<ImageFrame>());
    for (size_t i = 0; i < m_ImageNames.size(); ++i) {
        if (m_ImageNames[i].empty() || !resources)
            continue;
        if (std::shared_ptr<Image> image = resources->getImage(m_ImageNames[i], m_Section))
            m_Frames[i] = image->getFirstFrame();
    }
    // Set even if some images were not found, so that a missing one is not looked up again at
    // every getImage.
    m_ImagesLoaded = true;
}

// The frame of a cell, loading all the images on first use. A list shorter than the cells is
// allowed: an index beyond it gives null, which tile passes over.
std::shared_ptr<ImageFrame> DialogPainter::getImage(int index)
{
    if (!m_ImagesLoaded)
        loadImages();
    if (index < 0 || static_cast<size_t>(index) >= m_Frames.size())
        return std::shared_ptr<ImageFrame>();
    return m_Frames[static_cast<size_t>(index)];
}

// Repeats the frame from the start point until the rectangle is covered, and cuts the outer tiles
// at its edges. A null frame or an empty rectangle draws nothing, so paintOn can pass sizes that
// came out negative in a small dialog.
void DialogPainter::tile(PaintCanvas& canvas, const std::shared_ptr<ImageFrame>& frame, int x, int y, int width,
                         int height, bool centre)
{
    if (!frame)
        return;
    const int fw = frame->getWidth(), fh = frame->getHeight();
    // A tile without width or height would never move on.
    if (fw <= 0 || fh <= 0 || width <= 0 || height <= 0)
        return;
    int startX = x, startY = y;
    if (m_CenterImages) {
        // The surplus of whole tiles over the rectangle, split so that both ends are cut alike.
        // Width 100 with tiles 32 wide needs 4 tiles, 128 pixels, so the surplus is 28 and the
        // first tile starts 14 to the left of x; the last one ends 14 beyond the right edge.
        const int overX = static_cast<int>(std::lround(fw * std::ceil(float(width) / float(fw)) - float(width)));
        const int overY = static_cast<int>(std::lround(fh * std::ceil(float(height) / float(fh)) - float(height)));
        startX = x - overX / 2;
        startY = y - overY / 2;
    }
    const Area area = intersect(Area{x, y, width, height}, Area{0, 0, canvas.width, canvas.height});
    // Leaving before beginArea keeps the begin and end calls paired.
    if (area.w <= 0 || area.h <= 0)
        return;
    canvas.beginArea(area.x, area.y, area.w, area.h);
    for (int tileY = startY; tileY < y + height; tileY += fh) {
        for (int tileX = startX; tileX < x + width; tileX += fw) {
            // The loops run over the uncut rectangle to keep the tile grid in place, so some tiles
            // may lie wholly outside the canvas; these have an empty part and are skipped.
            const Area part = intersect(Area{tileX, tileY, fw, fh}, area);
            if (part.w > 0 && part.h > 0)
                canvas.drawTile(frame, tileX, tileY, part.x, part.y, part.w, part.h, centre);
        }
    }
    canvas.endArea();
}

// Lays out the cells for a target of W by H from back to front: clear colour, centre, edges,
// corners. The order matters because the border is blended over what is already there.
void DialogPainter::paintOn(PaintCanvas& canvas, int W, int H)
{
    auto w = [this](int cell) { return cellSize(cell, true); };
    auto h = [this](int cell) { return cellSize(cell, false); };
    canvas.clear(m_ClearColor);

    // The offsets move only the centre; the border below is placed by the cells' own sizes.
    // Without offsets the centre begins where the edges end: at 200 by 100 with left 10, right 10,
    // top 20 and bottom 10, it is 180 by 70 at (10, 20).
    const int left = m_Offsets ? m_Offsets->left : w(kLeft);
    const int right = m_Offsets ? m_Offsets->right : w(kRight);
    const int top = m_Offsets ? m_Offsets->top : h(kTop);
    const int bottom = m_Offsets ? m_Offsets->bottom : h(kBottom);
    // A centre image takes precedence over the centre colour. The size check in the other branch
    // is needed because fill, unlike tile, is not guarded against negative sizes by its caller.
    if (w(kCentre) > 0 && h(kCentre) > 0)
        tile(canvas, getImage(kCentre), left, top, W - left - right, H - top - bottom, true);
    else if (W - left - right > 0 && H - top - bottom > 0)
        canvas.fill(m_CenterColor, left, top, W - left - right, H - top - bottom);

    // Each edge runs between its two corners and repeats along that stretch: with W 200 and both
    // top corners 16 wide, the top edge starts at 16 and is 168 long.
    tile(canvas, getImage(kTop), w(kTopLeft), 0, W - w(kTopLeft) - w(kTopRight), h(kTop), false);
    tile(canvas, getImage(kBottom), w(kBottomLeft), H - h(kBottom), W - w(kBottomLeft) - w(kBottomRight), h(kBottom),
         false);
    tile(canvas, getImage(kLeft), 0, h(kTopLeft), w(kLeft), H - h(kTopLeft) - h(kBottomLeft), false);
    tile(canvas, getImage(kRight), W - w(kRight), h(kTopRight), w(kRight), H - h(kTopRight) - h(kBottomRight), false);

    // The corners come last, since they may be larger than the edges' thickness and then reach
    // over the centre: a corner 16 wide beside a left edge 4 wide covers 12 pixels of a centre
    // that starts at 4.
    tile(canvas, getImage(kTopLeft), 0, 0, w(kTopLeft), h(kTopLeft), false);
    tile(canvas, getImage(kTopRight), W - w(kTopRight), 0, w(kTopRight), h(kTopRight), false);
    tile(canvas, getImage(kBottomLeft), 0, H - h(kBottomLeft), w(kBottomLeft), h(kBottomLeft), false);
    tile(canvas, getImage(kBottomRight), W - w(kBottomRight), H - h(kBottomRight), w(kBottomRight), h(kBottomRight),
         false);
}

void DialogPainter::paintPixels(ImageFrame& target)
{
    PixelCanvas canvas(target);
    paintOn(canvas, target.getWidth(), target.getHeight());
}

// The size is passed in because the graphics stands for no size of its own here. The canvas's
// destructor takes the outer clip rectangle off again on return.
void DialogPainter::paintGraphics(Graphics& graphics, int width, int height)
{
    GraphicsCanvas canvas(graphics, width, height);
    paintOn(canvas, width, height);
}

// Applies only what the table holds; a key that is absent leaves the current setting as it was, so
// a partial table can adjust a painter already set up.
void DialogPainter::setProperties(const LuaVar& table)
{
    if (!table.isTable())
        return;
    std::string section;
    if (table.readStringField("section", section))
        setSection(section);
    const LuaVar images = table.getField("images");
    if (images.isTable()) {
        m_ImageNames.clear();
        // Lua counts from 1 and the names from 0, so element 1 becomes the image of cell index 0.
        for (int i = 1, count = images.length(); i <= count; ++i)
            m_ImageNames.push_back(images.get(i).toString());
    }
    readRGB(table.getField("clearColor"), m_ClearColor);
    readRGB(table.getField("centerColor"), m_CenterColor);
    float alpha = 0.0f;
    if (table.readNumberField("centerAlpha", alpha)) {
        m_CenterColor.a = alpha;
        m_CenterColor.updatePacked();
    }
    table.readBoolField("centerImages", m_CenterImages);
    // A "bounds" table wins: the offset keys beside it are then not read at all.
    const LuaVar bounds = table.getField("bounds");
    if (bounds.isTable()) {
        setOffsets(offsetsFrom(bounds));
        return;
    }
    // The first offset key present decides. One call of offsetsFrom reads all four sides, so the
    // loop stops there, and with none of the keys present the offsets stay as they were.
    for (const char* key : {"offsetLeft", "offsetRight", "offsetTop", "offsetBottom"}) {
        const LuaVar value = table.getField(key);
        if (value.isNil())
            continue;
        if (value.isNumber())
            setOffsets(offsetsFrom(table));
        break;
    }
}

// The same settings from a property node, with the keys in lower case and the offsets only as four
// separate keys. As with the table, absent keys change nothing.
void DialogPainter::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("section"))
        setSection(node->getString("section"));
    if (const std::shared_ptr<PropertyVector> images = node->getVector("images")) {
        m_ImageNames.clear();
        for (int32_t i = 0; i < images->size(); ++i)
            m_ImageNames.push_back(propertyToString(*images->at(i)));
    }
    if (node->hasProperty("clearcolor")) {
        m_ClearColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("clearcolor"))));
        m_ClearColor.updatePacked();
    }
    if (node->hasProperty("centercolor")) {
        m_CenterColor.setRGB32(static_cast<uint32_t>(stringToInt(node->getString("centercolor"))));
        m_CenterColor.updatePacked();
    }
    if (node->hasProperty("centeralpha")) {
        m_CenterColor.a = propertyToFloat(node->getPropertyRef("centeralpha"));
        m_CenterColor.updatePacked();
    }
    if (node->hasProperty("centerimages"))
        m_CenterImages = propertyToBool(node->getPropertyRef("centerimages"));
    const char* const keys[] = {"offsetleft", "offsetright", "offsettop", "offsetbottom"};
    // One key is enough to set offsets for all four sides. They start from a fresh record, so with
    // only "offsettop" given, the other three take the record's initial values and not those set
    // earlier.
    if (std::any_of(std::begin(keys), std::end(keys), [node](const char* key) { return node->hasProperty(key); })) {
        Offsets offsets;
        int* const fields[] = {&offsets.left, &offsets.right, &offsets.top, &offsets.bottom};
        for (int i = 0; i < 4; ++i) {
            if (node->hasProperty(keys[i]))
                *fields[i] = stringToInt(node->getString(keys[i]));
        }
        setOffsets(offsets);
    }
}

} // namespace VQ2
