// The level's music: the stinger and its hand-over to the location's loop, the swells in the
// extra slot, and the modes and states in which they do not start.
#include "../GameTestSupport.h"

#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

class MusicProbe : public SceneGame {
public:
    using SceneGame::m_itemsLeft;
    using SceneGame::m_levelDone;
    using SceneGame::m_musicLengthMs;
    using SceneGame::m_musicSwells;
    using SceneGame::m_swellStream;
    using SceneGame::SceneGame;

    using _Factory = GameClassFactory<MusicProbe>;
};

// A silent mono WAV file of that length.
void writeSilence(const std::string& path, int ms)
{
    const uint32_t rate = 8000;
    const uint32_t bytes = rate * 2u * static_cast<uint32_t>(ms) / 1000u;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    const std::string zeros(bytes, '\0');
    out.write(zeros.data(), bytes);
}

// "Candy" has a 10 s stinger, its loop, swell and sweeteners; "Snow" has a loop but no stinger.
std::string resourcesData()
{
    return "<Resources><Vector id=\"Sections\">"
           "<Section name=\"scenegame_Candy\"><Stream id=\"STINGER_CANDY_STANDARD\" file=\"sounds/stinger.wav\"/>"
           "</Section>"
           "<Section name=\"music\">"
           "<Stream id=\"MUSIC_STANDARD_LOOP_1\" file=\"sounds/loop1.wav\"/>"
           "<Stream id=\"MUSIC_STANDARD_LOOP_2\" file=\"sounds/loop2.wav\"/>"
           "<Stream id=\"MUSIC_MAINMENULOOP\" file=\"sounds/menu.wav\"/></Section>"
           "<Section name=\"scenegame_CANDY_ani\"><Stream id=\"SWELL_CANDY_STANDARD\" file=\"sounds/swell.wav\"/>"
           "<Sound id=\"SWEET_CANDY_STANDARD_1\" file=\"sounds/sweet.wav\"/>"
           "<Sound id=\"SWEET_CANDY_STANDARD_2\" file=\"sounds/sweet.wav\"/>"
           "<Sound id=\"SWEET_CANDY_STANDARD_3\" file=\"sounds/sweet.wav\"/></Section>"
           "</Vector></Resources>";
}

std::string sceneData()
{
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/><TestScene id=\"SCENE_A\"/>"
           "<MusicProbe id=\"SCENE_GAME_PROBE\"/>"
           "</Node><Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/></Node></root>";
}

class LevelMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.writeGame("<Node name=\"resourcemanager\"><Vector id=\"files\">"
                       "<Node file=\"properties/resources.xml\"/></Vector></Node>"
                       "<Node name=\"playermanager\"/>",
                       sceneData(),
                       "sleepers = {}\nfor n = 1, 16 do sleepers[n] = {internalName = 'sleeper' .. n, "
                       "startLevel = 'Nowhere'} end\n");
        data.write("properties/resources.xml", resourcesData());
        const std::string sounds = data.write("sounds/stinger.wav", "");
        writeSilence(sounds, 10000);
        for (const char* name : {"loop1", "loop2", "menu", "swell", "sweet"})
            writeSilence(data.write(std::string("sounds/") + name + ".wav", ""), 1000);
    }

    // Runs the game; once SCENE_A is active, with the player "Tester", runs the body.
    void play(const std::function<void()>& body)
    {
        playStepsAsTester<MusicProbe>("MusicProbe", [&](GameView&, int) {
            body();
            return false;
        });
    }

    // A probe at the location in the mode, initialised, shown and active.
    static SmartPtr<MusicProbe> level(const std::string& location, int mode)
    {
        SceneManager& scenes = *getApplication()->getSceneManager();
        SmartPtr<MusicProbe> scene(dynamic_cast<MusicProbe*>(scenes.createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        scene->startAt(location, mode);
        // A story level with one item left to find.
        scene->m_itemsLeft.push_back(SceneGame::SpritePtr(new Sprite()));
        scene->activate();
        scene->callOnActivate();
        return scene;
    }

    static SoundManager& sound() { return *getApplication()->getSoundManager(); }
    // The resource name of the music playing or being faded in; empty when there is none.
    static std::string music()
    {
        const std::shared_ptr<SoundStream>& stream =
            sound().isCrossFading() && sound().getNextStream() ? sound().getNextStream() : sound().getCurrentStream();
        return stream ? stream->name : std::string();
    }
    // Whether a swell started since the last call: the extra slot plays again.
    static bool swellStarted()
    {
        const std::shared_ptr<SoundStream>& extra = sound().getExtraStream();
        const bool started = extra && extra->isOpen();
        sound().stopExtraStream();
        return started;
    }
    // Time in frames of at most 10 ms: a group made in a frame starts counting with the next one.
    static void advance(int ms)
    {
        for (; ms > 0; ms -= 10)
            getApplication()->getAnimTree()->frameStep(ms < 10 ? ms : 10);
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

TEST_F(LevelMusicTest, StingerHandsOverToTheLoopAtTwoThirdsAndSwellsFollowEvery45SecondsPlusItsLength)
{
    play([&] {
        ASSERT_TRUE(sound().isRunning());
        SmartPtr<MusicProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        EXPECT_EQ(music(), "STINGER_CANDY_STANDARD");
        // The poll 100 ms after the show finds the stinger and its length.
        advance(100);
        EXPECT_EQ(scene->m_musicLengthMs, 10000);
        advance(6499);
        EXPECT_EQ(music(), "STINGER_CANDY_STANDARD");
        advance(1);
        EXPECT_EQ(music(), "MUSIC_STANDARD_LOOP_1");

        // The first swell 45 s after the show, the next 45 s + 10 s after it.
        advance(45000 - 6600 - 10);
        EXPECT_FALSE(swellStarted());
        advance(10);
        EXPECT_TRUE(swellStarted());
        EXPECT_TRUE(scene->m_swellStream);
        advance(55000 - 10);
        EXPECT_FALSE(swellStarted());
        advance(10);
        EXPECT_TRUE(swellStarted());

        // With the last item found no swell starts any more.
        scene->m_itemsLeft.clear();
        advance(55000);
        EXPECT_FALSE(swellStarted());
        scene->stopSwellStream();
        EXPECT_FALSE(scene->m_swellStream);
        scene->deactivate();
    });
}

TEST_F(LevelMusicTest, FlashbackHasNoStingerButItsSwellsAndOtherMusicGivesWayToTheLoopAtOnce)
{
    play([&] {
        // Flashback: the stinger is left out, the swells are not.
        SmartPtr<MusicProbe> flashback = level("Candy", SceneGame::kModeFlashback);
        ASSERT_TRUE(flashback);
        advance(6700);
        EXPECT_NE(music(), "STINGER_CANDY_STANDARD");
        EXPECT_NE(music(), "MUSIC_STANDARD_LOOP_1");
        advance(45000 - 6700);
        EXPECT_TRUE(swellStarted());
        flashback->deactivate();

        // "Snow" has no stinger: with the menu music still on, its loop follows at the first poll.
        std::shared_ptr<SoundStream> menu =
            getApplication()->getResourceManager()->getPayload<SoundStream>("MUSIC_MAINMENULOOP", "music");
        ASSERT_TRUE(menu);
        sound().crossFadeMusic(menu, 10, 1.0f, 10, 0, SoundManager::kModeLoop);
        SmartPtr<MusicProbe> snow = level("Snow", SceneGame::kModeStory);
        ASSERT_TRUE(snow);
        EXPECT_EQ(music(), "MUSIC_MAINMENULOOP");
        advance(100);
        EXPECT_EQ(music(), "MUSIC_STANDARD_LOOP_2");
        snow->deactivate();
    });
}

TEST_F(LevelMusicTest, NextSwellIsScheduledEvenWithoutItsGroupAfterTheFallbackLength)
{
    play([&] {
        SmartPtr<MusicProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        scene->m_musicSwells.reset();
        scene->m_musicLengthMs = 0;
        scene->scheduleNextSwell();
        ASSERT_TRUE(scene->m_musicSwells);
        EXPECT_EQ(scene->m_musicLengthMs, 15000);
        swellStarted();
        advance(14990);
        EXPECT_FALSE(swellStarted());
        advance(10);
        EXPECT_TRUE(swellStarted());
        scene->deactivate();
    });
}
