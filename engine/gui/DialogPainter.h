#pragma once

#include "geometry/Color.h"
#include "gui/AbstractPainter.h"
#include "script/Factory.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class PaintCanvas;

// Paints a dialog's background from nine images of a three-by-three grid (corners, edges and
// centre), repeated, never stretched, to fill any size; without a centre image the centre is
// filled with a colour. The images come from one resource section and are looked up once per
// section.
class DialogPainter : public AbstractPainter {
public:
    // Grid cells, rows from the top left.
    enum Cell { kTopLeft = 0, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight, kCellCount };

    // Explicit border widths that place the centre, in pixels.
    struct Offsets {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    DialogPainter();
    ~DialogPainter() override;

    // "section", "images" (a vector of names), "clearcolor", "centercolor" (0xRRGGBB),
    // "centeralpha", "centerimages" and "offsetleft", "offsetright", "offsettop", "offsetbottom".
    void loadFromProperties(const PropertyNode* node) override;
    // "section", "images" (a list of names), "clearColor", "centerColor", "centerAlpha",
    // "centerImages", and "bounds" ({left, right, top, bottom} or offsetLeft ... keys) or the
    // offset keys on the table itself.
    void setProperties(const LuaVar& table) override;
    // Looks the images up first when the section changed.
    std::shared_ptr<ImageFrame> getImage(int index) override;
    void paintPixels(ImageFrame& target) override;
    void paintGraphics(Graphics& graphics, int width, int height) override;

    void setSection(const std::string& section);
    const std::string& getSection() const { return m_Section; }
    void setImageNames(const std::vector<std::string>& names) { m_ImageNames = names; }
    const std::vector<std::string>& getImageNames() const { return m_ImageNames; }
    const Color& getClearColor() const { return m_ClearColor; }
    const Color& getCenterColor() const { return m_CenterColor; }
    bool getCenterImages() const { return m_CenterImages; }
    void setCenterImages(bool on) { m_CenterImages = on; }
    const Offsets* getOffsets() const { return m_Offsets.get(); }
    void setOffsets(const Offsets& offsets) { m_Offsets = std::make_unique<Offsets>(offsets); }

    // The Lua class "DialogPainter", base "AbstractPainter".
    static void registerLuaClass(LuaState* state);

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    void loadImages();
    // The picture, the same for both ways of painting.
    void paintOn(PaintCanvas& canvas, int width, int height);
    // Repeats the frame over the area, every tile cut at the area's edges.
    void tile(PaintCanvas& canvas, const std::shared_ptr<ImageFrame>& frame, int x, int y, int width, int height,
              bool centre);

    bool m_ImagesLoaded = false;
    std::string m_Section;
    std::vector<std::string> m_ImageNames;
    std::vector<std::shared_ptr<ImageFrame>> m_Frames;
    // Opaque black: the centre fill when there is no centre image (alpha included), and the
    // colour of the cleared target (alpha never used).
    Color m_CenterColor{1.0f, 0.0f, 0.0f, 0.0f};
    Color m_ClearColor{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_CenterImages = false;
    std::unique_ptr<Offsets> m_Offsets;
};

} // namespace VQ2
