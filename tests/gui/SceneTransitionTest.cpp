#include "SceneTestSupport.h"

#include "core/Mutex.h"
#include "gui/Label.h"
#include "gui/SceneTransitionAlpha.h"
#include "gui/SceneTransitionFadeBlack.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/ImageFrame.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"
#include "resources/ResourceSection.h"
#include "scene/ModifierRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

const char* const kTransitions =
    "<Node id=\"scenes\">"
    "<AlphaTransition id=\"FADE\"/>"
    "<AlphaTransition id=\"FADE_NOW\" wait=\"false\"/>"
    "<FadeBlackTransition id=\"BLACK\" time=\"100\" showdelay=\"64\" showtime=\"96\">"
    "<Vector id=\"components\"><Label name=\"LOADING_LABEL\" text=\"Loading\"/></Vector></FadeBlackTransition>"
    "<FadeBlackTransition id=\"BLACK_LABEL_AT_ONCE\" time=\"100\" showdelay=\"0\" showtime=\"96\">"
    "<Vector id=\"components\"><Label name=\"LOADING_LABEL\" text=\"Loading\"/></Vector></FadeBlackTransition>"
    "<FadeBlackTransition id=\"BLACK_WITHOUT_LABEL\" time=\"100\"/>"
    "<FadeBlackTransition id=\"BLACK_NOT_A_LABEL\" time=\"100\">"
    "<Vector id=\"components\"><Sprite name=\"LOADING_LABEL\"/></Vector></FadeBlackTransition>"
    "</Node>";

// A resource that loads at once, on whichever thread loads it.
class PlainResource : public ResourceObject {
public:
    void load(ResourceManager*) override { setLoaded(); }
    std::shared_ptr<BaseObject> getObject() override { return nullptr; }
};

class SceneTransitionTest : public SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        loadDataXml(kTransitions);
        makeManager();
        a = addScene("A");
        b = addScene("B");
    }
    // A is the active current scene.
    void startWithA()
    {
        manager->setPendingScene(a);
        step();
        take();
    }
    // Back from B to A, both as at the start.
    void backToA()
    {
        manager->setPendingScene(a);
        step();
        step();
        ASSERT_EQ(manager->getCurrentSlot(), a);
        b->deactivate();
        take();
    }
    // The transition of that name set, and B made pending.
    template <typename Kind> Kind* switchToB(const std::string& transition)
    {
        auto* kind = dynamic_cast<Kind*>(manager->setTransition(transition));
        EXPECT_NE(kind, nullptr) << transition;
        manager->setPendingScene(b);
        return kind;
    }
    // Frames until the journal holds the entry (the frame that wrote it counted); -1 when it does
    // not within the limit.
    int framesUntil(const std::string& entry, int limit = 200)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            step();
            const Journal taken = take();
            if (std::find(taken.begin(), taken.end(), entry) != taken.end())
                return frame;
        }
        return -1;
    }
    // The loader with one section "slow", which cannot load while the test holds the loader's
    // lock.
    ResourceManager* loaderWithSection()
    {
        app->createResourceManager();
        ResourceManager* resources = app->getResourceManager();
        auto section = std::make_shared<ResourceSection>();
        section->setName("slow");
        section->addResource("item", std::make_shared<PlainResource>());
        resources->addSection(section);
        return resources;
    }

    NotingScene* a = nullptr;
    NotingScene* b = nullptr;
};

// Holds the loader's lock: a section queued meanwhile stays queued, and is taken off the queue
// again before the lock is let go.
class LoaderHeld {
public:
    explicit LoaderHeld(ResourceManager& resources) : m_Resources(resources)
    {
        m_Resources.getMemberMutex()->lock();
        EXPECT_TRUE(m_Resources.startLoading("slow", true));
    }
    ~LoaderHeld()
    {
        m_Resources.clearLoadProgress();
        m_Resources.getMemberMutex()->unlock();
    }

private:
    ResourceManager& m_Resources;
};

} // namespace

TEST_F(SceneTransitionTest, TheCrossFadeBringsTheTargetInAndEndsSixtyFourFramesLater)
{
    startWithA();
    auto* fade = switchToB<SceneTransitionAlpha>("FADE");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getTime(), 1000);
    // The start: the transition is current, the scene left loses its input at once; with the
    // loader idle the target is shown (not yet visible) in the same frame.
    step();
    EXPECT_EQ(take(), (Journal{"A:lua:onDeactivate", "A:deactivate", "B:lua:onInitialize", "B:initialize",
                               "B:lua:onShow", "B:show"}));
    EXPECT_EQ(manager->getCurrentSlot(), fade);
    EXPECT_FALSE(a->selfInputActive);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(b->getState(), Scene::kShown);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(fade->isStarted());
    EXPECT_EQ(fade->getElapsed(), 0);

    // 63 frames of 16 ms reach 1008; the next frame puts the scene left away and ends.
    EXPECT_EQ(framesUntil("A:lua:onHide"), 64);
    EXPECT_EQ(fade->getElapsed(), 1008);
    EXPECT_FLOAT_EQ(fade->getFactor(), 1.0f);
    EXPECT_EQ(a->getState(), Scene::kInitialized);
    EXPECT_EQ(manager->getPendingScene(), b);
    // The frame after: the manager ends the transition and activates the target.
    SmartPtr<Scene> held(fade);
    step();
    EXPECT_EQ(take(), (Journal{"B:lua:onActivate", "B:activate"}));
    EXPECT_EQ(manager->getCurrentSlot(), b);
    EXPECT_EQ(b->getState(), Scene::kActive);
    EXPECT_TRUE(fade->getModifierRoot()->isRemoved());
    EXPECT_EQ(fade->getParent(), nullptr) << "purged after the frame";
}

TEST_F(SceneTransitionTest, TheCrossFadeDrawsTheTargetOverTheSceneLeftAtARisingAlpha)
{
    startWithA();
    const std::shared_ptr<Image> imageA = makeOpaqueImage(1, 20, 20), imageB = makeOpaqueImage(1, 20, 20);
    GameNode::addChild(new Sprite(10.0f, 10.0f, imageA), a);
    GameNode::addChild(new Sprite(10.0f, 10.0f, imageB), b);
    switchToB<SceneTransitionAlpha>("FADE");
    // The alphas at which each image's quads are drawn, in order.
    auto drawn = [&] {
        renderer->clearRecords();
        Graphics graphics(renderer, RecordingTarget::create(renderer, 800, 600));
        EXPECT_TRUE(graphics.begin());
        TaskRender::drawNode(graphics, root());
        graphics.end();
        std::vector<std::string> seen;
        for (const RecordingRenderer::Draw& draw : renderer->draws) {
            const char* which = draw.texture == imageA->getFirstFrame()->imageData   ? "A"
                                : draw.texture == imageB->getFirstFrame()->imageData ? "B"
                                                                                     : nullptr;
            if (!which)
                continue;
            for (size_t v = 0; v < draw.vertices.size(); v += 4)
                seen.push_back(std::string(which) + std::to_string(draw.vertices[v].color >> 24));
        }
        return seen;
    };
    struct Frame {
        int frames;
        std::vector<std::string> seen;
    };
    // The scene left is drawn by the walk and again by the transition, the target only by the
    // transition, at elapsed / time: nothing to see at the start, 496 / 1000 after 31 frames,
    // 1008 / 1000 drawn at 1 after 32 more.
    const Frame frames[] = {{1, {"A255", "A255"}}, {31, {"A255", "A255", "B126"}}, {32, {"A255", "A255", "B255"}}};
    for (const Frame& frame : frames) {
        for (int i = 0; i < frame.frames; ++i)
            step();
        EXPECT_EQ(drawn(), frame.seen) << "after " << frame.frames << " more frames";
    }
    EXPECT_FALSE(b->isVisible()) << "the target's flags are put back after the transition drew it";
}

TEST_F(SceneTransitionTest, TheCrossFadeWaitsForABusyLoaderButNotForOneThatIsNotRunning)
{
    startWithA();
    ResourceManager* resources = loaderWithSection();
    struct Case {
        const char* transition;
        int framesToShowTarget;
    };
    // FADE waits while the loader is busy; FADE_NOW does not wait.
    const Case cases[] = {{"FADE", -1}, {"FADE_NOW", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        {
            LoaderHeld held(*resources);
            switchToB<SceneTransitionAlpha>(c.transition);
            EXPECT_EQ(framesUntil("B:show", 5), c.framesToShowTarget);
        }
        backToA();
    }
    // The loader idle again: the waiting kind goes on at once.
    switchToB<SceneTransitionAlpha>("FADE");
    EXPECT_EQ(framesUntil("B:show", 5), 1);
    backToA();
    // A loader whose thread is not running would never empty its queue: nothing waits for it.
    resources->stopLoader();
    EXPECT_TRUE(resources->startLoading("slow", true));
    switchToB<SceneTransitionAlpha>("FADE");
    EXPECT_EQ(framesUntil("B:show", 5), 1);
}

TEST_F(SceneTransitionTest, MissingScenesAreSkippedAndAMissingTargetWaitsForTheNextScene)
{
    // Nothing to leave: the target still comes in.
    auto* fade = switchToB<SceneTransitionAlpha>("FADE_NOW");
    ASSERT_NE(fade, nullptr);
    fade->setTime(32);
    EXPECT_NE(framesUntil("B:activate", 8), -1);
    EXPECT_EQ(manager->getCurrentSlot(), b);
    EXPECT_EQ(manager->getPreviousScene(), fade);

    // A target that goes during the transition: the transition stays until a scene is pending.
    SmartPtr<NotingScene> gone(addScene("Gone"));
    fade = dynamic_cast<SceneTransitionAlpha*>(manager->setTransition("FADE_NOW"));
    ASSERT_NE(fade, nullptr);
    fade->setTime(32);
    manager->setPendingScene(gone.get());
    step();
    ASSERT_EQ(manager->getCurrentSlot(), fade);
    manager->removeScene(gone.get());
    gone.reset();
    for (int frame = 0; frame < 8; ++frame)
        step();
    EXPECT_EQ(manager->getCurrentSlot(), fade);
    EXPECT_EQ(manager->getCurrentScene(), nullptr);
    EXPECT_EQ(manager->getPendingScene(), nullptr);
    // A scene made pending meanwhile (here by input, after the manager's step of the frame) is
    // not undone by the waiting transition's later ticks.
    manager->setPendingScene(a);
    tickTask->run(16);
    step();
    EXPECT_EQ(manager->getCurrentSlot(), a);
    EXPECT_EQ(a->getState(), Scene::kActive);
}

TEST_F(SceneTransitionTest, TheFadeThroughBlackPutsTheOldSceneAwayThenWaitsOnBlackForTheLoaderWithItsLabel)
{
    startWithA();
    ResourceManager* resources = loaderWithSection();
    auto held = std::make_unique<LoaderHeld>(*resources);
    auto* black = switchToB<SceneTransitionFadeBlack>("BLACK");
    ASSERT_NE(black, nullptr);
    // An invisible black rectangle over the whole window until it fades in.
    EXPECT_FLOAT_EQ(black->getWidth(), 800.0f);
    EXPECT_FLOAT_EQ(black->getHeight(), 600.0f);
    EXPECT_EQ(black->getDrawMode(), kDrawColor);
    EXPECT_EQ(black->getColor().packed & 0xFFFFFFu, 0u);
    EXPECT_FLOAT_EQ(black->getAlpha(), 0.0f);

    // The fade to black ends by putting the scene left away, before any waiting; the target is not
    // touched yet.
    step();
    Label* label = black->getLoadingLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), black) << "moved above the rest of the transition";
    EXPECT_EQ(label->getSibling(), nullptr);
    EXPECT_FLOAT_EQ(label->getAlpha(), 0.0f) << "hidden until its delay has passed";
    take();
    const int fadeFrames = framesUntil("A:lua:onHide", 20);
    EXPECT_GE(fadeFrames, 5);
    EXPECT_EQ(black->getPhase(), SceneTransitionFadeBlack::kBlack);
    EXPECT_FLOAT_EQ(black->getAlpha(), 1.0f);
    EXPECT_EQ(a->getState(), Scene::kInitialized);
    EXPECT_EQ(b->getState(), Scene::kNew);

    // On black while the loader works: the label fades in once its delay has passed, with dots.
    for (int frame = 0; frame < 30; ++frame)
        step();
    EXPECT_EQ(black->getPhase(), SceneTransitionFadeBlack::kBlack);
    EXPECT_EQ(b->getState(), Scene::kNew);
    EXPECT_FLOAT_EQ(label->getAlpha(), 1.0f);
    EXPECT_EQ(label->getText().bytes().rfind("Loading", 0), 0u);
    EXPECT_NE(label->getText().bytes(), "Loading") << "its dots run";
    EXPECT_EQ(take(), Journal());

    // The loader done: the target comes in under the black, which fades away with the label; then
    // the manager makes it active.
    held.reset();
    step();
    EXPECT_EQ(take(), (Journal{"B:lua:onInitialize", "B:initialize", "B:lua:onShow", "B:show"}));
    EXPECT_EQ(black->getPhase(), SceneTransitionFadeBlack::kFadingFromBlack);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(framesUntil("B:activate", 20), fadeFrames + 1);
    EXPECT_FLOAT_EQ(black->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(label->getAlpha(), 0.0f);
    EXPECT_EQ(manager->getCurrentSlot(), b);
}

TEST_F(SceneTransitionTest, TheLoadingLabelKeepsItsTimesOnBlackOnlyWhenItHasBeenShown)
{
    struct Case {
        const char* transition;
        bool label;
        int framesOnBlack; // from the frame that put A away to the one that shows B
        float labelAlphaOnBlack;
    };
    const Case cases[] = {
        // The loader is done before the delay runs out: the label is never shown.
        {"BLACK", true, 1, 0.0f},
        // No delay: shown at its own alpha from the start, kept 96 ms (six frames) on black.
        {"BLACK_LABEL_AT_ONCE", true, 6, 1.0f},
        {"BLACK_WITHOUT_LABEL", false, 1, 0.0f},
        // A node of that name that is no label is left alone.
        {"BLACK_NOT_A_LABEL", false, 1, 0.0f},
    };
    startWithA();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        auto* black = switchToB<SceneTransitionFadeBlack>(c.transition);
        ASSERT_NE(black, nullptr);
        ASSERT_NE(framesUntil("A:lua:onHide", 20), -1);
        Label* label = black->getLoadingLabel();
        EXPECT_EQ(label != nullptr, c.label);
        if (label) {
            EXPECT_FLOAT_EQ(label->getAlpha(), c.labelAlphaOnBlack);
        }
        EXPECT_EQ(framesUntil("B:show", 20), c.framesOnBlack);
        ASSERT_NE(framesUntil("B:activate", 20), -1);
        if (std::string(c.transition) == "BLACK_NOT_A_LABEL") {
            const auto* plain = dynamic_cast<const Sprite*>(black->findChild("LOADING_LABEL", true));
            ASSERT_NE(plain, nullptr);
            EXPECT_FLOAT_EQ(plain->getAlpha(), 1.0f) << "not faded by the transition";
        }
        backToA();
    }
}
