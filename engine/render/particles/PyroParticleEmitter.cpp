/*
 * Simulates one emitter record and draws it as textured quads. Emitting moves the emitter and
 * turns each layer's rate into births, advancing ages and moves the particles and drops the dead,
 * and rendering builds vertices in the draw state for the device. The record's curves and flags
 * are only read; what changes per layer sits in a LayerState with the same index as its Layer.
 * Births take their random numbers from one generator, so layer order and the order of draws
 * decide what a seed produces.
 */
#include "render/particles/PyroParticleEmitter.h"

#include "render/particles/PyroDrawState.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroFile.h"
#include "render/particles/PyroProfile.h"

#include <algorithm>
#include <cmath>

namespace PyroParticles {

using namespace profile;

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kEmitterFullTurn = 6.28318530717959f;

// A count owed by a curve, within what one layer may hold; nothing for values that are not
// numbers.
float boundedCount(float value)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, float(PyroParticleEmitter::kMaxParticlesPerLayer));
}

uint8_t channelByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

} // namespace

PyroParticleEmitter::PyroParticleEmitter(std::shared_ptr<const PyroFile> keepAlive, const PyroFile& file,
                                         const Emitter& emitter, std::shared_ptr<PyroDrawState> draw, uint32_t seed)
    : m_KeepAlive(std::move(keepAlive)), m_File(file), m_Emitter(emitter), m_Draw(std::move(draw)),
      m_Layers(emitter.layers.size())
{
    setSeed(seed);
}

PyroParticleEmitter::~PyroParticleEmitter() = default;

// Only the generator restarts; live particles and owed births stay as they are.
void PyroParticleEmitter::setSeed(uint32_t seed)
{
    m_Random = seed;
}

float PyroParticleEmitter::random01()
{
    // SplitMix64: well mixed from any seed, and the same numbers on every machine.
    uint64_t z = (m_Random += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never reached.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

const std::string& PyroParticleEmitter::getName() const
{
    return m_Emitter.name;
}

bool PyroParticleEmitter::hasParticles() const
{
    for (const LayerState& layer : m_Layers)
        if (!layer.particles.empty())
            return true;
    return false;
}

size_t PyroParticleEmitter::getParticleCount() const
{
    size_t count = 0;
    for (const LayerState& layer : m_Layers)
        count += layer.particles.size();
    return count;
}

void PyroParticleEmitter::emit(float time, float step, float x, float y, float z, bool emitting)
{
    // Live particles shift by the emitter's own move. The first call has no earlier position to
    // measure from, so it shifts nothing.
    if (m_Placed && m_Emitter.flag(kFollowEmitter)) {
        const float dx = x - m_X, dy = y - m_Y;
        for (LayerState& layer : m_Layers)
            for (Particle& p : layer.particles) {
                p.x += dx;
                p.y += dy;
            }
    }
    m_X = x;
    m_Y = y;
    m_Z = z;
    m_Placed = true;
    const bool first = !m_Started;
    if (first) {
        m_Started = true;
        // Read once at time 0 and kept; zero or less means emission has no end.
        m_Duration = emitterValue(m_Emitter, kDuration, 0.0f);
    }
    if (!emitting)
        return;
    if (!(step > 0.0f))
        step = 0.0f;
    // The part of this step (time - step to time) that lies within the emitting time.
    float span = step;
    // With duration 2, time 2.05 and step 0.1, the span is 2 - 1.95 = 0.05, so only half the step
    // births particles. Once the whole step lies past the end, the difference is negative and
    // becomes 0.
    if (m_Duration > 0.0f)
        span = std::max(0.0f, std::min(std::min(time, m_Duration) - (time - step), step));
    const float rateFactor = emitterValue(m_Emitter, kRateFactor, time);
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        const Layer& layer = m_Emitter.layers[i];
        LayerState& state = m_Layers[i];
        if (layer.flag(kLayerHidden))
            continue;
        // The fraction is carried so low rates still emit: 10 per second over 0.25 s owes 2.5,
        // which births 2 and keeps 0.5, and the next such step owes 3.
        float owed = state.owed + layerValue(layer, kRate, time) * rateFactor * span;
        owed = boundedCount(owed);
        float count = std::floor(owed);
        state.owed = owed - count;
        if (first)
            count += std::floor(boundedCount(layerValue(layer, kBurst, 0.0f)));
        // The inner min keeps the unsigned subtraction from wrapping. Births that find no room are
        // not owed later.
        const size_t room = kMaxParticlesPerLayer - std::min(kMaxParticlesPerLayer, state.particles.size());
        const size_t births = std::min(room, static_cast<size_t>(count));
        for (size_t n = 0; n < births; ++n)
            birth(layer, state, time);
    }
}

void PyroParticleEmitter::birth(const Layer& layer, LayerState& state, float time)
{
    Particle p;
    // Where in the area: a point, a rectangle or an ellipse, inside or on the edge.
    const float w = std::fabs(emitterValue(m_Emitter, kAreaWidth, time));
    const float h = std::fabs(emitterValue(m_Emitter, kAreaHeight, time));
    const bool outline = m_Emitter.flag(kAreaOutline);
    float ox = 0.0f, oy = 0.0f;
    if (m_Emitter.flag(kAreaEllipse)) {
        const float a = random01() * kEmitterFullTurn;
        // The square root spreads particles evenly over the area; a plain random radius would put
        // half of them in the inner quarter.
        const float r = outline ? 1.0f : std::sqrt(random01());
        ox = std::cos(a) * w * 0.5f * r;
        oy = std::sin(a) * h * 0.5f * r;
    } else if (outline && w + h > 0.0f) {
        // Picks a distance along the perimeter, and each failed test takes off the edge just
        // passed. With w 4, h 2 and s 5, the top edge leaves 1, which lies on the right edge at
        // (2, 0).
        float s = random01() * 2.0f * (w + h);
        if (s < w) {
            ox = s - w * 0.5f;
            oy = -h * 0.5f;
        } else if ((s -= w) < h) {
            ox = w * 0.5f;
            oy = s - h * 0.5f;
        } else if ((s -= h) < w) {
            ox = w * 0.5f - s;
            oy = h * 0.5f;
        } else {
            s -= w;
            ox = -w * 0.5f;
            oy = h * 0.5f - s;
        }
    } else {
        ox = (random01() - 0.5f) * w;
        oy = (random01() - 0.5f) * h;
    }
    p.x = m_X + ox;
    p.y = m_Y + oy;

    // Spread is the full angle, half to each side: direction 0 with spread 90 gives -45 to 45
    // degrees.
    const float direction =
        (emitterValue(m_Emitter, kDirection, time) + randomSigned() * 0.5f * emitterValue(m_Emitter, kSpread, time)) *
        kDegrees;
    p.dirX = std::cos(direction);
    p.dirY = std::sin(direction);

    auto varied = [&](int base, int variation) {
        return layerValue(layer, base, time) + randomSigned() * layerValue(layer, variation, time);
    };
    p.life = varied(kLife, kLifeVariation) * emitterValue(m_Emitter, kLifeFactor, time);
    // A life of zero, also used for NaN, makes the next advance remove the particle.
    if (!(p.life > 0.0f))
        p.life = 0.0f;
    p.speed = varied(kSpeed, kSpeedVariation) * emitterValue(m_Emitter, kSpeedFactor, time);
    // With 0 as its first argument, std::max also turns NaN into 0.
    p.size = std::max(0.0f, varied(kSize, kSizeVariation) * emitterValue(m_Emitter, kSizeFactor, time));
    p.spin = varied(kSpin, kSpinVariation);
    p.angle = varied(kAngle, kAngleVariation);
    if (layer.flag(kRandomStartFrame) && layer.shape >= 0) {
        const size_t frames = m_File.getData().shapes[size_t(layer.shape)].frames.size();
        // The float product may round up to the frame count itself, hence the upper limit.
        if (frames > 0)
            p.startFrame = std::min(int(random01() * float(frames)), int(frames) - 1);
    }
    // Replaces the angle drawn above; that draw still happens, so the flag does not shift later
    // random numbers.
    if (layer.flag(kAlignToMotion))
        p.angle = std::atan2(p.dirY, p.dirX) / kDegrees;
    state.particles.push_back(p);
}

void PyroParticleEmitter::advance(float, float step)
{
    if (!(step > 0.0f))
        step = 0.0f;
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        const Layer& layer = m_Emitter.layers[i];
        std::vector<Particle>& particles = m_Layers[i].particles;
        const bool align = layer.flag(kAlignToMotion);
        // Survivors are packed towards the front in place, which keeps them oldest first; the
        // write index never passes the one being read.
        size_t kept = 0;
        for (Particle& p : particles) {
            p.age += step;
            // Past this test life is above age and so above zero, which makes the division below
            // valid.
            if (!(p.age < p.life))
                continue;
            const float f = p.age / p.life;
            // Own speed is worked out afresh from the birth speed at each step, while wind and
            // gravity add up in the pull.
            const float speed = p.speed * layerValue(layer, kSpeedOverLife, f);
            p.pullX += layerValue(layer, kWind, f) * step;
            p.pullY += layerValue(layer, kGravity, f) * step;
            const float vx = p.dirX * speed + p.pullX, vy = p.dirY * speed + p.pullY;
            p.x += vx * step;
            p.y += vy * step;
            if (align) {
                // At a standstill there is no direction, so the last angle stays.
                if (vx != 0.0f || vy != 0.0f)
                    p.angle = std::atan2(vy, vx) / kDegrees;
            } else {
                p.angle += p.spin * layerValue(layer, kSpinOverLife, f) * step;
            }
            particles[kept++] = p;
        }
        particles.resize(kept);
    }
}

int PyroParticleEmitter::frameOf(const Shape& shape, const Particle& p) const
{
    const int64_t n = int64_t(shape.frames.size());
    if (n <= 1)
        return 0;
    const bool pingPong = shape.pingPong != 0;
    // Ping-pong does not repeat the end frames: 4 frames play 0 1 2 3 2 1, a cycle of 6, and step
    // 5 maps back to frame 6 - 5 = 1.
    const int64_t cycle = pingPong ? 2 * n - 2 : n;
    int64_t k = p.startFrame;
    if (shape.rate > 0.0f) {
        const double position = std::floor(double(p.age) * double(shape.rate)) + double(p.startFrame);
        const double end = double(shape.cycles) * double(cycle);
        // After its last cycle the shape rests on the last frame, or on the first for ping-pong;
        // zero cycles repeat without end. The start frame counts towards the position, so a later
        // start finishes sooner.
        if (shape.cycles > 0 && position >= end)
            k = pingPong ? 0 : n - 1;
        else
            k = int64_t(std::fmod(position, double(cycle)));
    }
    k = std::min(std::max<int64_t>(k, 0), cycle - 1);
    int64_t index = pingPong && k >= n ? cycle - k : k;
    // Mirrored last, so a finished reversed run rests at the opposite end.
    if (shape.reverse)
        index = n - 1 - index;
    return int(index);
}

// Draws the staged quads with the texture renderLayer has already set, which is why the parameter
// goes unused.
void PyroParticleEmitter::flushRun(PyroGraphics::ITexture*, size_t quads)
{
    if (quads == 0)
        return;
    PyroGraphics::IVertexBuffer2* buffer = m_Draw->vertices.get();
    // Each run is copied to the start of the buffer: the device reads from there.
    if (buffer->copy(m_Draw->staged.data(), 0, uint32_t(quads * 4 * sizeof(PyroGraphics::ParticleVertex)), true) < 0)
        throw PyroError("Can't copy data to particles vertex buffer");
    m_Draw->device->renderPrimitives(buffer, 0, int(quads), 0);
}

void PyroParticleEmitter::renderLayer(const Layer& layer, const LayerState& state)
{
    PyroGraphics::IDevice& device = *m_Draw->device;
    device.setBlending(0, 1);
    device.setBlendMode(layer.blendKind(), layer.blendFactor());
    const Shape* shape = layer.shape >= 0 ? &m_File.getData().shapes[size_t(layer.shape)] : nullptr;
    PyroGraphics::ITexture* current = nullptr;
    size_t quads = 0;
    for (const Particle& p : state.particles) {
        PyroGraphics::ITexture* texture = shape ? m_File.getFrameTexture(layer.shape, frameOf(*shape, p)) : nullptr;
        // A run ends when the texture changes or the staging space is full. It must be flushed
        // before the new texture is set, or its quads would be drawn with the wrong image.
        if (quads == 0 || texture != current || quads == size_t(PyroDrawState::kQuadsPerDraw)) {
            flushRun(current, quads);
            quads = 0;
            current = texture;
            device.setTexture(0, texture);
        }
        // A particle born with zero life can be drawn before advance removes it; it counts as at
        // its end.
        const float f = p.life > 0.0f ? p.age / p.life : 1.0f;
        const float half = 0.5f * p.size * layerValue(layer, kSizeOverLife, f);
        ColorValue c = layer.color.valueAt(f);
        c[3] *= layerValue(layer, kOpacityOverLife, f);
        // Channel 0 goes in the lowest byte and channel 3 in the highest: (1, 0.5, 0, 1) packs to
        // 0xFF0080FF.
        const uint32_t color = uint32_t(channelByte(c[0])) | uint32_t(channelByte(c[1])) << 8 |
                               uint32_t(channelByte(c[2])) << 16 | uint32_t(channelByte(c[3])) << 24;
        const float a = p.angle * kDegrees;
        // The half size is folded into the sine and cosine, so the corner formula turns and scales
        // at once.
        const float cs = std::cos(a) * half, sn = std::sin(a) * half;
        // Top left, top right, bottom right, bottom left of the turned square.
        static const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        PyroGraphics::ParticleVertex* v = &m_Draw->staged[quads * 4];
        for (int k = 0; k < 4; ++k) {
            const float cx = kCorners[k][0], cy = kCorners[k][1];
            v[k].x = p.x + cx * cs - cy * sn;
            v[k].y = p.y + cx * sn + cy * cs;
            v[k].z = m_Z;
            v[k].unused = 0;
            v[k].color = color;
            v[k].u = cx > 0.0f ? 1.0f : 0.0f;
            v[k].v = cy > 0.0f ? 1.0f : 0.0f;
        }
        ++quads;
    }
    // The loop flushes only when a new run starts, so the last one is still waiting here.
    flushRun(current, quads);
}

void PyroParticleEmitter::render()
{
    if (!m_Draw || !m_Draw->device || !m_Draw->vertices)
        return;
    for (size_t i = 0; i < m_Layers.size(); ++i)
        renderLayer(m_Emitter.layers[i], m_Layers[i]);
}

} // namespace PyroParticles
