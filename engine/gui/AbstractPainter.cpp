/*
 * Paints a background into an image frame and works out which sizes a three-by-three grid of
 * border images fills with whole tiles. The paint method picks one of two ways by the kind of the
 * frame's image data and leaves the drawing itself to a derived class. adjustWidth and
 * adjustHeight measure the grid by columns and by rows and share one fitting rule.
 */
#include "gui/AbstractPainter.h"

#include "render/Graphics.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Lockable.h"
#include "render/iRenderTarget.h"

#include <algorithm>
#include <cmath>

namespace VQ2 {

namespace {

// The border's share and the repeated tile of one direction: the widest pair of corners (else
// the two edges across it) and the widest of the two edges along it (else the centre).
float fitToTiles(float size, int border, int tile)
{
    // With size 100, border 20 and tile 32 the count is ceil(80 / 32) = 3 and the result 116.
    // Without a tile, or when the border alone exceeds the size, the count is 0 and the larger of
    // border and size is returned.
    int count = 0;
    if (tile > 0 && size - static_cast<float>(border) > 0.0f)
        count = static_cast<int>(std::ceil((size - static_cast<float>(border)) / static_cast<float>(tile)));
    const float result = static_cast<float>(border + count * tile);
    return result > size ? result : size;
}

} // namespace

AbstractPainter::~AbstractPainter() = default;

void AbstractPainter::pictureChanged()
{
    m_NeedsPainting = true;
    ++m_Generation;
}

int AbstractPainter::cellSize(int index, bool width)
{
    const std::shared_ptr<ImageFrame> frame = getImage(index);
    if (!frame)
        return 0;
    return width ? frame->getWidth() : frame->getHeight();
}

float AbstractPainter::adjustWidth(float width)
{
    // An empty cell measures 0, so the wider image of each column decides.
    int border = std::max(cellSize(0, true), cellSize(6, true)) + std::max(cellSize(2, true), cellSize(8, true));
    if (border == 0)
        border = cellSize(3, true) + cellSize(5, true);
    int tile = std::max(cellSize(1, true), cellSize(7, true));
    if (tile == 0)
        tile = cellSize(4, true);
    return fitToTiles(width, border, tile);
}

float AbstractPainter::adjustHeight(float height)
{
    int border = std::max(cellSize(0, false), cellSize(2, false)) + std::max(cellSize(6, false), cellSize(8, false));
    if (border == 0)
        border = cellSize(1, false) + cellSize(7, false);
    int tile = std::max(cellSize(3, false), cellSize(5, false));
    if (tile == 0)
        tile = cellSize(4, false);
    return fitToTiles(height, border, tile);
}

bool AbstractPainter::paint(ImageFrame& target)
{
    bool painted = false;
    if (auto renderTarget = std::dynamic_pointer_cast<iRenderTarget>(target.imageData)) {
        // A context of the target's own renderer.
        std::shared_ptr<Graphics> graphics = renderTarget->createGraphics();
        if (graphics && graphics->begin()) {
            paintGraphics(*graphics, target.getWidth(), target.getHeight());
            painted = graphics->end();
        }
    } else if (target.imageData && target.imageData->lock(kLockWrite)) {
        paintPixels(target);
        painted = target.imageData->unlock();
    }
    // A failed begin, lock, end or unlock leaves the flag set, so the picture stays due.
    if (painted)
        m_NeedsPainting = false;
    return painted;
}

} // namespace VQ2
