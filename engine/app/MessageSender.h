#pragma once

namespace VQ2 {

// Delivers engine messages to its listeners in registration order.
class MessageSender {
public:
    virtual ~MessageSender() = default;
};

} // namespace VQ2
