#pragma once
// Seeds for the targets that read ".pyro" files: effects described in the writer's text form,
// written as files named effect0.pyro, effect1.pyro, ...

#include "FuzzTarget.h"

#include "EffectDescription.h"
#include "PyroWriter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace VQ2Fuzz {

inline Seeds pyroSeeds(std::initializer_list<const char*> effects)
{
    Seeds seeds;
    for (const char* effect : effects) {
        PyroParticles::PyroFileData data;
        std::string error;
        check(PyroWriter::parseEffectDescription(effect, data, error), "the seed effects are described well");
        const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
        seeds.emplace_back("effect" + std::to_string(seeds.size()) + ".pyro", std::string(bytes.begin(), bytes.end()));
    }
    return seeds;
}

} // namespace VQ2Fuzz
