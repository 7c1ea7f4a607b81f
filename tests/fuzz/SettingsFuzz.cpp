// The settings file: what is read is written so that it reads back the same, and every setting
// that reaches the settings table is saved in a form that is read back, as the value that form
// gives (numbers keep six decimals).

#include "FuzzTarget.h"

#include "app/GameSettings.h"
#include "platform/SettingsStore.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

namespace {

VQ2::LuaState& lua()
{
    static VQ2::LuaState state;
    return state;
}

// What reaches the settings table is saved, read back and compared.
void saveAndReadBack(const VQ2::Platform::SettingsValues& values)
{
    using namespace VQ2;
    LuaVar table = lua().newTable();
    readSettingValues(values, table);
    Platform::SettingsValues saved;
    for (auto it = table.begin(); it != table.end(); ++it)
        saved.emplace_back(it.key().toString(), settingToText(it.value()));
    LuaVar again = lua().newTable();
    readSettingValues(Platform::parseSettings(Platform::formatSettings(saved)), again);
    for (const auto& entry : saved)
        VQ2Fuzz::check(settingToText(again.getField(entry.first)) == entry.second,
                       "a saved setting reads back as what was saved");
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    const VQ2::Platform::SettingsValues values = {
        {"fullscreen", "boolean:true"},
        {"usehints", "boolean:false"},
        {"soundvolume", "number:0.500000"},
        {"musicvolume", "number:1e+300"},
        {"name", "string:a=b\nc\\d\re"},
        {"strange=name", "string:"},
        {"other", "text:x"},
    };
    return {
        {"written", VQ2::Platform::formatSettings(values)},
        {"by-hand", "# a comment\nfullscreen=boolean:False\nnocolon\n=novalue\nsoundvolume=number: 0.25\r\n"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    const Platform::SettingsValues values = Platform::parseSettings(VQ2Fuzz::text(data, size));
    VQ2Fuzz::check(Platform::parseSettings(Platform::formatSettings(values)) == values,
                   "the settings file written from what was read reads back the same");
    saveAndReadBack(values);
    // The tables go now: an input that leaves memory behind costs libFuzzer a leak search.
    lua().collectGarbage();
    return 0;
}
