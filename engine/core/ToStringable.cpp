/*
 * Builds debug names from run-time type information and addresses from raw pointers; ToStringable
 * joins both, so a subclass shows its own class without overriding anything.
 */
#include "core/ToStringable.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace VQ2 {

std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, so the buffer must go back through free; when
    // demangling fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // This prefix goes first: "class VQ2::Sprite" has "VQ2::" at the front only once "class " is
    // gone.
    if (name.compare(0, 6, "class ") == 0)
        name.erase(0, 6);
    if (name.compare(0, 5, "VQ2::") == 0)
        name.erase(0, 5);
    return name;
}

std::string pointerText(const void* pointer)
{
    // Room for "0x", two digits per pointer byte and the terminator: 19 chars with 8-byte
    // pointers.
    char buffer[2 + 2 * sizeof(void*) + 1];
    std::snprintf(buffer, sizeof(buffer), "0x%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(pointer));
    return buffer;
}

std::string ToStringable::className() const
{
    return readableTypeName(typeid(*this));
}

std::string ToStringable::addressText() const
{
    return pointerText(static_cast<const ToStringable*>(this));
}

std::string ToStringable::describe() const
{
    return className() + " " + addressText() + " ";
}

std::string ToStringable::toString() const
{
    return className() + " " + addressText();
}

} // namespace VQ2
