/*
 * Fills an image resource from a Lua table, taking the source rectangle and offset either as
 * nested tables or as loose fields, and ends with the same file name rule as reading from a
 * property node. The factory makes a resource for its renderer, reads the table into it and
 * returns it without calling load.
 */
#include "resources/ResourceImage.h"

#include "core/Files.h"
#include "script/LuaVar.h"

namespace VQ2 {

namespace {

// A rectangle in the float form LuaVar::toRect fills.
struct FloatRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

} // namespace

void ResourceImage::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    if (!table.isTable())
        return;
    std::string mask;
    if (table.readStringField("mask", mask))
        m_Mask = normalizeRelativePath(mask);
    table.readBoolField("separateFrames", m_SeparateFrames);
    bool flag = false;
    if (table.readBoolField("padding", flag))
        m_Padding = flag ? 1 : 0;
    // A column count alone means a single full row; the frame count read next may override it.
    if (table.readIntField("columnCount", m_ColumnCount))
        m_FrameCount = m_ColumnCount;
    const bool frameCountGiven = table.readIntField("frameCount", m_FrameCount);
    int rows = 0;
    // A row count below 1 describes nothing and is ignored.
    if (table.readIntField("rowCount", rows) && rows >= 1) {
        // 7 frames in 2 rows give (7 + 1) / 2 = 4 columns; without a frame count, 3 columns and 2
        // rows give 6 frames.
        if (frameCountGiven)
            m_ColumnCount = (m_FrameCount + rows - 1) / rows;
        else
            m_FrameCount = rows * m_ColumnCount;
    }
    if (table.readBoolField("useAlphaChannel", flag))
        m_UseAlphaChannel = flag ? 1 : 0;
    const LuaVar sourceRect = table.getField("sourceRect");
    if (sourceRect.isTable()) {
        // Starts from the present values and goes back to whole numbers by truncation, so 10.9
        // becomes 10.
        FloatRect rect{float(m_SourceX), float(m_SourceY), float(m_SourceWidth), float(m_SourceHeight)};
        sourceRect.toRect(rect);
        m_SourceX = int(rect.x);
        m_SourceY = int(rect.y);
        m_SourceWidth = int(rect.width);
        m_SourceHeight = int(rect.height);
    } else {
        table.readIntField("x", m_SourceX);
        table.readIntField("y", m_SourceY);
        if (!table.readIntField("width", m_SourceWidth))
            table.readIntField("w", m_SourceWidth);
        if (!table.readIntField("height", m_SourceHeight))
            table.readIntField("h", m_SourceHeight);
    }
    const LuaVar offset = table.getField("offset");
    if (offset.isTable()) {
        // Named fields win over list positions, so both {x = 4, y = 8} and {4, 8} give the offset
        // (4, 8).
        if (!offset.readIntField("x", m_OffsetX))
            offset.readIndexedIntField(1, m_OffsetX);
        if (!offset.readIntField("y", m_OffsetY))
            offset.readIndexedIntField(2, m_OffsetY);
    } else {
        table.readIntField("offsetX", m_OffsetX);
        table.readIntField("offsetY", m_OffsetY);
    }
    applyDescriptionFileRule();
}

void ResourceImage::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceImage");
}

void ResourceImage::_Factory::registerLuaClass(LuaState* state)
{
    ResourceImage::registerLuaClass(state);
}

std::shared_ptr<BaseObject> ResourceImage::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceImage>(m_Renderer);
    resource->readTable(table);
    return resource;
}

} // namespace VQ2
