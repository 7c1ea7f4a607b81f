#pragma once

namespace VQ2 {

// The player list and the current player.
class PlayerManager {
public:
    virtual ~PlayerManager() = default;
};

} // namespace VQ2
