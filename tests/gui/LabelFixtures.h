#pragma once

#include "ResourceFixtures.h"

#include "core/SmartPtr.h"
#include "gui/Label.h"
#include "render/BitmapFont.h"
#include "render/recording/RecordingRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

// An application with its Lua state, class registry and text table, and a resource manager on
// the recording renderer whose section "fonts" holds the generated test fonts: "test" (a fill
// and an outline of padding 2, with the ellipsis character) and "plain" (a fill, no ellipsis).
class LabelFixture : public ResourceFixture {
protected:
    void SetUp() override;
    // Further <Section> elements of the resource file, for fixtures that need more resources.
    virtual std::string moreSections() const { return std::string(); }

    std::shared_ptr<VQ2::BitmapFont> font(const std::string& name = "test");
    // The width of a whole text in a font (its largest right edge), as the layout measures it.
    float width(const std::string& text, const std::string& fontName = "test");
    // A label at (0, 0) whose maximum width is the given one.
    VQ2::SmartPtr<VQ2::Label> makeLabel(int wrapStyle, float maxWidth, const std::string& fontName = "test");
    // The texts of the label's laid-out lines.
    static std::vector<std::string> linesOf(const VQ2::Label& label);

    VQ2::RecordingRenderer renderer;
    std::shared_ptr<VQ2::BasicProperties> texts;
    VQ2::ResourceManager* manager = nullptr;
};

} // namespace VQ2Test
