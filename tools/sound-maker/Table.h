#pragma once
// The maker's input table (a Lua file returning a table: `seed`, `pieces`, `locations`).

#include <cstdint>
#include <string>
#include <vector>

namespace SoundMaker {

struct PieceInput {
    std::string key; // the stream's key (front-end pieces) or the location's name
    int tonic = 0;   // pitch class
    double tempo = 100.0;
    uint64_t seed = 1;
};

struct MakerInput {
    uint64_t seed = 1;
    std::vector<PieceInput> pieces;
    std::vector<PieceInput> locations; // in the game's order: location n is entry n - 1
};

// Reads the file; throws std::runtime_error with a message that names the fault.
MakerInput readInput(const std::string& path);
// "C", "C#", "Db" ... "B" to 0..11; -1 for anything else.
int pitchClass(const std::string& name);

} // namespace SoundMaker
