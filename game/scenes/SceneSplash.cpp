/*
 * Runs the opening sequence as a chain of timed modifiers that renews itself. onInitialize lays
 * the backdrop, reads the timings and starts showNextImage, whose chain ends in a call of itself
 * until neither the animation nor a picture is left. That last call sets m_sequenceDone, the flag
 * that lets tick start asking about the preload section. leave then raises m_leaving and requests
 * the next scene.
 */
#include "scenes/SceneSplash.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Conversions.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/PropertyStore.h"
#include "geometry/Color.h"
#include "gui/SceneManager.h"
#include "render/Image.h"
#include "resources/FileArchive.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/Sprite.h"
#include "scenes/GameLoading.h"

#include <cmath>

namespace {

// The picture of that file on disk, loaded now; empty when it does not load.
std::shared_ptr<VQ2::Image> loadPicture(const std::string& file)
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getRenderer())
        return std::shared_ptr<VQ2::Image>();
    auto resource = std::make_shared<VQ2::ResourceImage>(application->getRenderer(), file, std::string(), 1, 2);
    resource->setArchiveMode(VQ2::FileArchive::kModeFile);
    resource->prepare(application->getResourceManager());
    resource->load(application->getResourceManager());
    if (resource->getError() != VQ2::ResourceObject::kErrorNone) {
        VQ2::logFormat("The splash picture %s did not load: %s\n", file.c_str(), resource->errorText().c_str());
        return std::shared_ptr<VQ2::Image>();
    }
    // The shared pointer lets the picture outlive the resource object, which is local to this
    // call.
    return resource->getImage();
}

// Appends the modifier to the chain: the first joins the group, each later one follows the last.
void chain(VQ2::ModifierPtr& last, const VQ2::ModifierPtr& group, const VQ2::ModifierPtr& m)
{
    // Each later modifier hangs on the one before, so they run in turn; added to the group
    // directly they would run side by side.
    last = last ? last->addAtEnd(m) : group->add(m);
}

} // namespace

SceneSplash::SceneSplash(VQ2::SceneManager* owner) : VQ2::Scene(owner) {}

SceneSplash::~SceneSplash() = default;

VQ2::LuaVar SceneSplash::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Scene>(state, "SceneSplash", "Scene");
}

void SceneSplash::onInitialize()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
    m_backdrop = new VQ2::Sprite(0.0f, 0.0f);
    if (window)
        m_backdrop->setSize(float(window->getWidth()), float(window->getHeight()));
    m_backdrop->setDrawMode(1);
    m_backdrop->setColorRGB(VQ2::Color(1.0f, 0.0f, 0.0f, 0.0f));
    addComponent(m_backdrop.get(), false);
    // The timings must be known before the first step, because showNextImage builds its modifiers
    // from them.
    readBranding();
    showNextImage();
}

void SceneSplash::readBranding()
{
    VQ2::PropertyStore branding;
    branding.setQuiet(true);
    // A missing or unreadable file leaves the defaults standing, as does each absent key below.
    if (!VQ2::fileExists(kBrandingFile) || !branding.loadFile(kBrandingFile, VQ2::FileArchive::kModeFile))
        return;
    if (branding.hasProperty("SPLASH_FADE_TIME"))
        m_fadeTime = VQ2::stringToInt(branding.getString("SPLASH_FADE_TIME"));
    if (branding.hasProperty("SPLASH_DISPLAY_TIME"))
        m_displayTime = VQ2::stringToInt(branding.getString("SPLASH_DISPLAY_TIME"));
    if (branding.hasProperty("SHOW_ORVANTA_ANIMATION"))
        m_showIntro = branding.getBool("SHOW_ORVANTA_ANIMATION");
}

void SceneSplash::showNextImage()
{
    const VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string());
    if (!group)
        return;
    VQ2::ModifierPtr last;

    // The index counts from 0 and the files from 1. The first number without a loadable picture
    // ends the series: with only splash1 and splash3 on disk, splash3 is not reached.
    const std::string name = "splash/splash" + std::to_string(m_imageIndex + 1);
    std::string file;
    if (VQ2::fileExists(name + ".jpg"))
        file = name + ".jpg";
    else if (VQ2::fileExists(name + ".png"))
        file = name + ".png";
    const std::shared_ptr<VQ2::Image> image = file.empty() ? std::shared_ptr<VQ2::Image>() : loadPicture(file);
    const bool ok = static_cast<bool>(image);

    if (m_showIntro) {
        m_backdrop->setAlpha(0.0f);
        // With the defaults the animation stays in view for 1700 + 400 = 2100 ms, then the
        // backdrop takes 500 ms to cover it before the first picture fades in.
        chain(last, group, VQ2::makeModifierDelay(m_displayTime + kIntroExtraTime));
        if (ok)
            chain(last, group, VQ2::makeModifierAlpha(m_backdrop.get(), 1.0f, m_fadeTime, false));
    }
    if (ok) {
        VQ2::Application* application = VQ2::getApplication();
        VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
        VQ2::SmartPtr<VQ2::Sprite> picture(new VQ2::Sprite(0.0f, 0.0f, image));
        // Rounding down keeps the centred picture on whole pixels: 801 wide in a window of 1024
        // gives 111.5, so x is 111.
        if (window)
            picture->setLocation(std::floor((float(window->getWidth()) - picture->getWidth()) / 2.0f),
                                 std::floor((float(window->getHeight()) - picture->getHeight()) / 2.0f));
        picture->setAlpha(0.0f);
        addComponent(picture.get(), false);
        chain(last, group, VQ2::makeModifierAlpha(picture.get(), 1.0f, m_fadeTime, false));
        chain(last, group, VQ2::makeModifierDelay(m_displayTime));
        const std::shared_ptr<VQ2::ModifierAlpha> fadeOut = VQ2::makeModifierAlpha(picture.get(), 0.0f, m_fadeTime, false);
        // Added to the options already set; it takes the faded picture out of the scene, so
        // finished pictures do not pile up.
        fadeOut->setOptions(fadeOut->getOptions() | VQ2::Modifier::removeClientWhenDone);
        chain(last, group, fadeOut);
        ++m_imageIndex;
    }
    // Must be worked out before m_showIntro is cleared. The animation without a picture gives
    // !(true || false) = false, so one more step runs; that step finds neither and gives true.
    m_sequenceDone = !(m_showIntro || ok);
    m_showIntro = false;
    if (!m_sequenceDone)
        chain(last, group,
              VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneSplash>(this), &SceneSplash::showNextImage));
}

void SceneSplash::tick(int ms)
{
    VQ2::Scene::tick(ms);
    // m_leaving keeps later ticks from requesting the switch again, as hiding does not end this
    // scene.
    if (!m_sequenceDone || m_leaving)
        return;
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (!resources || !hasSection(*resources, kPreloadSection)) {
        // The loader would answer "still loading" for ever about a section it does not know.
        VQ2::logFormat("The data has no resource section \"%s\": the splash goes on without it\n", kPreloadSection);
        leave();
        return;
    }
    if (sectionLoaded(*resources, kPreloadSection))
        leave();
}

void SceneSplash::leave()
{
    m_leaving = true;
    VQ2::SceneManager* manager = VQ2::applicationSceneManager();
    if (!manager)
        return;
    manager->setTransition("TRANSITION_SPLASH");
    manager->gotoSceneByName("SCENE_LOAD");
}
