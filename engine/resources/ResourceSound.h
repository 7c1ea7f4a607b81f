#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <memory>

namespace VQ2 {

class Sound;

// The resource kind "Sound": a sound effect read from a data file, with the keys "volume",
// "panning" and "pitch" as the sound's own factors.
class ResourceSound : public ResourceObject {
public:
    ResourceSound() = default;
    ~ResourceSound() override = default;

    void readProperties(PropertyNode* node) override;
    void readTable(const LuaVar& table) override;
    // A new sound replaces the previous one. A file that cannot be read gives error 3, one the
    // sound layer cannot decode error 0. While sound is not running the sound stays empty.
    void load(ResourceManager* manager) override;
    std::shared_ptr<BaseObject> getObject() override;
    void unload() override;
    std::string describe() const override;

    std::shared_ptr<Sound> getSound() const { return m_Sound; }
    float getVolume() const { return m_Volume; }
    float getPanning() const { return m_Panning; }
    float getPitch() const { return m_Pitch; }

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    std::shared_ptr<Sound> m_Sound;
    float m_Volume = 1.0f;
    float m_Panning = 1.0f;
    float m_Pitch = 1.0f;
};

} // namespace VQ2
