/*
 * Fetches one page of the online list and turns it into entries keyed by their place. The worker
 * downloads the text, rewrites its outer element into a form the property parser can hold as a
 * vector, and has the factory make an entry from each child. The finished map is moved into the
 * job under its lock, and getResults copies it out under the same lock.
 */
#include "highscores/OnlineHighscoreRange.h"

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "script/Factory.h"

#include <limits>

namespace VQ2 {

namespace {

// The page size of the service.
constexpr int32_t kPageSize = 10;

std::string replaced(const std::string& text, const std::string& what, const std::string& by)
{
    std::string out;
    size_t from = 0;
    // The search resumes after each match in the source text, so inserted text is never searched
    // again. The searched text must not be empty, or the position would never advance.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += by;
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

OnlineHighscoreRange::RangeJob::RangeJob(const std::string& gameName, const std::string& address, int32_t start,
                                         int32_t timeoutMs, const std::shared_ptr<SharedFactory>& factory)
    : Job(gameName, address, "range", timeoutMs), start(start), factory(factory)
{
    url.addParameter("start", start);
    url.addParameter("count", kPageSize);
}

int32_t OnlineHighscoreRange::RangeJob::perform()
{
    std::string text;
    const int32_t fetched = fetch(text);
    if (fetched != 0)
        return fetched;
    if (!factory)
        return -1;
    Results read;
    const int32_t result = readReply(text, start, *factory, read);
    // Stored only while the request is open: a request given up keeps what it had.
    std::lock_guard<std::mutex> lock(mutex);
    // The map is stored even when readReply failed, so the entries read before the bad one are
    // available.
    if (!done.load())
        results = std::move(read);
    return result;
}

OnlineHighscoreRange::OnlineHighscoreRange(const std::string& gameName, const std::string& address, int32_t start,
                                           int32_t timeoutMs, const std::shared_ptr<SharedFactory>& factory)
    : OnlineHighscoreRange(std::make_shared<RangeJob>(gameName, address, start, timeoutMs, factory))
{
}

OnlineHighscoreRange::OnlineHighscoreRange(const std::shared_ptr<RangeJob>& job)
    : OnlineHighscoreTask(job), m_Range(job.get())
{
}

OnlineHighscoreRange::Results OnlineHighscoreRange::getResults() const
{
    // The lock keeps the copy from overlapping the worker's store. The map is copied, but its
    // entries are shared with the job.
    std::lock_guard<std::mutex> lock(m_Range->mutex);
    return m_Range->results;
}

int32_t OnlineHighscoreRange::readReply(const std::string& text, int32_t start, SharedFactory& factory,
                                        Results& results)
{
    // The opening and closing tags are matched as exact text and become a root holding a vector
    // with the id "scores", which getVector looks up below.
    const std::string document =
        replaced(replaced(text, "<highscores>", "<root><Vector id=\"scores\">\n"), "</highscores>", "</Vector></root>");
    PropertyStore store;
    if (parseReply(document, store) != 0)
        return -1;
    const std::shared_ptr<PropertyVector> scores = store.getVector("scores");
    if (!scores)
        return -1;
    // Counted in 64 bits so that stepping past the largest 32-bit place cannot overflow. A start
    // of 11 with three entries gives places 11, 12 and 13; a start of 2147483647 accepts one entry
    // and fails on a second.
    int64_t place = start;
    for (int32_t i = 0; i < scores->size(); ++i, ++place) {
        const std::shared_ptr<PropertyNode> node = scores->getNodeAt(i);
        if (!node || place > std::numeric_limits<int32_t>::max())
            return -1;
        auto entry = std::dynamic_pointer_cast<HighScoreEntry>(factory.createFromNode(node.get()));
        if (!entry)
            return -1;
        entry->setPlace(static_cast<int32_t>(place));
        results[static_cast<int32_t>(place)] = entry;
    }
    return 0;
}

} // namespace VQ2
