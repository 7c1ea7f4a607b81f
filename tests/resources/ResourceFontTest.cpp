/*
 * Tests how bitmap fonts and scripts behave as resources, from the XML definition to the finished
 * object. The fixture writes fonts, images and a resource list into the temporary folder and lets
 * a ResourceManager read the list; the tests then load by section on the loader thread or by
 * single lookups, and check the object, the error code and the log. Two tests need no manager:
 * they call the glyph code reader and the definition parser directly.
 */
#include "ImageFixtures.h"
#include "ResourceFixtures.h"

#include "app/EngineFactories.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceScript.h"
#include "resources/ResourceSection.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Gives the bytes of a PNG filled with one ARGB colour; the caller stores them under a name of its
// own.
std::string png(int w, int h, uint32_t argb)
{
    return ImageFixtures::writeRgbaPng(w, h, std::vector<uint32_t>(size_t(w * h), argb));
}

// Two layers cover the variants of the format. The first has an outline image and lists 'A' twice,
// so its three entries give two positions; '#42' is the hexadecimal code of 'B'. The second has no
// image and writes its colour in decimal: 4279312947 is 0xFF112233, the colour of the first.
const char* kFontXml = "<R><Node id='font' size='12'>"
                       "  <Node id='image' image='big.png'/>"
                       "  <Vector id='chars'/>"
                       "  <Vector id='layers'>"
                       "    <Node color='#FF112233' padding='2' image='big_outline.png'>"
                       "      <Vector id='chars'>"
                       "        <Node c='A' sx='1.5' sy='-2'/><Node c='#42' sx='3' sy='4'/><Node c='A' sx='7' sy='8'/>"
                       "      </Vector>"
                       "    </Node>"
                       "    <Node color='4279312947' padding='5'/>"
                       "  </Vector>"
                       "</Node></R>";

} // namespace

// Sets up one section, "text", with a good font, a font without images, three fonts that fail in
// different ways (image missing, definition missing, XML cut short) and two scripts. Neither
// script file is written, so a script that tried to read its file would find none.
class ResourceFontTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // The factories get a pointer to the renderer member. TearDown destroys the application
        // before the fixture's members go, so the renderer outlives it.
        registerRendererFactories(*registry(), &renderer);
        dir.write("fonts/big.png", png(16, 8, 0xFFFFFFFFu));
        dir.write("fonts/big_outline.png", png(18, 10, 0x80000000u));
        dir.write("fonts/big.xml", kFontXml);
        dir.write("fonts/bare.xml", "<R><Node id='font' size='9'><Vector id='chars'/><Vector id='layers'/></Node></R>");
        dir.write("fonts/lost.xml", "<R><Node id='font'><Node id='image' image='gone.png'/>"
                                    "<Vector id='chars'/><Vector id='layers'/></Node></R>");
        dir.write("fonts/broken.xml", "<R><Node id='font'");
        dir.write("resources.xml", "<R><Vector id='Sections'><Section name='text'>"
                                   "<Font id='big' file='fonts/big.xml'/>"
                                   "<Font id='bare' file='fonts/bare.xml'/>"
                                   "<Font id='lost' file='fonts/lost.xml'/>"
                                   "<Font id='nofile' file='fonts/none.xml'/>"
                                   "<Font id='broken' file='fonts/broken.xml'/>"
                                   "<Script id='intro' file='scripts/intro.lua' reloadable='false'/>"
                                   "<Script id='menu' file='scripts/menu.lua'/>"
                                   "</Section></Vector></R>");
        // The manager comes after the factories and the files, because loadResourceFiles() reads
        // the list and makes the resources it names.
        manager.reset(new ResourceManager(lua));
        manager->addResourceFile("resources.xml");
        manager->loadResourceFiles();
    }
    void TearDown() override
    {
        // The manager was built on the Lua state of the application, so it has to go before the
        // base class destroys that application.
        manager.reset();
        ResourceFixture::TearDown();
    }
    // Looks a resource up in its section without loading it, which lets a test see isLoaded() as
    // false after an unload. The section must exist, since the result of findSection is used
    // unchecked.
    std::shared_ptr<ResourceObject> resource(const std::string& name)
    {
        return manager->findSection("text")->getResource(name);
    }

    RecordingRenderer renderer;
    std::unique_ptr<ResourceManager> manager;
};

TEST_F(ResourceFontTest, FontWithTwoLayersLoadsItsImagesFromItsFolder)
{
    EXPECT_TRUE(manager->startLoading("text", true));
    // Loading goes on in the background, so nothing may be checked before this returns.
    manager->waitForLoading();
    std::shared_ptr<BitmapFont> font = manager->getFont("big", "text");
    ASSERT_TRUE(font) << resource("big")->describe();
    // A lookup without a section finds the same object, not a second copy.
    EXPECT_EQ(font, manager->getFontByName("big"));
    ASSERT_TRUE(font->getImage());
    const ImageFrame& base = *font->getImage()->getFirstFrame();
    EXPECT_EQ(base.rect.width, 16);
    EXPECT_EQ(base.rect.x, 0) << "font images are not padded";

    ASSERT_EQ(font->getLayerCount(), 2);
    const FontLayer& outline = *font->getLayer(0);
    ASSERT_TRUE(outline.image);
    EXPECT_EQ(outline.image->getFirstFrame()->rect.width, 18);
    EXPECT_EQ(outline.color.packed, 0xFF112233u);
    EXPECT_FLOAT_EQ(outline.padding, 2.0f);
    ASSERT_EQ(outline.positions.size(), 2u);
    EXPECT_EQ(*outline.findPosition('A'), std::make_pair(7.0f, 8.0f)) << "a later entry replaces the earlier";
    EXPECT_EQ(*outline.findPosition(0x42), std::make_pair(3.0f, 4.0f));
    // 'C' is 0x43 and is not listed; a missing position is a null pointer, which callers must
    // check before they dereference it.
    EXPECT_EQ(outline.findPosition('C'), nullptr);
    const FontLayer& plain = *font->getLayer(1);
    EXPECT_FALSE(plain.image);
    EXPECT_EQ(plain.color.packed, 0xFF112233u) << "decimal and hexadecimal colours agree";
    // The layers have paddings of 2 and 5. The font reports 5, neither the first value nor the
    // sum.
    EXPECT_FLOAT_EQ(font->getPadding(), 5.0f);
    // A find() result of 0 means that the description begins with this text.
    EXPECT_EQ(resource("big")->describe().find(" Object: not 0; "), 0u);

    // A font with neither base image nor layers.
    std::shared_ptr<BitmapFont> bare = manager->getFontByName("bare");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->getImage());
    EXPECT_EQ(bare->getLayerCount(), 0);

    // Unloading drops the font; the next lookup loads it again from the file.
    manager->unloadSection("text");
    EXPECT_FALSE(resource("big")->isLoaded());
    EXPECT_EQ(resource("big")->describe().find(" Object: NULL; "), 0u);
    std::shared_ptr<BitmapFont> again = manager->getFont("big", "text");
    ASSERT_TRUE(again);
    // The old font is still held by this test, so the new one cannot be given the same address and
    // the comparison is reliable.
    EXPECT_NE(again, font);
}

TEST_F(ResourceFontTest, FailedImagesOrDefinitionsGiveNoFont)
{
    // The definition reads well but its image is missing, so the image's own error comes through.
    // A missing definition, as in "nofile", gives kErrorSubResource instead.
    EXPECT_FALSE(manager->getFont("lost", "text"));
    EXPECT_EQ(resource("lost")->getError(), ResourceObject::kErrorFileNotFound);
    // A failed load still counts as loaded, so isLoaded() alone does not tell success; getError()
    // does.
    EXPECT_TRUE(resource("lost")->isLoaded());
    EXPECT_FALSE(manager->getFont("nofile", "text"));
    EXPECT_EQ(resource("nofile")->getError(), ResourceObject::kErrorSubResource);
    EXPECT_FALSE(manager->getFont("intro", "text")) << "a script is no font";
}

TEST_F(ResourceFontTest, DefinitionsThatCannotBeReadAreLoggedNotShown)
{
    std::string logged;
    // The callback writes into a local string, so the previous one must be put back before this
    // test returns.
    const LogCallback previous = setLogCallback([&logged](const std::string& text) { logged += text; });
    testing::internal::CaptureStderr();
    // On the loader thread, which holds the manager's locks while it loads.
    EXPECT_TRUE(manager->startLoading("text", true));
    manager->waitForLoading();
    // Ends the capture that was begun above, and it comes after the wait so that the output of the
    // loader thread is included.
    const std::string shown = testing::internal::GetCapturedStderr();
    setLogCallback(previous);
    for (const char* name : {"nofile", "broken"}) {
        EXPECT_EQ(resource(name)->getError(), ResourceObject::kErrorSubResource) << name;
        EXPECT_FALSE(manager->getFont(name, "text")) << name;
    }
    // A message box prints "<caption>: <text>" when nobody can answer it.
    EXPECT_EQ(shown.find("XML file not found.:"), std::string::npos) << shown;
    // The colon sets a message box apart from a log line: "XML file not found. fonts/none.xml" has
    // a space in that place and would not match.
    EXPECT_EQ(shown.find("Error loading XML file.:"), std::string::npos) << shown;
    EXPECT_NE(logged.find("XML file not found. fonts/none.xml"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Error loading XML file."), std::string::npos) << logged;
}

TEST_F(ResourceFontTest, ScriptResourcesAreLoadedFromTheStart)
{
    auto intro = std::dynamic_pointer_cast<ResourceScript>(resource("intro"));
    ASSERT_TRUE(intro);
    EXPECT_TRUE(intro->isLoaded()) << "loaded before any lookup";
    EXPECT_FALSE(intro->isReloadable());
    EXPECT_TRUE(std::dynamic_pointer_cast<ResourceScript>(resource("menu"))->isReloadable());
    // Its file does not exist: the lookup reads nothing.
    EXPECT_EQ(manager->getResourceObject("intro", "text"), intro);
    intro->unload();
    EXPECT_FALSE(intro->isLoaded());
    // A lookup through the manager loads the script again after the unload, even though it is
    // marked as not reloadable.
    EXPECT_EQ(manager->findResource("intro", "text"), intro);
    EXPECT_TRUE(intro->isLoaded());

    // A script made from a Lua table is loaded from the start as well, without a manager or a
    // section.
    auto fromLua = std::dynamic_pointer_cast<ResourceScript>(
        registry()->createSharedFromTable(eval("{class = 'Script', file = 'a.lua', reloadable = false}")));
    ASSERT_TRUE(fromLua);
    EXPECT_TRUE(fromLua->isLoaded());
    EXPECT_FALSE(fromLua->isReloadable());
    EXPECT_TRUE(eval("getClass('ResourceScript') ~= nil and getClass('ResourceFont') ~= nil and "
                     "getClass('ResourceImage') ~= nil and getClass('Mask') ~= nil")
                    .toBoolean());
}

// A '#' with digits is read as a hexadecimal code, and other text gives its first UTF-8 character.
// So "0x41" gives '0', and the bytes C3 A9 give (3 << 6) + 0x29 = 0xE9. A lone '#' and an empty
// text give 0, and a lead byte without its continuation stands for itself.
TEST(BitmapFontGlyphCodes, FromTextOrNumber)
{
    struct Case {
        const char* text;
        uint32_t code;
    };
    const Case cases[] = {{"A", 'A'}, {"#41", 0x41}, {"0x41", '0'}, {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC},
                          {"#", 0},   {"", 0},       {"\xC3", 0xC3}};
    for (const Case& c : cases) {
        PropertyNode node("c", "Node");
        node.addValue(new PropertyValue("c", c.text));
        EXPECT_EQ(BitmapFont::readGlyphCode(node), c.code) << c.text;
    }
}

TEST_F(ResourceFontTest, DefinitionsNameTheirImagesDirectlyAndMasksAreTinted)
{
    // The font's own image given as values of the font node, with a mask beside it; a layer
    // given by a mask alone is a mask-only image.
    dir.write("fonts/grey.png", png(16, 8, 0xFF808080u));
    dir.write("fonts/direct.xml", "<R><Node id='font' image='big.png' mask='grey.png'><Vector id='chars'/>"
                                  "<Vector id='layers'><Node color='#FF0000FF' padding='1' mask='grey.png'/>"
                                  "</Vector></Node></R>");
    dir.write("fonts/maskless.xml", "<R><Node id='font' mask='gone.png'><Vector id='chars'/>"
                                    "<Vector id='layers'/></Node></R>");
    // Replaces the cut-off file from SetUp with well-formed XML whose glyph has no "sw", so the
    // failure now comes from the content and not from the parser.
    dir.write("fonts/broken.xml", "<R><Node id='font'><Vector id='chars'><Node c='A' width='3'/></Vector>"
                                  "<Vector id='layers'/></Node></R>");
    dir.write("resources2.xml", "<R><Vector id='Sections'><Section name='more'>"
                                "<Font id='direct' file='fonts/direct.xml'/>"
                                "<Font id='maskless' file='fonts/maskless.xml'/>"
                                "<Font id='broken' file='fonts/broken.xml'/>"
                                "</Section></Vector></R>");
    // The manager already holds "text"; reading a second list adds the section "more" to it.
    manager->addResourceFile("resources2.xml");
    manager->loadResourceFiles();

    std::shared_ptr<BitmapFont> font = manager->getFont("direct", "more");
    ASSERT_TRUE(font) << manager->findSection("more")->getResource("direct")->describe();
    ASSERT_TRUE(font->getImage());
    EXPECT_FALSE(font->getImage()->getFirstFrame()->imageData->maskOnly) << "an image with its mask";
    ASSERT_EQ(font->getLayerCount(), 1);
    // The layer names a mask and no image, so its pixels carry alpha only and are tinted with the
    // layer's colour.
    EXPECT_TRUE(font->getLayer(0)->image->getFirstFrame()->imageData->maskOnly);
    EXPECT_TRUE(font->usesMaskImage());
    EXPECT_FALSE(font->hasOwnColors());
    // A mask without an image is not looked at for the font's own image.
    std::shared_ptr<BitmapFont> maskless = manager->getFont("maskless", "more");
    // The mask file does not exist, and yet the font loads: without an image beside it the mask is
    // ignored.
    ASSERT_TRUE(maskless);
    EXPECT_FALSE(maskless->getImage());

    std::vector<std::string> log;
    LogCallback previous = setLogCallback([&log](const std::string& text) { log.push_back(text); });
    EXPECT_FALSE(manager->getFont("broken", "more"));
    setLogCallback(previous);
    // XML that parses but has bad content gives kErrorInvalidFormat, where XML that does not parse
    // gives kErrorSubResource.
    EXPECT_EQ(manager->findSection("more")->getResource("broken")->getError(), ResourceObject::kErrorInvalidFormat);
    // The definition's own complaint, then the manager's line naming the failed file.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("fonts/broken.xml: entry 0 of \"chars\" (\"A\") has no number \"sw\""), std::string::npos)
        << log[0];
    EXPECT_EQ(log[1], "ResourceManager: loading \"fonts/broken.xml\" failed: Invalid format.\n");
}

// Calls the parser on raw bytes, without files or a manager. Each case expects no font and an
// exact fault text, in which layers and entries are counted from 0.
TEST(ResourceFontDefinition, ReadFromBytesFaultsWithoutCrashing)
{
    struct Case {
        std::string bytes;
        std::string fault;
    };
    // Leaves the "layers" vector open; each case adds its own layers and closes it.
    const std::string layers = "<Vector id='chars'/><Vector id='layers'>";
    const Case cases[] = {
        {"", "no XML"},
        {"<R><Node id='font'", "no XML"},
        {"<R><Node id='other'/></R>", "no \"font\" node"},
        {"<R><Node id='font'>" + layers + "<Node padding='1'/></Vector></Node></R>", "layer 0 has no \"color\""},
        {"<R><Node id='font'>" + layers + "<Node color='1' padding='-2'/></Vector></Node></R>",
         "layer 0 has a padding that is no number of 0 or more"},
        {"<R><Node id='font'>" + layers + "<Node color='1' padding='1'/><String id='x' value='1'/></Vector></Node></R>",
         "layer 1 is no node"},
        {"<R><Node id='font'>" + layers + "<Node color='1' padding='1'><Vector id='chars'><Node c='A' sx='1'/>" +
             "</Vector></Node></Vector></Node></R>",
         "entry 0 of the characters of layer 0 lacks \"c\", \"sx\" or \"sy\""},
        {std::string("\0\xff<R>", 5), "no XML"},
    };
    int images = 0;
    // Stands in for the file access of the parser and counts how often it is asked for an image.
    ResourceFont::ImageLoader loader = [&images](const std::string&, const std::string&, int32_t&) {
        ++images;
        return std::shared_ptr<Image>();
    };
    for (const Case& c : cases) {
        int32_t error = ResourceObject::kErrorNone;
        std::string fault;
        EXPECT_FALSE(ResourceFont::readDefinition(c.bytes.data(), c.bytes.size(), loader, error, fault));
        EXPECT_EQ(fault, c.fault) << c.bytes;
    }
    EXPECT_EQ(images, 0) << "nothing is loaded for a malformed definition";

    // A layer image that fails keeps the font, with the image's error.
    const std::string good =
        "<R><Node id='font'>" + layers + "<Node color='1' padding='1' image='a.png'/>" + "</Vector></Node></R>";
    // An absent mask reaches the loader as an empty string, and the loader reports its failure
    // through the error argument.
    ResourceFont::ImageLoader failing = [](const std::string& image, const std::string& mask, int32_t& error) {
        EXPECT_EQ(image, "a.png");
        EXPECT_EQ(mask, "");
        error = ResourceObject::kErrorFileNotFound;
        return std::shared_ptr<Image>();
    };
    int32_t error = ResourceObject::kErrorNone;
    std::string fault;
    std::shared_ptr<BitmapFont> font = ResourceFont::readDefinition(good.data(), good.size(), failing, error, fault);
    // The font comes back together with an error code, so a caller has to look at both; a null
    // result alone does not cover a failed layer image.
    ASSERT_TRUE(font) << fault;
    EXPECT_EQ(error, ResourceObject::kErrorFileNotFound);
    EXPECT_FALSE(font->getLayer(0)->image);
}
