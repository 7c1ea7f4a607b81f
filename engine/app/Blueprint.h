#pragma once

#include "script/Factory.h"

#include <memory>

namespace VQ2 {

// Stands for the object made from a blueprint of the data manager: an element "Blueprint" whose
// id names a blueprint yields a full copy of it. Has no Lua class.
class Blueprint {
public:
    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState*) override {}
        // Nothing: a Lua table cannot name a blueprint.
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        // The application's data manager creates the blueprint the entry's name names.
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };
};

} // namespace VQ2
