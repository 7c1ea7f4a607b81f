#pragma once

namespace VQ2 {

class Message;

// A receiver of engine messages. Its destructor takes it out of every message sender, so a
// listener destroyed while a message is being delivered is not called again.
class iMessageListener {
public:
    virtual ~iMessageListener();
    virtual void onMessage(const Message& message) = 0;
};

} // namespace VQ2
