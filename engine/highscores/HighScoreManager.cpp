#include "highscores/HighScoreManager.h"

#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "core/Rand.h"
#include "highscores/OnlineHighscoreInfo.h"
#include "highscores/OnlineHighscoreRange.h"
#include "highscores/OnlineHighscoreSubmit.h"
#include "highscores/StoredFiles.h"
#include "platform/Platform.h"

#include <algorithm>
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

HighScoreManager::~HighScoreManager()
{
    // The requests still queued are given up; their workers notice within libcurl's next
    // progress check. The manager goes as the program ends: let them end before libcurl does.
    m_Requests.clear();
    OnlineHighscoreTask::waitForWorkers(kShutdownWaitMs);
}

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
    if (!loadStoredFile(store, &m_CopyOwed))
        return;
    const std::shared_ptr<PropertyNode> tables = store.getNode("highscoretables");
    bool aside = false;
    if (hasVersion(store, tables.get(), m_Version, &aside)) {
        // A table or entry left out, or anything the reading passed over, would be gone with the
        // save below: a copy of the file is kept first.
        const bool whole = readTables(*tables);
        PropertyNode rewritten(std::string(), "root");
        writeTables(*rewritten.addNode("highscoretables", "HighScoreTables"));
        if (!whole || !readInFull(store, rewritten))
            m_CopyOwed = !keepDamagedCopy(store);
        // The last score's place belongs to the run that made it.
        for (auto& table : m_Tables)
            if (table.second)
                table.second->lastScore = -1;
    } else if (!aside) {
        m_CopyOwed = true; // nothing overwrites a file that could not be moved out of the way
        return;
    }
    save();
}

bool HighScoreManager::save()
{
    PropertyStore store;
    prepareStore(store, getScoresFilePath(), m_Encrypted);
    writeTables(*store.addNode("highscoretables", "HighScoreTables"));
    return saveStoredFile(store, &m_CopyOwed);
}

bool HighScoreManager::readTables(PropertyNode& node)
{
    m_Version = node.hasProperty("version") ? node.getString("version") : std::string("0.0");
    if (node.hasProperty("uid"))
        m_Uid = propertyToInt(node.getPropertyRef("uid"));
    const std::shared_ptr<PropertyVector> stored = node.getVector("scoretables");
    if (!stored)
        return true;
    bool leftOut = false;
    for (int32_t i = 0; i < stored->size(); ++i) {
        const std::shared_ptr<PropertyNode> element = stored->getNodeAt(i);
        if (!element) {
            leftOut = true;
            continue;
        }
        m_Tables[element->getName()] = HighScoreTable::load(*element, &leftOut);
    }
    return !leftOut;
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

void HighScoreManager::update(int32_t elapsedMs)
{
    if (m_PauseMs > 0) {
        m_PauseMs -= elapsedMs;
        return;
    }
    while (!m_Requests.empty()) {
        const RequestPtr request = m_Requests.front();
        if (request->isDone()) {
            m_Requests.erase(m_Requests.begin());
            if (dynamic_cast<OnlineHighscoreSubmit*>(request.get())) {
                m_PauseMs = kSubmitPauseMs;
                return;
            }
            continue;
        }
        if (!request->isRunning()) {
            request->start();
            // A worker that could not be made ends the request (one that ran already is done).
            if (!request->isRunning() && !request->isDone())
                request->kill();
            return;
        }
        const uint64_t ran = Platform::milliseconds() - request->getStartMs();
        if (ran < static_cast<uint64_t>(std::max(request->getTimeoutMs(), 0)))
            return;
        request->kill();
        m_Requests.erase(m_Requests.begin());
    }
}

std::shared_ptr<OnlineHighscoreInfo> HighScoreManager::requestInfo(const std::string& url,
                                                                   const std::string& playerName, int32_t uid)
{
    auto request = std::make_shared<OnlineHighscoreInfo>(m_GameName, url, playerName, uid);
    m_Requests.push_back(request);
    return request;
}

std::shared_ptr<OnlineHighscoreRange> HighScoreManager::requestRange(const std::string& url, int32_t start,
                                                                     int32_t timeoutMs,
                                                                     const std::shared_ptr<SharedFactory>& factory)
{
    auto request = std::make_shared<OnlineHighscoreRange>(m_GameName, url, start, timeoutMs, factory);
    m_Requests.push_back(request);
    return request;
}

std::shared_ptr<OnlineHighscoreSubmit> HighScoreManager::submitScore(const std::string& url, HighScoreEntry& entry)
{
    auto request = std::make_shared<OnlineHighscoreSubmit>(m_GameName, url, entry, m_SubmitKey);
    m_Requests.push_back(request);
    return request;
}

} // namespace VQ2
