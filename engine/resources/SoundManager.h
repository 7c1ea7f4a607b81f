#pragma once

#include "core/Task.h"
#include "core/iMessageListener.h"
#include "platform/audio/AudioTypes.h"
#include "script/iGuiMethod.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace VQ2 {

class AudioMixer;
class LuaState;
class SoundStream;

// Starts and stops the sound layer, keeps the master volumes of sound effects and music, mutes
// everything while the game asks for silence or the window is minimised or inactive, plays music
// streams with cross-fades, one extra stream beside the music, and the looping sounds scripts
// start and stop by name. A frame task (fades, and the layer's sync events, which it delivers on
// the main thread) and an engine-message listener (517 minimised, 518 activated).
class SoundManager : public iTask, public iMessageListener {
public:
    // Stream open modes: looping music, and a stream played once.
    static constexpr int kModeLoop = 0x132;
    static constexpr int kModeOnce = 0x130;

    // Opens the audio device; without one sound does not run and every operation does nothing.
    // Publishes loopSound, stopLoop and stopAllLoops in the state's `vqx` (also without sound).
    explicit SoundManager(LuaState* state);
    // The same on a layer the caller opened (e.g. in manual mode); an empty or closed one means
    // sound does not run.
    SoundManager(LuaState* state, std::shared_ptr<AudioMixer> mixer);
    ~SoundManager() override;

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Fades, the cross-fade delay and swap; first runs the layer's queued sync events.
    void run(int elapsedMs) override;
    virtual float getSoundVolume() const { return m_SoundVolume; }
    virtual float getMusicVolume() const { return m_MusicVolume; }
    void onMessage(const Message& message) override;

    bool isRunning() const { return static_cast<bool>(m_Mixer); }

    // Whether a music or extra stream starts again from its beginning after it was stopped or
    // replaced; a game may clear it. Streams are closed when they stop, so they always start
    // from the beginning when they are played again.
    bool m_rewindStoppedStreams = true;
    AudioMixer* getMixer() const { return m_Mixer.get(); }

    // Clamped to 0..1; the effects master volume follows unless muted.
    void setSoundVolume(float volume);
    // Clamped to 0..1; the extra stream takes it at once, the music at its next volume update.
    void setMusicVolume(float volume);
    void applyVolumes();

    bool isMuted() const { return m_Muted; }
    // Silence asked for by the game; takes effect with applyVolumes.
    void setMuted(bool muted) { m_Muted = muted; }
    bool isWindowMuted() const { return m_WindowMuted; }

    // Plays the stream as the music. True at once when believedCurrent is the stream.
    bool playMusic(const std::shared_ptr<SoundStream>& believedCurrent, const std::shared_ptr<SoundStream>& stream,
                   int mode = kModeLoop);
    // Fades the current music out and the new one in, after a delay; to the music already
    // playing, only fades it to the target.
    void crossFadeMusic(const std::shared_ptr<SoundStream>& stream, int fadeOutMs, float target, int fadeInMs,
                        int delayMs, int mode = kModeLoop);
    // Fades the incoming music while cross-fading, else the current one.
    void fadeMusic(int ms, float from, float to);
    bool playExtraStream(const std::shared_ptr<SoundStream>& stream);
    bool stopExtraStream();
    void closeAllStreams();
    // Changes the music now, or with wait at the current music's next sync point.
    bool queueMusic(const std::shared_ptr<SoundStream>& stream, bool wait, int mode = kModeLoop);

    // Looping sounds by "resource:section".
    void loopSound(const std::string& text);
    void stopLoop(const std::string& text);
    void stopAllLoops();
    // The remembered channel of a loop; -1 when there is none.
    AudioChannelId loopChannel(const std::string& text) const;

    const std::shared_ptr<SoundStream>& getCurrentStream() const { return m_CurrentStream; }
    const std::shared_ptr<SoundStream>& getNextStream() const { return m_NextStream; }
    const std::shared_ptr<SoundStream>& getExtraStream() const { return m_ExtraStream; }
    bool isCrossFading() const { return m_CrossFading; }
    int getCrossFadeDelay() const { return m_CrossFadeDelay; }
    bool getResumePosition() const { return m_ResumePosition; }
    void setResumePosition(bool resume) { m_ResumePosition = resume; }
    bool isWaitingForSync() const { return m_WaitForSync; }
    // Raised at each sync point of the current music while a queued change waits for one.
    iGuiMethod& getMusicEvent() { return m_MusicEvent; }

    // v clamped to 0..1 becomes the stream's fade volume; its channel follows unless muted.
    void setStreamVolume(SoundStream& stream, float volume);
    // Both volumes are clamped to 0..1, so every fade reaches its target.
    static void setStreamFade(SoundStream& stream, float from, float to, int ms);

private:
    void start(LuaState* state);
    void publishLuaFunctions(LuaState* state);
    void finishCrossFade();
    void stepFade(SoundStream& stream, int elapsedMs);
    // The layer reached a sync point of the current music (delivered on the main thread).
    void onSync();
    bool silent() const { return m_Muted || m_WindowMuted; }

    std::shared_ptr<AudioMixer> m_Mixer; // empty while sound does not run
    bool m_Muted = false;
    bool m_WindowMuted = false;
    float m_SoundVolume = 1.0f;
    float m_MusicVolume = 1.0f;
    std::shared_ptr<SoundStream> m_CurrentStream;
    std::shared_ptr<SoundStream> m_NextStream;
    std::shared_ptr<SoundStream> m_ExtraStream;
    bool m_CrossFading = false;
    int m_CrossFadeDelay = 0;
    bool m_ResumePosition = true;
    bool m_WaitForSync = false;
    iGuiMethod m_MusicEvent;
    std::unordered_map<std::string, AudioChannelId> m_Loops;
    // The Lua functions hold this weakly: called after the manager is gone, they do nothing.
    std::shared_ptr<SoundManager*> m_Self;
};

} // namespace VQ2
