// Plays the effects of data/effects/demo.pyro (written from effects.txt at build time): bursts
// that end and leave the tree by themselves, a glow that follows a roving, turning sprite, and a
// fountain that the script starts after a while. scripts/particles.lua makes every node; the
// runner only makes the glow follow its carrier, which only native code can do, and stands in
// for the scene manager: the animations of the "current scene" go below a root of their own.
//
//   build/examples/particles/particles-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and the written effects).

#include "ParticlesScript.h"

#include "app/Application.h"
#include "core/Log.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierRoot.h"
#include "script/LuaState.h"

#include <memory>
#include <string>
#include <utility>

using namespace VQ2;

namespace {

class ParticlesExample : public Application {
public:
    explicit ParticlesExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }
    ~ParticlesExample() override { AnimTree::setCurrentSceneRootLookup(nullptr); }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        if (!getAnimTree() || !getLuaState() || !getGameTree()) {
            logFormat("Error: the manifest made no animation tree\n");
            return;
        }
        m_Scene = makeModifierRoot("Scene Particles");
        getAnimTree()->add(m_Scene);
        AnimTree::setCurrentSceneRootLookup([this] { return m_Scene; });
        if (!ParticlesScript::run(*getLuaState(), *getGameTree()))
            logFormat("Error: scripts/particles.lua made no glow to follow its carrier\n");
        logFormat("particles example: bursts, a glow following a roving gem and a fountain started from the "
                  "script; close the window to end\n");
    }

private:
    std::string m_DataDir;
    std::shared_ptr<ModifierRoot> m_Scene;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new ParticlesExample(dataDir)); });
}
