// Music streams: the stream resource, its sync-points file, and the points firing in order.

#include "SoundFixtures.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceStream.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

class SoundStreamTest : public SoundFixture {
protected:
    // Creates the stream resource through the registry from a hand-built node, the same way as
    // other nodes are turned into objects. The sync-points key is left out when no file is given.
    // The shared "music" section is made on first use and is on demand, so a resource is not
    // loaded until its payload is requested.
    std::shared_ptr<ResourceStream> addStream(const std::string& name, const std::string& file,
                                              const std::string& syncFile = std::string(), float volume = 1.0f)
    {
        PropertyNode node(name, "Stream");
        node.addValue(new PropertyValue("file", file));
        if (!syncFile.empty())
            node.addValue(new PropertyValue("syncpointsfile", syncFile));
        node.addValue(new PropertyValue("volume", static_cast<double>(volume)));
        auto resource = std::dynamic_pointer_cast<ResourceStream>(registry()->createSharedFromNode(&node));
        EXPECT_TRUE(resource);
        std::shared_ptr<ResourceSection> section = app->getResourceManager()->findSection("music");
        if (!section) {
            section = std::make_shared<ResourceSection>();
            section->setName("music");
            section->setOnDemand(true);
            app->getResourceManager()->addSection(section);
        }
        section->addResource(name, resource);
        return resource;
    }
};

TEST_F(SoundStreamTest, SyncPointsFileGivesTheValuesInOrderSkippingNodesWithout)
{
    // Four nodes give three points, since the one without a value is skipped instead of counting
    // as 0. Both "0x" and "#" introduce hexadecimal: 0x100 is 256 and #10 is 16.
    dir.write("song.xml", "<SyncPoints><Vector id='SyncPoints'>"
                          "<Node value='4410'/><Node other='1'/><Node value='0x100'/><Node value='#10'/>"
                          "</Vector></SyncPoints>");
    SoundStream stream;
    stream.syncPointsFile = "song.xml";
    EXPECT_TRUE(stream.loadSyncPoints());
    ASSERT_EQ(stream.syncPoints.size(), 3);
    EXPECT_EQ(stream.syncPoints[0], 4410);
    EXPECT_EQ(stream.syncPoints[1], 256);
    EXPECT_EQ(stream.syncPoints[2], 16);

    SoundStream broken;
    dir.write("broken.xml", "<SyncPoints><Vector id='SyncPoints'>");
    broken.syncPointsFile = "broken.xml";
    testing::internal::CaptureStderr();
    // Unparsable XML still counts as success and leaves the list empty, so music stays playable
    // without its points.
    EXPECT_TRUE(broken.loadSyncPoints());
    // Logged, not shown: a message box prints "<caption>: <text>" when nobody can answer it.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Error loading XML file.:"), std::string::npos);
    EXPECT_EQ(broken.syncPoints.size(), 0);
}

TEST_F(SoundStreamTest, ResourceChecksItsFilesAndCarriesVolumeAndPoints)
{
    writeWav("song.wav", 0.5);
    dir.write("song.xml", "<r><Vector id='SyncPoints'><Node value='10'/><Node value='20'/></Vector></r>");
    auto withPoints = addStream("song", "song.wav", "song.xml", 0.5f);
    // Refers to a real sound but an absent sync-points file, while the next resource lacks the
    // sound itself. Only the second is an error.
    auto lonely = addStream("lonely", "song.wav", "absent.xml");
    auto missing = addStream("missing", "absent.wav");

    // Requesting the payload loads the resource: the stream gets its file, name, volume and
    // points, but the mixer does not open it yet.
    std::shared_ptr<SoundStream> stream = app->getResourceManager()->getPayload<SoundStream>("song", "music");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->fileName, "song.wav");
    EXPECT_EQ(stream->name, "song");
    EXPECT_FLOAT_EQ(stream->volume, 0.5f);
    EXPECT_EQ(stream->syncPoints.size(), 2);
    EXPECT_FALSE(stream->isOpen());
    // Its length is known once the sound layer has it open.
    EXPECT_EQ(stream->lengthMs(), 0);

    std::shared_ptr<SoundStream> plain = app->getResourceManager()->getPayload<SoundStream>("lonely", "music");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->syncPoints.size(), 0);
    // The name of the absent file is dropped from the stream, so it is not looked for again
    // through this stream.
    EXPECT_TRUE(plain->syncPointsFile.empty());
    EXPECT_EQ(lonely->getError(), ResourceObject::kErrorNone);

    // A missing sound yields no payload, and the resource keeps the reason as its error.
    EXPECT_FALSE(app->getResourceManager()->getPayload<SoundStream>("missing", "music"));
    EXPECT_EQ(missing->errorText(), "File not found.");
    EXPECT_NE(withPoints->describe().find(" Object: not 0; SyncPoints: \"song.xml\""), std::string::npos);

    // Half its own volume: every play of it is at most half the music volume.
    ASSERT_TRUE(sound->playMusic(nullptr, stream));
    // Own volume 0.5 at full music volume: 0.5 * 255 = 127.5, truncated to 127.
    EXPECT_EQ(mixer->volume(stream->channel), 127);
    EXPECT_EQ(stream->lengthMs(), 500);

    // The table key is written syncPointsFile, while the node above uses lower case. The id
    // becomes the resource's name.
    auto fromLua = std::dynamic_pointer_cast<ResourceStream>(registry()->createSharedFromTable(
        eval("{class = 'Stream', id = 'tune', file = 'song.wav', syncPointsFile = 'song.xml', panning = 0.5}")));
    ASSERT_TRUE(fromLua);
    EXPECT_EQ(fromLua->getName(), "tune");
    EXPECT_EQ(fromLua->getSyncPointsFile(), "song.xml");
    EXPECT_FLOAT_EQ(fromLua->getPanning(), 0.5f);
}

// Positions are counted within the file, so after each loop the same frame numbers are reported
// again.
TEST_F(SoundStreamTest, PlayingStreamFiresItsSyncPointsInOrderEveryLoop)
{
    writeWav("song.wav", 0.5);
    // Written out of order; they fire by position.
    dir.write("song.xml", "<r><Vector id='SyncPoints'><Node value='13230'/><Node value='4410'/>"
                          "<Node value='8820'/></Vector></r>");
    addStream("song", "song.wav", "song.xml");
    std::shared_ptr<SoundStream> stream = app->getResourceManager()->getPayload<SoundStream>("song", "music");
    ASSERT_TRUE(stream);
    ASSERT_TRUE(sound->playMusic(nullptr, stream));
    std::vector<uint32_t> heard;
    // Set after playMusic, because the stream needs to be open before its handle can take a
    // callback.
    mixer->setSyncCallback(stream->handle, [&heard](const AudioSyncEvent& event) { heard.push_back(event.frame); });
    // Seventy frames of 20 ms make 1400 ms, or 2.8 passes of the half-second file. Two passes are
    // complete, which gives the six expected points.
    for (int t = 0; t < 1400; t += 20)
        frame(20);
    const std::vector<uint32_t> expected = {4410, 8820, 13230, 4410, 8820, 13230};
    // The unfinished third pass may add further points, so only the first six are compared.
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_EQ(std::vector<uint32_t>(heard.begin(), heard.begin() + expected.size()), expected);
}

} // namespace
