/*
 * Asks the online service how long its list is and where a player stands in it. The constructor
 * puts the name and uid into the address, the worker fetches and parses the reply, and the two
 * numbers reach the getters through atomics in the job. They are stored before the request is
 * marked done, so a caller that sees a successful end also sees them.
 */
#include "highscores/OnlineHighscoreInfo.h"

#include "core/PropertyStore.h"
#include "core/PropertyValue.h"

namespace VQ2 {

OnlineHighscoreInfo::InfoJob::InfoJob(const std::string& gameName, const std::string& address,
                                      const std::string& playerName, int32_t uid)
    : Job(gameName, address, "info", kTimeoutMs)
{
    url.addParameter("name", playerName);
    url.addParameter("uid", uid);
}

int32_t OnlineHighscoreInfo::InfoJob::perform()
{
    std::string text;
    const int32_t fetched = fetch(text);
    if (fetched != 0)
        return fetched;
    // Read into locals first, so a reply that fails to parse leaves the job's values at -1.
    int32_t readCount = -1;
    int32_t readPlace = -1;
    const int32_t result = readReply(text, readCount, readPlace);
    if (result != 0)
        return result;
    // Stored only while the request is open: a request given up keeps what it had.
    std::lock_guard<std::mutex> lock(mutex);
    if (!done.load()) {
        count.store(readCount);
        place.store(readPlace);
    }
    return 0;
}

OnlineHighscoreInfo::OnlineHighscoreInfo(const std::string& gameName, const std::string& address,
                                         const std::string& playerName, int32_t uid)
    : OnlineHighscoreInfo(std::make_shared<InfoJob>(gameName, address, playerName, uid))
{
}

// The base class shares ownership of the job, which keeps this raw pointer valid for the object's
// lifetime.
OnlineHighscoreInfo::OnlineHighscoreInfo(const std::shared_ptr<InfoJob>& job)
    : OnlineHighscoreTask(job), m_Info(job.get())
{
}

int32_t OnlineHighscoreInfo::readReply(const std::string& text, int32_t& count, int32_t& place)
{
    PropertyStore store;
    if (parseReply(text, store) != 0)
        return -1;
    const std::shared_ptr<PropertyValue> readCount = store.getValue("count");
    if (!readCount)
        return -1;
    count = propertyToInt(*readCount);
    // Without a "place" the caller's value stays, here the -1 set in perform.
    if (const std::shared_ptr<PropertyValue> readPlace = store.getValue("place"))
        place = propertyToInt(*readPlace);
    return 0;
}

} // namespace VQ2
