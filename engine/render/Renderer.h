#pragma once

namespace VQ2 {

// The active renderer back-end.
class Renderer {
public:
    virtual ~Renderer() = default;
};

} // namespace VQ2
