#pragma once
// The request for a page of the online list: up to ten entries from a first place on.

#include "highscores/HighScoreEntry.h"
#include "highscores/OnlineHighscoreTask.h"

#include <map>

namespace VQ2 {

class SharedFactory;

class OnlineHighscoreRange : public OnlineHighscoreTask {
public:
    using Results = std::map<int32_t, HighScoreEntryPtr>;

    // The factory makes the entries on the worker thread: its creation from a node must touch
    // no Lua state (HighScoreEntry::_Factory does not).
    OnlineHighscoreRange(const std::string& gameName, const std::string& address, int32_t start, int32_t timeoutMs,
                         const std::shared_ptr<SharedFactory>& factory);

    int32_t getStart() const { return m_Range->start; }
    // The entries by place, each with its place set; meaningful once the request succeeded.
    Results getResults() const;

    // Reads a reply body: its "highscores" element, one child element per entry from the place
    // start on. 0, or -1 when the body is not such a document or an entry cannot be made (the
    // entries before it are kept).
    static int32_t readReply(const std::string& text, int32_t start, SharedFactory& factory, Results& results);

private:
    class RangeJob : public Job {
    public:
        RangeJob(const std::string& gameName, const std::string& address, int32_t start, int32_t timeoutMs,
                 const std::shared_ptr<SharedFactory>& factory);
        int32_t perform() override;

        const int32_t start;
        const std::shared_ptr<SharedFactory> factory;
        Results results;
    };

    explicit OnlineHighscoreRange(const std::shared_ptr<RangeJob>& job);

    RangeJob* m_Range;
};

} // namespace VQ2
