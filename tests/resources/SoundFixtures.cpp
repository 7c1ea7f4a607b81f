/*
 * Sets up sound tests whose time moves only when a test renders output. The fixture adds a
 * resource manager, a manually driven mixer and a sound manager to the base fixture, and its
 * helpers write WAV files and wrap them as resources or streams. A test prepares its sounds first,
 * then calls render or frame to advance.
 */
#include "SoundFixtures.h"

#include "AudioTestSounds.h"

#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "resources/SoundStream.h"

using namespace VQ2;

namespace VQ2Test {

// The old value is copied before setenv, which may invalidate the pointer getenv returned. m_Name
// keeps only the pointer, so the name must outlive the guard.
EnvGuard::EnvGuard(const char* name, const std::string& value) : m_Name(name)
{
    if (const char* old = std::getenv(name)) {
        m_Had = true;
        m_Old = old;
    }
    setenv(name, value.c_str(), 1);
}

// A variable that was unset before is removed, not left behind as an empty string.
EnvGuard::~EnvGuard()
{
    if (m_Had)
        setenv(m_Name, m_Old.c_str(), 1);
    else
        unsetenv(m_Name);
}

void SoundFixture::SetUp()
{
    ResourceFixture::SetUp();
    app->createResourceManager();
    mixer = std::make_shared<AudioMixer>();
    mixer->openManual();
    sound.reset(new SoundManager(lua, mixer));
}

// Tears down in reverse order of creation, so the sound manager goes while its mixer and the base
// fixture still exist.
void SoundFixture::TearDown()
{
    sound.reset();
    mixer.reset();
    ResourceFixture::TearDown();
}

// Returns the bare name, not the full path, so the result can be passed straight on as a resource
// file. A hz of zero or less selects the constant level.
std::string SoundFixture::writeWav(const std::string& name, double seconds, float level, int rate, double hz)
{
    const size_t frames = static_cast<size_t>(seconds * rate);
    const std::vector<float> samples =
        hz > 0.0 ? AudioTest::tone(hz, level, frames, rate, 1) : AudioTest::constant(level, frames, 1);
    AudioTest::writeFile(dir.path() + "/" + name, AudioTest::wavBytes(samples, 1, rate));
    return name;
}

std::shared_ptr<ResourceSound> SoundFixture::addSound(const std::string& name, const std::string& section,
                                                      const std::string& file)
{
    ResourceManager* resources = app->getResourceManager();
    std::shared_ptr<ResourceSection> holder = resources->findSection(section);
    if (!holder) {
        holder = std::make_shared<ResourceSection>();
        holder->setName(section);
        holder->setOnDemand(true);
        resources->addSection(holder);
    }
    auto resource = std::make_shared<ResourceSound>();
    resource->setFile(file);
    holder->addResource(name, resource);
    return resource;
}

std::shared_ptr<SoundStream> SoundFixture::makeStream(const std::string& file, float volume)
{
    auto stream = std::make_shared<SoundStream>();
    stream->fileName = file;
    stream->volume = volume;
    return stream;
}

std::vector<int16_t> SoundFixture::render(int ms)
{
    // Widened before multiplying to avoid int overflow; a fraction of a frame is dropped. The
    // buffer holds two samples per frame.
    const size_t frames = static_cast<size_t>(ms) * kRate / 1000;
    std::vector<int16_t> out(frames * 2);
    mixer->render(out.data(), frames);
    return out;
}

// Rendering comes first so that the manager's task sees the positions the output has already
// reached.
void SoundFixture::frame(int ms)
{
    render(ms);
    sound->run(ms);
}

} // namespace VQ2Test
