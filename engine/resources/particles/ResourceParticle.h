#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <memory>

namespace VQ2 {

class ParticleLibrary;

// The resource kind "Particle": a particle library (a ".pyro" effect file) loaded as part of a
// resource section, with the application's particle manager.
class ResourceParticle : public ResourceObject {
public:
    ResourceParticle() = default;
    ~ResourceParticle() override;

    // A new library replaces the previous one. A plain file that does not exist gives error 3;
    // a file that cannot be read or that the particle layer refuses, or no particle manager,
    // gives error 0. The resource always ends loaded.
    void load(ResourceManager* manager) override;
    std::shared_ptr<BaseObject> getObject() override;
    void unload() override;

    const std::shared_ptr<ParticleLibrary>& getLibrary() const { return m_Library; }

    // The Lua class "ResourceParticle", base "ResourceObject".
    static void registerLuaClass(LuaState* state);

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState*) { return std::make_shared<_Factory>(); }
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    std::shared_ptr<ParticleLibrary> m_Library;
};

} // namespace VQ2
