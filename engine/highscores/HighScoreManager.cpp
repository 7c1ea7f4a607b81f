#include "highscores/HighScoreManager.h"

#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "core/Rand.h"
#include "highscores/StoredFiles.h"

#include <random>

namespace VQ2 {

namespace {

// From the engine's generator when there is one; a number the service can tell apart in any case.
int32_t newInstallationNumber()
{
    if (const std::shared_ptr<Random> random = getRandom())
        return random->randomInt(0, 0x7FFFFFFF);
    std::random_device device;
    return static_cast<int32_t>(device() % 0x7FFFFFFFu);
}

} // namespace

HighScoreManager::HighScoreManager(const std::string& gameName, const std::string& version)
    : m_Version(version), m_GameName(gameName), m_Uid(newInstallationNumber())
{
}

HighScoreManager::~HighScoreManager() = default;

std::string HighScoreManager::getScoresFilePath() const
{
    return userDataFolder("players") + "/scores.xml";
}

HighScoreTablePtr HighScoreManager::getTable(const std::string& name) const
{
    auto found = m_Tables.find(name);
    return found == m_Tables.end() ? HighScoreTablePtr() : found->second;
}

void HighScoreManager::load()
{
    PropertyStore store;
    prepareStore(store, getScoresFilePath(), m_Encrypted);
    if (!loadStoredFile(store))
        return;
    const std::shared_ptr<PropertyNode> tables = store.getNode("highscoretables");
    bool aside = false;
    if (hasVersion(store, tables.get(), m_Version, &aside))
        readTables(*tables);
    else if (!aside)
        return; // nothing overwrites a file that could not be moved out of the way
    save();
}

void HighScoreManager::save()
{
    PropertyStore store;
    prepareStore(store, getScoresFilePath(), m_Encrypted);
    writeTables(*store.addNode("highscoretables", "HighScoreTables"));
    store.save();
}

void HighScoreManager::readTables(PropertyNode& node)
{
    m_Version = node.hasProperty("version") ? node.getString("version") : std::string("0.0");
    if (node.hasProperty("uid"))
        m_Uid = propertyToInt(node.getPropertyRef("uid"));
    const std::shared_ptr<PropertyVector> stored = node.getVector("scoretables");
    if (!stored)
        return;
    for (int32_t i = 0; i < stored->size(); ++i) {
        const std::shared_ptr<PropertyNode> element = stored->getNodeAt(i);
        if (!element)
            continue;
        HighScoreTablePtr table = HighScoreTable::load(*element);
        table->lastScore = -1;
        m_Tables[element->getName()] = table;
    }
}

void HighScoreManager::writeTables(PropertyNode& node)
{
    node.addValue(new PropertyValue("version", m_Version, true));
    node.addValue(new PropertyValue("uid", m_Uid, true));
    const std::shared_ptr<PropertyVector> stored = node.addVector("scoretables");
    for (const auto& entry : m_Tables)
        if (entry.second)
            entry.second->save(*stored->addNode(entry.first, "ScoreTable"));
}

} // namespace VQ2
