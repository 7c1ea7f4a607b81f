/*
 * Checks how a URL is split, given parameters and written back, and then the keyed hash and the
 * check value used for score submissions. The URL tests compare whole strings, so the order of
 * parameters and the case of the hex digits matter. The hash is held to fixed vectors, while the
 * check value is tested only for its form, its repeatability and its response to each input.
 */
#include "highscores/URL.h"
#include "highscores/SubmitCheck.h"

#include <gtest/gtest.h>

#include <set>

using namespace VQ2;

namespace {

TEST(URLTest, ParsingSplitsSchemeHostAndPath)
{
    struct Case {
        const char* address;
        const char* scheme;
        const char* host;
        const char* path;
        const char* written;
    };
    const Case cases[] = {
        {"http://scores.example.org/games/list.php", "http://", "scores.example.org", "games/list.php",
         "http://scores.example.org/games/list.php"},
        {"scores.example.org/list", "", "scores.example.org", "list", "http://scores.example.org/list"},
        {"http:///host/path", "http:///", "host", "path", "http:///host/path"},
        {"https://host:8080/a?x=1", "https://", "host:8080", "a?x=1", "https://host:8080/a?x=1"},
        {"http://host", "http://", "host", "", "http://host/"},
        {"", "", "", "", "http:///"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        URL url;
        url.parse(c.address);
        EXPECT_EQ(url.scheme, c.scheme);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.path, c.path);
        EXPECT_EQ(url.toString(), c.written);
    }
}

TEST(URLTest, ParametersAreEscapedAndKeepTheirOrder)
{
    URL url;
    url.parse("http://scores.example.org/games/list.php");
    url.addParameter("game", "farwander");
    url.addParameter("mode", 0);
    url.addParameter("action", "range");
    EXPECT_EQ(url.toString(), "http://scores.example.org/games/list.php?game=farwander&mode=0&action=range");

    url.addParameter("game", "far wander");
    EXPECT_EQ(url.getQueryString(), "mode=0&action=range&game=far%20wander") << "replaced and moved to the end";
    // A port set here is written between host and path. One that stands in the address stays part
    // of host instead, as "host:8080" does in the parsing test.
    url.port = 81;
    EXPECT_EQ(url.toString(), "http://scores.example.org:81/games/list.php?mode=0&action=range&game=far%20wander");

    const URL copy = url;
    // Numbers pass through the same escaping as text, so the minus sign comes out as %2D.
    url.addParameter("extra", -12);
    EXPECT_EQ(copy.getQueryString(), "mode=0&action=range&game=far%20wander") << "a copy has its own list";
    EXPECT_EQ(url.getQueryString(), "mode=0&action=range&game=far%20wander&extra=%2D12");
}

TEST(URLTest, EscapingKeepsOnlyDigitsLettersUnderscoreAndDot)
{
    // Escaping works on bytes, not characters: the ë is two bytes in UTF-8 and gives two escapes.
    // The byte FF must come out as two digits even where char is signed and holds it as -1.
    const std::pair<const char*, const char*> cases[] = {
        {"Az09_.", "Az09_."}, {"a b&c=d", "a%20b%26c%3Dd"}, {"-~+/?%", "%2D%7E%2B%2F%3F%25"},
        {"Zoë", "Zo%C3%AB"},  {"\x01\xff", "%01%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URL::escape(c.first), c.second) << c.first;
}

TEST(SubmitCheckTest, TheKeyedHashMatchesItsReferenceVectors)
{
    // The reference key 00..0F and the messages 00, 00 01, ... of the hash's definition.
    const uint64_t k0 = 0x0706050403020100ULL;
    // Both key halves are read little-endian, so bytes 08 to 0F become 0x0F0E...08.
    const uint64_t k1 = 0x0F0E0D0C0B0A0908ULL;
    std::string message;
    EXPECT_EQ(sipHash24(k0, k1, message), 0x726fdb47dd0e0e31ULL);
    // Appends the bytes 00 to 0E one by one, as a C string would stop at the first zero. Fifteen
    // bytes are one full 8-byte word and a tail of seven, while the empty message above has no
    // full word.
    for (int i = 0; i < 15; ++i)
        message += static_cast<char>(i);
    EXPECT_EQ(sipHash24(k0, k1, message), 0xa129ca6149be45e5ULL);
}

TEST(SubmitCheckTest, EveryInputChangesTheThreeNumbers)
{
    const std::string base = submitCheckValue("game", "Ann", 100, "key");
    EXPECT_EQ(base, submitCheckValue("game", "Ann", 100, "key"));
    int separators = 0;
    // The value is decimal digits with 'A' between the numbers, so three numbers mean exactly two
    // separators.
    for (const char c : base) {
        EXPECT_TRUE((c >= '0' && c <= '9') || c == 'A') << base;
        separators += c == 'A';
    }
    EXPECT_EQ(separators, 2) << base;
    // A set drops duplicates, so a size of 6 means that no two values agree. The last variant
    // joins to the same "gameAnn" as the base, which shows that the border between game and name
    // counts too.
    const std::set<std::string> variants = {base,
                                            submitCheckValue("game2", "Ann", 100, "key"),
                                            submitCheckValue("game", "Anne", 100, "key"),
                                            submitCheckValue("game", "Ann", 101, "key"),
                                            submitCheckValue("game", "Ann", 100, "key2"),
                                            submitCheckValue("gam", "eAnn", 100, "key")};
    EXPECT_EQ(variants.size(), 6u);
}

} // namespace
