#pragma once

#include <stdexcept>
#include <string>

namespace PyroParticles {

// What the particle layer raises on any fault of a ".pyro" file or of its device; the text is
// the one shown to whoever loaded the file.
class PyroError : public std::runtime_error {
public:
    explicit PyroError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace PyroParticles
