#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <memory>

namespace VQ2 {

// The script kind of resource ("Script"): names a script file in a section. It is loaded from its
// creation; reading the file is left to whoever looks it up.
class ResourceScript : public ResourceObject {
public:
    ResourceScript();
    ~ResourceScript() override;

    // The base keys, then "reloadable".
    void readProperties(PropertyNode* node) override;
    void readTable(const LuaVar& table) override;
    // Reads nothing.
    void load(ResourceManager* manager) override;
    std::shared_ptr<BaseObject> getObject() override;

    bool isReloadable() const { return m_Reloadable; }

    // The Lua class "ResourceScript", base "ResourceObject".
    static void registerLuaClass(LuaState* state);

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState*) { return std::make_shared<_Factory>(); }
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    bool m_Reloadable = true;
};

} // namespace VQ2
