#pragma once

#include "core/Interface.h"
#include "core/UTF8String.h"

namespace VQ2 {

// What animations need of a node that shows a text (a label): replacing the text shown, laid
// out again. Labels implement it; the text-dots modifier drives it.
class iTextLabel : public virtual Interface {
public:
    ~iTextLabel() override = default;
    virtual void setText(const UTF8String& text) = 0;
};

} // namespace VQ2
