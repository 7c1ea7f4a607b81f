#pragma once

namespace VQ2 {

// Sound effects and music.
class SoundManager {
public:
    virtual ~SoundManager() = default;
};

} // namespace VQ2
