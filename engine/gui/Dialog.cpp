/*
 * Shows a panel of child components, routes their clicks to command handlers, paints its
 * background and lets itself be dragged. Components hang below a node of their own, linked when a
 * description is loaded, and those without a callback are bound to onButtonCommand, which passes a
 * command to Lua and then to handleEvent. The painter's image is renewed at the start of a draw
 * when its size or the painter's generation has changed. The childrenInputActive flag ties showing
 * and dragging together: it is on between show and hide, except while a drag is under way.
 */
#include "gui/Dialog.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "app/GameWindow.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/PropertyTree.h"
#include "gui/AbstractPainter.h"
#include "gui/Scene.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "script/LuaCall.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"
#include "script/iGuiMethod.h"

#include <cmath>

namespace VQ2 {

namespace {

// Dragging starts once the pointer is further than this from the press, squared (about 4.24).
constexpr float kDragStartDistanceSquared = 18.0f;

ObjectFactory* dialogRegistry()
{
    Application* application = getApplication();
    return application ? application->getObjectFactory() : nullptr;
}

ResourceManager* applicationResources()
{
    Application* application = getApplication();
    return application ? application->getResourceManager() : nullptr;
}

GameWindow* applicationWindow()
{
    Application* application = getApplication();
    return application ? application->getGameWindow() : nullptr;
}

} // namespace

// Stands outside the unnamed namespace, so other source files can call it too; null while there is
// no application.
SceneManager* applicationSceneManager()
{
    Application* application = getApplication();
    return application ? application->getSceneManager() : nullptr;
}

// The dialog owns the components node from the start, but the node enters the tree only when
// linkComponents runs.
Dialog::Dialog(SceneManager* owner) : Sprite(0.0f, 0.0f), m_Owner(owner), m_Components(new GameNode())
{
    setLuaClass("Dialog");
    // The components take no input until the dialog is shown, and nothing beneath it does while
    // it is in the tree.
    childrenInputActive = false;
    modal = true;
}

// The components node, the setup node and the painter go with the members; the listener leaves
// the input handler; the sprite goes last.
Dialog::~Dialog() = default;

void Dialog::linkComponents()
{
    // Both loading methods call this, so a dialog loaded twice must not link the node a second
    // time.
    if (m_Components->getParent() != this)
        GameNode::addChild(m_Components.get(), this);
}

// --- sizes and background -----------------------------------------------------------------------

void Dialog::setWidth(float width)
{
    // Compared with the width last asked for, not the one in use, because the painter may have
    // changed it. If 100 was asked for and the painter made it 120, asking for 100 again does
    // nothing.
    if (width == m_RequestedWidth)
        return;
    m_RequestedWidth = width;
    if (m_AutoEnlarge && m_Painter)
        width = m_Painter->adjustWidth(width);
    Sprite::setWidth(width);
}

void Dialog::setHeight(float height)
{
    if (height == m_RequestedHeight)
        return;
    m_RequestedHeight = height;
    if (m_AutoEnlarge && m_Painter)
        height = m_Painter->adjustHeight(height);
    Sprite::setHeight(height);
}

void Dialog::setPainter(const std::shared_ptr<AbstractPainter>& painter)
{
    // Setting the painter already in use keeps the finished background; a different one makes the
    // next draw paint anew.
    if (painter == m_Painter)
        return;
    m_Painter = painter;
    m_BackgroundPainted = false;
    if (m_Painter)
        m_Painter->setNeedsPainting();
}

void Dialog::updatePaintedBackground()
{
    if (!m_Painter)
        return;
    std::shared_ptr<ImageFrame> frame = m_Image ? m_Image->getFirstFrame() : std::shared_ptr<ImageFrame>();
    // An image without a usable first frame is left alone. Past this line, having an image means
    // having a frame, and the size test below relies on that.
    if (m_Image && (!frame || frame->getWidth() <= 0 || frame->getHeight() <= 0))
        return;
    // The image is made at the size cut to whole pixels, and compared at it: a size with a
    // fraction would otherwise make a new image, and a new painting, in every frame.
    const int width = LuaBind::toInt(getWidth()), height = LuaBind::toInt(getHeight());
    if (!m_Image || frame->getWidth() != width || frame->getHeight() != height) {
        Application* application = getApplication();
        Renderer* renderer = application ? application->getRenderer() : nullptr;
        // Tried again at the next draw, once there is a renderer and the size is at least one
        // pixel each way.
        if (!renderer || width <= 0 || height <= 0)
            return;
        std::shared_ptr<Image> image = m_UseSoftwarePainting
                                           ? renderer->createImage("Dialog background", width, height, false)
                                           : renderer->createBufferImage("Dialog background", width, height);
        assignImage(image);
        frame = image ? image->getFirstFrame() : std::shared_ptr<ImageFrame>();
        m_BackgroundPainted = false;
        m_Painter->setNeedsPainting();
    }
    // Repaints only when the painter's generation has moved on. A background painted at generation
    // 3 is kept as it is until getGeneration returns something else.
    if (!frame || (m_BackgroundPainted && m_PaintedGeneration == m_Painter->getGeneration()))
        return;
    // A paint that failed is tried again on the next draw.
    if (m_Painter->paint(*frame)) {
        m_BackgroundPainted = true;
        m_PaintedGeneration = m_Painter->getGeneration();
    }
}

void Dialog::draw(Graphics& graphics)
{
    // Comes before the sprite is drawn, so a new or repainted image already shows in this frame.
    updatePaintedBackground();
    if (m_CoverColor.a > 0.0f) {
        Color cover = m_CoverColor;
        // The cover fades along with the dialog: a cover alpha of 0.5 on a dialog at 0.5 is drawn
        // at 0.25. The change is made to a copy, so m_CoverColor keeps its full value.
        cover.a *= getAlpha();
        drawCover(graphics, cover);
    }
    Sprite::draw(graphics);
}

void Dialog::drawCover(Graphics& graphics, const Color& color)
{
    GameWindow* window = applicationWindow();
    if (!window)
        return;
    graphics.reset();
    Color cover = color;
    // Callers may have changed single channels, as draw does with the alpha, so the packed form is
    // brought up to date before use.
    cover.updatePacked();
    graphics.setColor(cover);
    // The rectangle is given in window coordinates, from the top left corner to the window's full
    // size. The push must be matched by the pop, or later drawing would go through this transform.
    graphics.pushTransform(Matrix3x3());
    graphics.fillRect(RectangleF(0.0f, 0.0f, float(window->getWidth()), float(window->getHeight())));
    graphics.popTransform();
}

// --- showing ------------------------------------------------------------------------------------

void Dialog::show()
{
    // May be null; both background images below are then skipped and the dialog is shown all the
    // same.
    ResourceManager* resources = applicationResources();
    // An image that cannot be found leaves the one the dialog has.
    const LuaVar background = m_LuaPeer.isTable() ? m_LuaPeer.getField("__background") : LuaVar();
    if (background.isString() && resources) {
        if (std::shared_ptr<Image> image = resources->getImageByName(background.toString()))
            assignImage(image);
    }
    // Looked up after the Lua background, so when both are found this one stays.
    if (m_SetupNode && m_SetupNode->hasProperty("background") && m_SetupNode->hasProperty("section") && resources) {
        if (std::shared_ptr<Image> image =
                resources->getImage(m_SetupNode->getString("background"), m_SetupNode->getString("section")))
            assignImage(image);
    }
    GameWindow* window = applicationWindow();
    // Done after the images are assigned, since they may affect the size. Rounding down keeps the
    // dialog on whole pixels: 325 wide in a window of 800 gives 237.5, so x becomes 237.
    if (m_AutoCenter && window) {
        setLocation(std::floor((float(window->getWidth()) - getWidth()) * 0.5f),
                    std::floor((float(window->getHeight()) - getHeight()) * 0.5f));
    }
    // Set before the handlers run: a handler that hides the dialog again has the last word, as
    // nothing after it touches these two flags.
    childrenInputActive = true;
    m_Shown = true;
    // Scenes are logged by the scene manager when it switches to them.
    if (!dynamic_cast<Scene*>(this))
        logFormat("Dialog shown: %s\n", getName().c_str());
    callLuaHandler("onShow");
    onShow();
}

void Dialog::hide()
{
    // The mirror of show: input and the flag go off first, then the Lua handler runs, then the
    // native one.
    childrenInputActive = false;
    m_Shown = false;
    callLuaHandler("onHide");
    onHide();
}

// --- components and commands --------------------------------------------------------------------

void Dialog::addComponent(GameNode* node, bool bind)
{
    if (!node)
        return;
    // Linked even when no binding is wanted; bind decides only about the callbacks.
    GameNode::addChild(node, m_Components.get());
    if (!bind)
        return;
    // The node, then its descendants in pre-order.
    GameNode* current = node;
    while (current) {
        auto* method = dynamic_cast<iGuiMethod*>(current);
        // A component that already has a callback keeps both it and its target. The others report
        // to this dialog.
        if (method && !method->m_Callback) {
            method->setTarget(this);
            method->m_Callback = &Dialog::onButtonCommand;
        }
        GameNode* next = current->getFirstChild();
        // Without a child, climbs until an ancestor has a sibling, and stops at the starting node
        // so that components added earlier are not walked. For a node A with children B and D, and
        // C below B, the order is A, B, C, D.
        while (!next && current && current != node) {
            next = current->getSibling();
            if (!next)
                current = current->getParent();
        }
        current = next;
    }
}

void Dialog::addComponentsByName(const PropertyVector& components, bool bind)
{
    ObjectFactory* registry = dialogRegistry();
    if (!registry)
        return;
    for (int32_t i = 0; i < components.size(); ++i) {
        const std::shared_ptr<PropertyNode> description = components.getNodeAt(i);
        // A description the factory cannot turn into a node is passed over and the rest are still
        // added.
        if (SmartPtr<GameNode> node = registry->createFromNode(description.get()))
            addComponent(node.get(), bind);
    }
}

void Dialog::addComponentsFromTable(const LuaVar& components, bool bind)
{
    ObjectFactory* registry = dialogRegistry();
    if (!components.isTable() || !registry)
        return;
    for (const auto& entry : components) {
        const LuaVar description = entry.value();
        // Entries that are not tables describe no component and are skipped.
        if (!description.isTable())
            continue;
        if (SmartPtr<GameNode> node = registry->createFromTable(description))
            addComponent(node.get(), bind);
    }
}

GameNode* Dialog::bindButton(const std::string& name, BaseObject* target, Callback callback)
{
    GameNode* node = findChild(name, true);
    // Replaces target and callback together, including those set by addComponent. The node is
    // returned even if it is no GUI method, and null if the name is not found.
    if (auto* method = dynamic_cast<iGuiMethod*>(node)) {
        method->setTarget(target);
        method->m_Callback = std::move(callback);
    }
    return node;
}

GameNode* Dialog::setButtonCallback(const std::string& name, Callback callback)
{
    GameNode* node = findChild(name, true);
    // Changes the callback and leaves the target, so a component bound by addComponent still
    // passes this dialog to the new callback.
    if (auto* method = dynamic_cast<iGuiMethod*>(node))
        method->m_Callback = std::move(callback);
    return node;
}

// The callback shared by bound components: target is the dialog given to setTarget, sender the
// component that was clicked. Anything else in either place is ignored.
void Dialog::onButtonCommand(BaseObject* target, BaseObject* sender)
{
    auto* dialog = dynamic_cast<Dialog*>(target);
    auto* button = dynamic_cast<Sprite*>(sender);
    if (!dialog || !button)
        return;
    // A button without a command is known by its name. The text is copied, so it stays valid
    // whatever the handlers do to the button.
    const std::string command = button->getCommand().empty() ? button->getName() : button->getCommand();
    // The Lua handler first; handleEvent runs whatever it does.
    dialog->callLuaHandler("handleCommand", command, static_cast<LuaObject*>(button));
    dialog->handleEvent(command, static_cast<GameNode*>(button));
}

// --- dragging -----------------------------------------------------------------------------------

bool Dialog::onMouseDown(const std::shared_ptr<MouseMessageData>& mouse)
{
    // A press inside never reaches what lies beneath, movable or not.
    if (!mouse || !Sprite::isInside(mouse->x, mouse->y))
        return false;
    if (m_Movable) {
        // The drag state is 0 when idle, 1 when pressed but not yet moved far enough, and 2 while
        // dragging.
        m_DragState = 1;
        m_PressX = m_LastX = mouse->x;
        m_PressY = m_LastY = mouse->y;
    }
    return true;
}

bool Dialog::onMouseMove(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    if (m_DragState == 1) {
        const float dx = mouse->x - m_PressX, dy = mouse->y - m_PressY;
        // The distance is compared squared, which saves a root. A move of (3, 3) gives 18 and does
        // not start a drag yet; (4, 2) gives 20 and does.
        if (dx * dx + dy * dy > kDragStartDistanceSquared) {
            // The components lose the press while the dialog moves.
            childrenInputActive = false;
            m_DragState = 2;
        }
    }
    if (m_DragState == 2) {
        // Moves by the step since the last position. At the start of a drag that is still the
        // press point, so the first step makes up the whole distance and the grabbed spot stays
        // under the pointer.
        setLocation(getX() + mouse->x - m_LastX, getY() + mouse->y - m_LastY);
        m_LastX = mouse->x;
        m_LastY = mouse->y;
    }
    // Moves are never consumed, so other listeners still see them, even during a drag.
    return false;
}

bool Dialog::onMouseUp(const std::shared_ptr<MouseMessageData>& mouse)
{
    if (m_DragState == 1) {
        m_DragState = 0;
        // A press that never became a drag is consumed only if it is let go over the dialog.
        return mouse && Sprite::isInside(mouse->x, mouse->y);
    }
    if (m_DragState == 2) {
        // Gives the components back the input taken from them when the drag began. The release is
        // consumed wherever the pointer is.
        childrenInputActive = true;
        m_DragState = 0;
        return true;
    }
    return false;
}

void Dialog::resetInput()
{
    m_DragState = 0;
}

// --- descriptions -------------------------------------------------------------------------------

void Dialog::reset()
{
    Sprite::reset();
    iInputListener::reset();
    m_DragState = 0;
    m_Shown = false;
    m_LastX = m_LastY = m_PressX = m_PressY = 0.0f;
    m_Movable = false;
    m_AutoEnlarge = true;
    m_AutoCenter = false;
    m_UseSoftwarePainting = true;
    // A negative size stands for nothing asked for yet, so the next ordinary width or height is
    // not mistaken for a repeat.
    m_RequestedWidth = m_RequestedHeight = -1.0f;
    m_CoverColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    m_Painter.reset();
    m_BackgroundPainted = false;
}

void Dialog::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Sprite::loadFromProperties(node);
    // Kept, with shared ownership, because show reads the background and section from it later.
    m_SetupNode = const_cast<PropertyNode*>(node)->sharedFromThis();
    linkComponents();
    if (const std::shared_ptr<PropertyVector> components = node->getVector("components")) {
        // A component list in the node replaces the present components; a node without one leaves
        // them in place.
        GameNode::removeAllChildren(m_Components.get());
        addComponentsByName(*components, true);
    }
    if (node->hasProperty("movable"))
        m_Movable = propertyToBool(node->getPropertyRef("movable"));
    if (node->hasProperty("autoenlarge"))
        setAutoEnlarge(propertyToBool(node->getPropertyRef("autoenlarge")));
    if (node->hasProperty("autocenter"))
        m_AutoCenter = propertyToBool(node->getPropertyRef("autocenter"));
    if (node->hasProperty("software"))
        m_UseSoftwarePainting = propertyToBool(node->getPropertyRef("software"));

    // A painter described in the node itself comes first; only without one is painterid looked up
    // among the blueprints.
    std::shared_ptr<PropertyNode> painterNode = node->getNode("painter");
    if (!painterNode && node->hasProperty("painterid")) {
        Application* application = getApplication();
        DataManager* data = application ? application->getDataManager() : nullptr;
        PropertyNode* blueprint = data ? data->getBlueprint(node->getString("painterid")) : nullptr;
        if (blueprint)
            painterNode = blueprint->sharedFromThis();
    }
    // With no painter to fit the size to, the size just loaded counts as the one asked for, and
    // the minimum sizes are not read.
    if (!painterNode) {
        m_RequestedWidth = getWidth();
        m_RequestedHeight = getHeight();
        return;
    }
    m_Painter.reset();
    ObjectFactory* registry = dialogRegistry();
    // Must come before the minimum sizes, because setWidth and setHeight ask the painter to adjust
    // them.
    setPainter(std::dynamic_pointer_cast<AbstractPainter>(registry ? registry->createSharedFromNode(painterNode.get())
                                                                   : std::shared_ptr<BaseObject>()));
    // Only those given: a dialog without one keeps its size in that direction.
    if (m_AutoEnlarge && node->hasProperty("minwidth"))
        setWidth(propertyToFloat(node->getPropertyRef("minwidth")));
    if (m_AutoEnlarge && node->hasProperty("minheight"))
        setHeight(propertyToFloat(node->getPropertyRef("minheight")));
}

void Dialog::set(const LuaVar& table)
{
    Sprite::set(table);
    iInputListener::setProperties(table);
    linkComponents();
    if (!table.isTable())
        return;
    // Adds to the components already there, unlike loadFromProperties, which clears them first.
    addComponentsFromTable(table.getField("components"), true);
    table.readBoolField("autoCenter", m_AutoCenter);
    bool flag = false;
    if (table.readBoolField("autoEnlarge", flag))
        setAutoEnlarge(flag);
    table.readBoolField("software", m_UseSoftwarePainting);
    const LuaVar cover = table.getField("coverColor");
    // Channels the value leaves out are 1, as reading starts from white. Other types, strings
    // included, leave the cover colour as it is.
    if (cover.isNumber() || cover.isTable()) {
        Color color = Color::white;
        Color::fromLua(cover, color);
        color.updatePacked();
        m_CoverColor = color;
    }
    // Only stored here; show looks up the image by this name. A table without a background clears
    // the stored one.
    if (m_LuaPeer.isTable())
        m_LuaPeer["__background"] = table.getField("background");

    const LuaVar painter = table.getField("painter");
    // The painter may be an existing native object, given bare or wrapped in a table, or a table
    // that describes a new one. The native form is tested first, since a wrapped object is a table
    // as well.
    const LuaVar native = painter.isTable() ? painter.getNativeField() : painter;
    if (native.isLightUserdata()) {
        auto* object = dynamic_cast<AbstractPainter*>(native.getInterface());
        // Shares ownership with whoever holds the painter already; an object that is no painter
        // takes the present one away.
        setPainter(object ? object->sharedFromThis<AbstractPainter>() : std::shared_ptr<AbstractPainter>());
    } else if (painter.isTable()) {
        ObjectFactory* registry = dialogRegistry();
        setPainter(std::dynamic_pointer_cast<AbstractPainter>(registry ? registry->createSharedFromTable(painter)
                                                                       : std::shared_ptr<BaseObject>()));
    }
    float number = 0.0f;
    // Read after the painter is in place so that it can adjust the size. Here the value is applied
    // with autoEnlarge off too, just without the adjustment.
    if (table.readNumberField("minWidth", number))
        setWidth(number);
    if (table.readNumberField("minHeight", number))
        setHeight(number);
    // Stored on the peer under the names that show and hide call. An event the table does not give
    // keeps its earlier handler.
    for (const char* event : {"onShow", "onHide"}) {
        const LuaVar handler = table.getField(event);
        if (handler.isCallable() && m_LuaPeer.isTable())
            m_LuaPeer[event] = handler;
    }
}

void Dialog::writeProperties(LuaVar& table)
{
    Sprite::writeProperties(table);
    iInputListener::writeProperties(table);
    // Only settings that differ from what reset gives are written, which keeps the table short and
    // lets it be read back onto a fresh dialog.
    if (m_AutoCenter)
        table["autoCenter"] = true;
    if (!m_AutoEnlarge)
        table["autoEnlarge"] = false;
    if (!m_UseSoftwarePainting)
        table["software"] = false;
    if (m_CoverColor != Color(0.0f, 0.0f, 0.0f, 0.0f)) {
        // Made from the target table, so that the nested colour belongs to the same Lua state.
        LuaVar cover = table.createTable();
        Color::toLua(cover, m_CoverColor);
        table["coverColor"] = cover;
    }
}

} // namespace VQ2
