// sound-maker TABLE DATA_FOLDER GROUP [SHARD COUNT]
//
// Makes the game's sounds and music from the input table (music.lua) into the data folder, as
// Ogg Vorbis files, and the resource file that names them by section. GROUP is one of:
//   catalogue            properties/sounds.xml
//   effects              the sound effects
//   pieces               the front end's music
//   locations SHARD N    the music of every location whose number is SHARD modulo N
//   all                  everything
// A file that would come out the same as the one there is left alone.

#include "Catalogue.h"
#include "Effects.h"
#include "Music.h"
#include "OggWriter.h"
#include "Table.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

using namespace SoundMaker;

namespace {

constexpr float kMusicQuality = 0.2f;
constexpr float kEffectQuality = 0.3f;

// Turns the input table into files under one folder. Each sound goes through store, which looks up
// its file by key, encodes it and hands the bytes to write; the catalogue's XML goes to write
// directly.
class Maker {
public:
    Maker(MakerInput input, std::string folder) : m_Input(std::move(input)), m_Folder(std::move(folder))
    {
        // Reads m_Input, not the parameter, which has been moved from by now.
        for (const CatalogueEntry& entry : catalogue(m_Input))
            m_Entries[entry.key] = entry;
    }

    void writeCatalogue()
    {
        // Built from a fresh list rather than m_Entries, since the map would sort the entries by
        // key.
        const std::string xml = resourceFileXml(catalogue(m_Input));
        write("properties/sounds.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    }

    void makeEffects()
    {
        for (const std::string& key : effectKeys())
            store(key, makeEffect(key, m_Input.seed), kEffectQuality);
    }

    void makePieces()
    {
        for (const PieceInput& piece : m_Input.pieces)
            store(piece.key, Composition(spec(piece, false)).loop(), kMusicQuality);
    }

    void makeLocations(size_t shard, size_t count)
    {
        for (size_t i = 0; i < m_Input.locations.size(); ++i) {
            // Locations are numbered from 1. With a count of 3, shard 1 makes 1, 4, 7 and shard 0
            // makes 3, 6, 9, so runs with shards 0 to 2 cover each location once. A count of 0
            // makes nothing and must be tested first, before the modulo.
            if (count == 0 || (i + 1) % count != shard % count)
                continue;
            const PieceInput& place = m_Input.locations[i];
            const std::string NAME = upper(place.key);
            const std::string n = std::to_string(i + 1);
            for (bool terror : {false, true}) {
                // One composition per form serves the loop, stinger, swell and chimes, which keeps
                // them in the same key and scale.
                const Composition music(spec(place, terror));
                const std::string form = terror ? "TERROR" : "STANDARD";
                store("MUSIC_" + form + "_LOOP_" + n, music.loop(), kMusicQuality);
                store("STINGER_" + NAME + (terror ? "_TERRORALT" : "_STANDARD"), music.stinger(), kMusicQuality);
                store("SWELL_" + NAME + "_" + form, music.swell(), kMusicQuality);
                for (int k = 1; k <= 3; ++k) {
                    Audio chime = music.sweetener(k);
                    // The chimes come back unlevelled, and are set with an offset of -2 dB before
                    // encoding.
                    levelEffect(chime, -2.0, false);
                    store("SWEET_" + NAME + "_" + form + "_" + std::to_string(k), chime, kEffectQuality);
                }
            }
        }
    }

    size_t locationCount() const { return m_Input.locations.size(); }

private:
    PieceSpec spec(const PieceInput& piece, bool terror) const
    {
        PieceSpec s;
        s.name = piece.key;
        s.keyPitch = piece.tonic;
        s.tempo = piece.tempo;
        // Mixes the table's seed into each piece, so changing it changes all the music. The shift
        // leaves the low 20 bits to the piece: seeds 5 and 1 give 5 ^ 1048576 = 1048581. Both
        // forms get the same value, and Composition tells them apart.
        s.seed = piece.seed ^ (m_Input.seed << 20);
        s.terror = terror;
        return s;
    }

    void store(const std::string& key, const Audio& audio, float quality)
    {
        const auto it = m_Entries.find(key);
        // The keys built in this class must match the catalogue's exactly. One without an entry
        // ends the run, and files written before it stay.
        if (it == m_Entries.end())
            throw std::runtime_error("no file is named for " + key);
        // The serial comes from the key alone, so an unchanged sound encodes to the same bytes and
        // its file is left as it is. The mask keeps 31 bits, so the int is not negative.
        const int serial = static_cast<int>(hashText(key) & 0x7FFFFFFF);
        write(it->second.file, encodeOgg(audio, quality, serial));
    }

    void write(const std::string& file, const std::vector<uint8_t>& bytes)
    {
        if (!writeIfChanged(m_Folder + "/" + file, bytes))
            throw std::runtime_error("cannot write " + m_Folder + "/" + file);
    }

    MakerInput m_Input;
    std::string m_Folder;
    std::map<std::string, CatalogueEntry> m_Entries;
};

} // namespace

// Returns 0 when the group was made, 1 when making it failed and 2 for wrong arguments.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: sound-maker TABLE DATA_FOLDER catalogue|effects|pieces|all|locations SHARD COUNT\n");
        return 2;
    }
    try {
        // The table is read and checked before the group is looked at, so a faulty table is
        // reported first.
        Maker maker(readInput(argv[1]), argv[2]);
        const std::string group = argv[3];
        if (group == "catalogue") {
            maker.writeCatalogue();
        } else if (group == "effects") {
            maker.makeEffects();
        } else if (group == "pieces") {
            maker.makePieces();
        } else if (group == "locations" && argc >= 6) {
            // Without both numbers the group does not match here and ends in the unknown-group
            // message.
            maker.makeLocations(std::strtoul(argv[4], nullptr, 10), std::strtoul(argv[5], nullptr, 10));
        } else if (group == "all") {
            maker.writeCatalogue();
            maker.makeEffects();
            maker.makePieces();
            // Any number modulo 1 is 0, so shard 0 of 1 takes every location.
            maker.makeLocations(0, 1);
        } else {
            std::fprintf(stderr, "sound-maker: unknown group \"%s\"\n", group.c_str());
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sound-maker: %s\n", error.what());
        return 1;
    }
    return 0;
}
