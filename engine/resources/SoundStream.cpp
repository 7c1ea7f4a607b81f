/*
 * Ties a stream description to one stream of the sound layer. open gets a handle from the running
 * mixer and remembers that mixer weakly; play, lengthMs and stopAndClose go through ownMixer, so a
 * handle from an earlier mixer is not used on a later one. Sync points have to be loaded before
 * open, which hands them to the layer.
 */
#include "resources/SoundStream.h"

#include "core/Conversions.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "platform/audio/AudioMixer.h"
#include "resources/SoundSystem.h"

#include <cstdint>

namespace VQ2 {

SoundStream::~SoundStream()
{
    if (handle == kNoAudioStream)
        return;
    // Asks the owning mixer, not the running one, so the stream is closed even when SoundSystem
    // has already let go of a mixer that still lives.
    if (std::shared_ptr<AudioMixer> mixer = m_Owner.lock())
        mixer->closeStream(handle);
}

std::shared_ptr<AudioMixer> SoundStream::ownMixer() const
{
    if (handle == kNoAudioStream)
        return nullptr;
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    if (!mixer || mixer != m_Owner.lock())
        return nullptr;
    return mixer;
}

int32_t SoundStream::lengthMs() const
{
    std::shared_ptr<AudioMixer> mixer = ownMixer();
    const uint32_t length = mixer ? mixer->streamLength(handle) : 0;
    // A length above INT32_MAX, such as 3000000000, is returned as 2147483647 instead of turning
    // negative.
    return length > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
}

bool SoundStream::loadSyncPoints()
{
    PropertyStore store;
    // A file that does not parse gives no sync points; loading reports nothing to the user.
    store.setQuiet(true);
    store.loadFile(syncPointsFile, 1);
    std::shared_ptr<PropertyVector> points = store.getVector("SyncPoints");
    if (!points)
        return true;
    for (int32_t i = 0; i < points->size(); ++i) {
        std::shared_ptr<PropertyNode> node = points->getNodeAt(i);
        if (node && node->hasProperty("value"))
            syncPoints.push_back(stringToInt(node->getString("value")));
    }
    return true;
}

bool SoundStream::open(bool loop, bool addSyncPoints)
{
    std::shared_ptr<AudioMixer> mixer = SoundSystem::mixer();
    if (!mixer)
        return false;
    // A stream already open on the running mixer is kept as it is; loop and addSyncPoints then
    // have no effect.
    if (handle != kNoAudioStream && mixer == m_Owner.lock())
        return true;
    handle = mixer->openStream(fileName, loop);
    if (handle == kNoAudioStream)
        return false;
    m_Owner = mixer;
    if (addSyncPoints) {
        for (int32_t i = 0; i < syncPoints.size(); ++i) {
            // A negative offset can never be reached.
            if (syncPoints[i] >= 0)
                mixer->addSyncPoint(handle, static_cast<uint32_t>(syncPoints[i]));
        }
    }
    return true;
}

AudioChannelId SoundStream::play()
{
    std::shared_ptr<AudioMixer> mixer = ownMixer();
    channel = mixer ? mixer->playStream(handle) : kNoAudioChannel;
    return channel;
}

bool SoundStream::stopAndClose()
{
    std::shared_ptr<AudioMixer> mixer = ownMixer();
    const bool closed = mixer && mixer->closeStream(handle);
    // Reset even when nothing was closed, so a later open starts afresh.
    handle = kNoAudioStream;
    channel = kNoAudioChannel;
    m_Owner.reset();
    return closed;
}

} // namespace VQ2
