/*
 * Loads the data files in passes and afterwards builds game objects from the entries indexed by
 * name. load takes all stores through one pass at a time, because setups must be collected from
 * every file before applySetup can resolve references to them; only then are the properties'
 * entries published and the other indexes filled. Creation goes through createFrom, which can be
 * entered again while a factory runs, when an object holds blueprints. The depth, the name stack
 * and the counter span those nested calls.
 */
#include "app/DataManager.h"

#include "core/Log.h"
#include "core/PropertyStore.h"
#include "scene/GameNode.h"
#include "script/ObjectFactory.h"

#include <algorithm>

namespace VQ2 {

namespace {

const char* const kSetups = "setups";
const char* const kBlueprints = "blueprints";
const char* const kDialogs = "dialogs";
const char* const kScenes = "scenes";
const char* const kProperties = "properties";

// The data manager whose setups every node's "setup" entry is resolved against.
const DataManager* g_LookupOwner = nullptr;

// "properties" is not among them: load publishes that node with the free-standing entries, and
// publishes its children separately once setups are applied.
bool isIndexSection(const std::string& name)
{
    return name == kSetups || name == kBlueprints || name == kDialogs || name == kScenes;
}

// Each entry of the store's section node, added by name to the index.
void collect(const PropertyStore& store, const char* section, PropertyNode& index)
{
    const std::shared_ptr<PropertyNode> node = store.getNode(section);
    if (!node)
        return;
    for (const PropertyPtr& entry : node->children())
        index.add(entry);
}

} // namespace

DataManager::DataManager(ObjectFactory* factory)
    : m_Blueprints(kBlueprints, "Node"), m_Dialogs(kDialogs, "Node"), m_Scenes(kScenes, "Node"),
      m_Setups(kSetups, "Node"), m_Stores("stores"), m_Factory(factory)
{
}

DataManager::~DataManager()
{
    // The installed lookup captures this manager, so it must not outlive it. If another manager
    // has loaded since, the lookup is that one's and stays.
    if (g_LookupOwner == this) {
        PropertyNode::setSetupLookup(PropertyNode::SetupLookup());
        g_LookupOwner = nullptr;
    }
}

void DataManager::publish(const PropertyPtr& entry)
{
    if (!m_Factory || !entry)
        return;
    // Values are handed over too: the basic-properties factory records them by name.
    m_Factory->createFromNodeByName(entry->getTypeName(), entry.get());
}

void DataManager::publishEntriesOf(const PropertyNode& node)
{
    // A copy: a factory may change the node it reads.
    const VQVector<PropertyPtr> entries = node.children();
    for (const PropertyPtr& entry : entries)
        publish(entry);
}

void DataManager::load()
{
    m_Stores.clear();
    m_Blueprints.clear();
    m_Dialogs.clear();
    m_Scenes.clear();

    std::vector<std::shared_ptr<PropertyStore>> stores;
    for (const std::string& name : m_Files) {
        auto store = std::make_shared<PropertyStore>(name);
        // Texts of the data files keep their spaces and line breaks.
        store->setCondenseWhiteSpace(false);
        store->loadAll(m_UnreadableFile);
        m_Stores.add(store);
        stores.push_back(store);
    }

    if (m_Factory) {
        for (const auto& store : stores) {
            const VQVector<PropertyPtr> entries = store->children();
            for (const PropertyPtr& entry : entries)
                if (entry && !isIndexSection(entry->getName()))
                    publish(entry);
        }
    }

    // Setups of every file first, so that an entry may inherit from a setup of a later file.
    for (const auto& store : stores) {
        const std::shared_ptr<PropertyNode> setups = store->getNode(kSetups);
        if (!setups)
            continue;
        publishEntriesOf(*setups);
        for (const PropertyPtr& entry : setups->children())
            m_Setups.add(entry);
    }

    PropertyNode::setSetupLookup([this](const std::string& name) -> std::shared_ptr<PropertyNode> {
        const std::shared_ptr<PropertyNode> setup = m_Setups.getNode(name);
        return setup;
    });
    g_LookupOwner = this;
    // Needs the lookup installed above and the setups of every store; the later passes read the
    // stores as this leaves them.
    for (const auto& store : stores)
        store->applySetup();

    if (m_Factory) {
        for (const auto& store : stores)
            if (const std::shared_ptr<PropertyNode> properties = store->getNode(kProperties))
                publishEntriesOf(*properties);
    }

    for (const auto& store : stores) {
        collect(*store, kBlueprints, m_Blueprints);
        collect(*store, kDialogs, m_Dialogs);
        collect(*store, kScenes, m_Scenes);
    }
    m_Stores.clear();
}

PropertyNode* DataManager::getSetup(const std::string& name) const
{
    return m_Setups.getNode(name).get();
}

PropertyNode* DataManager::getBlueprint(const std::string& name) const
{
    return m_Blueprints.getNode(name).get();
}

SmartPtr<GameNode> DataManager::createFrom(const PropertyNode& index, const std::string& name)
{
    // Holding the node here keeps it alive while the factory runs, even if the index lets it go.
    const std::shared_ptr<PropertyNode> node = index.getNode(name);
    if (!node || !m_Factory)
        return SmartPtr<GameNode>();
    // Depth 0 marks the outermost object, so the budget and the single log line start afresh for
    // it and are shared by the blueprints made inside it.
    if (m_CreateDepth == 0) {
        m_Expansions = 0;
        m_RefusalLogged = false;
    }
    ++m_CreateDepth;
    SmartPtr<GameNode> object = m_Factory->createFromNode(node.get());
    --m_CreateDepth;
    return object;
}

SmartPtr<GameNode> DataManager::createFromBlueprint(const std::string& name)
{
    // Example: A holds B and B holds A. Making A puts A, then B on the stack; the inner A is found
    // there and comes back empty, which ends the recursion. Of names nested without repeats, 32
    // may be open at once and the 33rd is refused.
    const char* refusal = nullptr;
    if (std::find(m_Expanding.begin(), m_Expanding.end(), name) != m_Expanding.end())
        refusal = "it is met again inside its own expansion";
    else if (static_cast<int>(m_Expanding.size()) >= kMaxBlueprintNesting)
        refusal = "blueprints nest too deep";
    else if (m_CreateDepth > 0 && m_Expansions >= kMaxBlueprintExpansions)
        refusal = "the object would hold too many blueprints";
    if (refusal) {
        if (!m_RefusalLogged)
            logFormat("Blueprint '%s' refused: %s\n", name.c_str(), refusal);
        m_RefusalLogged = true;
        return SmartPtr<GameNode>();
    }
    // An outermost blueprint is not counted, since createFrom is about to set the counter to 0.
    // The check above skips depth 0 as well, because the counter may still hold the previous
    // object's total.
    if (m_CreateDepth > 0)
        ++m_Expansions;
    m_Expanding.push_back(name);
    SmartPtr<GameNode> object = createFrom(m_Blueprints, name);
    m_Expanding.pop_back();
    return object;
}

SmartPtr<GameNode> DataManager::createDialog(const std::string& name)
{
    return createFrom(m_Dialogs, name);
}

SmartPtr<GameNode> DataManager::createScene(const std::string& name)
{
    return createFrom(m_Scenes, name);
}

} // namespace VQ2
