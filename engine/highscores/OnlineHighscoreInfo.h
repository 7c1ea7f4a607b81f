#pragma once
// The request for the size of the online list and a player's place in it.

#include "highscores/OnlineHighscoreTask.h"

namespace VQ2 {

class OnlineHighscoreInfo : public OnlineHighscoreTask {
public:
    static constexpr int32_t kTimeoutMs = 5000;

    OnlineHighscoreInfo(const std::string& gameName, const std::string& address, const std::string& playerName,
                        int32_t uid);

    // Meaningful once the request succeeded; -1 when not given.
    int32_t getCount() const { return m_Info->count.load(); }
    int32_t getPlace() const { return m_Info->place.load(); }

    // Reads a reply body: a document whose root holds the values "count" and, optionally,
    // "place". 0, or -1 when it is not XML or has no "count" (nothing is changed then).
    static int32_t readReply(const std::string& text, int32_t& count, int32_t& place);

private:
    class InfoJob : public Job {
    public:
        InfoJob(const std::string& gameName, const std::string& address, const std::string& playerName, int32_t uid);
        int32_t perform() override;

        std::atomic<int32_t> count{-1};
        std::atomic<int32_t> place{-1};
    };

    explicit OnlineHighscoreInfo(const std::shared_ptr<InfoJob>& job);

    InfoJob* m_Info;
};

} // namespace VQ2
