/*
 * Turns a caption, a text and button labels into an SDL message box and maps SDL's answer back to
 * an index into the caller's list. The labels are stripped of their mnemonic marks first, and an
 * extra entry for Escape is appended behind the caller's buttons.
 */
#include "platform/AssertDialog.h"

#include "platform/Platform.h"

#include <SDL.h>

namespace VQ2 {
namespace Platform {

namespace {

std::string withoutMnemonic(const std::string& label)
{
    std::string text;
    for (char c : label)
        if (c != '&')
            text += c;
    return text;
}

} // namespace

int showAssertDialogBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                        int defaultButton)
{
    if (isNonInteractive())
        return kDialogFailed;
    // All labels are stored before the loop below takes their c_str() pointers; growing this
    // vector afterwards could move the strings and leave SDL with dangling text.
    std::vector<std::string> labels;
    for (const std::string& label : buttons)
        labels.push_back(withoutMnemonic(label));
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < labels.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = static_cast<int>(i);
        button.text = labels[i].c_str();
        if (static_cast<int>(i) == defaultButton)
            button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        data.push_back(button);
    }
    // Escape reports an id no button has, which tells it from a button press.
    SDL_MessageBoxButtonData escape{};
    escape.flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    escape.buttonid = kDialogClosed;
    escape.text = "Close";
    data.push_back(escape);

    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = kDialogClosed;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return kDialogFailed;
    // With two buttons 0 and 1 pass; the Escape entry's -1 does not.
    if (pressed < 0 || pressed >= static_cast<int>(buttons.size()))
        return kDialogClosed;
    return pressed;
}

} // namespace Platform
} // namespace VQ2
