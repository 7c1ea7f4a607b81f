#pragma once

#include "render/particles/DecodedImage.h"
#include "render/particles/PyroParticles.h"

#include <memory>

namespace PyroParticles {

struct PyroDrawState;

// Our particle layer's library object. It reads files with the device it was initialised with
// (none before init: such files have no device objects and their emitters draw nothing) and
// hands each file the image decoder its device objects are made with.
class PyroParticleLibrary : public IPyroParticleLibrary {
public:
    explicit PyroParticleLibrary(ImageDecoder decode = ImageDecoder());
    ~PyroParticleLibrary() override;

    std::shared_ptr<IPyroFile> loadFile(IPyroFileIO& file) override;
    std::shared_ptr<IPyroFile> loadFile(const std::string& path) override;
    void init(PyroGraphics::IDevice* device) override;
    void shutdown() override;

    PyroGraphics::IDevice* getDevice() const;

private:
    std::shared_ptr<IPyroFile> prepared(std::unique_ptr<class PyroFile> file);

    ImageDecoder m_Decode;
    std::shared_ptr<PyroDrawState> m_Draw;
};

} // namespace PyroParticles
