#pragma once

#include "core/Message.h"
#include "core/SmartPtr.h"
#include "core/Task.h"
#include "core/iMessageListener.h"

#include <deque>
#include <mutex>
#include <vector>

namespace VQ2 {

class GameNode;
class GameWindow;
class iInputListener;

// Queues the mouse and keyboard messages, and once per frame offers each of them to the input
// listeners of the scene tree, topmost first, until one consumes it.
class InputHandler : public iMessageListener, public iTask {
public:
    InputHandler(GameNode* root, GameWindow* window);
    ~InputHandler() override;

    InputHandler(const InputHandler&) = delete;
    InputHandler& operator=(const InputHandler&) = delete;

    // Queues input messages (a mouse move only while the window is active); on deactivation queues
    // one move at the mouse position, on activation resets the input state of the whole tree.
    void onMessage(const Message& message) override;
    // Gathers the listeners, offers every queued message, then updates and animates the cursor.
    void run(int elapsedMs) override;

    // Listeners outside the tree; asked before all tree listeners, the last of them first.
    void addDirectListener(iInputListener* listener);
    void insertDirectListenerAtFront(iInputListener* listener);
    // Takes out the first entry equal to the listener; it is not called again, also not for the
    // rest of a dispatch that is running.
    void removeDirectListener(iInputListener* listener);
    const std::vector<iInputListener*>& directListeners() const { return m_DirectListeners; }

    size_t queuedCount() const;
    GameWindow* getWindow() const { return m_Window; }
    void setWindow(GameWindow* window) { m_Window = window; }

    // Takes a listener out of every input handler, including the list being dispatched.
    static void forgetEverywhere(iInputListener* listener);

private:
    void gather();
    void gatherFrom(GameNode* node);
    void offer(const Message& message);
    void forget(iInputListener* listener);
    static void resetSubtree(GameNode* node);

    GameWindow* m_Window = nullptr;
    std::deque<Message> m_Queue;
    // Guards the queue and the whole dispatch; re-entrant, so a listener can queue during a run.
    mutable std::recursive_mutex m_Mutex;
    SmartPtr<GameNode> m_Root;
    std::vector<iInputListener*> m_Gathered;
    std::vector<iInputListener*> m_DirectListeners;
};

// The mouse position in the window's game coordinates (screen coordinates without a window).
struct WindowPoint;
WindowPoint mousePosition(const GameWindow* window);

} // namespace VQ2
