/*
 * Opens a stored web address when the button's native callback step is reached, and loads a button
 * image straight from a file. The address and the optional file come from a Lua table or a
 * property node, after the base class has read its own keys. A click that gets as far as
 * invokeNative opens the address through openTarget and then runs the bound callback.
 */
#include "gui/ButtonURL.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Conversions.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "platform/WebBrowser.h"
#include "resources/ResourceImage.h"
#include "script/LuaVarProxy.h"

#include <memory>

namespace VQ2 {

ButtonURL::ButtonURL()
{
    setLuaClass("ButtonURL");
}

ButtonURL::~ButtonURL() = default;

bool ButtonURL::openTarget()
{
    Application* application = getApplication();
    GameWindow* window = application ? application->getGameWindow() : nullptr;
    // Checked before the window is touched, so a refused address does not minimise the game.
    if (!Platform::isOpenableWebAddress(m_Url)) {
        // Only web addresses: a file or a command from the data is never started.
        logFormat("ButtonURL: refused to open \"%s\" (not an http or https address)\n", m_Url.c_str());
        return false;
    }
    // A full-screen window would otherwise stay in front of the browser.
    if (window && window->isFullscreen())
        window->setMinimized(true);
    return Platform::openWebAddress(m_Url);
}

void ButtonURL::invokeNative(BaseObject* sender)
{
    // Without a bound callback a click opens nothing.
    if (!m_Callback)
        return;
    // The result is not looked at: the bound callback runs whether or not the address could be
    // opened.
    openTarget();
    callCallback(sender);
}

void ButtonURL::loadImageFile(const std::string& file, int frames)
{
    Application* application = getApplication();
    if (!application || frames < 1)
        return;
    auto resource = std::make_shared<ResourceImage>(application->getRenderer(), file, std::string(), frames, 2);
    // The resource is local and loaded at once; the button keeps just the image, through its
    // shared pointer.
    resource->prepare(application->getResourceManager());
    resource->load(application->getResourceManager());
    if (resource->getError() == ResourceObject::kErrorNone) {
        if (std::shared_ptr<Image> image = resource->getImage())
            assignImage(image);
    }
}

void ButtonURL::reset()
{
    Button::reset();
    m_Url.clear();
}

void ButtonURL::writeProperties(LuaVar& table)
{
    Button::writeProperties(table);
    if (!m_Url.empty())
        table["URL"] = m_Url;
}

void ButtonURL::set(const LuaVar& table)
{
    Button::set(table);
    if (!table.isTable())
        return;
    // writeProperties saves the address as "URL", and that spelling is read back here.
    table.readStringField("url|URL", m_Url);
    std::string file;
    if (table.readStringField("file", file)) {
        // Without a count the file is cut into four frames, one each for normal, hover, pressed
        // and disabled.
        int frames = 4;
        table.readIntField("frames", frames);
        loadImageFile(file, frames);
    }
}

void ButtonURL::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Button::loadFromProperties(node);
    if (node->hasProperty("url"))
        m_Url = node->getString("url");
    if (node->hasProperty("file")) {
        const int frames = node->hasProperty("frames") ? stringToInt(node->getString("frames")) : 4;
        loadImageFile(node->getString("file"), frames);
    }
}

} // namespace VQ2
