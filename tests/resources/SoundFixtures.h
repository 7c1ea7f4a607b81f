#pragma once

#include "ResourceFixtures.h"

#include "platform/audio/AudioMixer.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSound.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value);
    ~EnvGuard();

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

// The application of the resource tests with a resource manager and a sound manager whose sound
// layer runs by hand (nothing moves until render), in a temporary data folder.
class SoundFixture : public ResourceFixture {
protected:
    static constexpr int kRate = VQ2::kAudioOutputRate;

    void SetUp() override;
    void TearDown() override;

    // A mono 16-bit WAV of a constant level (or a sine of hz) written to the data folder.
    std::string writeWav(const std::string& name, double seconds, float level = 0.5f, int rate = kRate,
                         double hz = 0.0);
    // A sound resource for the file, filed under name in the section (made when missing).
    std::shared_ptr<VQ2::ResourceSound> addSound(const std::string& name, const std::string& section,
                                                 const std::string& file);
    std::shared_ptr<VQ2::SoundStream> makeStream(const std::string& file, float volume = 1.0f);
    // Renders ms of output (stereo frames).
    std::vector<int16_t> render(int ms);
    // One frame of the game: the sound manager's task after ms of output.
    void frame(int ms);

    std::shared_ptr<VQ2::AudioMixer> mixer;
    std::unique_ptr<VQ2::SoundManager> sound;
};

} // namespace VQ2Test
