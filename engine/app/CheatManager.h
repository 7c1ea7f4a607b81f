#pragma once

namespace VQ2 {

// Developer cheat keys.
class CheatManager {
public:
    virtual ~CheatManager() = default;
};

} // namespace VQ2
