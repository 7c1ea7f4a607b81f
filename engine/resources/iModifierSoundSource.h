#pragma once
// What the sound step of an animation needs of a loaded sound resource; sounds implement it, so
// the animation layer above plays them without knowing the sound manager.

#include <string>

namespace VQ2 {

// What the sound step needs of a loaded sound resource.
class iModifierSoundSource {
public:
    virtual ~iModifierSoundSource() = default;
    // Starts the sound: the channel, or -1 when nothing plays.
    virtual int play(float volume, float pan, float pitch, bool loop) = 0;
    // Length in milliseconds; 0 without a sound system.
    virtual int getLength() const = 0;
    virtual std::string toString() const = 0;
};

} // namespace VQ2
