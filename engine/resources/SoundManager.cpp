/*
 * Runs music, one extra stream and named looping sounds on top of the mixer. Music lives in two
 * slots, current and next: playMusic starts a stream, crossFadeMusic fills the next slot, and run
 * steps the fades each frame until finishCrossFade swaps the slots. queueMusic can instead hold a
 * stream in the next slot until a sync event reaches onSync. Levels pass through setStreamVolume,
 * which combines fade, stream and music volume and stays quiet while the manager is silent.
 * Without an open mixer the playing methods do nothing.
 */
#include "resources/SoundManager.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Message.h"
#include "platform/audio/AudioMixer.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "resources/SoundStream.h"
#include "resources/SoundSystem.h"
#include "scene/ModifierSound.h"

#include <cmath>

namespace VQ2 {

namespace {

// Not a number counts as 0.
float clamp01(float value)
{
    return !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Only the bit of value 2 counts: modes 2, 3 and 6 loop, 1 and 4 do not.
bool loops(int mode)
{
    return (mode & 2) != 0;
}

std::shared_ptr<Sound> findSound(const std::string& name, const std::string& section)
{
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getSound(name, section) : nullptr;
}

} // namespace

// m_Self is a shared holder of this pointer. Sync callbacks keep a weak reference to it instead of
// a bare this, and the destructor sets the pointer to null.
SoundManager::SoundManager(LuaState* state) : m_Self(std::make_shared<SoundManager*>(this))
{
    auto mixer = std::make_shared<AudioMixer>();
    if (mixer->open()) {
        m_Mixer = std::move(mixer);
    } else {
        logMessage("SoundManager", "No audio device (" + mixer->deviceError() + "); the game runs without sound.");
        mixer->close();
    }
    start(state);
}

SoundManager::SoundManager(LuaState* state, std::shared_ptr<AudioMixer> mixer)
    : m_Self(std::make_shared<SoundManager*>(this))
{
    // A mixer that is not open is dropped, which leaves the manager in the same soundless state as
    // a missing device.
    if (mixer && mixer->isOpen())
        m_Mixer = std::move(mixer);
    start(state);
}

void SoundManager::start(LuaState* state)
{
    if (m_Mixer)
        SoundSystem::start(m_Mixer, this);
    // Sound steps of animations find their sounds among the resources.
    ModifierSound::setSoundLookup([](const std::string& name, const std::string& section) {
        // Captures nothing and finds the resource manager anew at each call, so the lookup does
        // not depend on this manager staying alive.
        return ModifierSound::SoundPtr(findSound(name, section));
    });
    publishLuaFunctions(state);
}

SoundManager::~SoundManager()
{
    *m_Self = nullptr;
    // The pointer in m_Self is already null here, so a sync callback that comes late finds no
    // manager. The streams are closed while the mixer is still open and SoundSystem still runs.
    closeAllStreams();
    SoundSystem::stop(this);
    m_Loops.clear();
    m_CurrentStream.reset();
    m_NextStream.reset();
    m_ExtraStream.reset();
    if (m_Mixer)
        m_Mixer->close();
}

// ---------------------------------------------------------------------------------------------
// Volumes

void SoundManager::setSoundVolume(float volume)
{
    // Stored even while silent, so that applyVolumes can bring the level back later.
    m_SoundVolume = clamp01(volume);
    // While the window is inactive the effects stay silent as well.
    if (m_Mixer && !silent())
        m_Mixer->setEffectsMasterVolume(static_cast<int>(m_SoundVolume * 255.0f));
}

void SoundManager::setMusicVolume(float volume)
{
    m_MusicVolume = clamp01(volume);
    // Only the extra stream needs this push: run sets the levels of the current and next streams
    // again every frame.
    if (m_ExtraStream && m_ExtraStream->isOpen())
        setStreamVolume(*m_ExtraStream, m_ExtraStream->fadeVolume);
}

void SoundManager::setStreamVolume(SoundStream& stream, float volume)
{
    // The fade position is recorded before the silence check, so fades go on while nothing is
    // heard and the right level returns afterwards.
    stream.fadeVolume = clamp01(volume);
    if (silent() || !stream.isOpen())
        return;
    // The factors multiply: fade 0.5, stream volume 0.5 and music volume 1 give 63.75, which is
    // cut to 63 of 255.
    if (std::shared_ptr<AudioMixer> mixer = stream.ownMixer())
        mixer->setVolumeAbsolute(stream.channel,
                                 static_cast<int>(stream.fadeVolume * stream.volume * m_MusicVolume * 255.0f));
}

void SoundManager::setStreamFade(SoundStream& stream, float from, float to, int ms)
{
    // The volume a fade steps is clamped to 0..1 on the way to the channel: a target outside
    // that range would never be reached and the fade would never end.
    from = clamp01(from);
    to = clamp01(to);
    stream.fadeVolume = from;
    stream.fadeTarget = to;
    // The step is volume per millisecond: from 0 to 1 in 2000 ms it is 0.0005, so a 16 ms frame
    // moves the level by 0.008. A duration of zero or less counts as 1 ms.
    stream.fadeStep = std::fabs(to - from) / static_cast<float>(ms <= 0 ? 1 : ms);
}

void SoundManager::applyVolumes()
{
    if (!m_Mixer)
        return;
    SoundStream* streams[] = {m_CurrentStream.get(), m_NextStream.get(), m_ExtraStream.get()};
    if (!silent()) {
        setSoundVolume(m_SoundVolume);
        for (SoundStream* stream : streams)
            if (stream)
                setStreamVolume(*stream, stream->fadeVolume);
        return;
    }
    // The zeros go straight to the mixer, since setStreamVolume returns early while silent.
    // m_SoundVolume and the fade volumes stay as they are for the way back.
    m_Mixer->setEffectsMasterVolume(0);
    for (SoundStream* stream : streams)
        if (stream && stream->isOpen())
            m_Mixer->setVolumeAbsolute(stream->channel, 0);
}

void SoundManager::onMessage(const Message& message)
{
    if (message.id != MSG_MINIMIZED && message.id != MSG_ACTIVATE)
        return;
    auto data = message.boolData();
    if (!data)
        return;
    // The two messages have opposite senses: minimized with true mutes, activate with true
    // unmutes. There is one flag for both, so the latest message decides.
    m_WindowMuted = message.id == MSG_MINIMIZED ? data->value : !data->value;
    applyVolumes();
}

// ---------------------------------------------------------------------------------------------
// Frame task

void SoundManager::stepFade(SoundStream& stream, int elapsedMs)
{
    // The min and max stop the step at the target, so the volume ends exactly on it. run relies on
    // this when it compares the two with ==.
    const float change = static_cast<float>(elapsedMs) * stream.fadeStep;
    if (stream.fadeVolume < stream.fadeTarget)
        stream.fadeVolume = std::min(stream.fadeVolume + change, stream.fadeTarget);
    else if (stream.fadeVolume > stream.fadeTarget)
        stream.fadeVolume = std::max(stream.fadeVolume - change, stream.fadeTarget);
}

void SoundManager::run(int elapsedMs)
{
    if (!m_Mixer)
        return;
    // Sync callbacks run here, on the main thread, so they change the music slots safely.
    m_Mixer->pollEvents();

    // Keep both alive for the frame, whatever the events above did to the slots.
    const std::shared_ptr<SoundStream> current = m_CurrentStream;
    const std::shared_ptr<SoundStream> next = m_NextStream;
    if (current) {
        stepFade(*current, elapsedMs);
        setStreamVolume(*current, current->fadeVolume);
    }
    // An empty current slot does not hold back the incoming music (a cross-fade from silence).
    if (next && next != current) {
        if (m_CrossFading && m_CrossFadeDelay != 0) {
            // The incoming fade waits until the delay is used up. With a delay of 30 and frames of
            // 16 ms it goes to 14, then to -2, which is set to 0; the fade starts on the frame
            // after that.
            m_CrossFadeDelay -= elapsedMs;
            // Reaching exactly zero ends the delay too.
            if (m_CrossFadeDelay <= 0) {
                // The incoming stream was already started by crossFadeMusic and has been running
                // at level 0 during the delay; with m_ResumePosition set it goes back to time 0
                // before it becomes audible.
                if (m_ResumePosition && next->isOpen())
                    if (std::shared_ptr<AudioMixer> mixer = next->ownMixer())
                        mixer->setStreamTime(next->handle, 0);
                m_CrossFadeDelay = 0;
            }
        } else {
            stepFade(*next, elapsedMs);
        }
        setStreamVolume(*next, next->fadeVolume);
    }
    // The cross-fade ends only when both fades have arrived and the delay is over; an empty slot
    // counts as arrived.
    if (m_CrossFading && (!current || current->fadeVolume == current->fadeTarget) &&
        (!next || next->fadeVolume == next->fadeTarget) && m_CrossFadeDelay == 0)
        finishCrossFade();
}

void SoundManager::finishCrossFade()
{
    if (m_CurrentStream)
        m_CurrentStream->stopAndClose();
    // The old stream moves to the next slot and stays there, stopped, until something replaces it.
    std::swap(m_CurrentStream, m_NextStream);
    m_CrossFading = false;
}

// ---------------------------------------------------------------------------------------------
// Music

bool SoundManager::playMusic(const std::shared_ptr<SoundStream>& believedCurrent,
                             const std::shared_ptr<SoundStream>& stream, int mode)
{
    if (!m_Mixer || !stream)
        return false;
    // The caller passes the stream it takes to be current; if that is the requested one, nothing
    // is started. queueMusic passes null so that this test cannot match and the current stream can
    // be started again.
    if (believedCurrent == stream)
        return true;
    if (stream != m_CurrentStream) {
        // During a cross-fade the slots belong to crossFadeMusic, so the stream is only closed, to
        // be opened from fresh below. Otherwise it replaces the current one.
        if (m_CrossFading) {
            stream->stopAndClose();
        } else {
            if (m_CurrentStream)
                m_CurrentStream->stopAndClose();
            m_CurrentStream = stream;
        }
    }
    if (!stream->isOpen() && !stream->open(loops(mode), true))
        return false;
    const AudioChannelId channel = stream->play();
    // The level is sent to the stream's channel, so it has to follow play.
    setStreamVolume(*stream, stream->fadeVolume);
    return channel >= 0;
}

void SoundManager::crossFadeMusic(const std::shared_ptr<SoundStream>& stream, int fadeOutMs, float target, int fadeInMs,
                                  int delayMs, int mode)
{
    if (!m_Mixer || !stream)
        return;
    // The same file is already playing: its level just moves to the target over fadeOutMs, and the
    // fade-in time and delay are not used. The queueMusic call with no stream starts the current
    // one again if it was stopped.
    if (!m_CrossFading && m_CurrentStream && stream->fileName == m_CurrentStream->fileName) {
        setStreamFade(*m_CurrentStream, m_CurrentStream->fadeVolume, target, fadeOutMs);
        queueMusic(nullptr, false, kModeLoop);
        return;
    }
    // A cross-fade still under way is ended at once: its incoming stream becomes current and fades
    // out from the level it has reached.
    if (m_CrossFading)
        finishCrossFade();
    // Has to be set before playMusic, which would otherwise close the outgoing stream and take
    // over its slot.
    m_CrossFading = true;
    m_NextStream = stream;
    m_CrossFadeDelay = delayMs;
    if (m_CurrentStream)
        setStreamFade(*m_CurrentStream, m_CurrentStream->fadeVolume, 0.0f, fadeOutMs);
    // Setting the fade first puts the new stream at level 0, which playMusic then applies when it
    // starts.
    setStreamFade(*m_NextStream, 0.0f, target, fadeInMs);
    playMusic(m_CurrentStream, m_NextStream, mode);
}

void SoundManager::fadeMusic(int ms, float from, float to)
{
    // During a cross-fade the incoming stream is meant, as it is the one that will remain.
    SoundStream* stream = m_CrossFading ? m_NextStream.get() : m_CurrentStream.get();
    if (m_Mixer && stream)
        setStreamFade(*stream, from, to, ms);
}

bool SoundManager::playExtraStream(const std::shared_ptr<SoundStream>& stream)
{
    if (!m_Mixer || !stream)
        return false;
    // A stream that is already the current music is left alone and reported as playing.
    if (stream == m_CurrentStream)
        return true;
    if (m_ExtraStream)
        m_ExtraStream->stopAndClose();
    m_ExtraStream = stream;
    if (!stream->isOpen() && !stream->open(loops(kModeOnce), true))
        return false;
    const AudioChannelId channel = stream->play();
    setStreamVolume(*stream, stream->fadeVolume);
    return channel >= 0;
}

bool SoundManager::stopExtraStream()
{
    if (!m_Mixer || !m_ExtraStream || !m_ExtraStream->isOpen())
        return false;
    return m_ExtraStream->stopAndClose();
}

void SoundManager::closeAllStreams()
{
    // The slots keep their streams, so a closed one can be opened again later.
    for (SoundStream* stream : {m_CurrentStream.get(), m_NextStream.get(), m_ExtraStream.get()})
        if (stream && stream->isOpen())
            stream->stopAndClose();
}

bool SoundManager::queueMusic(const std::shared_ptr<SoundStream>& stream, bool wait, int mode)
{
    if (!m_Mixer)
        return false;
    if (stream && stream == m_CurrentStream)
        return true;
    if (m_CrossFading) {
        closeAllStreams();
        m_CrossFading = false;
    }
    // Waiting makes sense only behind music that is open and has moved past time 0; otherwise the
    // stream is started right away below.
    if (wait && stream && m_CurrentStream && m_CurrentStream->isOpen() &&
        m_Mixer->streamTime(m_CurrentStream->handle) > 0) {
        m_WaitForSync = true;
        std::weak_ptr<SoundManager*> self = m_Self;
        m_Mixer->setSyncCallback(m_CurrentStream->handle, [self](const AudioSyncEvent&) {
            if (auto manager = self.lock())
                if (*manager)
                    (*manager)->onSync();
        });
        m_NextStream = stream;
        // Opened here but not played; onSync starts it later. As playMusic opens only closed
        // streams, the loop mode given here holds although onSync passes kModeLoop.
        if (!stream->isOpen() && !stream->open(loops(mode), false)) {
            m_NextStream.reset();
            return false;
        }
        return true;
    }
    m_WaitForSync = false;
    // With no stream the current music starts again (when it was stopped).
    return playMusic(nullptr, stream ? stream : m_CurrentStream, mode);
}

void SoundManager::onSync()
{
    // Held so that the event below receives the stream that reached the sync point, even after the
    // slots have changed.
    const std::shared_ptr<SoundStream> reached = m_CurrentStream;
    if (m_WaitForSync) {
        if (m_CurrentStream)
            m_CurrentStream->stopAndClose();
        // The waiting music becomes the current one and leaves the next slot.
        std::shared_ptr<SoundStream> waiting;
        waiting.swap(m_NextStream);
        // Passing false for wait clears m_WaitForSync, so later sync points only raise the music
        // event.
        queueMusic(waiting, false, kModeLoop);
    }
    m_MusicEvent.callCallback(reached.get());
}

// ---------------------------------------------------------------------------------------------
// Looping sounds

void SoundManager::loopSound(const std::string& text)
{
    if (!m_Mixer)
        return;
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    // The text is "name:section", split at the first colon: "wind:forest" looks up "wind" in
    // "forest".
    std::shared_ptr<Sound> sound = findSound(text.substr(0, colon), text.substr(colon + 1));
    if (!sound)
        return;
    // A loop started again under the same name replaces the old one instead of leaving it
    // playing out of reach.
    stopLoop(text);
    // A sound that did not start is stored as kNoAudioChannel, which is why the stop methods test
    // for negative ids.
    m_Loops[text] = sound->play(1.0f, 0.0f, 1.0f, true);
}

void SoundManager::stopLoop(const std::string& text)
{
    auto found = m_Loops.find(text);
    if (found == m_Loops.end())
        return;
    // Channel ids carry their slot's generation: a loop that already ended cannot stop
    // whatever now plays on its old slot.
    if (m_Mixer && found->second >= 0)
        m_Mixer->stop(found->second);
    m_Loops.erase(found);
}

void SoundManager::stopAllLoops()
{
    if (!m_Mixer)
        return;
    // The entries stay in m_Loops, so loopChannel still returns their old ids until stopLoop or a
    // new loop of that name.
    for (const auto& loop : m_Loops)
        if (loop.second >= 0)
            m_Mixer->stop(loop.second);
}

AudioChannelId SoundManager::loopChannel(const std::string& text) const
{
    auto found = m_Loops.find(text);
    // An unknown name and a loop that failed to start give the same answer.
    return found == m_Loops.end() ? kNoAudioChannel : found->second;
}

} // namespace VQ2
