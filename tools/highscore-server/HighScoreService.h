#pragma once
// What the stand-in service answers to one request: the online lists of the games, pages of
// them, a player's place, and submissions checked with the check value the game computes.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VQ2Tools {

class HighScoreService {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    // Submissions must carry the check value made with this key.
    explicit HighScoreService(const std::string& key);

    // Puts count entries ("Seed 0" with the best score, ...) into the list of the game.
    void seed(const std::string& game, int count);
    // The answer to a query string ("game=...&action=..."); safe from any thread.
    Reply answer(const std::string& query);

    // A query string's parameters, percent-escapes decoded; a repeated name keeps its last value.
    static std::map<std::string, std::string> parseQuery(const std::string& query);

private:
    struct Entry {
        std::string name;
        int32_t uid;
        int64_t score;
    };

    Reply range(const std::vector<Entry>& list, const std::map<std::string, std::string>& query) const;
    Reply info(const std::vector<Entry>& list, const std::map<std::string, std::string>& query) const;
    Reply submit(std::vector<Entry>& list, const std::string& game, const std::map<std::string, std::string>& query);

    std::string m_Key;
    std::mutex m_Mutex;
    // Per game, best first; equal scores keep their order of arrival.
    std::map<std::string, std::vector<Entry>> m_Lists;
};

} // namespace VQ2Tools
