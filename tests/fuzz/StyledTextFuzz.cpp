// The styled labels' square-bracket markup: the input is a label's text (the first byte chooses
// the wrap style, the second the width), laid out with fonts and pictures of a resource file.
// Every layout ends with finite places and sizes, and text passed through escapeMarkup carries
// no tag: shown in a fresh label it changes no state and lays out one line per line break.

#include "FuzzApplication.h"
#include "FuzzTarget.h"

#include "ImageFixtures.h"

#include "app/EngineFactories.h"
#include "core/Files.h"
#include "core/UTF8String.h"
#include "gui/LabelStyle.h"
#include "gui/StyleParser.h"
#include "render/BitmapFont.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"

#include <cmath>
#include <cstdio>

namespace {

// A font definition without images: printable ASCII, each glyph advance wide and height tall.
std::string fontDefinition(int advance, int height, int lineHeight)
{
    std::string chars;
    char entry[160];
    for (int c = 0x21; c < 0x7F; ++c) {
        std::snprintf(entry, sizeof entry, "<Node c='#%X' width='%d' sw='%d' sh='%d' bx='0' by='0'/>", c, advance,
                      advance - 1, height);
        chars += entry;
    }
    return "<R><Node id='font' spacewidth='" + std::to_string(advance / 2 + 1) + "' lineheight='" +
           std::to_string(lineHeight) + "'><Vector id='chars'>" + chars +
           "</Vector><Vector id='layers'><Node color='#FFFFFFFF' padding='1'/><Node color='#FF000000' padding='0'/>"
           "</Vector></Node></R>";
}

// The resource section "r": the fonts "text" and "big", the font "flat" whose glyphs and lines
// have no height, and the pictures "pic" (30 x 40), "wide" (400 x 20) and "tall" (10 x 900).
// Images are made on a recording renderer; the application has no renderer, so the labels
// render no buffer.
struct Resources {
    VQ2::RecordingRenderer renderer;
    VQ2::ResourceManager* manager = nullptr;
    std::shared_ptr<VQ2::BitmapFont> font;

    Resources()
    {
        VQ2Fuzz::FuzzApplication& application = VQ2Fuzz::FuzzApplication::get();
        VQ2Fuzz::check(renderer.createDevice() == 0, "the recording renderer starts");
        VQ2::registerRendererFactories(*application.getObjectFactory(), &renderer);
        const std::string folder = application.folder() + "/";
        VQ2Fuzz::writeFile(folder + "text.xml", fontDefinition(6, 10, 12));
        VQ2Fuzz::writeFile(folder + "big.xml", fontDefinition(40, 50, 60));
        VQ2Fuzz::writeFile(folder + "flat.xml", fontDefinition(5, 0, 0));
        const struct {
            const char* name;
            int width, height;
        } pictures[] = {{"pic", 30, 40}, {"wide", 400, 20}, {"tall", 10, 900}};
        std::string sections = "<R><Vector id='Sections'><Section name='r'>"
                               "<Font id='text' file='text.xml'/><Font id='big' file='big.xml'/>"
                               "<Font id='flat' file='flat.xml'/>";
        for (const auto& picture : pictures) {
            VQ2Fuzz::writeFile(
                folder + picture.name + ".png",
                ImageFixtures::writeRgbaPng(picture.width, picture.height,
                                            std::vector<uint32_t>(picture.width * picture.height, 0xFF336699u)));
            sections += std::string("<Image id='") + picture.name + "' file='" + picture.name + ".png'/>";
        }
        VQ2Fuzz::writeFile(folder + "resources.xml", sections + "</Section></Vector></R>");
        // Everything is loaded here, from the folder; the labels only look the resources up.
        const std::string started = VQ2::getCurrentDirectory();
        VQ2Fuzz::changeFolder(application.folder());
        manager = new VQ2::ResourceManager(application.getLuaState());
        application.installResourceManager(manager);
        manager->addResourceFile("resources.xml");
        manager->loadResourceFiles();
        font = manager->getFont("text", "r");
        VQ2Fuzz::check(font && manager->getFont("big", "r") && manager->getFont("flat", "r"), "the fonts load");
        for (const auto& picture : pictures)
            VQ2Fuzz::check(manager->getImage(picture.name, "r") != nullptr, "the pictures load");
        VQ2Fuzz::changeFolder(started);
        // Lookups need not wait for an idle loader to let them in.
        manager->stopLoader();
    }
};

Resources& resources()
{
    static Resources* made = new Resources();
    return *made;
}

bool finite(float value)
{
    return std::isfinite(value);
}

void checkLayout(VQ2::LabelStyle& label)
{
    VQ2Fuzz::check(finite(label.getWidth()) && finite(label.getHeight()) && label.getWidth() >= 0.0f &&
                       label.getHeight() >= 0.0f,
                   "a laid-out label has a finite size");
    for (const auto& line : label.getLines())
        for (const auto& word : *line)
            VQ2Fuzz::check(finite(word->getX()) && finite(word->getY()), "every word has a finite place");
}

// Lays the input out as the target promises.
void layOut(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    Resources& made = resources();
    const int wrapStyle = data[0] % 3;
    const float width = static_cast<float>(data[1]) * 4.0f;
    const UTF8String text(VQ2Fuzz::text(data + 2, size - 2));

    SmartPtr<LabelStyle> label(new LabelStyle(made.font, 0.0f, 0.0f, width, 10.0f, wrapStyle));
    label->setText(text);
    checkLayout(*label);
    // What the text left open is where the next one starts.
    label->setText(UTF8String(text.bytes() + " again"));
    checkLayout(*label);

    // Escaped, in a fresh label that does not wrap: no tag, and one line per line break.
    SmartPtr<LabelStyle> plain(new LabelStyle(made.font, 0.0f, 0.0f, 100.0f, 10.0f, Label::kAutoWidth));
    const UTF8String escaped = escapeMarkup(text);
    plain->setText(escaped);
    checkLayout(*plain);
    int32_t breaks = 0;
    UTF8String broken = escaped;
    broken.replaceAll("\\n", "\n");
    for (UTF8String::Iterator it = broken.iteratorAt(0); !it.atEnd(); ++it)
        breaks += it.codePoint == 0x0A || it.codePoint == 0x0D || it.codePoint == 0x2028 || it.codePoint == 0x2029;
    VQ2Fuzz::check(plain->getImages().empty() && plain->getColorStack().empty() && plain->getFontStackDepth() == 0 &&
                       plain->getTabStops().empty() && plain->getWrapStyle() == Label::kAutoWidth &&
                       plain->getAlignH() == Label::kAlignLeft && plain->getAlignV() == LabelStyle::kAlignTop,
                   "escaped text carries no tag");
    // An empty text is the one a fresh label has already: it is not laid out.
    VQ2Fuzz::check(escaped.empty() || plain->getLines().size() == breaks + 1,
                   "escaped text lays out one line per line break");
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    // Wrap style byte, width byte (times four), then the text.
    return {
        {"tags", std::string("\x01\x40") + "Hello [color=#ff0000,1]red[/color] [font=big,r]big[/font] "
                                           "[br][tabs=20,60][tab]a[tab=2]b[alignh=center]c[/alignh]\\nd"},
        {"images", std::string("\x00\x30", 2) + "[image=pic,r,left,multi]text around [image=wide,r,inline,single] "
                                                "more [image=tall,r,right,none] words [width=50]x [wrapstyle=truncate]"
                                                "a long word [/wrapstyle][alignv=baseline]y"},
        {"escapes", std::string("\x02\x10") + "\\[not a tag] a\\ [unclosed=value \xE2\x80\xA8 end\r\n[font=flat,r]z"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    layOut(data, size);
    // The words' Lua peers go now: an input that leaves memory behind costs a leak search.
    VQ2Fuzz::FuzzApplication::get().getLuaState()->collectGarbage();
    return 0;
}
