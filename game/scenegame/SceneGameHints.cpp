// The riddles of bonus mode: the game scripts' table "ProgressiveHints_<location>" gives, per
// item, its shown name and three hints; the items of the level that have an entry become the
// riddles, in a shuffled order.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"

#include "scenes/FindableItem.h"

void SceneGame::loadProgressiveHints()
{
    const VQ2::LuaVar table = SceneScript::global("ProgressiveHints_" + locationName(m_locationNumber));
    // A location without a table has no riddles.
    const int count = table.isTable() ? table.length() : 0;
    for (int i = 1; i <= count; ++i) {
        const VQ2::LuaVar entry = table.get(i);
        if (!entry.isTable())
            continue;
        const VQ2::UTF8String name(SceneScript::toText(SceneScript::field(entry, "image_singular_name")));
        FindableItem* item = findItemByDisplayName(name);
        if (!item)
            continue;
        AttributeRecord record;
        record.text = name;
        for (const char* hint : {"hint1", "hint2", "hint3"})
            record.hints.push_back(VQ2::UTF8String(SceneScript::toText(SceneScript::field(entry, hint))));
        record.item = item;
        m_attributes.push_back(record);
    }
    SceneScript::shuffle(m_attributes);
}
