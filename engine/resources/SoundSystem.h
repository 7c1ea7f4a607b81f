#pragma once

#include <memory>

namespace VQ2 {

class AudioMixer;
class SoundManager;

// The process-wide "sound system running" state: the mixer of the running sound manager. Sounds,
// streams and sound nodes reach the sound layer only through it, so every sound call does nothing
// while no sound manager has started the layer. Safe from any thread (sounds load on the loader).
class SoundSystem {
public:
    // The running mixer; empty while sound is not running.
    static std::shared_ptr<AudioMixer> mixer();
    static bool isRunning();
    // The running sound manager (its music volume applies to sounds played at a negative volume).
    static SoundManager* manager();

    // Set by the sound manager once the layer started; cleared before it stops it.
    static void start(const std::shared_ptr<AudioMixer>& mixer, SoundManager* manager);
    static void stop(SoundManager* manager);
};

} // namespace VQ2
