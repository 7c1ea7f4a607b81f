/*
 * Loads particle files and owns the draw state they share. Each loaded file receives the same
 * state object, so a later init or shutdown reaches the files already handed out and the emitters
 * drawing through it.
 */
#include "render/particles/PyroParticleLibrary.h"

#include "render/particles/PyroDrawState.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroFile.h"

namespace PyroParticles {

PyroParticleLibrary::PyroParticleLibrary(ImageDecoder decode)
    : m_Decode(std::move(decode)), m_Draw(std::make_shared<PyroDrawState>())
{
}

PyroParticleLibrary::~PyroParticleLibrary()
{
    shutdown();
}

// Any earlier buffer is dropped first, so init may be called again to change device; a null device
// just leaves the library shut down.
void PyroParticleLibrary::init(PyroGraphics::IDevice* device)
{
    shutdown();
    m_Draw->device = device;
    if (!device)
        return;
    if (device->createVertexBuffer(m_Draw->vertices, PyroDrawState::kVertexCount,
                                   int(sizeof(PyroGraphics::ParticleVertex)), PyroGraphics::kParticleVertexFormat,
                                   0) < 0)
        throw PyroError("Can't particles vertex buffer");
}

void PyroParticleLibrary::shutdown()
{
    // Emitters still alive share the state: they see no device and draw nothing.
    m_Draw->vertices.reset();
    // The device is only forgotten, not destroyed; it belongs to the caller.
    m_Draw->device = nullptr;
}

PyroGraphics::IDevice* PyroParticleLibrary::getDevice() const
{
    return m_Draw->device;
}

// Decoder and draw state are set before the caller sees the file.
std::shared_ptr<IPyroFile> PyroParticleLibrary::prepared(std::unique_ptr<PyroFile> file)
{
    std::shared_ptr<PyroFile> shared(std::move(file));
    shared->setImageDecoder(m_Decode);
    shared->setDrawState(m_Draw);
    return shared;
}

std::shared_ptr<IPyroFile> PyroParticleLibrary::loadFile(IPyroFileIO& file)
{
    return prepared(PyroFile::load(file, m_Draw->device));
}

std::shared_ptr<IPyroFile> PyroParticleLibrary::loadFile(const std::string& path)
{
    return prepared(PyroFile::load(path, m_Draw->device));
}

} // namespace PyroParticles
