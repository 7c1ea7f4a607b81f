/*
 * Runs a hover timer over the node tree. Mouse moves only store the pointer position; each run
 * searches the tree at that position, compares the result with the sprite remembered from the run
 * before, and restarts or advances two countdowns that decide whether the renderer is visible. The
 * root, the hovered sprite and the search candidate are held weakly, so the service keeps none of
 * them alive between runs, while it owns a reference to the renderer.
 */
#include "gui/Tooltip.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Conversions.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "gui/Dialog.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

ObjectFactory* tooltipRegistry()
{
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

} // namespace

Tooltip::Tooltip(GameNode* root) : m_Root(root) {}

// The renderer sits in the tree under the root, so it has to be marked removed or it would stay
// there after the service.
Tooltip::~Tooltip()
{
    if (m_Renderer)
        m_Renderer->setRemoved(true);
}

SmartPtr<Sprite> Tooltip::getHovered() const
{
    return dynamicPointerCast<Sprite>(m_Hovered.lock());
}

void Tooltip::setRenderer(const SmartPtr<Sprite>& renderer)
{
    // Setting the same renderer again must stop here, or it would be marked removed and then
    // attached once more.
    if (renderer == m_Renderer)
        return;
    if (m_Renderer)
        m_Renderer->setRemoved(true);
    m_Renderer = renderer;
    attachRenderer();
}

void Tooltip::attachRenderer()
{
    // Does nothing until both root and renderer exist. It is called from start and from
    // setRenderer, so the renderer may be set before or after the root is ready.
    SmartPtr<GameNode> root = m_Root.lock();
    if (!root || !m_Renderer)
        return;
    m_Renderer->setVisible(false);
    GameNode::addChild(m_Renderer.get(), root.get());
}

bool Tooltip::onMouseMove(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (mouse) {
        m_PointerX = mouse->x;
        m_PointerY = mouse->y;
    }
    return false;
}

// Walks the node and its following siblings, each with its subtree. A later hit replaces an
// earlier one, so the last in tree order wins. A removed or invisible node is skipped with
// everything below it.
void Tooltip::search(GameNode* node)
{
    for (; node; node = node->getSibling()) {
        if (node->isRemoved() || !node->isVisible())
            continue;
        // A visible dialog discards what was found before it, even when the pointer is outside the
        // dialog: a button under the pointer shows no tooltip while a dialog comes later in the
        // tree. Only a hit on the dialog itself or on a later node counts.
        const bool dialog = dynamic_cast<Dialog*>(node) != nullptr;
        if (node->hasTooltip()) {
            if (node->isInside(m_PointerX, m_PointerY))
                m_Candidate = node;
            else if (dialog)
                m_Candidate.reset();
        } else if (dialog) {
            m_Candidate.reset();
        }
        search(node->getFirstChild());
    }
}

Sprite* Tooltip::findHovered(GameNode* root)
{
    m_Candidate.reset();
    if (root && !root->isRemoved() && root->isVisible()) {
        // The root itself, then its subtree; its siblings are no part of the search.
        const bool dialog = dynamic_cast<Dialog*>(root) != nullptr;
        if (root->hasTooltip() && root->isInside(m_PointerX, m_PointerY))
            m_Candidate = root;
        else if (dialog)
            m_Candidate.reset();
        search(root->getFirstChild());
    }
    // A hit on a node that is not a sprite gives null, the same as no hit.
    return dynamic_cast<Sprite*>(m_Candidate.unsafeGet());
}

void Tooltip::hideRenderer()
{
    if (m_Renderer)
        m_Renderer->setVisible(false);
}

void Tooltip::placeRenderer()
{
    if (!m_Renderer)
        return;
    Application* application = getApplication();
    GameWindow* window = application ? application->getGameWindow() : nullptr;
    const float windowWidth = window ? static_cast<float>(window->getWidth()) : 0.0f;
    const float windowHeight = window ? static_cast<float>(window->getHeight()) : 0.0f;
    float x = m_PointerX;
    float y = m_PointerY + 24.0f;
    const float w = m_Renderer->getWidth() + 3.0f;
    const float h = m_Renderer->getHeight() + 3.0f;
    bool moved = false;
    // Normally the box goes 24 below the pointer. If it does not fit there, it moves beside the
    // pointer and is raised to the window's bottom edge when needed.
    if (y + h > windowHeight) {
        x = m_PointerX + 16.0f;
        y = m_PointerY;
        moved = true;
        if (y + h > windowHeight)
            y = windowHeight - h;
    }
    // Take a window of 800 by 600 and a 100 by 20 box, so w is 103 and h is 23. For the pointer at
    // (790, 100) the box slides left to x 697. At (790, 590) it was already moved beside the
    // pointer, so it flips to the left side at x 685, y 577, clear of the pointer.
    if (x + w > windowWidth)
        x = moved ? m_PointerX - w - 2.0f : windowWidth - w;
    m_Renderer->setLocation(x, y);
}

void Tooltip::run(int elapsedMs)
{
    if (!m_Renderer) {
        m_Hovered.reset();
        return;
    }
    SmartPtr<GameNode> root = m_Root.lock();
    if (!root) {
        hideRenderer();
        m_Hovered.reset();
        return;
    }
    Sprite* candidate = findHovered(root.get());
    // A strong reference for the rest of this run, since the candidate itself is a plain pointer.
    SmartPtr<GameNode> held(candidate);
    if (!candidate || !candidate->hasTooltip()) {
        hideRenderer();
        m_Hovered.reset();
        return;
    }
    // An equal address is not enough: if the lock fails, the remembered sprite is gone and the
    // candidate counts as new.
    if (m_Hovered.unsafeGet() != candidate || !m_Hovered.lock()) {
        m_Hovered = candidate;
        m_ShowTimer = m_ShowDelay;
        m_RemoveTimer = m_RemoveDelay;
        // The text is read once, when the hover begins; a later change shows only after the
        // pointer has left and come back.
        m_Renderer->setTooltip(candidate->getTooltip());
    } else if (m_ShowTimer > 0) {
        // Placed only in the run where the countdown ends, so the box does not follow the pointer
        // afterwards. With a delay of 1000 and runs of 16 ms, that is the 63rd run after the hover
        // began.
        m_ShowTimer -= elapsedMs;
        if (m_ShowTimer <= 0)
            placeRenderer();
    }
    // Once the remove time is used up the box stays hidden, because the sprite is still the
    // hovered one and only a new hover refills the timers.
    const bool visible = m_ShowTimer <= 0 && m_RemoveTimer > 0;
    m_Renderer->setVisible(visible);
    if (visible)
        m_RemoveTimer -= elapsedMs;
}

// --- set-up -------------------------------------------------------------------------------------

void Tooltip::setProperties(const LuaVar& table)
{
    iInputListener::setProperties(table);
    if (!table.isTable())
        return;
    const LuaVar renderer = table.getField("renderer");
    if (renderer.isTable()) {
        ObjectFactory* registry = tooltipRegistry();
        // If there is no registry or the created object is not a sprite, this sets null: the old
        // renderer goes and run stays idle.
        setRenderer(registry ? dynamicPointerCast<Sprite>(registry->createFromTable(renderer)) : SmartPtr<Sprite>());
    }
    table.readIntField("showDelay", m_ShowDelay);
    table.readIntField("removeDelay", m_RemoveDelay);
}

void Tooltip::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("renderer")) {
        ObjectFactory* registry = tooltipRegistry();
        setRenderer(registry ? dynamicPointerCast<Sprite>(registry->createFromNode(node->getNode("renderer").get()))
                             : SmartPtr<Sprite>());
    }
    if (node->hasProperty("showdelay"))
        m_ShowDelay = stringToInt(node->getString("showdelay"));
    if (node->hasProperty("removedelay"))
        m_RemoveDelay = stringToInt(node->getString("removedelay"));
}

LuaVar Tooltip::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    return ObjectFactory::registerLuaClass(state, "Tooltip", "");
}

void Tooltip::_Factory::registerLuaClass(LuaState* state)
{
    Tooltip::registerLuaClass(state);
}

std::shared_ptr<BaseObject> Tooltip::_Factory::createFromTable(const LuaVar& table)
{
    // If the watched root is gone, the service is made with a null root.
    SmartPtr<GameNode> root = m_Root.lock();
    auto tooltip = std::make_shared<Tooltip>(root.get());
    tooltip->setProperties(table);
    return tooltip;
}

std::shared_ptr<BaseObject> Tooltip::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<GameNode> root = m_Root.lock();
    auto tooltip = std::make_shared<Tooltip>(root.get());
    // A property that is not a node becomes null here, which the loader ignores, so the default
    // delays stay.
    tooltip->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return tooltip;
}

} // namespace VQ2
