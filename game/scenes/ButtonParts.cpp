/*
 * Map buttons hand their three frame pieces here: findFramePieces looks them up and fills the
 * caller's weak pointers, and passFlag later locks those pointers to repeat a flag change on the
 * pieces.
 */
#include "scenes/ButtonParts.h"

#include "geometry/Color.h"
#include "gui/Button.h"
#include "render/GraphicsSettings.h"

namespace ButtonParts {

namespace {

VQ2::GameNode* framePiece(VQ2::GameNode& button, const char* name)
{
    // A missing piece gives null; the cast then fails harmlessly and null is returned.
    VQ2::GameNode* piece = button.findChild(name, false);
    if (auto* listener = dynamic_cast<VQ2::iInputListener*>(piece)) {
        listener->selfInputActive = false;
        listener->resetInput();
    }
    return piece;
}

} // namespace

void findFramePieces(VQ2::GameNode& button, VQ2::WeakPtr<VQ2::GameNode>& bottom, VQ2::WeakPtr<VQ2::GameNode>& center,
                     VQ2::WeakPtr<VQ2::GameNode>& top)
{
    bottom = framePiece(button, "BTN_FRAME_BOTTOM");
    center = framePiece(button, "BTN_FRAME_CENTER");
    top = framePiece(button, "BTN_FRAME_TOP");
}

void passFlag(std::initializer_list<VQ2::WeakPtr<VQ2::GameNode>> pieces, int bits, bool on)
{
    for (const VQ2::WeakPtr<VQ2::GameNode>& piece : pieces) {
        // Locking keeps the piece alive during the call; an expired pointer yields null and is
        // skipped.
        VQ2::SmartPtr<VQ2::GameNode> node = piece.lock();
        if (auto* button = dynamic_cast<VQ2::Button*>(node.get()))
            button->setFlag(bits, on);
    }
}

void setRGB(VQ2::GameNode& node, uint32_t rgb)
{
    if (VQ2::GraphicsSettings* settings = node.getGraphicsSettings()) {
        VQ2::Color color;
        // For example 0x262D4D becomes 0xFF262D4D, of which setColorRGB applies the colour alone.
        color.setARGB(0xFF000000u | rgb);
        settings->setColorRGB(color);
    }
}

} // namespace ButtonParts
