/*
 * Runs resourcemanager commands through the application and checks what is loaded afterwards. Each
 * test writes its command as XML, which is parsed into a property store and handed to the
 * application's handler. One test follows the file, preload and background lists, the other a
 * command without files.
 */
#include "ResourceFixtures.h"

#include "core/PropertyStore.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"

#include <chrono>
#include <thread>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The manifest's resourcemanager command, run through the application's handler.
class ResourceManagerCommand : public ResourceFixture {
protected:
    // The root element is wrapped around the command so that the node can be fetched by its id,
    // which has to be 'c'. A failed ASSERT leaves this helper, not the calling test.
    void run(const std::string& commandXml)
    {
        PropertyStore store;
        ASSERT_TRUE(store.parse("<root>" + commandXml + "</root>"));
        std::shared_ptr<PropertyNode> command = store.getNode("c");
        ASSERT_TRUE(command);
        app->handleCommand(*command);
    }
    // Whether the section is loaded, without loading anything on demand.
    bool loaded(const char* name)
    {
        auto section = app->getResourceManager()->findSection(name);
        return section && section->isLoaded();
    }
};

} // namespace

TEST_F(ResourceManagerCommand, PreloadsFinishBeforeTheCommandEndsAndTheRestLoadsBehind)
{
    dir.write("res.xml", "<Resources><Vector id='Sections'>"
                         "<Section name='menu'><Timed id='bg' ms='40'/><Timed id='logo' ms='40'/></Section>"
                         "<Section name='editor'><Timed id='tool' ms='10'/></Section>"
                         "<Section name='game'><Timed id='hero' ms='40'/></Section>"
                         "</Vector></Resources>");
    run("<cmd id='c' name='resourcemanager'>"
        "<Vector id='files'><f file='res.xml'/><f file='other.xml' onlyeditor='true'/></Vector>"
        "<Vector id='preloadsections'><s section='menu'/><s section='editor' onlyeditor='true'/></Vector>"
        "<Vector id='loadsections'><s section='game'/></Vector>"
        "</cmd>");
    // Checked first with an ASSERT, since loaded() calls through this pointer.
    ASSERT_TRUE(app->getResourceManager());
    EXPECT_TRUE(loaded("menu"));
    EXPECT_FALSE(loaded("editor")) << "an editor-only entry is not loaded";
    // The hero takes 40 ms on the loader, so this polls, giving up after 500 rounds of 10 ms,
    // about five seconds.
    for (int i = 0; i < 500 && !loaded("game"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(loaded("game")) << "background sections load after the command";
}

TEST_F(ResourceManagerCommand, WithoutFilesTheCommandIsRefusedWithALogLine)
{
    testing::internal::CaptureStderr();
    run("<cmd id='c' name='resourcemanager'/>");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("files"), std::string::npos);
}
