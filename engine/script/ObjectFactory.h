#pragma once

namespace VQ2 {

// The class registry: creates objects by class name.
class ObjectFactory {
public:
    virtual ~ObjectFactory() = default;
};

} // namespace VQ2
