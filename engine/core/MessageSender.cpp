/*
 * Delivers messages to listeners through a queue, and keeps a registry of live senders so that a
 * dying listener can be taken out of them. The outermost send runs the loop; a send made by a
 * listener only appends, and that loop picks the message up. The list's iteration depth tells the
 * two apart, and while it is above zero a removal also goes on a skip list.
 */
#include "core/MessageSender.h"

#include "core/iMessageListener.h"

#include <algorithm>
#include <mutex>

namespace VQ2 {

namespace {
// Every live sender, so that a dying listener can leave all of them. Senders and listeners
// live on the main thread; the lock only keeps the registry itself sound.
std::mutex g_SendersMutex;
std::vector<MessageSender*>& liveSenders()
{
    static std::vector<MessageSender*> senders;
    return senders;
}
} // namespace

iMessageListener::~iMessageListener()
{
    MessageSender::forgetEverywhere(this);
}

MessageSender::MessageSender()
{
    std::lock_guard<std::mutex> lock(g_SendersMutex);
    liveSenders().push_back(this);
}

MessageSender::~MessageSender()
{
    std::lock_guard<std::mutex> lock(g_SendersMutex);
    auto& senders = liveSenders();
    senders.erase(std::remove(senders.begin(), senders.end(), this), senders.end());
}

void MessageSender::forgetEverywhere(iMessageListener* listener)
{
    std::vector<MessageSender*> senders;
    {
        std::lock_guard<std::mutex> lock(g_SendersMutex);
        senders = liveSenders();
    }
    // A sender in mid-delivery is told even if its list does not contain the listener, so that its
    // skip list covers the pointer for the rest of the pass.
    for (MessageSender* sender : senders)
        if (sender->m_Listeners.contains(listener) || sender->m_Listeners.depth() > 0)
            sender->removeListener(listener);
}

void MessageSender::send(const Message& message)
{
    // Appending to a deque keeps references to its elements valid, so a nested send does not
    // disturb the message being delivered.
    m_Queue.push_back(message);
    if (m_Listeners.depth() > 0)
        return;
    m_Listeners.beginIteration();
    // Ends the pass even when a listener throws; otherwise the depth would stay above zero and
    // later sends would only queue.
    struct EndPass {
        MessageSender* self;
        ~EndPass()
        {
            self->m_Listeners.endIteration();
            self->m_RemovedDuringPass.clear();
        }
    } endPass{this};
    while (!m_Queue.empty()) {
        // Listeners see the front copy; it stays in place until every listener had it.
        const Message& current = m_Queue.front();
        const std::vector<iMessageListener*>& items = m_Listeners.items();
        for (size_t i = 0; i < items.size(); ++i) {
            iMessageListener* listener = items[i];
            if (!listener)
                continue;
            if (!m_RemovedDuringPass.empty() && std::find(m_RemovedDuringPass.begin(), m_RemovedDuringPass.end(),
                                                          listener) != m_RemovedDuringPass.end())
                continue;
            listener->onMessage(current);
        }
        m_Queue.pop_front();
    }
}

void MessageSender::addListener(iMessageListener* listener)
{
    if (!listener)
        return;
    m_Listeners.add(listener);
}

void MessageSender::removeListener(iMessageListener* listener)
{
    if (!listener)
        return;
    // A listener removed and added again within one pass stays skipped until that pass ends.
    if (m_Listeners.depth() > 0)
        m_RemovedDuringPass.push_back(listener);
    m_Listeners.remove(listener);
}

} // namespace VQ2
