/*
 * Checks particle emitters end to end: a text description is parsed, written to .pyro bytes and
 * loaded through the library, and the emitter made from it is stepped and drawn. Tests look either
 * at the emitter's particles or at the draws that RecordingDevice copied during render. A step is
 * advance followed by emit, and the clock belongs to the caller, so a test chooses the exact time
 * and position of each step.
 */
#include "render/particles/IPyroFileIO.h"
#include "render/particles/ParticleVertexBuffer.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroParticleEmitter.h"
#include "render/particles/PyroParticleLibrary.h"
#include "resources/particles/EmbeddedImage.h"

#include "EffectDescription.h"
#include "PyroWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace PyroParticles;
using namespace PyroParticles::PyroGraphics;

namespace {

// A file object over bytes in memory.
class BytesFile : public IPyroFileIO {
public:
    explicit BytesFile(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    size_t read(void* to, size_t count) override
    {
        // The position stays at or below the size, so the subtraction cannot wrap. A request that
        // runs past the end gets only what is left, down to 0.
        const size_t n = std::min(count, m_Bytes.size() - m_Position);
        std::memcpy(to, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return n;
    }
    size_t write(const void*, size_t) override { return 0; }
    int64_t seek(int64_t, int) override { return 0; }
    int64_t tell() override { return int64_t(m_Position); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
};

class FakeTexture : public ITexture {
public:
    int releaseDeviceResources() override { return 0; }
    int restoreDeviceResources() override { return 0; }
};

// A device that records what the particle layer asks of it.
class RecordingDevice : public IDevice {
public:
    struct Draw {
        ITexture* texture;
        int kind, factor;
        std::vector<ParticleVertex> vertices;
    };

    int setBlending(int, int) override { return 1; }
    int setBlendMode(int k, int f) override
    {
        kind = k;
        factor = f;
        return 1;
    }
    int setTextureStage(int, int, int, int, int) override { return 1; }
    // A negative vertexBufferAnswer is passed back with out left unset, which is how a test makes
    // the device refuse. Otherwise the buffer holds count * size bytes.
    int createVertexBuffer(std::unique_ptr<IVertexBuffer2>& out, int count, int size, uint32_t, uint32_t) override
    {
        if (vertexBufferAnswer < 0)
            return vertexBufferAnswer;
        out = std::make_unique<VQ2::ParticleVertexBuffer>(size_t(count) * size_t(size));
        return 1;
    }
    int createIndexBuffer(std::unique_ptr<IIndexBuffer>&, int, uint32_t, uint32_t) override { return 0; }
    int createTexture(std::unique_ptr<ITexture>& out, const CBitmap*, uint32_t) override
    {
        out = std::make_unique<FakeTexture>();
        return 1;
    }
    int createBitmap(std::unique_ptr<CBitmap>& out, uint32_t* pixels, int w, int h, uint32_t format) override
    {
        out.reset(new CBitmap{pixels, w, h, format});
        return 1;
    }
    int setCullMode(int) override { return 1; }
    int setTexture(int, ITexture* texture) override
    {
        bound = texture;
        return 1;
    }
    int setViewport(int, int, int, int) override { return 1; }
    // Turns the texture and blend mode set last into one Draw. The vertices are copied, four per
    // quad, so refilling the buffer for the next draw leaves earlier records as they were. The
    // buffer has to be of the class that createVertexBuffer makes.
    int renderPrimitives(IVertexBuffer2* buffer, int, int quads, int) override
    {
        auto* block = dynamic_cast<VQ2::ParticleVertexBuffer*>(buffer);
        Draw draw{bound, kind, factor, std::vector<ParticleVertex>(size_t(quads) * 4)};
        std::memcpy(draw.vertices.data(), block->getBlock(), draw.vertices.size() * sizeof(ParticleVertex));
        draws.push_back(std::move(draw));
        return 1;
    }
    int flush() override { return 1; }

    int vertexBufferAnswer = 1;
    ITexture* bound = nullptr;
    int kind = 0, factor = 0;
    std::vector<Draw> draws;
};

class PyroEmitterTest : public ::testing::Test {
protected:
    void SetUp() override { library.init(&device); }

    // A loaded file of an effect description (docs/particle-profile.md).
    std::shared_ptr<IPyroFile> load(const std::string& description)
    {
        PyroFileData data;
        std::string error;
        EXPECT_TRUE(PyroWriter::parseEffectDescription(description, data, error)) << error;
        BytesFile file(PyroWriter::writePyroFile(data));
        auto loaded = library.loadFile(file);
        loaded->createDeviceObjects();
        return loaded;
    }

    // The description has to name its emitter e. The fixture keeps only the latest file; emitters
    // made earlier go on working because they hold their file's data. The seed is set before the
    // first step, so a run can be repeated.
    std::unique_ptr<IPyroParticleEmitter> emitter(const std::string& description, uint32_t seed = 1)
    {
        file = load(description);
        auto e = file->createEmitter("e");
        e->setSeed(seed);
        return e;
    }

    // Steps as an effect makes them: advance, then emit at the position.
    static void run(IPyroParticleEmitter& e, float& t, float seconds, float step = 0.01f, float x = 0.0f,
                    float y = 0.0f)
    {
        // The small tolerance keeps a sum that rounding left just under seconds from adding one
        // more step. As t is a reference, successive runs continue one clock.
        for (float done = 0.0f; done < seconds - 1e-6f; done += step) {
            t += step;
            e.advance(t, step);
            e.emit(t, step, x, y, 0.0f, true);
        }
    }

    // Order matters: members are destroyed from last to first, so the file goes before the library
    // and the library before the device it was initialised with.
    RecordingDevice device;
    PyroParticleLibrary library{decodeEmbeddedImage};
    std::shared_ptr<IPyroFile> file;
};

} // namespace

TEST_F(PyroEmitterTest, ABurstEmitterEndsOnceItsParticlesDie)
{
    auto e = emitter("emitter e\n layer\n  burst 10\n  life 0.5\n  speed 30\n");
    float t = 0.0f;
    run(*e, t, 0.01f);
    EXPECT_EQ(e->getParticleCount(), 10u);
    // The clock reads about 0.49 after this run, so no particle has reached its life of 0.5. Three
    // more steps bring it to 0.52, when even one born at the end of the first step is 0.51 old.
    run(*e, t, 0.48f);
    EXPECT_TRUE(e->hasParticles());
    run(*e, t, 0.03f);
    EXPECT_FALSE(e->hasParticles()) << "every particle is older than its life";
    run(*e, t, 2.0f);
    EXPECT_FALSE(e->hasParticles()) << "the burst comes only in the first step";
}

TEST_F(PyroEmitterTest, TheRateEmitsForTheDurationOnlyAndOnlyWhileEmitting)
{
    struct Case {
        const char* curves;
        bool emitting;
        size_t low, high;
    } cases[] = {
        {"", true, 99, 101},              // without end: 100 a second
        {"duration 0.5\n", true, 49, 51}, // half a second of it
        {"duration 0.25\n", true, 24, 26},
        {"rateFactor 0.5\n", true, 49, 51}, // the emitter's factor on the layer's rate
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto e = emitter(std::string("emitter e\n") + c.curves + " layer\n  rate 100\n  life 10\n");
        float t = 0.0f;
        // A hundred steps of 10 ms make one second, and with a life of 10 nothing dies, so the
        // count is the number emitted. The bounds leave one particle either way for rounding:
        // rateFactor 0.5 gives 100 * 0.5 = 50, accepted from 49 to 51.
        for (int i = 0; i < 100; ++i) {
            t += 0.01f;
            e->advance(t, 0.01f);
            e->emit(t, 0.01f, 0, 0, 0, c.emitting);
        }
        EXPECT_GE(e->getParticleCount(), c.low) << c.curves;
        EXPECT_LE(e->getParticleCount(), c.high) << c.curves;
    }
}

TEST_F(PyroEmitterTest, ASeedGivesTheSameParticlesAndAnotherSeedOthers)
{
    // The spread, the area and the variations give the seed something to decide; without them two
    // seeds could give identical particles.
    const std::string effect = "emitter e\n spread 360\n areaWidth 40\n layer\n  rate 50\n  speed 80\n"
                               "  speedVariation 40\n  life 2\n  lifeVariation 1\n";
    auto a = emitter(effect, 7), b = emitter(effect, 7), c = emitter(effect, 8);
    float ta = 0, tb = 0, tc = 0;
    run(*a, ta, 0.5f);
    run(*b, tb, 0.5f);
    run(*c, tc, 0.5f);
    auto* pa = dynamic_cast<PyroParticleEmitter*>(a.get());
    auto* pb = dynamic_cast<PyroParticleEmitter*>(b.get());
    auto* pc = dynamic_cast<PyroParticleEmitter*>(c.get());
    ASSERT_EQ(pa->getParticles(0).size(), pb->getParticles(0).size());
    ASSERT_FALSE(pa->getParticles(0).empty());
    bool differs = false;
    for (size_t i = 0; i < pa->getParticles(0).size(); ++i) {
        EXPECT_EQ(pa->getParticles(0)[i].x, pb->getParticles(0)[i].x);
        EXPECT_EQ(pa->getParticles(0)[i].y, pb->getParticles(0)[i].y);
        // Seed 8 may leave a different number of particles, hence the bound on i. One differing x
        // is enough, while the equal seeds must match exactly.
        if (i < pc->getParticles(0).size() && pc->getParticles(0)[i].x != pa->getParticles(0)[i].x)
            differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST_F(PyroEmitterTest, AnEmitterIsFoundByItsExactNameOrNamedInTheFault)
{
    auto f = load("emitter glow\n layer\n  rate 1\nemitter spark\n layer\n  burst 1\n");
    EXPECT_EQ(f->createEmitter("spark")->getName(), "spark");
    for (const char* name : {"Glow", "glow ", ""}) {
        try {
            f->createEmitter(name);
            ADD_FAILURE() << name;
        } catch (const PyroError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unable to find Pyro emitter '") + name + "'");
        }
    }
}

TEST_F(PyroEmitterTest, EachParticleIsOneQuadOfItsSquareInTheDeviceLayout)
{
    struct Case {
        const char* layer;
        // Half the side is taken from and added to the centre: 50 - 5 = 45 and 40 - 5 = 35 for
        // side 10. With sizeOverLife 0.5 the side is 5, so the left edge is 50 - 2.5 = 47.5.
        float corners[4][2];
        int kind, factor;
    } cases[] = {
        // Top left, top right, bottom right, bottom left of a square of side 10 around (50, 40).
        {"  blend additive\n", {{45, 35}, {55, 35}, {55, 45}, {45, 45}}, 4, 1},
        // Turned a quarter clockwise (y grows downward): the top left corner comes to the top right.
        {"  angle 90\n  blend multiply\n", {{55, 35}, {55, 45}, {45, 45}, {45, 35}}, 1, 1},
        {"  sizeOverLife 0.5\n", {{47.5f, 37.5f}, {52.5f, 37.5f}, {52.5f, 42.5f}, {47.5f, 42.5f}}, 1, 5},
    };
    for (const Case& c : cases) {
        auto e = emitter(std::string("emitter e\n layer\n  burst 1\n  size 10\n  color 80ff2010\n") + c.layer);
        // The colour is written as alpha, red, green, blue; the vertex holds it with red and blue
        // exchanged, so 80ff2010 arrives as 0x801020FF.
        e->advance(0.0f, 0.0f);
        // A step of no length still brings the burst, and the particle is drawn at age 0, exactly
        // around the position given.
        e->emit(0.0f, 0.0f, 50.0f, 40.0f, 0.0f, true);
        // The cases share one device, so draws of the case before must go or the count below would
        // rise.
        device.draws.clear();
        e->render();
        ASSERT_EQ(device.draws.size(), 1u) << c.layer;
        const RecordingDevice::Draw& draw = device.draws[0];
        EXPECT_EQ(draw.kind, c.kind) << c.layer;
        EXPECT_EQ(draw.factor, c.factor) << c.layer;
        ASSERT_EQ(draw.vertices.size(), 4u);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            const ParticleVertex& v = draw.vertices[size_t(k)];
            EXPECT_NEAR(v.x, c.corners[k][0], 1e-3f) << c.layer << " corner " << k;
            EXPECT_NEAR(v.y, c.corners[k][1], 1e-3f) << c.layer << " corner " << k;
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.u, uv[k][0]);
            EXPECT_EQ(v.v, uv[k][1]);
            EXPECT_EQ(v.color, 0x801020FFu) << "0xAABBGGRR";
        }
    }
}

TEST_F(PyroEmitterTest, RunsOfOneImageAreDrawnAtMost512QuadsAtATime)
{
    auto e = emitter("shape dot\n frame disc 8\n shape ring\n frame ring 8\n"
                     "emitter e\n layer\n  useShape dot\n  burst 1100\n layer\n  useShape ring\n  burst 3\n"
                     " layer\n  burst 2\n");
    e->advance(0.0f, 0.0f);
    e->emit(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    e->render();
    ASSERT_EQ(device.draws.size(), 5u);
    // The first layer's 1100 quads split as 512 + 512 + 76. The next two layers get draws of their
    // own although the third draw has room left, as each has a texture different from the one
    // before.
    const size_t quads[] = {512, 512, 76, 3, 2};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(device.draws[i].vertices.size(), quads[i] * 4) << i;
    EXPECT_NE(device.draws[0].texture, nullptr);
    EXPECT_EQ(device.draws[2].texture, device.draws[0].texture);
    EXPECT_NE(device.draws[3].texture, device.draws[0].texture) << "the second layer shows its own image";
    EXPECT_EQ(device.draws[4].texture, nullptr) << "a layer without a shape draws filled quads";
}

TEST_F(PyroEmitterTest, LiveParticlesMoveWithTheEmitterOnlyWhenTheyFollowIt)
{
    struct Case {
        const char* flags;
        float x, y;
    } cases[] = {{"", 0.0f, 0.0f}, {" flag followEmitter\n", 10.0f, 5.0f}};
    for (const Case& c : cases) {
        auto e = emitter(std::string("emitter e\n") + c.flags + " layer\n  burst 1\n  life 5\n");
        e->advance(0.0f, 0.01f);
        e->emit(0.0f, 0.01f, 0.0f, 0.0f, 0.0f, true);
        e->advance(0.02f, 0.01f);
        // The emitter jumps from (0, 0) to (10, 5). The burst is over, so the single particle is
        // the one from the first step: it stays at the origin, or shifts by the same (10, 5) when
        // the flag is set.
        e->emit(0.02f, 0.01f, 10.0f, 5.0f, 0.0f, true);
        const auto& p = dynamic_cast<PyroParticleEmitter&>(*e).getParticles(0);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_FLOAT_EQ(p[0].x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(p[0].y, c.y) << c.flags;
    }
}

TEST_F(PyroEmitterTest, ParticlesMoveBySpeedGravityAndWindOverTheirAge)
{
    // Straight down at 100 px/s with 200 px/s^2 of gravity and -50 of wind: after 0.5 s,
    // y = 100 t + 200 t^2 / 2 and x = -50 t^2 / 2, within the error of 10 ms steps.
    auto e = emitter("emitter e\n direction 90\n layer\n  burst 1\n  life 5\n  speed 100\n  gravity 200\n"
                     "  wind -50\n");
    float t = 0.0f;
    e->advance(0.0f, 0.0f);
    e->emit(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    run(*e, t, 0.5f);
    const auto& p = dynamic_cast<PyroParticleEmitter&>(*e).getParticles(0);
    ASSERT_EQ(p.size(), 1u);
    // 100 * 0.5 + 200 * 0.25 / 2 = 75, and for x -50 * 0.25 / 2 = -6.25. Adding the velocity once
    // per step is off by about acceleration * time * step / 2, here 0.5 in y and 0.125 in x,
    // inside both tolerances.
    EXPECT_NEAR(p[0].y, 75.0f, 1.5f);
    EXPECT_NEAR(p[0].x, -6.25f, 0.5f);
}

TEST_F(PyroEmitterTest, NoFileMakesALayerHoldMoreThanItsLimit)
{
    // Burst and rate both ask for far more than the limit, and a life of 100 keeps particles from
    // dying during the run, so the one layer must stand exactly at the cap.
    auto e = emitter("emitter e\n layer\n  burst 1000000000\n  rate 1000000000\n  life 100\n");
    float t = 0.0f;
    run(*e, t, 0.05f);
    EXPECT_EQ(e->getParticleCount(), PyroParticleEmitter::kMaxParticlesPerLayer);
}

TEST_F(PyroEmitterTest, TheLibraryFaultsWhenTheDeviceRefusesItsVertexBuffer)
{
    RecordingDevice refusing;
    refusing.vertexBufferAnswer = -1;
    // A second library is needed, since the fixture's is already initialised with a device that
    // agrees. The negative answer has to come out of init as a PyroError.
    PyroParticleLibrary other;
    try {
        other.init(&refusing);
        ADD_FAILURE();
    } catch (const PyroError& error) {
        EXPECT_STREQ(error.what(), "Can't particles vertex buffer");
    }
}

TEST_F(PyroEmitterTest, AnEmitterKeepsItsFileAndDrawsNothingOnceItsLibraryShutDown)
{
    auto e = emitter("shape dot\n frame disc 8\nemitter e\n layer\n  useShape dot\n  burst 3\n");
    file.reset(); // the emitter holds the file's data
    e->advance(0.0f, 0.0f);
    e->emit(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    e->render();
    EXPECT_EQ(device.draws.size(), 1u);
    library.shutdown();
    // The draw count is cumulative, so staying at 1 shows that this second render sent nothing to
    // the device.
    e->render();
    EXPECT_EQ(device.draws.size(), 1u);
}
