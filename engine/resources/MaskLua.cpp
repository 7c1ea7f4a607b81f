/*
 * Fills a mask from a Lua table and registers its Lua class; the factory creates an empty mask and
 * readTable records file, kind and threshold, with decoding left to load.
 */
#include "resources/Mask.h"
#include "script/LuaVar.h"

namespace VQ2 {

void Mask::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    if (!table.isTable())
        return;
    static const struct {
        const char* key;
        int kind;
    } kFiles[] = {{"alphaMask", kAlphaMask}, {"bitMask", kBitMask}, {"colorLUT", kColorLUT}};
    // Every key is tried, so a table with alphaMask "a.png" and bitMask "b.png" ends with "b.png"
    // and kBitMask.
    for (const auto& entry : kFiles) {
        std::string file;
        if (table.readStringField(entry.key, file)) {
            setFile(file);
            m_Kind = entry.kind;
        }
    }
    float threshold = 0.0f;
    if (table.readNumberField("hitmaskThreshold", threshold))
        setThreshold(threshold);
}

void Mask::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "Mask");
}

void Mask::_Factory::registerLuaClass(LuaState* state)
{
    Mask::registerLuaClass(state);
}

std::shared_ptr<BaseObject> Mask::_Factory::createFromTable(const LuaVar& table)
{
    auto mask = std::make_shared<Mask>();
    mask->readTable(table);
    return mask;
}

} // namespace VQ2
