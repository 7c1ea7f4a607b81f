#pragma once

#include "core/BaseObject.h"
#include "core/SmartPtr.h"
#include "core/Task.h"
#include "core/WeakPtr.h"
#include "gui/iInputListener.h"
#include "script/Factory.h"

#include <memory>

namespace VQ2 {

class GameNode;
class Sprite;

// The tooltip service: a frame task and a directly registered input listener that watches the
// pointer. Each frame it finds the topmost visible sprite with a tooltip under the pointer (only
// in or after the last dialog of the tree); once the pointer has rested on one sprite for the
// show delay, its renderer node (normally a ToolTipLabel, a child of the root) shows that
// sprite's text near the pointer, inside the window, for at most the remove delay, and hides as
// soon as the pointer leaves the sprite. Whoever makes the service adds it to the task manager
// and to the input handler's direct listeners.
class Tooltip : public iTask, public BaseObject, public iInputListener {
public:
    explicit Tooltip(GameNode* root = nullptr);
    ~Tooltip() override;

    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // iTask: the first run attaches the renderer; each run times and places it.
    void start() override { attachRenderer(); }
    void run(int elapsedMs) override;
    // "renderer" (a node description), "showdelay", "removedelay".
    virtual void loadFromProperties(const PropertyNode* node);

    // iInputListener: the keys "renderer", "showDelay" and "removeDelay" after the listener's.
    void setProperties(const LuaVar& table) override;
    // Notes where the pointer is; never consumed.
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& mouse) override;

    // The old renderer leaves the tree; the new one is attached hidden.
    void setRenderer(const SmartPtr<Sprite>& renderer);
    // Hidden, as the root's last child, so that it is drawn over everything.
    void attachRenderer();
    // The topmost sprite with a tooltip under the pointer, searched from the node; null for none.
    Sprite* findHovered(GameNode* root);
    // Near the pointer, inside the game window.
    void placeRenderer();

    Sprite* getRenderer() const { return m_Renderer.get(); }
    SmartPtr<Sprite> getHovered() const;
    int getShowDelay() const { return m_ShowDelay; }
    int getRemoveDelay() const { return m_RemoveDelay; }
    void setShowDelay(int ms) { m_ShowDelay = ms; }
    void setRemoveDelay(int ms) { m_RemoveDelay = ms; }

    // The Lua class "Tooltip", without base or methods.
    static LuaVar registerLuaClass(LuaState* state);

    // Makes services that watch the root it was made with.
    class _Factory : public SharedFactory {
    public:
        explicit _Factory(GameNode* root) : m_Root(root) {}
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;

    private:
        WeakPtr<GameNode> m_Root;
    };

private:
    void search(GameNode* node);
    void hideRenderer();

    SmartPtr<Sprite> m_Renderer;
    WeakPtr<GameNode> m_Root;
    WeakPtr<GameNode> m_Hovered;
    WeakPtr<GameNode> m_Candidate;
    float m_PointerX = 0.0f;
    float m_PointerY = 0.0f;
    int m_ShowTimer = 0;
    int m_ShowDelay = 1000;
    int m_RemoveTimer = 0;
    int m_RemoveDelay = 10000;
};

} // namespace VQ2
