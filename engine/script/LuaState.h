#pragma once

namespace VQ2 {

// The one Lua interpreter of the application.
class LuaState {
public:
    virtual ~LuaState() = default;
};

} // namespace VQ2
