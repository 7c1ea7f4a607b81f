#pragma once

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "core/SmartPtr.h"
#include "core/VQVector.h"

#include <string>
#include <vector>

namespace VQ2 {

class GameNode;
class ObjectFactory;

// Index of the game's declarative data. It loads the data files that the manifest names, hands
// their free-standing entries to the class registry (which is how named values are published),
// resolves every "setup" entry against the setups of all files, and keeps the setups, blueprints,
// dialogs and scenes by name, from which objects are created through the class registry.
class DataManager {
public:
    // The registry may be null: then nothing is handed over and nothing can be created.
    explicit DataManager(ObjectFactory* factory);
    virtual ~DataManager();

    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // Loads every listed file and rebuilds the blueprint, dialog and scene indexes; the setups
    // of a second load are added to those of the first. A file that cannot be read adds nothing.
    virtual void load();

    void addFile(const std::string& name) { m_Files.push_back(name); }
    // Where a file that cannot be read goes, with what its reading said, instead of a warning box
    // of its own (the application ends the game, saying it once); none: the warning box.
    void setUnreadableFileHandler(PropertyStore::UnreadableFileHandler handler)
    {
        m_UnreadableFile = std::move(handler);
    }
    const VQVector<std::string>& getFiles() const { return m_Files; }

    // The entry of that name, when it is a node; null otherwise.
    PropertyNode* getSetup(const std::string& name) const;
    PropertyNode* getBlueprint(const std::string& name) const;
    // A new object of the class the entry's type names, filled from the entry; empty when there
    // is no such entry or the class cannot be made. Each index is searched alone.
    // A blueprint met again inside its own expansion is refused (one log line per object made),
    // and so is one that nests too deep or one past a budget of expansions per object made,
    // so that no data can make the expansion run away.
    SmartPtr<GameNode> createFromBlueprint(const std::string& name);
    static constexpr int kMaxBlueprintNesting = 32;
    static constexpr int kMaxBlueprintExpansions = 10000;
    SmartPtr<GameNode> createDialog(const std::string& name);
    SmartPtr<GameNode> createScene(const std::string& name);

    const PropertyNode& getBlueprints() const { return m_Blueprints; }
    const PropertyNode& getDialogs() const { return m_Dialogs; }
    const PropertyNode& getScenes() const { return m_Scenes; }
    const PropertyNode& getSetups() const { return m_Setups; }

private:
    SmartPtr<GameNode> createFrom(const PropertyNode& index, const std::string& name);
    // Hands an entry to the class registry and lets the made object go at once.
    void publish(const PropertyPtr& entry);
    void publishEntriesOf(const PropertyNode& node);

    VQVector<std::string> m_Files;
    PropertyNode m_Blueprints;
    PropertyNode m_Dialogs;
    PropertyNode m_Scenes;
    PropertyNode m_Setups;
    PropertyVector m_Stores;
    ObjectFactory* m_Factory;
    PropertyStore::UnreadableFileHandler m_UnreadableFile;
    // The expansion under way: the blueprints being made, outermost first, how many were made
    // since the outermost object began, and whether a refusal was logged for it.
    int m_CreateDepth = 0;
    std::vector<std::string> m_Expanding;
    int m_Expansions = 0;
    bool m_RefusalLogged = false;
};

} // namespace VQ2
