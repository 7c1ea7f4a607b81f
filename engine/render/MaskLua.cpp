#include "render/Mask.h"
#include "script/LuaVar.h"

namespace VQ2 {

void Mask::readTable(const LuaVar& table)
{
    table.readStringField("file", m_FileName);
    table.readIntField("archive", m_ArchiveMode);
    static const struct {
        const char* key;
        int kind;
    } kFiles[] = {{"alphaMask", kAlphaMask}, {"bitMask", kBitMask}, {"colorLUT", kColorLUT}};
    for (const auto& entry : kFiles) {
        if (table.readStringField(entry.key, m_FileName))
            m_Kind = entry.kind;
    }
    table.readNumberField("hitmaskThreshold", m_HitmaskThreshold);
}

} // namespace VQ2
