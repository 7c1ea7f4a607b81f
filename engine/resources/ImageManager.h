#pragma once

namespace VQ2 {

// Registry of live image data.
class ImageManager {
public:
    virtual ~ImageManager() = default;
};

} // namespace VQ2
