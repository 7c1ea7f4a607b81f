#pragma once

namespace VQ2 {

// Resources, their sections and the background loader thread.
class ResourceManager {
public:
    virtual ~ResourceManager() = default;
};

} // namespace VQ2
