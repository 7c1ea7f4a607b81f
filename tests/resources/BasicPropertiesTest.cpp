#include "resources/BasicProperties.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

// Shows how many texts the table holds.
class CountedTable : public BasicProperties {
public:
    size_t textCount() const { return m_Strings.size(); }
};

} // namespace

TEST(StringTable, PlatformFallbackAndEmptyText)
{
    CountedTable table;
    table.setString("GAME_TITLE_WIN", "Title for this platform");
    const std::string& title = table.getString("GAME_TITLE");
    EXPECT_EQ(title, "Title for this platform");
    EXPECT_FALSE(table.hasString("GAME_TITLE"));

    table.setString("GAME_TITLE", "General title");
    EXPECT_EQ(table.getString("GAME_TITLE"), "General title");

    // The reference stays good while the table grows.
    for (int i = 0; i < 1000; ++i)
        table.setString("KEY" + std::to_string(i), "v");
    EXPECT_EQ(title, "Title for this platform");
    EXPECT_EQ(&table.getString("GAME_TITLE_WIN"), &title);
}

TEST(StringTable, LookingUpAMissingKeyChangesNothing)
{
    CountedTable table;
    table.setString("KNOWN", "text");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(table.getString("MISSING" + std::to_string(i % 10)), "");
    EXPECT_FALSE(table.hasString("MISSING0"));
    EXPECT_FALSE(table.hasString("MISSING0_WIN"));
    EXPECT_EQ(table.textCount(), 1u);
    // A key defined later is found, not shadowed by an earlier lookup.
    table.setString("MISSING0_WIN", "late");
    EXPECT_EQ(table.getString("MISSING0"), "late");
}
