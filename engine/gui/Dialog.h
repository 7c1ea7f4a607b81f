#pragma once

#include "core/SmartPtr.h"
#include "geometry/Color.h"
#include "gui/iInputListener.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/LuaCall.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class AbstractPainter;
class PropertyNode;
class PropertyVector;
class SceneManager;

// The framework's window: a sprite holding other nodes as its components under one components
// node. While it is in the tree it takes the input from everything beneath it (modal); it can
// paint its background with a border painter, darken the whole window behind it with a cover
// colour, be dragged, and turns the clicks of its bound buttons into commands for the Lua
// "handleCommand" and handleEvent. Shown and hidden explicitly; scenes, transitions and the
// game's dialogs derive from it.
class Dialog : public Sprite, public iInputListener {
public:
    // The native callback of the GUI methods a dialog binds.
    using Callback = std::function<void(BaseObject* target, BaseObject* sender)>;

    // The owner is what the dialog was made for (the scene manager when the class registry made
    // it); the dialog itself never reads it.
    explicit Dialog(SceneManager* owner = nullptr);
    ~Dialog() override;

    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // One body each for the node and the input listener.
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void setProperties(const LuaVar& table) override { set(table); }
    void reset() override;
    void writeProperties(LuaVar& table) override;
    void draw(Graphics& graphics) override;
    bool acceptsInput() const override { return true; }
    void resetInput() override;
    bool isInside(float x, float y) override { return Sprite::isInside(x, y); }
    // The size asked for is kept; with auto-enlarge and a painter the dialog grows to whole tiles.
    void setWidth(float width) override;
    void setHeight(float height) override;

    // Dragging with the left button.
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseDown(const std::shared_ptr<MouseMessageData>& mouse) override;
    bool onMouseUp(const std::shared_ptr<MouseMessageData>& mouse) override;

    // Background image, centring, input for the components, Lua "onShow", then onShow.
    virtual void show();
    // No input for the components, Lua "onHide", then onHide. Neither changes visibility.
    virtual void hide();
    // Set from show until hide.
    bool isShown() const { return m_Shown; }
    // Makes a background image of the dialog's size when needed and paints it.
    virtual void updatePaintedBackground();
    // Links the node under the components node; with bind, it and its descendants that have a
    // GUI method without a native callback send their clicks to this dialog.
    virtual void addComponent(GameNode* node, bool bind);
    // The descendant of that name with a GUI method gets the target and callback (or only the
    // callback); answers the node found.
    virtual GameNode* bindButton(const std::string& name, BaseObject* target, Callback callback);
    virtual GameNode* setButtonCallback(const std::string& name, Callback callback);
    virtual void onShow() {}
    virtual void onHide() {}

    // Each entry of the vector made by the class registry and added.
    void addComponentsByName(const PropertyVector& components, bool bind);
    // Each value of the table that is a table made by the class registry and added; other values
    // are skipped.
    void addComponentsFromTable(const LuaVar& components, bool bind);
    // The callback that addComponent binds: the sender's command (else its name) to the Lua
    // "handleCommand" of the target dialog, then to its handleEvent.
    static void onButtonCommand(BaseObject* target, BaseObject* sender);

    void setPainter(const std::shared_ptr<AbstractPainter>& painter);
    const std::shared_ptr<AbstractPainter>& getPainter() const { return m_Painter; }
    void setAutoEnlarge(bool on) { m_AutoEnlarge = on; }
    bool isAutoEnlarge() const { return m_AutoEnlarge; }
    void setAutoCenter(bool on) { m_AutoCenter = on; }
    bool isAutoCenter() const { return m_AutoCenter; }
    void setUseSoftwarePainting(bool on) { m_UseSoftwarePainting = on; }
    bool useSoftwarePainting() const { return m_UseSoftwarePainting; }
    void setMovable(bool on) { m_Movable = on; }
    bool isMovable() const { return m_Movable; }
    float getMinWidth() const { return m_RequestedWidth; }
    float getMinHeight() const { return m_RequestedHeight; }
    const Color& getCoverColor() const { return m_CoverColor; }
    void setCoverColor(const Color& color) { m_CoverColor = color; }
    // Covers the whole window in the colour, as a dialog with a cover colour covers what lies
    // behind it. At no alpha nothing is seen, but the cover's drawing state is drawn: a driver
    // that builds a program for each state then has the cover's ready.
    static void drawCover(Graphics& graphics, const Color& color);
    GameNode* getComponents() const { return m_Components.get(); }
    SceneManager* getOwner() const { return m_Owner; }
    const std::shared_ptr<PropertyNode>& getSetupNode() const { return m_SetupNode; }
    // 0 idle, 1 pressed inside a movable dialog, 2 dragging.
    int getDragState() const { return m_DragState; }

    // The Lua class "Dialog", base "Sprite".
    static LuaVar registerLuaClass(LuaState* state);

    // Made with the owner given, else with the application's scene manager of the moment.
    class _Factory;

protected:
    // Links the components node as the dialog's last child, once.
    void linkComponents();
    // The peer's callable field of that name (its own or its class's), called as a method: the
    // peer first, then the arguments. Nothing happens without one.
    template <typename... Args> void callLuaHandler(const char* name, const Args&... arguments)
    {
        if (!m_LuaPeer.isTable())
            return;
        const LuaVar handler = m_LuaPeer.getField(name);
        if (handler.isCallable())
            handler.callWith(m_LuaPeer, arguments...);
    }

    SceneManager* m_Owner;
    float m_LastX = 0.0f, m_LastY = 0.0f;
    float m_PressX = 0.0f, m_PressY = 0.0f;
    int m_DragState = 0;
    bool m_Shown = false;
    Color m_CoverColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_RequestedWidth = -1.0f;
    float m_RequestedHeight = -1.0f;
    bool m_AutoEnlarge = true;
    bool m_AutoCenter = false;
    bool m_Movable = false;
    bool m_UseSoftwarePainting = true;
    std::shared_ptr<AbstractPainter> m_Painter;
    std::shared_ptr<PropertyNode> m_SetupNode;
    SmartPtr<GameNode> m_Components;
    // Whether the background image holds the painter's picture, and of which of its generations:
    // it is painted again only when it is new, the painter changed or its picture did.
    bool m_BackgroundPainted = false;
    uint32_t m_PaintedGeneration = 0;
};

// The application's scene manager; null without an application or before "scenemanager" ran.
SceneManager* applicationSceneManager();

// The class registry's maker of a dialog class (dialogs, scenes, transitions): the object is made
// with the owner given to the maker, else with the application's scene manager at the moment it
// is made, and then set up from the table or the property node.
template <typename Node> class DialogFactory : public Factory {
public:
    explicit DialogFactory(SceneManager* owner = nullptr) : m_Owner(owner) {}
    static std::shared_ptr<Factory> make(LuaState*) { return std::make_shared<DialogFactory<Node>>(); }
    void registerLuaClass(LuaState* state) override { Node::registerLuaClass(state); }
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        SmartPtr<Node> node(new Node(owner()));
        node->set(table);
        return node;
    }
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
    {
        SmartPtr<Node> node(new Node(owner()));
        node->loadFromProperties(dynamic_cast<PropertyNode*>(property));
        return node;
    }

private:
    SceneManager* owner() const { return m_Owner ? m_Owner : applicationSceneManager(); }
    SceneManager* m_Owner;
};

class Dialog::_Factory : public DialogFactory<Dialog> {
public:
    using DialogFactory<Dialog>::DialogFactory;
};

} // namespace VQ2
