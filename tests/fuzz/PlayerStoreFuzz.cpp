// The player store's files, both enciphered: the player list (players.plrs.!) and a player's
// own file (<name>.plr.!). The first byte chooses which of the two the rest of the input is (even:
// the list, odd: the player's file; it is enciphered as the store keeps it); the other is a file
// of the store's own. What is read is saved so that it reads back the same.

#include "FuzzApplication.h"
#include "FuzzTarget.h"

#include "core/Decipher.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "highscores/AbstractPlayer.h"
#include "highscores/PlayerManager.h"
#include "script/ObjectFactory.h"

#include <cstring>

namespace {

const char* const kVersion = "1.0";
// The first byte of an input, by its lowest bit.
constexpr char kList = 0, kPlayerFile = 1;

// A profile as a game derives it: a level kept in the list and a diary in its own player file.
class Player : public VQ2::AbstractPlayer {
public:
    void readFromProperties(VQ2::PropertyNode* node) override
    {
        AbstractPlayer::readFromProperties(node);
        if (node && node->hasProperty("level"))
            level = VQ2::propertyToInt(node->getPropertyRef("level"));
    }
    void writeToProperties(VQ2::PropertyNode& node) override
    {
        AbstractPlayer::writeToProperties(node);
        node.setTypeName("Player");
        node.addValue(new VQ2::PropertyValue("level", level, true));
    }
    void readPlayerData(VQ2::PropertyNode& node) override { diary = node.getString("diary"); }
    void writePlayerData(VQ2::PropertyNode& node) override
    {
        if (!diary.empty())
            node.addValue(new VQ2::PropertyValue("diary", diary));
    }

    int level = 0;
    std::string diary;

    class _Factory : public VQ2::SharedFactory {
    public:
        void registerLuaClass(VQ2::LuaState*) override {}
        std::shared_ptr<VQ2::BaseObject> createFromTable(const VQ2::LuaVar&) override
        {
            return std::make_shared<Player>();
        }
        std::shared_ptr<VQ2::BaseObject> createFromNode(VQ2::AbstractProperty* property) override
        {
            auto made = std::make_shared<Player>();
            made->readFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
            return made;
        }
    };
};

// The files as the store writes them, in plain text: the list of "Ann" (current) and "Bo", and
// Ann's file.
std::string writtenList()
{
    VQ2::PlayerManager manager(kVersion);
    for (const char* name : {"Ann", "Bo"}) {
        auto player = std::make_shared<Player>();
        player->setName(VQ2::UTF8String(name));
        player->level = 3;
        manager.addPlayer(player);
    }
    VQ2::PropertyStore store;
    manager.writeList(*store.addNode("players", "Players"));
    return store.toXml();
}

std::string writtenPlayerFile()
{
    VQ2::PropertyStore store;
    store.addValue(new VQ2::PropertyValue("version", kVersion));
    store.addNode("player", "AbstractPlayer")->addValue(new VQ2::PropertyValue("diary", "Went <east> & back"));
    return store.toXml();
}

void writeEnciphered(const std::string& path, std::string bytes)
{
    VQ2::cipherBuffer(&bytes[0], static_cast<int64_t>(bytes.size()));
    VQ2Fuzz::writeFile(path, bytes);
}

struct Seen {
    std::vector<std::string> names;
    std::vector<int> levels;
    std::string current;
    std::string diary;
    bool operator==(const Seen& other) const
    {
        return names == other.names && levels == other.levels && current == other.current && diary == other.diary;
    }
};

Seen seen(const VQ2::PlayerManager& manager)
{
    Seen out;
    for (const auto& player : manager.getPlayers()) {
        out.names.push_back(player->getName().bytes());
        const auto* own = dynamic_cast<const Player*>(player.get());
        out.levels.push_back(own ? own->level : -1);
    }
    if (const auto& current = manager.getCurrentPlayer()) {
        out.current = current->getName().bytes();
        const auto* own = dynamic_cast<const Player*>(current.get());
        out.diary = own ? own->diary : std::string();
    }
    return out;
}

// Reads the two files, saves what was read and reads it again: that reads in full, so nothing
// more is kept beside it.
void readSaveAndReadBack(const std::string& folder)
{
    VQ2::PlayerManager first(kVersion);
    first.load();
    const Seen read = seen(first);
    if (read.names.empty())
        return;
    first.save();
    const int kept = VQ2Fuzz::countSetAsideFiles(folder);
    VQ2::PlayerManager second(kVersion);
    second.load();
    VQ2Fuzz::check(seen(second) == read, "the players saved read back as they were read");
    VQ2Fuzz::check(VQ2Fuzz::countSetAsideFiles(folder) == kept, "what the store saved reads in full");
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    return {
        {"list", kList + writtenList()},
        {"player-file", kPlayerFile + writtenPlayerFile()},
        {"list-by-hand",
         kList + std::string("<root><Players id='players'><String id='version'>1.0</String>"
                             "<String id='currentplayer'>Bo</String><Vector id='playernames'>"
                             "<Player><String id='name'>Ann</String><Integer id='level'>2</Integer></Player>"
                             "<Player><String id='name'>Bo</String></Player><Other/></Vector></Players></root>")},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    if (size < 1)
        return 0;
    VQ2Fuzz::FuzzApplication& application = VQ2Fuzz::FuzzApplication::get();
    static const std::string folder = [&application] {
        application.getObjectFactory()->registerSharedFactory("Player", std::make_shared<Player::_Factory>());
        return getSavedDataDir() + "/players";
    }();
    static const std::string list = writtenList(), playerFile = writtenPlayerFile();

    // Each input starts from an empty folder: no backups of earlier inputs.
    deleteDirectoryTree(folder);
    createDirectories(folder, 0700);
    const bool isList = (data[0] & 1) == kList;
    const std::string input = VQ2Fuzz::text(data + 1, size - 1);
    writeEnciphered(folder + "/players.plrs.!", isList ? input : list);
    writeEnciphered(folder + "/Ann.plr.!", isList ? playerFile : input);
    readSaveAndReadBack(folder);
    // The players' Lua peers go now: an input that leaves memory behind costs a leak search.
    application.getLuaState()->collectGarbage();
    return 0;
}
