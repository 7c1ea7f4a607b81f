#pragma once

#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <memory>
#include <string>

namespace VQ2 {

class SoundStream;

// The resource kind "Stream": describes a piece of music (a plain file in the data folder) with
// its own volume and pan and an optional sync-points file. Loading only checks the files and
// reads the sync points; the sound manager opens and plays the stream.
class ResourceStream : public ResourceObject {
public:
    ResourceStream() = default;
    ~ResourceStream() override = default;

    void readProperties(PropertyNode* node) override;
    void readTable(const LuaVar& table) override;
    void load(ResourceManager* manager) override;
    std::shared_ptr<BaseObject> getObject() override;
    void unload() override;
    std::string describe() const override;

    std::shared_ptr<SoundStream> getStream() const { return m_Stream; }
    const std::string& getSyncPointsFile() const { return m_SyncPointsFile; }
    float getVolume() const { return m_Volume; }
    float getPanning() const { return m_Panning; }
    // The name the resource is filed under (the node's name, or the table's "id"); the stream
    // carries it.
    const std::string& getName() const { return m_Name; }

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    std::shared_ptr<SoundStream> m_Stream;
    std::string m_SyncPointsFile;
    std::string m_Name;
    float m_Volume = 1.0f;
    float m_Panning = 0.0f;
};

} // namespace VQ2
