// The stored player profile: a player list's XML, each node read as the game's profile. Whatever
// the node holds, the profile keeps its shape (16 locations, ten result slots of each kind, at
// most ten trophy flags of each kind), and what it writes reads back the same.

#include "FuzzTarget.h"

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "profile/FarwanderPlayer.h"

namespace {

// Every stored field as text.
std::string fields(FarwanderPlayer& player)
{
    VQ2::PropertyStore store;
    player.writeToProperties(*store.addNode("p", "Player"));
    return store.toXml();
}

bool wellShaped(const FarwanderPlayer& p)
{
    return p.m_locations.size() == FarwanderPlayer::kLocationCount &&
           p.m_flashbackHighScores.size() == FarwanderPlayer::kFlashbackSlots &&
           p.m_flashbackHighScoresTimes.size() == FarwanderPlayer::kFlashbackSlots &&
           p.m_flashbackHighestItemCount.size() == FarwanderPlayer::kFlashbackSlots &&
           p.m_flashbackHighestPortalsTraversed.size() == FarwanderPlayer::kFlashbackSlots &&
           p.m_seenTrophyInGame.size() <= FarwanderPlayer::kTrophyCount &&
           p.m_seenTrophyInGallery.size() <= FarwanderPlayer::kTrophyCount;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    FarwanderPlayer fresh(VQ2::UTF8String("Ada"));
    FarwanderPlayer played(VQ2::UTF8String("Max & <Zo\xC3\xAB>"));
    played.m_curStage = 3;
    played.logLocation(4);
    played.m_locations[3].m_curItemsAssigned.push_back(VQ2::UTF8String("cup"));
    played.m_locations[3].m_powerupOne = 0.5f;
    played.m_flashbackRunPortals = 4;
    played.addFlashbackScore(12000045, 45, 12);
    return {{"new", fields(fresh)}, {"played", fields(played)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VQ2::PropertyStore store;
    if (!store.parse(VQ2Fuzz::text(data, size)))
        return 0;
    for (const VQ2::PropertyPtr& entry : store.children()) {
        auto* node = dynamic_cast<VQ2::PropertyNode*>(entry.get());
        if (!node)
            continue;
        FarwanderPlayer player;
        player.readFromProperties(node);
        player.readFromProperties(node);
        VQ2Fuzz::check(wellShaped(player), "a read profile keeps its shape");
        const std::string written = fields(player);
        VQ2::PropertyStore again;
        if (!again.parse(written) || !again.getNode("p"))
            continue; // deeper than the writer writes: refused, and said so
        FarwanderPlayer reread;
        reread.readFromProperties(again.getNode("p").get());
        VQ2Fuzz::check(fields(reread) == written, "a written profile reads back the same");
    }
    return 0;
}
