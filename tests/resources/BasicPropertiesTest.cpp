#include "resources/BasicProperties.h"

#include <gtest/gtest.h>

using namespace VQ2;

TEST(StringTable, PlatformFallbackAndEmptyEntries)
{
    BasicProperties table;
    table.setString("GAME_TITLE_WIN", "Title for this platform");
    EXPECT_EQ(table.getString("GAME_TITLE"), "Title for this platform");
    EXPECT_FALSE(table.hasString("GAME_TITLE"));

    table.setString("GAME_TITLE", "General title");
    EXPECT_EQ(table.getString("GAME_TITLE"), "General title");

    const std::string& missing = table.getString("ABC");
    EXPECT_EQ(missing, "");
    EXPECT_TRUE(table.hasString("ABC_WIN"));
    EXPECT_FALSE(table.hasString("ABC"));

    // The reference stays good while the table grows.
    for (int i = 0; i < 1000; ++i)
        table.setString("KEY" + std::to_string(i), "v");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(&table.getString("ABC"), &missing);
}
