#pragma once

#include "gui/Button.h"

#include <string>

namespace VQ2 {

// A button that opens a web address when its click reaches the native step of its GUI method
// (a dialog that binds it, or a callback bound by code): only http and https addresses are
// opened, in the desktop's browser, so that data can never start a program. It can also load its
// own image from a file cut into frames stacked from top to bottom.
class ButtonURL : public Button {
public:
    ButtonURL();
    ~ButtonURL() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void reset() override;
    // The button's keys, then "URL" when there is an address.
    void writeProperties(LuaVar& table) override;
    // Opens the address, then runs the bound native callback.
    void invokeNative(BaseObject* sender) override;

    // Minimises a full-screen game window first; a refused address is logged and not opened.
    // True when the address was handed to the browser.
    bool openTarget();

    const std::string& getUrl() const { return m_Url; }
    void setUrl(const std::string& url) { m_Url = url; }
    // The image from a file, cut into that many frames in one column; a file that does not load
    // leaves the image as it is.
    void loadImageFile(const std::string& file, int frames);

    // The Lua class "ButtonURL", base "Button", without methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<ButtonURL>;

private:
    std::string m_Url;
};

} // namespace VQ2
