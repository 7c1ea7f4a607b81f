// The online high-score service's replies, fed to the readers of the place and page requests as
// the request hands a reply's body on (up to its first zero byte), without a network: a page
// read whole holds one entry per score, at consecutive places from the page's start.

#include "FuzzTarget.h"

#include "highscores/HighScoreEntry.h"
#include "highscores/OnlineHighscoreInfo.h"
#include "highscores/OnlineHighscoreRange.h"

#include <climits>
#include <cstring>

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    return {
        {"info", "<count>1234</count>\n<place>17</place>\n"},
        {"info-without-place", "<?xml version=\"1.0\"?><count>0</count>"},
        {"page", "<highscores>\n<score><name>Ann &amp; Bo</name><score>9000</score></score>\n"
                 "<score><uid>3</uid><name>Zo\xC3\xAB</name><score>-1</score></score>\n</highscores>\n"},
        {"empty-page", "<highscores></highscores>"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    const auto* text = reinterpret_cast<const char*>(data);
    const std::string reply(text, strnlen(text, size));

    int32_t count = -1, place = -1;
    OnlineHighscoreInfo::readReply(reply, count, place);

    static HighScoreEntry::_Factory factory;
    for (int32_t start : {1, INT_MAX - 4}) {
        OnlineHighscoreRange::Results results;
        if (OnlineHighscoreRange::readReply(reply, start, factory, results) != 0)
            continue;
        int64_t expected = start;
        for (const auto& entry : results) {
            VQ2Fuzz::check(entry.first == expected && entry.second && entry.second->getPlace() == entry.first,
                           "a page read holds its entries at consecutive places from its start");
            ++expected;
        }
    }
    return 0;
}
