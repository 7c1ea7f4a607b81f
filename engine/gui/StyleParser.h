#pragma once

#include "core/BaseObject.h"
#include "core/UTF8String.h"
#include "core/VQVector.h"

#include <memory>
#include <string>

namespace VQ2 {

class LabelStyle;
class StyleFormat;

// Maps the names of the styled-text markup's square-bracket tags to their handlers. The styled
// label's layout pass finds the tags and hands each to handleTag, in text order.
class StyleParser : public BaseObject {
public:
    StyleParser();
    ~StyleParser() override;

    // Applies the first handler that has the name (exactly, case and all); false, with nothing
    // changed, for a name that none has.
    bool handleTag(const std::string& name, const std::string& value, LabelStyle& label);

    const VQVector<std::shared_ptr<StyleFormat>>& getFormats() const { return m_Formats; }

private:
    VQVector<std::shared_ptr<StyleFormat>> m_Formats;
};

// The text made safe for a styled label: shown as it is wherever it is put into markup, it
// carries no tag and leaves the markup around it as it was. Text from a player or from the
// online service goes through this before it is shown in a styled label. Broken UTF-8 sequences
// become U+FFFD.
UTF8String escapeMarkup(const UTF8String& text);

} // namespace VQ2
