#pragma once

namespace VQ2 {

// Root of every interface of the framework: an object can be cast from any of its
// interfaces to another at run time (dynamic_cast through this common base).
class Interface {
public:
    virtual ~Interface() = default;
};

} // namespace VQ2
