// The game's scene objects read from a location's or the map's property file: every node of the
// text is read as a findable item, a parallax layer, a portal cover and each of the three buttons,
// and hit-tested. Whatever the node holds, an item has one of its seven kinds with its kind's
// threshold and a finite alpha, a layer has its threshold, and the buttons show a state they know.

#include "FuzzApplication.h"
#include "FuzzTarget.h"

#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "scenes/BonusButton.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"
#include "scenes/PortalButton.h"
#include "scenes/SleeperButton.h"
#include "script/LuaState.h"

#include <cmath>

namespace {

const char* const kSeedText[] = {
    "<R><FindableItem id=\"a\" name=\"CUP\" x=\"10\" y=\"300\" width=\"40\" height=\"50\" alpha=\"50\" "
    "findableItemType=\"animatingcover\" data1=\"sleeper3\" difficulty=\"#10\" nameID=\"ITEM_CUP\" "
    "pluralID=\"ITEM_CUPS\" groupID=\"GROUP\"/></R>",
    "<R><Parallax id=\"a\" data1=\"120\" reactDistance=\"40\" fadeDistance=\"8\" data2=\"Snow\" transitionID=\"\" "
    "slide=\"false\" target=\"x\" hitmaskthreshold=\"0.2\"/><Portal id=\"b\" data1=\"Candy\"/></R>",
    "<R><SleeperButton id=\"a\" name=\"BTN_CHAR_3\" width=\"80\" height=\"80\"><Vector id=\"children\">"
    "<Sprite name=\"PORTRAIT_BTN\"/><Sprite name=\"BANNER_COMPLETE\"/><Sprite name=\"CHAR_BLINK\"/>"
    "<Button name=\"BTN_FRAME_TOP\"/><Sprite name=\"BONUS_BTN\"/></Vector></SleeperButton>"
    "<BonusButton id=\"b\" name=\"BTN_BONUS_99999999999\"/></R>",
};

void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    VQ2Fuzz::FuzzApplication& app = VQ2Fuzz::FuzzApplication::get();
    if (VQ2::LuaState* lua = app.getLuaState())
        lua->doString("sleepers = {} for i = 1, 16 do sleepers[i] = { name = 'S' .. i, internalName = 's' .. i, "
                      "description = 'D', startLevel = 'Candy' } end");
}

void probe(VQ2::GameNode& node)
{
    for (float x : {0.0f, 5.5f, 20.0f, -3.0f, 1.0e12f})
        node.isInside(x, x);
}

// Reads each node of the store as every kind of object.
void readEachKind(const VQ2::PropertyStore& store)
{
    for (const VQ2::PropertyPtr& entry : store.children()) {
        auto* node = dynamic_cast<VQ2::PropertyNode*>(entry.get());
        if (!node)
            continue;
        {
            VQ2::SmartPtr<FindableItem> item(new FindableItem());
            item->loadFromProperties(node);
            VQ2Fuzz::check(item->m_kind >= FindableItem::kNormal && item->m_kind <= FindableItem::kAmbient,
                           "an item has one of the seven kinds");
            const bool loose = item->m_kind == FindableItem::kPocket || item->m_kind == FindableItem::kAmbient;
            VQ2Fuzz::check(item->getThreshold() ==
                               (loose ? FindableItem::kLooseThreshold : FindableItem::kTightThreshold),
                           "an item's threshold is its kind's");
            VQ2Fuzz::check(std::isfinite(item->getAlpha()), "an item's alpha is a number");
            probe(*item);
            VQ2::SmartPtr<FindableItem> copy(new FindableItem(*item));
            VQ2Fuzz::check(copy->m_isCopy && copy->m_kind == item->m_kind, "a copy is a copy of the item");
            probe(*copy);
        }
        {
            VQ2::SmartPtr<Parallax> layer(new Parallax());
            layer->loadFromProperties(node);
            VQ2Fuzz::check(layer->getThreshold() == Parallax::kThreshold, "a layer has its threshold");
            probe(*layer);
            VQ2::SmartPtr<Portal> portal(new Portal());
            portal->loadFromProperties(node);
            probe(*portal);
        }
        {
            VQ2::SmartPtr<SleeperButton> sleeper(new SleeperButton());
            sleeper->loadFromProperties(node);
            const int s = sleeper->m_state;
            VQ2Fuzz::check(s == 0 || s == 2 || s == 3 || s == 5 || s == 6 || s == 7, "a sleeper shows a known state");
            probe(*sleeper);
            VQ2::SmartPtr<BonusButton> bonus(new BonusButton());
            bonus->loadFromProperties(node);
            bonus->handleEvent("buttonComplete", nullptr);
            probe(*bonus);
            VQ2::SmartPtr<PortalButton> monocle(new PortalButton());
            monocle->loadFromProperties(node);
            VQ2Fuzz::check(!monocle->isEnabled(), "without a profile there is no monocle to spend");
            probe(*monocle);
        }
    }
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    Seeds seeds;
    int i = 0;
    for (const char* text : kSeedText)
        seeds.push_back({"objects" + std::to_string(i++), text});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepare();
    VQ2::PropertyStore store;
    if (!store.parse(VQ2Fuzz::text(data, size)))
        return 0;
    readEachKind(store);
    // The objects' Lua peers go now: an input that leaves memory behind costs a leak search.
    if (VQ2::LuaState* lua = VQ2Fuzz::FuzzApplication::get().getLuaState())
        lua->collectGarbage();
    return 0;
}
