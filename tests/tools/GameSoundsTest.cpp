// The game's sounds and music as the build makes them into the data folder: every key the game
// plays is in its section and loads through the engine's sound layer, every file decodes through
// the engine's own Ogg reader to the length its use needs, the mix keeps one level without
// clipping, loops join without a seam, and the maker gives the same bytes every time.

#include "SoundFixtures.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSound.h"
#include "resources/ResourceStream.h"
#include "resources/Sound.h"
#include "resources/SoundStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

using namespace VQ2;

namespace {

const std::string kSoundData = VQ2_GAME_DATA_DIR;

enum class Use { Effect, LongEffect, Sweetener, Loop, Stinger, Swell };

struct Expected {
    std::string key;
    std::string section;
    Use use;
    bool loops = false;
};

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Every sound and music key the game and the engine's interface play, with its section.
std::vector<Expected> expectedSounds()
{
    std::vector<Expected> list;
    const std::map<std::string, std::vector<std::string>> effects = {
        {"default", {"SOUND_CLICK", "SOUND_DISABLED", "SOUND_DIALOG_SHOW", "SOUND_DIALOG_HIDE", "SOUND_TICK",
                     "SOUND_SLIDER_1"}},
        {"scenemap", {"SOUND_MAP_CHARACTERUNLOCK", "SOUND_MAP_CHARACTERCOMPLETED", "SOUND_MAP_FADEIN",
                      "SOUND_CHANGECHARACTER", "SOUND_MAP_TOGGLEALTBONUSSCREEN", "SOUND_MAP_CLICKPLAY"}},
        {"sceneselection", {"SOUND_OPEN_WINDOW"}},
        {"scenevignette", {"SOUND_ENDGAMEVIGNETTE"}},
        {"sceneflashbackhighscores",
         {"SOUND_FLASHBACK_NEWHIGHSCORE", "SOUND_FLASHBACK_LOSE", "SOUND_FLASHBACK_FINISHED_REVERSEPORTAL"}},
        {"scenegame",
         {"SOUND_HINTFILLED_1", "SOUND_FLASHBACK_REVEALFLASH", "SOUND_BADCLICK", "SOUND_MONOCLE_ROLLOVER",
          "SOUND_MONOCLE_ROLLOFF", "SOUND_ITEMDISAPPEAR", "SOUND_ITEMFOUND", "SOUND_TERRORITEM_FOUND",
          "SOUND_COMFORTITEM_FOUND", "SOUND_STANDARD_TRANSITION", "SOUND_ALLITEMS_FOUND", "SOUND_SHADOWY_FIGURE",
          "SOUND_LEVEL_FAIL", "SOUND_REVEAL_LOCATION", "SOUND_POWERUP_ONE", "SOUND_POWERUP_TWO",
          "SOUND_POWERUP_THREE", "SOUND_MONOCLE_AVAILABLE", "SOUND_EXPLODING_SHEEP", "SOUND_REVERSE_TRANSITION"}},
    };
    for (const auto& section : effects)
        for (const std::string& key : section.second)
            list.push_back({key, section.first, Use::Effect});
    list.push_back({"SOUND_WORMHOLES_ACTIVE", "scenegame", Use::Effect, true});
    list.push_back({"SOUND_10SECONDS_LEFT_TICKER", "scenegame", Use::LongEffect});
    for (const char* key : {"MUSIC_MAINMENULOOP", "MUSIC_SCORINGDLG_LOOP", "MUSIC_ENDVIGNETTE_LOOP"})
        list.push_back({key, "music", Use::Loop, true});
    const char* locations[] = {"Candy", "Snow",  "Cottage", "Bugs",    "Aquatic",  "Treasure", "Junk",     "Clock",
                               "Lost",  "Main",  "Stage",   "School",  "Library",  "Penthouse", "Ballroom", "Feast"};
    for (int n = 1; n <= 16; ++n) {
        const std::string name = locations[n - 1];
        const std::string NAME = upper(name);
        list.push_back({"MUSIC_STANDARD_LOOP_" + std::to_string(n), "music", Use::Loop, true});
        list.push_back({"MUSIC_TERROR_LOOP_" + std::to_string(n), "music", Use::Loop, true});
        list.push_back({"STINGER_" + NAME + "_STANDARD", "scenegame_" + name, Use::Stinger});
        list.push_back({"STINGER_" + NAME + "_TERRORALT", "scenegame_" + name, Use::Stinger});
        list.push_back({"SWELL_" + NAME + "_STANDARD", "scenegame_" + NAME + "_ani", Use::Swell});
        list.push_back({"SWELL_" + NAME + "_TERROR", "scenegame_" + NAME + "_ani", Use::Swell});
        for (int k = 1; k <= 3; ++k) {
            list.push_back({"SWEET_" + NAME + "_STANDARD_" + std::to_string(k), "scenegame_" + NAME + "_ani",
                            Use::Sweetener});
            list.push_back({"SWEET_" + NAME + "_TERROR_" + std::to_string(k), "scenegame_" + NAME + "_ani",
                            Use::Sweetener});
        }
    }
    return list;
}

bool isStream(Use use)
{
    return use == Use::Loop || use == Use::Stinger || use == Use::Swell;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double db(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

// Measurements of a decoded sound, on the mean of its channels.
struct Measured {
    double seconds = 0.0;
    double peakDb = -180.0;
    double loudnessDb = -180.0; // loudest window (3 s for music, 0.4 s for effects), RMS
    double seamStep = 0.0;      // largest step from the last frame to the first, over the channels
    double ownStep = 0.0;       // the 99.99th percentile of the frame-to-frame steps inside
};

Measured measure(const AudioSampleData& data, double windowSeconds)
{
    Measured m;
    const size_t n = data.frames;
    const int ch = data.channels;
    m.seconds = static_cast<double>(n) / data.rate;
    double peak = 0.0;
    for (float s : data.samples)
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    m.peakDb = db(peak);
    std::vector<double> squares(n);
    for (size_t i = 0; i < n; ++i) {
        double v = 0.0;
        for (int c = 0; c < ch; ++c)
            v += data.samples[i * ch + c];
        v /= ch;
        squares[i] = v * v;
    }
    const size_t w = std::min(n, static_cast<size_t>(windowSeconds * data.rate));
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sum += squares[i];
        if (i >= w)
            sum -= squares[i - w];
        if (i + 1 >= w)
            loudest = std::max(loudest, sum / w);
    }
    m.loudnessDb = 10.0 * std::log10(std::max(loudest, 1e-18));
    // The steps' distribution in a fine histogram (steps lie in 0..2).
    constexpr int kBins = 20000;
    std::vector<size_t> histogram(kBins + 1, 0);
    size_t stepCount = 0;
    for (size_t i = 1; i < n; ++i)
        for (int c = 0; c < ch; ++c) {
            const double step = std::fabs(data.samples[i * ch + c] - data.samples[(i - 1) * ch + c]);
            ++histogram[std::min<size_t>(kBins, static_cast<size_t>(step / 2.0 * kBins))];
            ++stepCount;
        }
    size_t below = 0;
    for (int bin = 0; bin <= kBins; ++bin) {
        below += histogram[bin];
        if (below >= stepCount * 0.9999) {
            m.ownStep = (bin + 1) * 2.0 / kBins;
            break;
        }
    }
    for (int c = 0; c < ch && n > 0; ++c)
        m.seamStep = std::max(m.seamStep, static_cast<double>(std::fabs(data.samples[c] - data.samples[(n - 1) * ch + c])));
    return m;
}

// The files the resource file names, by key.
std::map<std::string, std::string> filesByKey()
{
    std::map<std::string, std::string> files;
    const std::string xml = [] {
        const std::vector<uint8_t> bytes = readBytes(kSoundData + "/properties/sounds.xml");
        return std::string(bytes.begin(), bytes.end());
    }();
    // The resources' elements: <Sound id="KEY" file="FILE"/> and <Stream .../>.
    for (const std::string element : {"<Sound id=\"", "<Stream id=\""}) {
        size_t at = 0;
        while ((at = xml.find(element, at)) != std::string::npos) {
            const size_t keyAt = at + element.size();
            const size_t keyEnd = xml.find('"', keyAt);
            const size_t fileAt = xml.find(" file=\"", keyEnd) + 7;
            const size_t fileEnd = xml.find('"', fileAt);
            files[xml.substr(keyAt, keyEnd - keyAt)] = xml.substr(fileAt, fileEnd - fileAt);
            at = fileEnd;
        }
    }
    return files;
}

class GameSounds : public VQ2Test::SoundFixture {
protected:
    void SetUp() override
    {
        VQ2Test::SoundFixture::SetUp();
        ASSERT_EQ(chdir(kSoundData.c_str()), 0);
    }
};

// Every key is found in its section through the resource file, and loads through the engine:
// samples into the sound layer with a length, streams opened by the sound layer.
TEST_F(GameSounds, EveryKeyIsInItsSectionAndLoadsThroughTheSoundLayer)
{
    ResourceManager* resources = app->getResourceManager();
    resources->addResourceFile("properties/sounds.xml");
    resources->loadResourceFiles();
    for (const Expected& e : expectedSounds()) {
        SCOPED_TRACE(e.key + " in " + e.section);
        ASSERT_TRUE(resources->findSection(e.section)) << "no section";
        std::shared_ptr<ResourceObject> resource = resources->findResource(e.key, e.section);
        ASSERT_TRUE(resource) << "missing";
        EXPECT_EQ(resource->getError(), ResourceObject::kErrorNone) << resource->errorText();
        if (isStream(e.use)) {
            ASSERT_TRUE(std::dynamic_pointer_cast<ResourceStream>(resource)) << "not a stream";
            auto stream = resources->getPayload<SoundStream>(e.key, e.section);
            ASSERT_TRUE(stream);
            ASSERT_TRUE(stream->open(e.loops, false));
            EXPECT_GT(mixer->streamLength(stream->handle), 1000u);
            stream->stopAndClose();
        } else {
            ASSERT_TRUE(std::dynamic_pointer_cast<ResourceSound>(resource)) << "not a sample";
            std::shared_ptr<Sound> sample = resources->getSound(e.key, e.section);
            ASSERT_TRUE(sample && sample->hasSample());
            EXPECT_GE(sample->getLengthMs(), 50u);
        }
    }
}

// Every file decodes through the engine's Ogg reader, at the output rate, to the length its use
// needs; no peak reaches -1 dBFS; the music's loudness lies within 3 dB; no effect peaks more
// than the margin above the peaks of the quietest music loop; every loop's seam is no larger a step than
// the steps inside it.
TEST(GameSoundFiles, LengthsLevelsAndSeams)
{
    const std::map<std::string, std::string> files = filesByKey();
    double musicLoudest = -180.0, musicQuietest = 0.0, loopPeakLowest = 0.0, effectPeakHighest = -180.0;
    std::string loudestEffect;
    for (const Expected& e : expectedSounds()) {
        SCOPED_TRACE(e.key);
        const auto file = files.find(e.key);
        ASSERT_NE(file, files.end()) << "not in the resource file";
        const std::vector<uint8_t> bytes = readBytes(kSoundData + "/" + file->second);
        ASSERT_GT(bytes.size(), 4u);
        ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS");
        AudioError error = AudioError::None;
        std::unique_ptr<AudioSampleData> data = decodeSample(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(data) << "does not decode";
        EXPECT_EQ(data->rate, kAudioOutputRate);
        const bool music = isStream(e.use);
        const Measured m = measure(*data, music ? 3.0 : 0.4);
        EXPECT_LT(m.peakDb, -1.0);
        switch (e.use) {
        case Use::Effect:
        case Use::Sweetener:
            EXPECT_GE(m.seconds, 0.1);
            EXPECT_LE(m.seconds, 2.0);
            break;
        case Use::LongEffect:
            EXPECT_NEAR(m.seconds, 10.0, 0.5);
            break;
        case Use::Loop:
            EXPECT_GE(m.seconds, 30.0);
            EXPECT_LE(m.seconds, 60.0);
            break;
        case Use::Stinger:
            EXPECT_GE(m.seconds, 2.0);
            EXPECT_LE(m.seconds, 4.0);
            break;
        case Use::Swell:
            EXPECT_GE(m.seconds, 6.0);
            EXPECT_LE(m.seconds, 10.0);
            break;
        }
        if (e.loops) {
            EXPECT_LE(m.seamStep, m.ownStep) << "the loop point jumps " << m.seamStep << ", inside at most "
                                             << m.ownStep;
        }
        if (music) {
            musicLoudest = std::max(musicLoudest, m.loudnessDb);
            musicQuietest = std::min(musicQuietest, m.loudnessDb);
            if (e.use == Use::Loop)
                loopPeakLowest = std::min(loopPeakLowest, m.peakDb);
        } else if (m.peakDb > effectPeakHighest) {
            effectPeakHighest = m.peakDb;
            loudestEffect = e.key;
        }
    }
    EXPECT_LE(musicLoudest - musicQuietest, 3.0) << "music from " << musicQuietest << " to " << musicLoudest << " dB";
    constexpr double kEffectMarginDb = 3.0;
    EXPECT_LE(effectPeakHighest, loopPeakLowest + kEffectMarginDb)
        << loudestEffect << " peaks at " << effectPeakHighest << " dB, the quietest loop at " << loopPeakLowest;
}

// A loop played by the sound layer runs on over its end without a click: the rendered output's
// step across the loop point is no larger than its steps inside.
TEST_F(GameSounds, ALoopPlaysOnOverItsEndWithoutAJump)
{
    auto stream = makeStream("music/candy/standard_loop.ogg");
    ASSERT_TRUE(stream->open(true, false));
    ASSERT_GE(stream->play(), 0);
    const uint32_t lengthMs = mixer->streamLength(stream->handle);
    ASSERT_GT(lengthMs, 30000u);
    const size_t frames = static_cast<size_t>(mixer->streamLength(stream->handle)) * kRate / 1000;
    std::vector<int16_t> out;
    std::vector<int16_t> block(4096 * 2);
    while (out.size() / 2 < frames + kRate) {
        mixer->render(block.data(), 4096);
        out.insert(out.end(), block.begin(), block.end());
    }
    const uint64_t loopFrames = static_cast<uint64_t>(mixer->streamRate(stream->handle)) * lengthMs / 1000;
    // The largest step inside, and around the loop point (within the length's rounding to ms).
    const auto stepAt = [&](size_t i) {
        return std::max(std::abs(out[i * 2] - out[(i - 1) * 2]), std::abs(out[i * 2 + 1] - out[(i - 1) * 2 + 1]));
    };
    int inside = 0;
    for (size_t i = 1; i + 100 < loopFrames; ++i)
        inside = std::max(inside, stepAt(i));
    int seam = 0;
    for (size_t i = loopFrames - 50; i < loopFrames + 100; ++i)
        seam = std::max(seam, stepAt(i));
    EXPECT_GT(inside, 0);
    EXPECT_LE(seam, inside);
}

// The maker writes the same bytes on every run, the same as the build wrote; a broken table is
// refused with the fault named.
TEST(SoundMaker, SameBytesEveryRunAndBrokenTablesNamed)
{
    VQ2Test::TempDir first, second;
    for (const std::string& folder : {first.path(), second.path()}) {
        for (const std::string& group : {std::string("effects"), std::string("locations 1 16")}) {
            const std::string command = std::string("'") + VQ2_SOUND_MAKER + "' '" + VQ2_SOUND_TABLE + "' '" + folder +
                                        "' " + group;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    size_t compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(first.path())) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), first.path()).string();
        SCOPED_TRACE(relative);
        const std::vector<uint8_t> bytes = readBytes(entry.path().string());
        EXPECT_EQ(bytes, readBytes(second.path() + "/" + relative));
        EXPECT_EQ(bytes, readBytes(kSoundData + "/" + relative));
        ++compared;
    }
    // The 40 effects and location 1's loops, stingers, swells and sweeteners.
    EXPECT_EQ(compared, 40u + 12u);

    VQ2Test::TempDir broken;
    const std::string table = broken.write("table.lua", "return { seed = 1, pieces = {}, locations = {"
                                                        "{ name = 'Candy', tonic = 'H', tempo = 100, seed = 1 } } }");
    const std::string log = broken.path() + "/log.txt";
    const std::string command = std::string("'") + VQ2_SOUND_MAKER + "' '" + table + "' '" + broken.path() +
                                "' all 2>'" + log + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::vector<uint8_t> message = readBytes(log);
    EXPECT_NE(std::string(message.begin(), message.end()).find("locations[1]: \"H\" is not a note name"),
              std::string::npos);
}

} // namespace
