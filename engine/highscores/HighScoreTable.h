#pragma once
// One named table of scores, best first, optionally limited to a number of entries.

#include "core/VQVector.h"
#include "highscores/HighScoreEntry.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class PropertyNode;

// Held by shared pointer; its fields are public, so callers may fill a new table directly.
class HighScoreTable {
public:
    // A table from a "ScoreTable" node: "lastscore", "uid", "maxentries" when present, and the
    // entries of the vector "entries" made by the class registry, in stored order. Elements
    // that lack their name or score, or that the registry cannot make, are left out; leftOut,
    // when given, is then set.
    static std::shared_ptr<HighScoreTable> load(PropertyNode& node, bool* leftOut = nullptr);
    // The untyped "maxentries", "lastscore", "uid" and, with entries, the vector "entries".
    void save(PropertyNode& node);
    // Inserts the entry before the first entry it ranks with or before, cuts a limited table to
    // maxEntries, and answers the position; -1 when a full table refuses it. Either is kept in
    // lastScore.
    int32_t addEntry(const HighScoreEntryPtr& entry);

    VQVector<HighScoreEntryPtr> entries;
    int32_t lastScore = -1;
    // 0 or less: no limit.
    int32_t maxEntries = -1;
    int32_t uid = 0;
};

using HighScoreTablePtr = std::shared_ptr<HighScoreTable>;

} // namespace VQ2
