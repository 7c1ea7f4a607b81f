// The local high-score file (scores.xml.!, enciphered: the input is enciphered as the manager
// keeps it): what the manager reads from it, it saves so that it reads back the same.

#include "FuzzApplication.h"
#include "FuzzTarget.h"

#include "core/Decipher.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "highscores/HighScoreEntry.h"
#include "highscores/HighScoreManager.h"
#include "script/ObjectFactory.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

const char* const kVersion = "2.1";

struct Table {
    int32_t maxEntries, uid;
    std::vector<std::tuple<std::string, int64_t, bool>> entries;
    bool operator==(const Table& other) const
    {
        return maxEntries == other.maxEntries && uid == other.uid && entries == other.entries;
    }
};

struct Seen {
    int32_t uid;
    std::map<std::string, Table> tables;
    bool operator==(const Seen& other) const { return uid == other.uid && tables == other.tables; }
};

Seen seen(const VQ2::HighScoreManager& manager)
{
    Seen out{manager.getUid(), {}};
    for (const auto& named : manager.getTables()) {
        Table table{named.second->maxEntries, named.second->uid, {}};
        for (const auto& entry : named.second->entries)
            table.entries.emplace_back(entry->getName().bytes(), entry->getScore(), entry->isPrefilled());
        out.tables[named.first] = table;
    }
    return out;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace VQ2;
    // A file as the manager writes it: two tables, one limited, with a prefilled entry and one
    // whose score passes 32 bits.
    HighScoreManager manager("Fuzz", kVersion);
    auto levels = std::make_shared<HighScoreTable>();
    levels->maxEntries = 3;
    levels->addEntry(std::make_shared<HighScoreEntry>(0, UTF8String("Ann & <Bo>"), 1200));
    levels->addEntry(std::make_shared<HighScoreEntry>(0, UTF8String("Wide"), int64_t(4000) * 1000000 + 59));
    levels->addEntry(std::make_shared<HighScoreEntry>(0, UTF8String("Zo\xC3\xAB"), 300));
    levels->entries.back()->setPrefilled(true);
    manager.getTables()["levels"] = levels;
    manager.getTables()["empty"] = std::make_shared<HighScoreTable>();
    PropertyStore store;
    manager.writeTables(*store.addNode("highscoretables", "HighScoreTables"));
    return {
        {"written", store.toXml()},
        {"online-form", "<root><HighScoreTables id='highscoretables'><String id='version'>2.1</String>"
                        "<Integer id='uid'>77</Integer><Vector id='scoretables'><ScoreTable id='t'>"
                        "<Vector id='entries'><HighScoreEntry><Integer id='uid'>5</Integer>"
                        "<String id='name'>x</String><Integer id='score'>-4</Integer></HighScoreEntry>"
                        "<HighScoreEntry><String id='playername'>y</String></HighScoreEntry></Vector>"
                        "</ScoreTable></Vector></HighScoreTables></root>"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    static const std::string folder = [] {
        VQ2Fuzz::FuzzApplication::get().getObjectFactory()->registerSharedFactory(
            "HighScoreEntry", HighScoreEntry::_Factory::make(nullptr));
        return getSavedDataDir() + "/players";
    }();

    // Each input starts from an empty folder: no backups of earlier inputs.
    deleteDirectoryTree(folder);
    createDirectories(folder, 0700);
    std::string bytes = VQ2Fuzz::text(data, size);
    cipherBuffer(&bytes[0], static_cast<int64_t>(bytes.size()));
    VQ2Fuzz::writeFile(folder + "/scores.xml.!", bytes);

    HighScoreManager first("Fuzz", kVersion);
    first.load();
    const Seen read = seen(first);
    first.save();
    const int kept = VQ2Fuzz::countSetAsideFiles(folder);
    HighScoreManager second("Fuzz", kVersion);
    second.load();
    VQ2Fuzz::check(seen(second) == read, "the tables saved read back as they were read");
    // What the manager saved reads in full: nothing more is kept beside it.
    VQ2Fuzz::check(VQ2Fuzz::countSetAsideFiles(folder) == kept, "what the manager saved reads in full");
    return 0;
}
