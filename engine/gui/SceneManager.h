#pragma once

namespace VQ2 {

// Scenes, the current and pending scene, and transitions.
class SceneManager {
public:
    virtual ~SceneManager() = default;
};

} // namespace VQ2
