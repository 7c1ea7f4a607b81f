#pragma once

#include "core/Interface.h"

#include <string>
#include <typeinfo>

namespace VQ2 {

// Mix-in that gives an object a debug text: by default its class and address.
class ToStringable : public virtual Interface {
public:
    ~ToStringable() override = default;

    // "<class> <address> " (with a trailing blank).
    virtual std::string describe() const;
    // "<class> <address>".
    virtual std::string toString() const;

    // Class text of the most derived class: the demangled name without a leading "VQ2::".
    std::string className() const;
    // "0x" and the address of this ToStringable part in upper-case hex, at full pointer width.
    std::string addressText() const;
};

// Demangled, readable name of a type ("VQ2::Sprite" -> "Sprite", "SceneGame" stays).
std::string readableTypeName(const std::type_info& type);

// "0x" followed by the pointer value in upper-case hex digits, padded to the pointer width.
std::string pointerText(const void* pointer);

} // namespace VQ2
