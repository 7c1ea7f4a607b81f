/*
 * Sets up what the label tests need: it writes generated font files and a resource file into the
 * test directory, then loads them through a resource manager on the recording renderer. The
 * helpers look up those fonts, measure texts with them and build labels from them, so they work
 * only after the set-up has run.
 */
#include "LabelFixtures.h"

#include "app/EngineFactories.h"
#include "core/UTF8String.h"
#include "resources/ResourceManager.h"

using namespace VQ2;

namespace VQ2Test {

void LabelFixture::SetUp()
{
    ResourceFixture::SetUp();
    ASSERT_EQ(renderer.createDevice(), 0);
    registerRendererFactories(*registry(), &renderer);
    for (const char* file : {"test.xml", "test_fill.png", "test_outline.png", "plain.xml", "plain_fill.png"}) {
        // A missing font file reads as an empty string, which ends the set-up before anything
        // depends on it.
        const std::string bytes = readFileText(std::string(VQ2_TEST_FONT_DIR) + "/" + file);
        ASSERT_FALSE(bytes.empty()) << "the font maker did not make " << file;
        dir.write(std::string("fonts/") + file, bytes);
    }
    // The paths must match the files just written; a derived fixture adds its own sections through
    // moreSections().
    dir.write("resources.xml", "<R><Vector id='Sections'><Section name='fonts'>"
                               "<Font id='test' file='fonts/test.xml'/><Font id='plain' file='fonts/plain.xml'/>"
                               "</Section>" +
                                   moreSections() + "</Vector></R>");
    manager = new ResourceManager(lua);
    app->installResourceManager(manager);
    manager->addResourceFile("resources.xml");
    manager->loadResourceFiles();
    texts = std::make_shared<BasicProperties>();
    texts->setString("GREETING", "Hello from the table");
    app->installTexts(texts);
    ASSERT_TRUE(font("test")) << "the test font did not load";
    ASSERT_TRUE(font("plain")) << "the plain font did not load";
}

std::shared_ptr<BitmapFont> LabelFixture::font(const std::string& name)
{
    return manager->getFont(name, "fonts");
}

float LabelFixture::width(const std::string& text, const std::string& fontName)
{
    // The range from 0 to -1 covers the whole text.
    return font(fontName)->measureText(UTF8String(text), 0.0f, Font::kMaxRight, 0, -1);
}

SmartPtr<Label> LabelFixture::makeLabel(int wrapStyle, float maxWidth, const std::string& fontName)
{
    return SmartPtr<Label>(new Label(0.0f, 0.0f, maxWidth, 10.0f, wrapStyle, font(fontName)));
}

std::vector<std::string> LabelFixture::linesOf(const Label& label)
{
    std::vector<std::string> lines;
    for (const TextLine& line : label.getTextBlock().lines)
        lines.push_back(line.text.bytes());
    return lines;
}

} // namespace VQ2Test
