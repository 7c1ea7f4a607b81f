#pragma once

#include "core/VQVector.h"

#include <string>

namespace VQ2 {

class LabelStyle;

// One kind of markup tag: the tag names it answers to and what it does to the styled label at
// the point of the text where the tag stands. The index of the matched name (opening or
// closing form) is handed to apply.
class StyleFormat {
public:
    virtual ~StyleFormat() = default;

    void addName(const std::string& name) { m_Names.push_back(name); }
    const VQVector<std::string>& getNames() const { return m_Names; }

    virtual void apply(int nameIndex, const std::string& value, LabelStyle& label) = 0;

private:
    VQVector<std::string> m_Names;
};

} // namespace VQ2
