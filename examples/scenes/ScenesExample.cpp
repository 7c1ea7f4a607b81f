// Three scenes of data/properties/scenes.xml switched by the buttons each one shows: plainly, by a
// cross-fade, or through black with a loading label while the next scene's section loads. Closing
// the window asks first. What happens is logged.
//
//   build/examples/scenes/scenes-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data, drawn images and fonts).

#include "ScenesScript.h"

#include "core/Log.h"

namespace {

class ScenesApplication : public VQ2::Application {
public:
    explicit ScenesApplication(std::string dataDir)
        : VQ2::Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void registerFactories() override
    {
        VQ2::Application::registerFactories();
        if (getObjectFactory())
            ScenesExample::registerFactories(*getObjectFactory());
    }
    // The manifest's "createscenes": the script defines its classes and makes the first scene.
    void createScenes() override
    {
        if (getLuaState() && getSceneManager())
            ScenesExample::start(*this, *getLuaState(), Examples::logLine);
    }
    void startGame() override
    {
        VQ2::logFormat("scenes example: switch with the three buttons; close the window to be asked\n");
    }

private:
    std::string m_DataDir;
};

} // namespace

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA,
                                [](const std::string& dataDir) { return new ScenesApplication(dataDir); });
}
