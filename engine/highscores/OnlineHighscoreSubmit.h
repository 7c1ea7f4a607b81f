#pragma once
// The request that submits a score to the online list, with its check value; its reply is not
// read.

#include "highscores/OnlineHighscoreTask.h"

namespace VQ2 {

class HighScoreEntry;

class OnlineHighscoreSubmit : public OnlineHighscoreTask {
public:
    static constexpr int32_t kTimeoutMs = 5000;

    // The check value is made from the entry's name and score, the game name and the key
    // (submitCheckValue).
    OnlineHighscoreSubmit(const std::string& gameName, const std::string& address, HighScoreEntry& entry,
                          const std::string& key);

private:
    class SubmitJob : public Job {
    public:
        SubmitJob(const std::string& gameName, const std::string& address, HighScoreEntry& entry,
                  const std::string& key);
        int32_t perform() override;
    };
};

} // namespace VQ2
