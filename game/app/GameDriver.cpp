#include "app/GameDriver.h"

#include "app/Application.h"
#include "app/FrameTasks.h"
#include "geometry/Color.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Rectangle_t.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "platform/EventInjection.h"
#include "platform/GameWindowSdl.h"
#include "render/Graphics.h"
#include "render/GraphicsSettings.h"
#include "render/ImageData.h"
#include "render/Renderer.h"
#include "resources/PngWriter.h"
#include "scene/GameTree.h"

#include <cxxabi.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

std::string kindOf(const VQ2::GameNode& node)
{
    const char* mangled = typeid(node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string kind = status == 0 && plain ? plain : mangled;
    std::free(plain);
    if (kind.compare(0, 5, "VQ2::") == 0)
        kind.erase(0, 5);
    return kind;
}

void collect(const GameView& view, VQ2::GameNode* node, std::vector<NodeView>& out)
{
    out.push_back(view.describe(node));
    for (VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling())
        collect(view, child, out);
}

} // namespace

GameView::GameView(VQ2::Application& application) : m_Application(application) {}

VQ2::Scene* GameView::currentScene() const
{
    VQ2::SceneManager* manager = m_Application.getSceneManager();
    return manager ? manager->getCurrentScene() : nullptr;
}

std::string GameView::currentSceneName() const
{
    VQ2::Scene* scene = currentScene();
    return scene ? scene->getName() : std::string();
}

std::vector<std::string> GameView::openDialogs() const
{
    std::vector<std::string> names;
    if (VQ2::Scene* scene = currentScene())
        for (const VQ2::SmartPtr<VQ2::Dialog>& dialog : scene->getDialogs())
            names.push_back(dialog->getName());
    return names;
}

VQ2::GameNode* GameView::find(const std::string& name) const
{
    if (VQ2::Scene* scene = currentScene())
        if (VQ2::GameNode* node = scene->findChild(name, true))
            return node;
    const VQ2::SmartPtr<VQ2::GameTree>& tree = m_Application.getGameTree();
    return tree ? tree->findChild(name, true) : nullptr;
}

NodeView GameView::describe(VQ2::GameNode* node) const
{
    NodeView view;
    if (!node)
        return view;
    view.name = node->getName();
    view.kind = kindOf(*node);
    view.visible = true;
    for (VQ2::GameNode* n = node; n; n = n->getParent())
        if (!n->isVisible() || n->isRemoved())
            view.visible = false;
    const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(node, false);
    if (box.maxX >= box.minX && box.maxY >= box.minY) {
        view.x = box.minX;
        view.y = box.minY;
        view.width = box.maxX - box.minX;
        view.height = box.maxY - box.minY;
    }
    if (auto* graphics = dynamic_cast<VQ2::GraphicsSettings*>(node))
        view.alpha = graphics->getAlpha();
    if (auto* label = dynamic_cast<VQ2::Label*>(node))
        view.text = label->getText().bytes();
    else if (auto* input = dynamic_cast<VQ2::LabelInput*>(node))
        view.text = input->getText().bytes();
    return view;
}

std::vector<NodeView> GameView::describeTree(VQ2::GameNode* node) const
{
    std::vector<NodeView> out;
    if (node)
        collect(*this, node, out);
    return out;
}

std::string GameView::labelText(const std::string& name) const
{
    auto* label = dynamic_cast<VQ2::Label*>(find(name));
    return label ? label->getText().bytes() : std::string();
}

uint32_t GameView::windowId() const
{
    auto* window = dynamic_cast<VQ2::GameWindowSdl*>(m_Application.getGameWindow());
    return window ? window->getWindowId() : 0;
}

VQ2::WindowPoint GameView::toWindow(float gameX, float gameY) const
{
    // The window maps its pixels to the game as scale * pixel - offset.
    VQ2::WindowPoint point{static_cast<int>(gameX), static_cast<int>(gameY)};
    const VQ2::GameWindow* window = m_Application.getGameWindow();
    if (!window || window->getScaleX() == 0.0f || window->getScaleY() == 0.0f)
        return point;
    point.x = static_cast<int>(std::lround((gameX + window->getOffsetX()) / window->getScaleX()));
    point.y = static_cast<int>(std::lround((gameY + window->getOffsetY()) / window->getScaleY()));
    return point;
}

bool GameView::moveMouse(float gameX, float gameY)
{
    const VQ2::WindowPoint at = toWindow(gameX, gameY);
    return VQ2::Platform::pushMouseMotion(windowId(), at.x, at.y);
}

bool GameView::mouseButton(float gameX, float gameY, bool down, bool right)
{
    const VQ2::WindowPoint at = toWindow(gameX, gameY);
    return VQ2::Platform::pushMouseButton(
        windowId(), at.x, at.y, right ? VQ2::Platform::MouseButton::Right : VQ2::Platform::MouseButton::Left, down);
}

bool GameView::click(float gameX, float gameY)
{
    return moveMouse(gameX, gameY) && mouseButton(gameX, gameY, true) && mouseButton(gameX, gameY, false);
}

bool GameView::clickNode(const std::string& name)
{
    VQ2::GameNode* node = find(name);
    if (!node)
        return false;
    const NodeView view = describe(node);
    return click(view.x + view.width * 0.5f, view.y + view.height * 0.5f);
}

bool GameView::pressKey(const std::string& keyName)
{
    return VQ2::Platform::pushKey(windowId(), keyName, true) && VQ2::Platform::pushKey(windowId(), keyName, false);
}

bool GameView::key(const std::string& keyName, bool down)
{
    return VQ2::Platform::pushKey(windowId(), keyName, down);
}

bool GameView::pressKeyWith(const std::string& heldKeyName, const std::string& keyName)
{
    return VQ2::Platform::pushKey(windowId(), heldKeyName, true) && pressKey(keyName) &&
           VQ2::Platform::pushKey(windowId(), heldKeyName, false);
}

bool GameView::typeText(const std::string& utf8)
{
    return VQ2::Platform::pushText(windowId(), utf8);
}

bool GameView::closeWindow()
{
    return VQ2::Platform::pushWindowClose(windowId());
}

bool GameView::screenshot(const std::string& path)
{
    ScreenPicture picture;
    return capture(picture) &&
           VQ2::writePngFile(path, picture.width, picture.height, picture.pixels.data(), picture.width * 4);
}

bool GameView::capture(ScreenPicture& picture, const std::vector<VQ2::GameNode*>& leftOut)
{
    return draw(picture, leftOut, nullptr);
}

bool GameView::captureOver(ScreenPicture& picture, uint32_t ground, const std::vector<VQ2::GameNode*>& leftOut)
{
    return draw(picture, leftOut, &ground);
}

bool GameView::draw(ScreenPicture& picture, const std::vector<VQ2::GameNode*>& leftOut, const uint32_t* ground)
{
    VQ2::Renderer* renderer = m_Application.getRenderer();
    if (!renderer)
        return false;
    std::vector<VQ2::GameNode*> hidden;
    for (VQ2::GameNode* node : leftOut)
        if (node && node->isVisible()) {
            node->setVisible(false);
            hidden.push_back(node);
        }
    const std::shared_ptr<VQ2::Graphics> graphics = renderer->getWindowGraphics();
    if (graphics && graphics->begin()) {
        if (ground) {
            graphics->reset();
            VQ2::Color colour;
            colour.setARGB(*ground);
            graphics->setColor(colour);
            graphics->pushTransform(VQ2::Matrix3x3());
            graphics->fillRect(
                VQ2::RectangleF(0.0f, 0.0f, float(renderer->getWindowWidth()), float(renderer->getWindowHeight())));
            graphics->popTransform();
        }
        if (const VQ2::SmartPtr<VQ2::GameTree>& tree = m_Application.getGameTree())
            VQ2::TaskRender::drawNode(*graphics, tree.get());
        graphics->end();
    }
    for (VQ2::GameNode* node : hidden)
        node->setVisible(true);
    const std::shared_ptr<VQ2::ImageData> back = renderer->getBackBuffer();
    if (!back || !back->lock(VQ2::kLockRead))
        return false;
    const bool read = back->getPixels() != nullptr;
    if (read) {
        picture.width = back->getWidth();
        picture.height = back->getHeight();
        picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(back->getPixels()) +
                                                                size_t(y) * size_t(back->getPitch()));
            std::copy(row, row + picture.width, picture.pixels.begin() + long(y) * picture.width);
        }
    }
    back->unlock();
    return read;
}
