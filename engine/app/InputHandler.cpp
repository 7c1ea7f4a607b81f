#include "app/InputHandler.h"

#include "app/GameWindow.h"
#include "core/MessageSender.h"
#include "gui/iInputListener.h"
#include "scene/GameNode.h"

#include <algorithm>

namespace VQ2 {

namespace {
std::mutex g_HandlersMutex;
std::vector<InputHandler*>& liveHandlers()
{
    static std::vector<InputHandler*> handlers;
    return handlers;
}

// The tree counts its listener nodes, so that the walk below passes over subtrees without any.
bool isListenerNode(const GameNode& node)
{
    return dynamic_cast<const iInputListener*>(&node) != nullptr;
}
const bool g_ListenerProbeInstalled = (GameNode::setListenerProbe(&isListenerNode), true);
} // namespace

iInputListener::~iInputListener()
{
    InputHandler::forgetEverywhere(this);
}

WindowPoint mousePosition(const GameWindow* window)
{
    return getMousePosition(window);
}

InputHandler::InputHandler(GameNode* root, GameWindow* window) : m_Window(window), m_Root(root)
{
    std::lock_guard<std::mutex> lock(g_HandlersMutex);
    liveHandlers().push_back(this);
}

InputHandler::~InputHandler()
{
    {
        std::lock_guard<std::mutex> lock(g_HandlersMutex);
        auto& handlers = liveHandlers();
        handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
    }
    m_Root.reset();
    // The base's destructor takes the handler out of the message senders.
}

void InputHandler::forgetEverywhere(iInputListener* listener)
{
    std::vector<InputHandler*> handlers;
    {
        std::lock_guard<std::mutex> lock(g_HandlersMutex);
        handlers = liveHandlers();
    }
    for (InputHandler* handler : handlers)
        handler->forget(listener);
}

void InputHandler::forget(iInputListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto it = std::find(m_DirectListeners.begin(), m_DirectListeners.end(), listener);
    if (it != m_DirectListeners.end())
        m_DirectListeners.erase(it);
    // A listener gone during a dispatch keeps its place as an empty entry, so the walk over the
    // gathered list is not disturbed.
    std::replace(m_Gathered.begin(), m_Gathered.end(), listener, static_cast<iInputListener*>(nullptr));
}

void InputHandler::addDirectListener(iInputListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (listener)
        m_DirectListeners.push_back(listener);
}

void InputHandler::insertDirectListenerAtFront(iInputListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (listener)
        m_DirectListeners.insert(m_DirectListeners.begin(), listener);
}

void InputHandler::removeDirectListener(iInputListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto it = std::find(m_DirectListeners.begin(), m_DirectListeners.end(), listener);
    if (it == m_DirectListeners.end())
        return;
    m_DirectListeners.erase(it);
    if (std::find(m_DirectListeners.begin(), m_DirectListeners.end(), listener) == m_DirectListeners.end())
        std::replace(m_Gathered.begin(), m_Gathered.end(), listener, static_cast<iInputListener*>(nullptr));
}

size_t InputHandler::queuedCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Queue.size();
}

void InputHandler::resetSubtree(GameNode* node)
{
    // Only listener nodes keep input state: subtrees without one are passed over. Indexes, as
    // a reset may change the tree (the list is then built again on its next use).
    const std::vector<GameNode*>& children = node->getListenerChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        GameNode* child = children[i];
        child->resetInput();
        resetSubtree(child);
    }
}

void InputHandler::onMessage(const Message& message)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    switch (message.id) {
    case MSG_MOUSE_MOVE:
        if (m_Window && !m_Window->isActive())
            return;
        m_Queue.push_back(message);
        return;
    case MSG_LEFT_DOWN:
    case MSG_LEFT_UP:
    case MSG_MIDDLE_DOWN:
    case MSG_MIDDLE_UP:
    case MSG_RIGHT_DOWN:
    case MSG_RIGHT_UP:
    case MSG_WHEEL:
    case MSG_MOUSE_LEAVE:
    case MSG_SCALE:
    case MSG_KEY_DOWN:
    case MSG_KEY_UP:
    case MSG_CHAR:
        m_Queue.push_back(message);
        return;
    case MSG_ACTIVATE: {
        std::shared_ptr<TemplateMessageData<bool>> active = message.boolData();
        if (!active)
            return;
        if (!active->value) {
            // Whatever hovers learns that the mouse is gone for now.
            const WindowPoint point = mousePosition(m_Window);
            m_Queue.push_back(Message(MSG_MOUSE_MOVE, std::make_shared<MouseMessageData>(static_cast<float>(point.x),
                                                                                         static_cast<float>(point.y))));
        } else if (m_Root) {
            resetSubtree(m_Root.get());
        }
        return;
    }
    default:
        return;
    }
}

void InputHandler::gather()
{
    m_Gathered.clear();
    if (m_Root)
        gatherFrom(m_Root.get());
    m_Gathered.insert(m_Gathered.end(), m_DirectListeners.begin(), m_DirectListeners.end());
    std::reverse(m_Gathered.begin(), m_Gathered.end());
}

void InputHandler::gatherFrom(GameNode* node)
{
    // Pre-order over the nodes whose subtrees hold listeners: nothing else is gathered or reset.
    if (node->isRemoved() || !node->isVisible()) {
        node->resetInput();
        resetSubtree(node);
        return;
    }
    if (node->acceptsInput()) {
        if (iInputListener* listener = dynamic_cast<iInputListener*>(node)) {
            if (listener->modal) {
                for (iInputListener* below : m_Gathered)
                    below->resetInput();
                m_Gathered.clear();
            }
            // The walk visits each node once, so the listener is not in the list yet: no search
            // (it would make the walk quadratic in the number of listeners).
            if (listener->selfInputActive)
                m_Gathered.push_back(listener);
            if (!listener->childrenInputActive) {
                resetSubtree(node);
                return;
            }
        }
    }
    const std::vector<GameNode*>& children = node->getListenerChildren();
    for (size_t i = 0; i < children.size(); ++i)
        gatherFrom(children[i]);
}

void InputHandler::offer(const Message& message)
{
    const std::shared_ptr<MouseMessageData> mouse = message.mouseData();
    // Indexes, not iterators: a listener may leave (its entry becomes empty) while it is asked.
    for (size_t i = 0; i < m_Gathered.size(); ++i) {
        iInputListener* listener = m_Gathered[i];
        if (!listener)
            continue;
        bool consumed = false;
        switch (message.id) {
        case MSG_MOUSE_MOVE:
            consumed = listener->onMouseMove(mouse);
            break;
        case MSG_LEFT_DOWN:
            consumed = listener->onMouseDown(mouse);
            break;
        case MSG_LEFT_UP:
            consumed = listener->onMouseUp(mouse);
            break;
        case MSG_MIDDLE_DOWN:
            consumed = listener->onMiddleDown(mouse);
            break;
        case MSG_MIDDLE_UP:
            consumed = listener->onMiddleUp(mouse);
            break;
        case MSG_RIGHT_DOWN:
            consumed = listener->onRightDown(mouse);
            break;
        case MSG_RIGHT_UP:
            consumed = listener->onRightUp(mouse);
            break;
        case MSG_WHEEL:
            consumed = listener->onWheel(message.scrollData());
            break;
        case MSG_MOUSE_LEAVE:
            consumed = listener->onMouseLeave();
            break;
        case MSG_SCALE:
            consumed = listener->onScale(message.scaleData());
            break;
        case MSG_KEY_DOWN:
            consumed = listener->onKeyDown(message.keyboardData());
            break;
        case MSG_KEY_UP:
            consumed = listener->onKeyUp(message.keyboardData());
            break;
        case MSG_CHAR:
            consumed = listener->onChar(message.keyboardData());
            break;
        default:
            break;
        }
        if (consumed)
            return;
    }
}

void InputHandler::run(int elapsedMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    gather();
    while (!m_Queue.empty()) {
        // A copy: a listener may queue further messages (the deque may then move its elements).
        const Message message = m_Queue.front();
        m_Queue.pop_front();
        offer(message);
    }
    if (m_Window) {
        m_Window->updateCursor();
        m_Window->tickCursor(elapsedMs);
    }
    m_Gathered.clear();
}

} // namespace VQ2
