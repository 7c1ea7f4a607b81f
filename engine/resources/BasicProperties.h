#pragma once

namespace VQ2 {

// Named basic values of the data files, in tables by type.
class BasicProperties {
public:
    virtual ~BasicProperties() = default;
};

} // namespace VQ2
