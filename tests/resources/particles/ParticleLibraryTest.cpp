/*
 * Checks how particle effects are read from plain files, enciphered files and a zip archive, and
 * how libraries and resources report failure. The effect is written as text, turned into file
 * bytes and stored in all three forms by the fixture, so each path must yield the same emitters.
 * The library tests load through a ParticleLibrary directly, while the resource tests go through
 * an XML file and the resource manager. A memory file test covers the seek and read rules by
 * itself.
 */
#include "resources/ResourceFixtures.h"

#include "core/Decipher.h"
#include "render/Image.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/PyroParticles.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/FileArchive.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/particles/ParticleLibrary.h"
#include "resources/particles/ParticleManager.h"
#include "resources/particles/PyroMemFile.h"
#include "resources/particles/ResourceParticle.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"
#include "support/ZipWriter.h"

#include "EffectDescription.h"
#include "PyroWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Two emitters in a fixed order, which the index tests rely on. The single shape has one frame, so
// a loaded library puts exactly one frame into an atlas.
const char* const kEffect = "shape dot\n frame disc 16\n"
                            "emitter glow\n layer\n  useShape dot\n  rate 10\n"
                            "emitter burst\n layer\n  burst 5\n";

// Builds the string from a byte range, because the binary file can hold zero bytes. A description
// that does not parse is recorded as a failure with the parser's message.
std::string effectBytes(const char* description = kEffect)
{
    PyroParticles::PyroFileData data;
    std::string error;
    EXPECT_TRUE(PyroWriter::parseEffectDescription(description, data, error)) << error;
    const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
    return std::string(bytes.begin(), bytes.end());
}

// Takes its argument by value, since the cipher works in place and the caller's bytes should stay
// plain.
std::string encipheredPyro(std::string bytes)
{
    cipherBuffer(&bytes[0], int64_t(bytes.size()));
    return bytes;
}

// Sets the application's default archive mode for one scope. The destructor writes 0 and not the
// earlier value, so these objects must not be nested.
struct DefaultMode {
    explicit DefaultMode(int mode) { FileArchive::s_DefaultMode = mode; }
    ~DefaultMode() { FileArchive::s_DefaultMode = 0; }
};

// The resource fixture with a particle manager on a recording renderer, and the effect as a
// plain file, an enciphered file and a member of the application's zip archive.
class ParticleLibraryTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // The device has to exist before the particle manager is initialized on the renderer, and
        // the manager has to be ready before the application gets it.
        ASSERT_EQ(renderer.createDevice(), 0);
        manager = new ParticleManager();
        ASSERT_EQ(manager->initialize(&renderer), 0);
        particleApp().installParticleManager(manager);
        dir.write("fx.pyro", effectBytes());
        // The enciphered file carries the suffix ".!" on disk, while the tests ask for
        // "coded.pyro" and leave the suffix to the archive mode.
        dir.write("coded.pyro.!", encipheredPyro(effectBytes()));
        // Cut to its first 40 bytes, so the file is found but cannot be read to its end.
        dir.write("broken.pyro", effectBytes().substr(0, 40));
        ASSERT_TRUE(writeZip(dir.path() + "/data.zip", {{"zipped.pyro", effectBytes()}}));
        particleApp().installArchive(new FileArchive("data.zip", FileArchive::kModeZip));
    }
    ResourceApplication& particleApp() { return *app; }

    RecordingRenderer renderer;
    ParticleManager* manager = nullptr;
};

} // namespace

TEST(PyroMemFileTest, SeeksStayWithinTheBytes)
{
    auto buffer = std::make_shared<MemoryBuffer>();
    buffer->allocate(10);
    for (int i = 0; i < 10; ++i)
        buffer->data[i] = uint8_t(i);
    PyroMemFile file(buffer);
    // The cases run in order on one file, each starting where the last one ended. Origin 0 counts
    // from the start and 1 from the current position, while 2 counts back from the end, so offset
    // 3 gives 10 - 3 = 7. Results are held within 0..10: 7 + 5 becomes 10.
    struct Case {
        int64_t offset;
        int origin;
        int64_t position;
    } cases[] = {
        {4, 0, 4},  {3, 1, 7},   {5, 1, 10},  {-20, 1, 0}, {0, 2, 10}, {3, 2, 7},
        {20, 2, 0}, {-5, 2, 10}, {11, 0, 10}, {-1, 0, 0},  {6, 0, 6},  {2, 7, 6}, // unknown origin: stays
    };
    for (const Case& c : cases) {
        const int64_t answer = file.seek(c.offset, c.origin);
        EXPECT_EQ(file.tell(), c.position) << c.offset << " from " << c.origin;
        // A known origin answers with the new position. An unknown one answers 0 although the
        // position stays at 6.
        EXPECT_EQ(answer, c.origin <= 2 ? c.position : 0) << c.offset << " from " << c.origin;
    }
    uint8_t out[8] = {};
    // The last seek left the position at 6, so only bytes 6 to 9 remain of the eight asked for.
    EXPECT_EQ(file.read(out, 8), 4u) << "what is left";
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(file.read(out, 8), 0u);
    // The file is read-only: a write takes nothing and says so with 0.
    EXPECT_EQ(file.write(out, 8), 0u);
}

TEST_F(ParticleLibraryTest, ALibraryLoadsOneFileOnceAndSaysWhyItDidNot)
{
    ParticleLibrary library(manager);
    EXPECT_EQ(library.load("fx.pyro", FileArchive::kModeFile), ParticleLibrary::kLoaded);
    // The second load names a different file and mode and is still refused, so a library keeps its
    // first effect. The two emitters show that nothing was added.
    EXPECT_EQ(library.load("coded.pyro", FileArchive::kModeEnciphered), ParticleLibrary::kAlreadyLoaded);
    EXPECT_EQ(library.getEmitterCount(), 2);

    ParticleLibrary orphan(nullptr);
    EXPECT_EQ(orphan.load("fx.pyro", FileArchive::kModeFile), ParticleLibrary::kNoManager);

    for (const char* file : {"broken.pyro", "nothere.pyro"}) {
        // A new capture for each file, so a message about the first cannot satisfy the check for
        // the second.
        LogCapture log;
        ParticleLibrary failing(manager);
        EXPECT_EQ(failing.load(file, FileArchive::kModeFile), ParticleLibrary::kNotLoaded) << file;
        EXPECT_FALSE(failing.isLoaded());
        EXPECT_TRUE(log.contains(file)) << "the layer's fault is logged";
    }
    LogCapture log;
    ParticleLibrary broken(manager);
    broken.load("broken.pyro", FileArchive::kModeFile);
    // A truncated file is reported as a reading error of the effect data and not just by its name.
    EXPECT_TRUE(log.contains("Archive serialization error"));
}

TEST_F(ParticleLibraryTest, EveryArchiveModeReadsTheEffectWhereTheModeSaysItIs)
{
    struct Case {
        const char* file;
        int mode;
        int defaultMode;
    } cases[] = {
        {"fx.pyro", FileArchive::kModeFile, 0},
        {"coded.pyro", FileArchive::kModeEnciphered, 0},
        // The resource's own mode, not the application's default, picks the archive.
        {"zipped.pyro", FileArchive::kModeZip, 0},
        {"zipped.pyro", FileArchive::kModeDefault, FileArchive::kModeZip},
        {"coded.pyro", FileArchive::kModeDefault, FileArchive::kModeEnciphered},
    };
    for (const Case& c : cases) {
        // Lives for one case only, so the default mode is back at 0 before the next case starts.
        DefaultMode mode(c.defaultMode);
        ParticleLibrary library(manager);
        EXPECT_EQ(library.load(c.file, c.mode), ParticleLibrary::kLoaded) << c.file << " in mode " << c.mode;
        EXPECT_TRUE(library.hasEmitter("glow")) << c.file;
    }
}

TEST_F(ParticleLibraryTest, EmittersAreNamedByIndexAndMadeByExactName)
{
    ParticleLibrary library(manager);
    // The 0 here stands for kLoaded.
    ASSERT_EQ(library.load("fx.pyro", FileArchive::kModeFile), 0);
    EXPECT_EQ(library.getEmitterName(0), "glow");
    EXPECT_EQ(library.getEmitterName(1), "burst");
    // An index outside 0..1 gives an empty name instead of a fault, on either side of the range.
    EXPECT_EQ(library.getEmitterName(-1), "");
    EXPECT_EQ(library.getEmitterName(2), "");
    // Names are compared with their case, so "Glow" does not find "glow", and an unknown name
    // gives a null pointer.
    EXPECT_FALSE(library.createEmitter("Glow"));
    EXPECT_FALSE(library.createEmitter("none"));
    auto a = library.createEmitter("burst");
    auto b = library.createEmitter("burst");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "each instance is its own";
    // Emitting from one instance must leave the other empty, which shows that the two share the
    // description but not their particles.
    a->emit(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    EXPECT_TRUE(a->hasParticles());
    EXPECT_FALSE(b->hasParticles());
}

TEST_F(ParticleLibraryTest, ALibrarysImagesLeaveTheAtlasesWithIt)
{
    {
        // The inner scope ends the library's life before the last check, when its images must be
        // gone from the device while the manager is still running.
        ParticleLibrary library(manager);
        ASSERT_EQ(library.load("fx.pyro", FileArchive::kModeFile), 0);
        ASSERT_EQ(manager->getDevice()->getAtlases().size(), 1u);
        EXPECT_EQ(manager->getDevice()->getAtlases()[0]->frames.size(), 1u);
    }
    EXPECT_TRUE(manager->getDevice()->getAtlases().empty());
}

TEST_F(ParticleLibraryTest, ParticleResourcesLoadTheirLibraryOrCarryTheirError)
{
    // One resource for each outcome: two that load from different archives, a missing plain file,
    // a truncated file and a name that the zip archive does not hold.
    dir.write("res.xml", "<R><Vector id='Sections'><Section name='fx'>"
                         "<Particle id='plain' file='fx.pyro' archive='file'/>"
                         "<Particle id='zipped' file='zipped.pyro' archive='zip'/>"
                         "<Particle id='missing' file='nothere.pyro' archive='file'/>"
                         "<Particle id='broken' file='broken.pyro' archive='file'/>"
                         "<Particle id='lost' file='lost.pyro' archive='zip'/>"
                         "</Section></Vector></R>");
    app->createResourceManager();
    ResourceManager* resources = app->getResourceManager();
    resources->addResourceFile("res.xml");
    resources->loadResourceFiles();
    // An error of -1 stands for success. Only the missing plain file gets 3, while a file that is
    // absent from the zip archive ends with 0, the same as a broken one.
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"plain", -1}, {"zipped", -1}, {"missing", 3}, {"broken", 0}, {"lost", 0}};
    for (const Case& c : cases) {
        auto library = resources->getParticleLibrary(c.name, "fx");
        EXPECT_EQ(static_cast<bool>(library), c.error == -1) << c.name;
        if (library) {
            EXPECT_EQ(library->getEmitterName(0), "glow");
        }
        auto resource = std::dynamic_pointer_cast<ResourceParticle>(resources->findSection("fx")->getResource(c.name));
        ASSERT_TRUE(resource) << c.name;
        // Holds for the failed resources as well: loaded means that the attempt was made, and the
        // error tells how it went.
        EXPECT_TRUE(resource->isLoaded()) << c.name;
        EXPECT_EQ(resource->getError(), c.error) << c.name << ": " << resource->describe();
    }
    // A resource is looked up within its section, so the right name in another section finds
    // nothing.
    EXPECT_FALSE(resources->getParticleLibrary("plain", "other"));
    EXPECT_NE(resources->findSection("fx")->getResource("missing")->statusText().find("File not found."),
              std::string::npos);

    // Unloading drops the library; the next lookup loads it again.
    auto resource = resources->findSection("fx")->getResource("plain");
    // Held until the end of the test on purpose: while the old library is alive, the reloaded one
    // cannot get the same address, so the comparison below is meaningful.
    auto before = resources->getParticleLibrary("plain", "fx");
    resource->unload();
    EXPECT_FALSE(resource->isLoaded());
    EXPECT_FALSE(resource->getObject());
    auto after = resources->getParticleLibrary("plain", "fx");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
}

TEST_F(ParticleLibraryTest, WithoutAParticleManagerAResourceFailsUnspecified)
{
    // Takes the manager away from the application, so the resource finds none when it loads.
    particleApp().installParticleManager(nullptr);
    auto resource = std::dynamic_pointer_cast<ResourceParticle>(registry()->createShared("Particle", nullptr));
    ASSERT_TRUE(resource);
    resource->setFile("fx.pyro");
    resource->setArchiveMode(FileArchive::kModeFile);
    // Loads the resource directly, without a resource manager. The file itself is valid, so the
    // missing particle manager is the only cause of the error.
    resource->load(nullptr);
    EXPECT_TRUE(resource->isLoaded());
    EXPECT_EQ(resource->getError(), ResourceObject::kErrorUnspecified);
    EXPECT_TRUE(eval("getClass('ResourceParticle') ~= nil").toBoolean());
}
