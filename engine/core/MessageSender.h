#pragma once

#include "core/DeferredVector.h"
#include "core/Message.h"

#include <deque>
#include <vector>

namespace VQ2 {

class iMessageListener;

// Delivers engine messages to its listeners in registration order, synchronously. A message
// sent while a delivery runs is queued and delivered in the same pass, after the current one.
class MessageSender {
public:
    MessageSender();
    virtual ~MessageSender();

    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // Queues a copy; when no delivery runs, delivers it and everything queued meanwhile. When an
    // outermost call returns, every listener has seen the message (and may have changed its payload).
    virtual void send(const Message& message);

    // A listener already present is not added twice. During a delivery the change is recorded and
    // applied when the delivery ends; a listener added then hears from the next delivery on.
    void addListener(iMessageListener* listener);
    // A listener removed during a delivery is not called again, not even for the rest of the pass.
    void removeListener(iMessageListener* listener);

    const std::vector<iMessageListener*>& listeners() const { return m_Listeners.items(); }
    size_t queuedCount() const { return m_Queue.size(); }
    bool isDelivering() const { return m_Listeners.depth() > 0; }

    // Takes the listener out of every existing sender (used by listeners' destructors).
    static void forgetEverywhere(iMessageListener* listener);

private:
    DeferredVector<iMessageListener> m_Listeners;
    std::deque<Message> m_Queue;
    // Listeners taken out during the running pass; they are skipped until it ends.
    std::vector<iMessageListener*> m_RemovedDuringPass;
};

} // namespace VQ2
