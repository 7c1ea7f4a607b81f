// Runs data/scripts/animations.lua, which makes its sprites and animates them through the Lua
// faces of nodes and sprites alone. The runner only stands in for the scene manager: the
// animations of the "current scene" go below a root of their own.
//
//   build/examples/animations/animations-example [DATA_FOLDER]
// The data folder defaults to this example's own.

#include "app/Application.h"
#include "core/Log.h"
#include "scene/AnimTree.h"
#include "scene/ModifierRoot.h"
#include "script/LuaState.h"

#include <memory>
#include <string>
#include <utility>

using namespace VQ2;

namespace {

class AnimationsExample : public Application {
public:
    explicit AnimationsExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }
    ~AnimationsExample() override { AnimTree::setCurrentSceneRootLookup(nullptr); }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        if (!getAnimTree() || !getLuaState()) {
            logFormat("Error: the manifest made no animation tree\n");
            return;
        }
        m_Scene = makeModifierRoot("Scene Animations");
        getAnimTree()->add(m_Scene);
        AnimTree::setCurrentSceneRootLookup([this] { return m_Scene; });
        getLuaState()->doFile("scripts/animations.lua");
        logFormat("animations example: every sprite is made and animated by scripts/animations.lua; close the "
                  "window to end\n");
    }

private:
    std::string m_DataDir;
    std::shared_ptr<ModifierRoot> m_Scene;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new AnimationsExample(dataDir)); });
}
