// Bitmap font definitions: a definition that is read makes a font that lays out and measures
// text, kerning and substitutes included, one box per character.

#include "FuzzTarget.h"

#include "core/UTF8String.h"
#include "render/BitmapFont.h"
#include "render/GlyphLayout.h"
#include "render/Image.h"
#include "resources/ResourceFont.h"

// Feeds arbitrary bytes to ResourceFont::readDefinition and, when a font comes back, runs its
// layout and measuring on one fixed text. The seeds are two XML definitions to mutate from, one
// with kerning and layers and one nearly empty. A refused definition ends the input quietly, while
// a wrong box count goes through check, which aborts the process.
VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    const std::string chars = "<Vector id='chars'>"
                              "<Node c='A' width='9' sw='10' sh='12' bx='0' by='1' ix='0' iy='0'/>"
                              "<Node c='V' width='9' sw='10' sh='12' bx='-1' by='1' ix='10' iy='0'/>"
                              "<Node c='#263A' width='12' sw='12' sh='12' bx='0' by='0' sx='20' sy='0'/>"
                              "<Node c='\xC3\xB6' width='7' sw='8' sh='11' bx='0' by='2' ix='32' iy='0'/>"
                              "<Node c=' ' width='4' sw='0' sh='0' bx='0' by='0'/>"
                              "</Vector>";
    const std::string kerning = "<Vector id='newkerning'><Node chars='AV,VA' width='-2'/>"
                                "<Node chars='A#263A;' width='1.5'/></Vector>"
                                "<Vector id='manualkerning'><Node chars='VV'/></Vector>";
    // Both layers give the same colour in two notations: 4279312947 is 0xFF112233 in decimal.
    const std::string layers = "<Vector id='layers'>"
                               "<Node color='#FF112233' padding='2' image='outline.png'>"
                               "<Vector id='chars'><Node c='A' sx='1.5' sy='2'/><Node c='V' sx='3' sy='4'/></Vector>"
                               "</Node><Node color='4279312947' padding='1'/></Vector>";
    return {
        {"full.xml", "<R><Node id='font' size='12' charspacing='1' spacewidth='5' lineheight='16' baseline='11'>"
                     "<Node id='image' image='font.png'/>" +
                         chars + kerning + layers + "</Node></R>"},
        {"bare.xml", "<R><Node id='font' size='9'><Vector id='chars'/><Vector id='layers'/></Node></R>"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    // Hands back an empty pointer for each image asked for and leaves the error untouched, so the
    // font has to be read, laid out and measured without image files.
    const ResourceFont::ImageLoader noImages = [](const std::string&, const std::string&, int32_t&) {
        return std::shared_ptr<Image>();
    };
    int32_t error = 0;
    std::string fault;
    const std::shared_ptr<BitmapFont> font =
        ResourceFont::readDefinition(reinterpret_cast<const char*>(data), size, noImages, error, fault);
    if (!font)
        return 0;
    // Twelve characters. U+263A and U+00F6 are among the chars of full.xml, but the dash, U+00DF
    // and the exclamation mark are not, so layout also meets characters that font does not define.
    const UTF8String text("AVA V\xC3\xB6 \xE2\x98\xBA\xE2\x80\x94 \xC3\x9F!");
    GlyphLayout layout;
    font->layoutGlyphs(text, layout, 0.5f, 0, -1);
    VQ2Fuzz::check(layout.boxes.size() == text.length(), "a laid-out text has one box per character");
    // The results are dropped: this loop finds a fault only when a call itself crashes or trips a
    // sanitizer.
    for (int extent : {Font::kMaxRight, Font::kMaxAdvanceEnd, Font::kMaxInnerRight})
        font->measureText(text, 0.0f, extent, 2, 5);
    return 0;
}
