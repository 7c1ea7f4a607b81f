#pragma once

#include "core/BaseObject.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class Graphics;
class ImageFrame;
class LuaState;
class LuaVar;
class PropertyNode;

// What a dialog paints its background with: fills a given image frame, pixel by pixel for a
// texture or through a drawing context for a render target, and tells which sizes its border
// images fit exactly. Held by shared pointers; a script may hold the same painter.
class AbstractPainter : public BaseObject {
public:
    ~AbstractPainter() override;

    virtual void loadFromProperties(const PropertyNode* node) = 0;
    virtual void setProperties(const LuaVar& table) = 0;
    // Paints the whole frame; true on success, which clears needsPainting.
    virtual bool paint(ImageFrame& target);
    // The first frame of the image of a grid cell (0 to 8, rows from the top left); empty for an
    // empty cell.
    virtual std::shared_ptr<ImageFrame> getImage(int index) = 0;
    // The smallest size of at least the one asked for that the corners and whole edge tiles fill.
    virtual float adjustWidth(float width);
    virtual float adjustHeight(float height);
    // The picture into a frame locked for writing, or through a context drawing into a target of
    // the given size.
    virtual void paintPixels(ImageFrame& target) = 0;
    virtual void paintGraphics(Graphics& graphics, int width, int height) = 0;

    bool needsPainting() const { return m_NeedsPainting; }
    // Flags the painter: a dialog took it or gave it a new target.
    void setNeedsPainting() { m_NeedsPainting = true; }
    // Flags the painter and counts a new picture (a new section), which every dialog using it
    // paints again.
    void pictureChanged();
    uint32_t getGeneration() const { return m_Generation; }

    // The Lua class "AbstractPainter", without a base and without methods.
    static void registerLuaClass(LuaState* state);

protected:
    // The width (true) or height of the frame of a cell; 0 for an empty cell.
    int cellSize(int index, bool width);

    bool m_NeedsPainting = true;
    uint32_t m_Generation = 0;
};

} // namespace VQ2
