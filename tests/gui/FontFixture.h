#pragma once
// Interface tests with text: the GuiFixture's application with an animation tree and the
// resource manager's section "fonts" holding the generated test font "entry" (Latin-1 letters,
// no Greek), read from a temporary folder.

#include "GuiTestSupport.h"

#include "app/EngineFactories.h"
#include "render/BitmapFont.h"
#include "resources/ResourceManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace VQ2Test {

class FontFixture : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        publishNote();
        app->createAnimTree();
        for (const char* file : {"entry.xml", "entry_fill.png"}) {
            const std::string bytes = readFileText(std::string(VQ2_TEST_FONT_DIR) + "/" + file);
            ASSERT_FALSE(bytes.empty()) << "the font maker did not make " << file;
            dir.write(std::string("fonts/") + file, bytes);
        }
        dir.write("resources.xml", "<R><Vector id='Sections'><Section name='fonts'>"
                                   "<Font id='entry' file='fonts/entry.xml'/></Section></Vector></R>");
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        VQ2::registerRendererFactories(*app->getObjectFactory(), renderer);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("resources.xml");
        app->getResourceManager()->loadResourceFiles();
        font = app->getResourceManager()->getFont("entry", "fonts");
        ASSERT_TRUE(font);
    }
    // The node the class registry makes from the Lua table, cast to T and linked under the root.
    template <typename T> T* add(const std::string& table)
    {
        VQ2::SmartPtr<VQ2::GameNode> made = fromLua(table);
        auto* node = dynamic_cast<T*>(made.get());
        EXPECT_TRUE(node) << table;
        if (node)
            VQ2::GameNode::addChild(node, root());
        return node;
    }

    TempDir dir;
    std::shared_ptr<VQ2::BitmapFont> font;
};

} // namespace VQ2Test
