#pragma once
// The twelve levels of the first-look kit: six places, each by day and by night, in two sets of
// six so that no tester sees one place twice; each with the player's point that opens it as a
// player first meets it.

#include <string>
#include <vector>

namespace VQ2Test {

struct KitLevel {
    std::string id;    // "A1" .. "B6": the set and the place in it
    std::string place; // the location
    bool night = false;
    // The player: by day one whose dream starts elsewhere, by night the sleeper whose start
    // level the place is (the completion order of the player-store tool puts it there).
    std::string point;
};

inline std::vector<KitLevel> kitLevels()
{
    const struct {
        const char* place;
        const char* nightPoint;
    } places[] = {{"Snow", "story:Snow:15"},        {"Bugs", "story:Bugs:1"},
                  {"Treasure", "story:Treasure:3"}, {"Junk", "story:Junk:4"},
                  {"Library", "story:Library:10"},  {"Penthouse", "story:Penthouse:11"}};
    std::vector<KitLevel> levels;
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 6; ++i) {
            const bool night = (i + set) % 2 == 1;
            levels.push_back({std::string(set == 0 ? "A" : "B") + std::to_string(i + 1), places[i].place, night,
                              night ? places[i].nightPoint : "story:Cottage:0"});
        }
    return levels;
}

} // namespace VQ2Test
