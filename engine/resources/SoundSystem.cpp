/*
 * Keeps the running mixer and its manager in one process-wide record behind a mutex. start fills
 * both fields and stop empties them, while mixer() hands out a shared copy that keeps the mixer
 * alive for its caller even if stop runs meanwhile.
 */
#include "resources/SoundSystem.h"

#include "platform/audio/AudioMixer.h"

#include <mutex>

namespace VQ2 {

namespace {

struct RunningSound {
    std::mutex lock;
    std::shared_ptr<AudioMixer> mixer;
    SoundManager* manager = nullptr;
};

RunningSound& running()
{
    static RunningSound state;
    return state;
}

} // namespace

std::shared_ptr<AudioMixer> SoundSystem::mixer()
{
    RunningSound& state = running();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.mixer;
}

bool SoundSystem::isRunning()
{
    return static_cast<bool>(mixer());
}

SoundManager* SoundSystem::manager()
{
    RunningSound& state = running();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.manager;
}

void SoundSystem::start(const std::shared_ptr<AudioMixer>& mixer, SoundManager* manager)
{
    RunningSound& state = running();
    std::lock_guard<std::mutex> lock(state.lock);
    state.mixer = mixer;
    state.manager = manager;
}

void SoundSystem::stop(SoundManager* manager)
{
    // Declared before the lock guard and so destroyed after it: if this is the last reference, the
    // mixer is torn down with the mutex released, and its teardown may call SoundSystem again
    // without a deadlock.
    std::shared_ptr<AudioMixer> old;
    RunningSound& state = running();
    std::lock_guard<std::mutex> lock(state.lock);
    // A later manager may already have taken over.
    if (state.manager != manager)
        return;
    old.swap(state.mixer);
    state.manager = nullptr;
}

} // namespace VQ2
