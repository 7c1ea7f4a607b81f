// The monocle bonus: a cover per offered portal with the picture of its destination, shown only
// where the lens lies over it and cut by the lens mask; its announcement and its end.
#include "../GameTestSupport.h"

#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "resources/PngWriter.h"
#include "scene/AnimTree.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/Portal.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Runs a game on generated data, places a lens by hand over two portals and reads the resulting
// cover images back pixel by pixel. SetUp() writes the scenes, the resource list, the script and
// four small PNG files; play() then enters the running game and level() builds the scene there.
// The tests call setupMonocleBonus(), updateMonocleCovers() and stopMonocle() themselves, in that
// order. The subclass only makes inherited members public, so that the tests can set and inspect
// the scene's state.
class MonocleProbe : public SceneGame {
public:
    using SceneGame::m_monocle;
    using SceneGame::m_monocleCovers;
    using SceneGame::m_monocleInUse;
    using SceneGame::m_monocleOverlay;
    using SceneGame::m_monocleSources;
    using SceneGame::m_portalCandidates;
    using SceneGame::SceneGame;

    using _Factory = GameClassFactory<MonocleProbe>;
};

// The alpha is the top byte, so both colours are opaque; row() compares the lower 24 bits only,
// 0xFF0000 for red and 0x00FF00 for green.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

std::string sceneData()
{
    // The element name MonocleProbe has to match the name that play() passes on for the probe's
    // class. The second test requires m_monocleOverlay to be set, and MONOCLE_OVERLAY is the
    // sprite given to the scene for it.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/><TestScene id=\"SCENE_A\"/>"
           "<MonocleProbe id=\"SCENE_GAME_PROBE\"><Vector id=\"components\">"
           "<Sprite name=\"MONOCLE_OVERLAY\"/></Vector></MonocleProbe>"
           "</Node><Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/></Node></root>";
}

// The lens is 20 x 20, its mask solid on the left half only; the pictures are 40 x 30.
std::string resourcesData()
{
    std::string images;
    // Each name is both the resource id and the file's stem, so SetUp() has to write a picture
    // under exactly these four names.
    for (const char* name : {"MONOCLE", "MONOCLE_MASK", "01_MONOCLE", "02_MONOCLE"})
        images += "<Image id=\"" + std::string(name) + "\" file=\"images/" + name + ".png\"/>";
    return "<Resources><Vector id=\"Sections\"><Section name=\"scenegame\">" + images +
           "</Section></Vector></Resources>";
}

class MonocleBonusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp() before anything is written, and the test body does not run
        // either.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        // The paths in the data are relative, such as images/MONOCLE.png, so the current directory
        // has to be the fixture's root before the game runs.
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        // The script defines stopMonocleInUseSound() as a counter, which lets the first test read
        // from Lua how often the scene called it.
        data.writeGame("<Node name=\"resourcemanager\"><Vector id=\"files\">"
                       "<Node file=\"properties/resources.xml\"/></Vector></Node>"
                       "<Node name=\"playermanager\"/>",
                       sceneData(),
                       "sleepers = {}\nfor n = 1, 16 do sleepers[n] = {internalName = 'sleeper' .. n, "
                       "startLevel = 'Nowhere'} end\nstopped = 0\nfunction stopMonocleInUseSound() "
                       "stopped = stopped + 1 end\n");
        data.write("properties/resources.xml", resourcesData());
        picture("MONOCLE", 20, 20, [](int, int) { return 0xFF000000u; });
        // Both halves of the mask are white and differ only in alpha, so the expected rows hold
        // only if the cut goes by the mask's alpha and not by its colour.
        picture("MONOCLE_MASK", 20, 20, [](int x, int) { return x < 10 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
        picture("01_MONOCLE", 40, 30, [](int, int) { return kRed; });
        picture("02_MONOCLE", 40, 30, [](int, int) { return kGreen; });
    }

    // The pixel source is a plain function pointer, so only lambdas without captures can be
    // passed.
    void picture(const std::string& name, int w, int h, uint32_t (*pixel)(int, int))
    {
        std::vector<uint32_t> pixels;
        // The rows form the outer loop because the writer is given a stride of w * 4 bytes: pixel
        // (x, y) has to lie at index y * w + x.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(pixel(x, y));
        // data.write() supplies the path by way of an empty file, which the PNG then fills. A
        // failed ASSERT leaves only this helper, but as a fatal failure during SetUp() it still
        // keeps the test body from running.
        ASSERT_TRUE(writePngFile(data.write("images/" + name + ".png", ""), w, h, pixels.data(), w * 4));
    }

    void play(const std::function<void()>& body)
    {
        // An ASSERT that fails in the body leaves only the body's own lambda, so false is returned
        // here in either case and the body is not run a second time.
        playStepsAsTester<MonocleProbe>("MonocleProbe", [&](GameView&, int) {
            body();
            return false;
        });
    }

    // A story level at "Candy" offering portals to "Snow" at (100, 100) and to a place that is
    // not on the map at (300, 100).
    static SmartPtr<MonocleProbe> level()
    {
        SceneManager& scenes = *getApplication()->getSceneManager();
        // If the scene is missing or of another class, the cast gives null and the caller gets an
        // empty pointer, which the tests check before they go on.
        SmartPtr<MonocleProbe> scene(dynamic_cast<MonocleProbe*>(scenes.createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        // The location and mode are set before activation. The portals follow after it, and the
        // tests call setupMonocleBonus() later still, so the covers come out in the order of the
        // table below: Snow first, Elsewhere second.
        scene->startAt("Candy", SceneGame::kModeStory);
        scene->activate();
        scene->callOnActivate();
        const struct {
            const char* name;
            const char* target;
            float x;
        } portals[] = {{"PORTAL_SNOW", "Snow", 100.0f}, {"PORTAL_ELSEWHERE", "Elsewhere", 300.0f}};
        for (const auto& p : portals) {
            SmartPtr<Portal> portal(new Portal());
            portal->setName(p.name);
            portal->m_data1 = p.target;
            portal->setLocation(p.x, 100.0f);
            // The local SmartPtr ends with each pass of the loop; after that the portal is reached
            // through the scene's children and the candidate list.
            GameNode::addChild(portal.get(), scene.get());
            scene->m_portalCandidates.push_back(portal.get());
        }
        return scene;
    }

    static FarwanderPlayer& player() { return *SceneGame::profile(); }

    // The cover's pixels as text, one character a pixel of the row: "r" red, "g" green, "." clear.
    static std::string row(Sprite* cover, int y)
    {
        // Reads the cover's own image and not the screen, so the sprite's alpha has no influence
        // on the text.
        std::shared_ptr<ImageFrame> frame = cover->getImageRef()->getFirstFrame();
        std::string text;
        // ASSERT cannot be used in a function that returns a value, hence EXPECT. The pixels are
        // read only between lock() and unlock().
        EXPECT_TRUE(frame->imageData->lock(kLockRead));
        for (int x = 0; x < frame->getWidth(); ++x) {
            const uint32_t p = *frame->getPixel(x, y);
            const uint32_t colour = p & 0xFFFFFFu;
            // Alpha is tested first, so a fully transparent pixel is "." whatever colour it still
            // holds. A pixel in an unexpected colour becomes "?", which makes the comparison fail
            // visibly.
            text += (p >> 24) == 0                   ? '.'
                    : colour == (kRed & 0xFFFFFFu)   ? 'r'
                    : colour == (kGreen & 0xFFFFFFu) ? 'g'
                                                     : '?';
        }
        frame->imageData->unlock();
        return text;
    }

    // Members are destroyed in reverse order, so the data goes first and the three guards outlive
    // it.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

TEST_F(MonocleBonusTest, LensShowsTheDestinationsPictureOnlyUnderItsMask)
{
    play([&] {
        SmartPtr<MonocleProbe> scene = level();
        ASSERT_TRUE(scene);
        scene->setupMonocleBonus();
        ASSERT_EQ(scene->m_monocleCovers.size(), 2);
        ASSERT_EQ(scene->m_monocleSources.size(), 2);
        Sprite* snow = scene->m_monocleCovers[0];
        Sprite* elsewhere = scene->m_monocleCovers[1];
        EXPECT_EQ(snow->getName(), "PORTAL_SNOW_MONO");
        EXPECT_EQ(elsewhere->getName(), "PORTAL_ELSEWHERE_MONO");
        // Centred on their portals, invisible until the lens comes; a place not on the map shows
        // the first location's picture.
        EXPECT_FLOAT_EQ(snow->getX(), 100.0f);
        EXPECT_FLOAT_EQ(snow->getY(), 100.0f);
        EXPECT_FLOAT_EQ(snow->getAlpha(), 0.0f);
        // Before the first update the image still holds the whole picture, 40 pixels in row 15,
        // and only the alpha of 0 hides it.
        EXPECT_EQ(row(snow, 15), std::string(40, 'g'));
        EXPECT_EQ(row(elsewhere, 15), std::string(40, 'r'));

        scene->m_monocleInUse = true;
        // A cover column is the lens's left edge minus the cover's left edge. At x = 115 the lens
        // starts at 105, which is column 25 of the Snow cover, and the ten solid mask columns fill
        // 25 to 34. Vertically the lens spans 90 to 110 and the cover starts at 85, so row 15 is
        // cut by the mask while row 2 lies above the lens. A null row is not compared.
        const struct {
            const char* what;
            float x, y;
            float snowAlpha, elsewhereAlpha;
            int row;
            const char* snowRow;
            const char* elsewhereRow;
        } cases[] = {
            // The lens (90..110) over the middle of the Snow cover (80..120): its left half shows.
            {"over snow", 100.0f, 100.0f, 1.0f, 0.0f, 15, "..........gggggggggg....................", nullptr},
            {"above the rows it covers", 100.0f, 100.0f, 1.0f, 0.0f, 2, "........................................",
             nullptr},
            // Further right: the Snow picture follows the lens; the other cover is left alone.
            {"moved right", 115.0f, 100.0f, 1.0f, 0.0f, 15, ".........................gggggggggg.....", nullptr},
            // Over the cover's left edge the mask is read from its own column 5 on.
            {"over the left edge", 85.0f, 100.0f, 1.0f, 0.0f, 15, "ggggg...................................", nullptr},
            {"over elsewhere", 292.0f, 100.0f, 0.0f, 1.0f, 15, nullptr, "..rrrrrrrrrr............................"},
            // Half a pixel of overlap along the edge shows nothing.
            {"touching", 70.5f, 100.0f, 0.0f, 0.0f, 15, nullptr, nullptr},
        };
        // The cases share the same two covers, so each one also checks that the cut of the case
        // before is undone: after "moved right", columns 10 to 19 have to be clear again.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            scene->m_monocle->setLocation(c.x, c.y);
            scene->updateMonocleCovers();
            EXPECT_FLOAT_EQ(snow->getAlpha(), c.snowAlpha);
            EXPECT_FLOAT_EQ(elsewhere->getAlpha(), c.elsewhereAlpha);
            if (c.snowRow) {
                EXPECT_EQ(row(snow, c.row), c.snowRow);
            }
            if (c.elsewhereRow) {
                EXPECT_EQ(row(elsewhere, c.row), c.elsewhereRow);
            }
        }

        // Put away: the covers go, the lens hides, the script stops its sound.
        scene->m_monocle->setVisible(true);
        // The lens was made visible just before, so that finding it hidden afterwards is the work
        // of this call.
        scene->stopMonocle();
        // Both lists are emptied by now, so these plain pointers rely on the sprites still
        // existing; no frame is run in between.
        EXPECT_TRUE(snow->isRemoved());
        EXPECT_TRUE(elsewhere->isRemoved());
        EXPECT_TRUE(scene->m_monocleCovers.empty());
        EXPECT_TRUE(scene->m_monocleSources.empty());
        EXPECT_FALSE(scene->m_monocleInUse);
        EXPECT_FALSE(scene->m_monocle->isVisible());
        EXPECT_EQ(getApplication()->getLuaState()->doString("return stopped").toNumber(), 1.0);
        // In use without covers nothing happens.
        scene->m_monocleInUse = true;
        scene->updateMonocleCovers();
        scene->deactivate();
    });
}

TEST_F(MonocleBonusTest, BonusIsAnnouncedByTurningTheOverlayUprightOnceThreeSleepersAreCompleted)
{
    // Three completed sleepers are the least that suffice, as the cases with 3 and 2 show. With
    // tutorials switched on, the monocle tutorial must also have been seen; with them off, it does
    // not matter.
    const struct {
        int completed;
        bool showTutorials, tutorialSeen;
        bool turns;
    } cases[] = {
        {3, false, false, true},
        {5, true, true, true},
        {2, false, false, false},
        {3, true, false, false},
    };
    play([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.completed) + " completed");
            // All the cases use the same player, so every sleeper is set anew. Otherwise the five
            // completed in the second case would still count in the third, which needs two.
            for (int i = 0; i < player().m_sleepers.size(); ++i)
                player().m_sleepers[i].m_sleeperState = i < c.completed ? 5 : 1;
            player().m_showTutorials = c.showTutorials;
            // The tutorial's number counts from one, the array from zero.
            player().m_tutorialsSeen[SceneGame::kMonocleTutorial - 1] = c.tutorialSeen;
            SmartPtr<MonocleProbe> scene = level();
            ASSERT_TRUE(scene && scene->m_monocleOverlay);
            GraphicsSettings* overlay = scene->m_monocleOverlay->getGraphicsSettings();
            // The starting angle is fixed by hand at a quarter turn, about 1.571, so that both
            // outcomes can be told apart.
            overlay->setRotation(static_cast<float>(M_PI / 2));
            scene->setupMonocleBonus();
            // The turn takes 1500 ms at an even rate: after 750 ms the angle is half of the
            // quarter turn, about 0.785, and after the second step it is 0. Where no bonus is
            // announced, it stays at 1.571 both times.
            getApplication()->getAnimTree()->frameStep(750);
            EXPECT_NEAR(overlay->getRotation(), c.turns ? M_PI / 4 : M_PI / 2, 0.01);
            getApplication()->getAnimTree()->frameStep(750);
            EXPECT_NEAR(overlay->getRotation(), c.turns ? 0.0 : M_PI / 2, 0.01);
            scene->deactivate();
        }
    });
}
