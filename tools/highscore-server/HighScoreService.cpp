/*
 * Answers high-score requests from in-memory lists, one per game. A query string is split and
 * decoded into a map, which picks the game's list and the action: a page of entries, a player's
 * place, or a submission. The two reading actions build small XML documents, while a submission
 * changes the list only after its check value matches. One mutex guards all lists, and the readers
 * rely on each list being ordered best first.
 */
#include "HighScoreService.h"

#include "highscores/SubmitCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace VQ2Tools {

namespace {

// Gives -1 for a character that is no hex digit, so decoded() can test both digits before it
// combines them.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the percent sign: "%41" gives 4 * 16 + 1 = 65, the
        // letter A. A cut-off or malformed one such as "%4" or "%zz" stays in the text as it is.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Escapes text for an attribute in double quotes; an apostrophe passes unchanged, so the callers'
// markup must keep using double quotes.
std::string attribute(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The number of the text, or the fallback when it is not one whole number.
int32_t number(const std::map<std::string, std::string>& query, const char* key, int32_t fallback)
{
    auto found = query.find(key);
    if (found == query.end() || found->second.empty())
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(found->second.c_str(), &end, 10);
    return *end == '\0' ? static_cast<int32_t>(value) : fallback;
}

// The 64-bit number of the text, or the fallback when it is not one whole number.
int64_t wideNumber(const std::map<std::string, std::string>& query, const char* key, int64_t fallback)
{
    auto found = query.find(key);
    if (found == query.end() || found->second.empty())
        return fallback;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long long value = std::strtoll(found->second.c_str(), &end, 10);
    return *end == '\0' && errno != ERANGE ? static_cast<int64_t>(value) : fallback;
}

std::string text(const std::map<std::string, std::string>& query, const char* key)
{
    auto found = query.find(key);
    return found == query.end() ? std::string() : found->second;
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace

HighScoreService::HighScoreService(const std::string& key) : m_Key(key) {}

std::map<std::string, std::string> HighScoreService::parseQuery(const std::string& query)
{
    std::map<std::string, std::string> values;
    size_t from = 0;
    while (from <= query.size()) {
        size_t end = query.find('&', from);
        if (end == std::string::npos)
            end = query.size();
        // The text is split before it is decoded, so an escaped "%26" or "%3D" stays part of its
        // name or value. Only the first equals sign separates: "a=b=c" gives "a" the value "b=c".
        const std::string pair = query.substr(from, end - from);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            values[decoded(pair.substr(0, equals))] =
                equals == std::string::npos ? "" : decoded(pair.substr(equals + 1));
        from = end + 1;
    }
    return values;
}

void HighScoreService::seed(const std::string& game, int count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Entry>& list = m_Lists[game];
    // With a count of 3 the scores are 30, 20 and 10 and the uids 1000 to 1002, so the entries
    // arrive best first.
    for (int i = 0; i < count; ++i)
        list.push_back(Entry{"Seed " + std::to_string(i), 1000 + i, (count - i) * 10});
}

HighScoreService::Reply HighScoreService::answer(const std::string& queryText)
{
    const std::map<std::string, std::string> query = parseQuery(queryText);
    const std::string game = text(query, "game");
    const std::string action = text(query, "action");
    // Held until the reply is built, because the handlers work on a reference into m_Lists. They
    // must not lock m_Mutex again, as it is not recursive.
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Entry>& list = m_Lists[game];
    if (action == "range")
        return range(list, query);
    if (action == "info")
        return info(list, query);
    if (action == "nodup")
        return submit(list, game, query);
    return Reply{400, "unknown action"};
}

HighScoreService::Reply HighScoreService::range(const std::vector<Entry>& list,
                                                const std::map<std::string, std::string>& query) const
{
    const int32_t start = std::max(number(query, "start", 0), 0);
    // A page holds 0 to 100 entries, 10 when the request names no count.
    const int32_t count = std::min(std::max(number(query, "count", 10), 0), 100);
    std::string body = std::string(kDeclaration) + "<highscores>\n";
    for (int32_t i = start; i < static_cast<int32_t>(list.size()) && i < start + count; ++i) {
        const Entry& entry = list[static_cast<size_t>(i)];
        body += "<entry uid=\"" + std::to_string(entry.uid) + "\" name=\"" + attribute(entry.name) + "\" score=\"" +
                std::to_string(entry.score) + "\"/>\n";
    }
    return Reply{200, body + "</highscores>\n"};
}

HighScoreService::Reply HighScoreService::info(const std::vector<Entry>& list,
                                               const std::map<std::string, std::string>& query) const
{
    const std::string name = text(query, "name");
    const int32_t uid = number(query, "uid", -1);
    std::string body =
        std::string(kDeclaration) + "<info>\n<Integer id=\"count\" value=\"" + std::to_string(list.size()) + "\"/>\n";
    // The place counts from 0, so the best entry has place 0. A player without an entry gets the
    // count alone.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name && list[i].uid == uid) {
            body += "<Integer id=\"place\" value=\"" + std::to_string(i) + "\"/>\n";
            break;
        }
    }
    return Reply{200, body + "</info>\n"};
}

HighScoreService::Reply HighScoreService::submit(std::vector<Entry>& list, const std::string& game,
                                                 const std::map<std::string, std::string>& query)
{
    const std::string name = text(query, "name");
    const int32_t uid = number(query, "uid", -1);
    const int64_t score = wideNumber(query, "s", 0);
    // The "score" parameter carries the check value; the score itself comes in "s".
    if (name.empty() || text(query, "score") != VQ2::submitCheckValue(game, name, score, m_Key))
        return Reply{403, "check value refused"};
    // No duplicates: one entry per player and installation, its best score.
    auto same = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name && e.uid == uid; });
    if (same != list.end()) {
        // An equal score also keeps the old entry, and with it its earlier place.
        if (same->score >= score)
            return Reply{200, text(query, "noresponse") == "true" ? "" : "kept"};
        list.erase(same);
    }
    // Searched only after the erase, which invalidates iterators. Stopping at the first lower
    // score puts a newcomer behind its equals: 20 goes into 30, 20, 10 at index 2.
    auto place = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.score < score; });
    list.insert(place, Entry{name, uid, score});
    return Reply{200, text(query, "noresponse") == "true" ? "" : "stored"};
}

} // namespace VQ2Tools
