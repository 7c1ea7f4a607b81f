// Makes bitmap fonts in the engine's font definition format from TrueType faces, one font per
// line of a list:
//
//   bitmap-font-maker LIST OUTPUT_FOLDER [FACE_FOLDER]
//
// A line of the list: NAME FACE SIZE LAYER... [OPTION...]; "#" starts a comment.
//   NAME     the font's file names: NAME.xml and one NAME_KIND.png per layer
//   FACE     a TrueType file; a bare name is looked up in FACE_FOLDER (default: the DejaVu
//            folder of fonts-dejavu-core), with ".ttf" added when missing
//   SIZE     the pixel size
//   LAYER    from the top layer down:
//              fill:COLOUR             the glyphs themselves
//              outline:WIDTH:COLOUR    the glyphs grown by WIDTH pixels
//              shadow:DX:DY:COLOUR     the glyphs (grown by the widest outline) moved by DX, DY
//              shadow:DX:DY:BLUR:COLOUR  the same, softened over BLUR pixels
//            COLOUR is #RRGGBB or #AARRGGBB
//   OPTION   chars=RANGES   the characters, hexadecimal code points and ranges joined by commas
//                           (20-7E,A0-FF,2026); the default is ASCII, Latin-1 and the common
//                           typographic marks
//            spacing=N      extra advance of every character (the definition's charspacing)
//            kerning=no     leaves out the face's kerning pairs
//
// Every layer's atlas is a grey mask (white is solid) that the engine tints with the layer's
// colour, so labels may recolour each layer. All layers share one grid of glyph records: a layer
// of padding p keeps p pixels free around every glyph, which the definition's "ix", "iy" and
// "padding" express.

#include "PngWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kDefaultFaceFolder = "/usr/share/fonts/truetype/dejavu";
// Limits both sides of a layer's atlas. pack() breaks rows by it and stops the program when a
// layer still comes out larger.
const int kMaxAtlasSize = 1024;
// Free pixels between glyphs in the unpadded atlas, so that filtering never reaches a neighbour.
const int kGap = 1;

enum class LayerKind { Fill, Outline, Shadow };

// One layer of a font. readLayer fills the kind, the colour (alpha in the top byte) and the
// numbers of that kind, readList the file name, and choosePaddings the padding, which stays 0
// until then.
struct LayerSpec {
    LayerKind kind = LayerKind::Fill;
    uint32_t color = 0xFFFFFFFFu;
    float width = 0.0f; // outline
    int dx = 0, dy = 0; // shadow
    int blur = 0;       // shadow
    int padding = 0;
    std::string file;
};

// One line of the list. The layers keep the order of the line, top layer first, and the characters
// are sorted and free of duplicates.
struct FontSpec {
    int line = 0;
    std::string name;
    std::string face;
    int size = 0;
    std::vector<LayerSpec> layers;
    std::vector<uint32_t> chars;
    float spacing = 0.0f;
    bool kerning = true;
};

// A grey picture of one byte per pixel, stored row by row without gaps, with all pixels 0 at the
// start.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    // Reading outside the picture gives 0. dilate, blur and the shadow's shift rely on this when
    // they look past the edges.
    uint8_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // Unlike at(), this does not check the range: the caller must stay inside the picture.
    uint8_t& ref(int x, int y)
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

struct GlyphImage {
    uint32_t code = 0;
    Bitmap coverage;
    int left = 0;    // bitmap_left: from the pen to the image
    int top = 0;     // bitmap_top: from the baseline up to the image
    int advance = 0; // pen advance in pixels
    // Place in the unpadded atlas grid.
    int column = 0, row = 0;
    // Pixel position in the atlas without padding. In a layer of padding p the glyph's cell starts
    // at sx + 2 * p * column, so sx 20 in column 2 becomes 32 for p = 3; sy and row work the same
    // way.
    int sx = 0, sy = 0;
};

// Ends the whole program with status 1, so callers need no error path after it. Files written
// before the failure stay on disk.
[[noreturn]] void fail(const std::string& text)
{
    std::fprintf(stderr, "bitmap-font-maker: %s\n", text.c_str());
    std::exit(1);
}

// Empty pieces in the middle are kept, but an empty text gives no pieces and a separator at the
// end adds none. "fill:" thus yields one piece, which readLayer refuses for want of a colour.
std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        out.push_back(piece);
    return out;
}

bool readInt(const std::string& text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number, so "12px" fails at "p". strtol clamps an overflowing
    // number to the limits of long, which the range check then refuses. On failure the output
    // keeps its value.
    if (text.empty() || *end != '\0' || value < -4096 || value > 4096)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool readFloat(const std::string& text, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof also accepts "inf" and "nan", so finiteness is checked apart from the range.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 4096.0f)
        return false;
    out = value;
    return true;
}

bool readColor(const std::string& text, uint32_t& out)
{
    if (text.size() != 7 && text.size() != 9)
        return false;
    // The digits are checked first because strtoul would also take a sign or leading blanks.
    if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    out = static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    // Six digits carry no alpha, so the colour is made opaque: "#102030" becomes 0xFF102030.
    if (text.size() == 7)
        out |= 0xFF000000u;
    return true;
}

// The ranges start at 0x21 and 0xA1 because renderGlyphs makes no glyph records for the two
// spaces, 0x20 and 0xA0.
std::vector<uint32_t> defaultChars()
{
    std::vector<uint32_t> chars;
    for (uint32_t c = 0x21; c <= 0x7E; ++c)
        chars.push_back(c);
    for (uint32_t c = 0xA1; c <= 0xFF; ++c)
        chars.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        chars.push_back(c);
    return chars;
}

bool readChars(const std::string& text, std::vector<uint32_t>& out)
{
    out.clear();
    for (const std::string& range : splitOn(text, ',')) {
        const std::vector<std::string> ends = splitOn(range, '-');
        if (ends.empty() || ends.size() > 2)
            return false;
        uint32_t first = 0, last = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            // Six digits at most keep the value well inside 32 bits; the upper limit of 0x10FFFF
            // is checked once both ends are known.
            if (ends[i].empty() || ends[i].size() > 6 ||
                ends[i].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            (i == 0 ? first : last) = static_cast<uint32_t>(std::strtoul(ends[i].c_str(), nullptr, 16));
        }
        if (ends.size() == 1)
            last = first;
        // A single range may span at most 0x10001 characters. The bound on its end also keeps the
        // loop below from wrapping round.
        if (last < first || last > 0x10FFFF || last - first > 0x10000)
            return false;
        for (uint32_t c = first; c <= last; ++c)
            out.push_back(c);
    }
    // Overlapping ranges such as "20-7E,41" name a character twice. Duplicates have to go, since
    // each entry becomes a glyph record of its own.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return !out.empty();
}

bool readLayer(const std::string& token, LayerSpec& layer)
{
    const std::vector<std::string> parts = splitOn(token, ':');
    // The colour is the last part of every kind of layer, so it is read before the kind is known.
    // A layer without parameters fails here too.
    if (parts.size() < 2 || !readColor(parts.back(), layer.color))
        return false;
    if (parts[0] == "fill" && parts.size() == 2) {
        layer.kind = LayerKind::Fill;
        return true;
    }
    if (parts[0] == "outline" && parts.size() == 3) {
        layer.kind = LayerKind::Outline;
        return readFloat(parts[1], layer.width) && layer.width > 0.0f && layer.width <= 32.0f;
    }
    if (parts[0] == "shadow" && (parts.size() == 4 || parts.size() == 5)) {
        layer.kind = LayerKind::Shadow;
        // The blur is optional and stands before the colour: in "shadow:2:3:4:#000000" parts[3] is
        // the blur 4, while with four parts parts[3] is the colour and the blur stays 0.
        const bool blur = parts.size() == 5 ? readInt(parts[3], layer.blur) : true;
        return readInt(parts[1], layer.dx) && readInt(parts[2], layer.dy) && blur && std::abs(layer.dx) <= 32 &&
               std::abs(layer.dy) <= 32 && layer.blur >= 0 && layer.blur <= 16;
    }
    return false;
}

// These words go into the mask's file name, the definition's "kind" and the error messages, and
// they match the words used in the list.
const char* kindName(LayerKind kind)
{
    return kind == LayerKind::Fill ? "fill" : kind == LayerKind::Outline ? "outline" : "shadow";
}

// Checks the whole list and stops the program at the first bad line. An empty list, or one of
// comments only, gives no fonts and is no error.
std::vector<FontSpec> readList(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read the list " + path);
    std::vector<FontSpec> fonts;
    std::string text;
    // The number is raised in the loop's step, so blank and comment lines count as well and
    // messages name the right line.
    for (int number = 1; std::getline(in, text); ++number) {
        // A colour's "#" follows a ":"; a comment's starts the line or follows a blank.
        size_t comment = std::string::npos;
        // In "body DejaVuSans 20 fill:#FFFFFF # white" the first "#" follows a ":" and is passed
        // over; the second follows a blank and starts the comment.
        for (size_t i = text.find('#'); i != std::string::npos; i = text.find('#', i + 1)) {
            if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t') {
                comment = i;
                break;
            }
        }
        // Without a comment the length is npos, and substr then takes the whole line.
        std::istringstream words(text.substr(0, comment));
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty())
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        FontSpec font;
        font.line = number;
        if (tokens.size() < 4)
            fail(where + "expected NAME FACE SIZE LAYER...");
        font.name = tokens[0];
        if (font.name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
            std::string::npos)
            fail(where + "a name is made of letters, digits, \"_\" and \"-\": " + font.name);
        font.face = tokens[1];
        if (!readInt(tokens[2], font.size) || font.size < 4 || font.size > 256)
            fail(where + "the size is a whole number of pixels from 4 to 256: " + tokens[2]);
        // Set before the options are read, because "chars=" replaces this set and does not add to
        // it.
        font.chars = defaultChars();
        std::map<std::string, int> kinds;
        for (size_t i = 3; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            // An equals sign is what tells an option from a layer, so the two may stand in any
            // order after the size.
            const size_t equals = token.find('=');
            if (equals != std::string::npos) {
                const std::string key = token.substr(0, equals), value = token.substr(equals + 1);
                // A known key with a bad value drops through to the same failure as an unknown
                // key.
                if (key == "chars" && readChars(value, font.chars))
                    continue;
                if (key == "spacing" && readFloat(value, font.spacing))
                    continue;
                if (key == "kerning" && (value == "yes" || value == "no")) {
                    font.kerning = value == "yes";
                    continue;
                }
                fail(where + "unknown or bad option " + token);
            }
            LayerSpec layer;
            if (!readLayer(token, layer))
                fail(where + "bad layer " + token);
            // Numbers the layers of one kind so that their masks do not overwrite each other: two
            // shadows become NAME_shadow.png and NAME_shadow2.png.
            const int count = ++kinds[kindName(layer.kind)];
            layer.file = font.name + "_" + kindName(layer.kind) + (count > 1 ? std::to_string(count) : "") + ".png";
            font.layers.push_back(layer);
        }
        if (font.layers.empty())
            fail(where + "a font needs at least one layer");
        // The name decides the output files, so a second font of the same name would overwrite the
        // first.
        for (const FontSpec& other : fonts) {
            if (other.name == font.name)
                fail(where + "the name " + font.name + " is used on line " + std::to_string(other.line) + " already");
        }
        fonts.push_back(font);
    }
    return fonts;
}

// The coverage grown by `radius` pixels, with a soft edge one pixel wide.
Bitmap dilate(const Bitmap& source, float radius, int margin)
{
    // The margin is added on every side, so pixel (x, y) here lies over (x - margin, y - margin)
    // in the source.
    Bitmap out(source.width + 2 * margin, source.height + 2 * margin);
    // From a distance of radius + 1 on the weight is 0, so there is no need to search farther.
    const int reach = static_cast<int>(std::ceil(radius + 1.0f));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const uint8_t c = source.at(x - margin + dx, y - margin + dy);
                    if (c == 0)
                        continue;
                    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // Full weight up to the radius, then falling to 0 over one pixel. For radius 2
                    // a distance of 2 gives 1, the square root of 5 about 0.76, and 3 gives 0. For
                    // radius 0 only the pixel itself counts.
                    const float weight = std::min(1.0f, std::max(0.0f, radius + 1.0f - distance));
                    // Takes the strongest source pixel and not the sum, so the inside of a shape
                    // is not brightened by its neighbours and the result stays within 255.
                    best = std::max(best, weight * static_cast<float>(c));
                }
            }
            out.ref(x, y) = static_cast<uint8_t>(std::lround(best));
        }
    }
    return out;
}

// Two box blurs of the radius, each way.
Bitmap blur(const Bitmap& source, int radius)
{
    if (radius <= 0)
        return source;
    Bitmap a = source;
    // Passes 0 and 2 run along the rows, 1 and 3 along the columns. Two passes each way spread a
    // pixel by up to twice the radius, which is why choosePaddings reserves 2 * blur.
    for (int pass = 0; pass < 4; ++pass) {
        const bool horizontal = pass % 2 == 0;
        // Each pass writes to a new picture, so its sums read only values of the pass before.
        Bitmap b(a.width, a.height);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d)
                    sum += horizontal ? a.at(x + d, y) : a.at(x, y + d);
                // The divisor stays the full window even at the edges, where the outside counts as
                // 0. With radius 2 a lone 255 becomes 51 on five pixels; fractions are cut off.
                b.ref(x, y) = static_cast<uint8_t>(sum / (2 * radius + 1));
            }
        }
        a = b;
    }
    return a;
}

// The padding each layer needs around a glyph, and the outline width shadows grow by.
void choosePaddings(FontSpec& font)
{
    float grow = 0.0f;
    for (const LayerSpec& layer : font.layers) {
        if (layer.kind == LayerKind::Outline)
            grow = std::max(grow, layer.width);
    }
    // The extra pixel is for the soft edge that dilate adds beyond the radius.
    const int growPixels = grow > 0.0f ? static_cast<int>(std::ceil(grow)) + 1 : 0;
    // An outline of 1.5 gets 2 + 1 = 3. With a widest outline of 2, a shadow moved by 3, 3 and
    // blurred over 2 gets 3 + 3 + 4 + 1 = 11. The larger offset is used on all four sides, so the
    // padding is one number per layer.
    for (LayerSpec& layer : font.layers) {
        if (layer.kind == LayerKind::Fill)
            layer.padding = 1;
        else if (layer.kind == LayerKind::Outline)
            layer.padding = static_cast<int>(std::ceil(layer.width)) + 1;
        else
            layer.padding = growPixels + std::max(std::abs(layer.dx), std::abs(layer.dy)) + 2 * layer.blur + 1;
    }
}

// A layer's picture of one glyph: (sw + 2p) x (sh + 2p), the glyph's image at (p, p).
Bitmap layerCell(const GlyphImage& glyph, const LayerSpec& layer, float grow)
{
    // The padding must already be chosen: it is the margin of the cell and has to hold all that
    // growing, moving and blurring add to the glyph.
    const int p = layer.padding;
    const Bitmap& c = glyph.coverage;
    Bitmap cell(c.width + 2 * p, c.height + 2 * p);
    if (layer.kind == LayerKind::Fill) {
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                cell.ref(x + p, y + p) = c.at(x, y);
        return cell;
    }
    if (layer.kind == LayerKind::Outline)
        return dilate(c, layer.width, p);
    // A radius of 0 copies the glyph.
    Bitmap shape = dilate(c, grow, p);
    // Reading from x - dx moves the shape right for a positive dx, and down for a positive dy.
    // Pixels that come in from outside the cell are empty.
    Bitmap moved(shape.width, shape.height);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            moved.ref(x, y) = shape.at(x - layer.dx, y - layer.dy);
    return blur(moved, layer.blur);
}

bool writeGreyPng(const std::string& path, const Bitmap& bitmap)
{
    // The picture is handed over one row at a time, through a callback that fills the writer's
    // buffer.
    return ToolPng::writePng(path, bitmap.width, bitmap.height, true, [&bitmap](int y, uint8_t* row) {
        for (int x = 0; x < bitmap.width; ++x)
            row[x] = bitmap.at(x, y);
    });
}

// A character as the definition writes it: letters and digits as themselves, others as "#"
// and hexadecimal digits (for a kerning piece ended by ";").
std::string charText(uint32_t c, bool inPiece)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return std::string(1, static_cast<char>(c));
    char text[16];
    // Within a kerning piece the characters stand side by side, so the ";" shows where the digits
    // end: 0xE9 before "a" is "#e9;a". Quotes, "&", "<" and commas are written as codes too, so
    // none of them can break the XML or be taken for the separator of pieces.
    std::snprintf(text, sizeof text, inPiece ? "#%x;" : "#%X", c);
    return text;
}

std::string faceFile(const std::string& face, const std::string& folder)
{
    // A face with a slash is taken as a path and the folder is ignored. "DejaVuSans" becomes
    // DejaVuSans.ttf in the folder.
    std::string path = face.find('/') == std::string::npos ? folder + "/" + face : face;
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ttf") != 0)
        path += ".ttf";
    return path;
}

// Makes one font: it renders the glyphs, places them on a grid shared by all layers, then writes a
// mask per layer and the definition. It owns the face but not the library, which has to outlive
// it.
class FontMaker {
public:
    FontMaker(FT_Library library, FontSpec font, std::string faceFolder)
        : m_Library(library), m_Font(std::move(font)), m_FaceFolder(std::move(faceFolder))
    {
    }
    ~FontMaker()
    {
        // The face is still null if make() was never called.
        if (m_Face)
            FT_Done_Face(m_Face);
    }

    // To be called once per object, since the glyphs are appended to m_Glyphs. The steps depend on
    // each other: the metrics and images come first, then the paddings, then the grid, and only
    // then can atlases and definition be written.
    void make(const std::string& folder)
    {
        const std::string where = "font " + m_Font.name + " (line " + std::to_string(m_Font.line) + "): ";
        const std::string path = faceFile(m_Font.face, m_FaceFolder);
        if (FT_New_Face(m_Library, path.c_str(), 0, &m_Face) != 0)
            fail(where + "cannot open the face " + path);
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(m_Face, 0, static_cast<FT_UInt>(m_Font.size)) != 0)
            fail(where + "the face has no size " + std::to_string(m_Font.size));
        renderGlyphs();
        if (m_Glyphs.empty())
            fail(where + "the face has none of the characters asked for");
        // Must come before pack, which uses the paddings to break rows and to check the sizes of
        // the atlases.
        choosePaddings(m_Font);
        pack(where);
        // The masks are written before the definition, so the definition is not written when one
        // of its masks failed.
        for (const LayerSpec& layer : m_Font.layers) {
            if (!writeGreyPng(folder + "/" + layer.file, drawAtlas(layer)))
                fail(where + "cannot write " + folder + "/" + layer.file);
        }
        std::ofstream out(folder + "/" + m_Font.name + ".xml");
        out << definition();
        if (!out.good())
            fail(where + "cannot write " + folder + "/" + m_Font.name + ".xml");
    }

private:
    void renderGlyphs()
    {
        for (uint32_t code : m_Font.chars) {
            // Spaces are the definition's "spacewidth"; the engine never draws them.
            if (code == 0x20 || code == 0xA0)
                continue;
            const FT_UInt index = FT_Get_Char_Index(m_Face, code);
            // Index 0 means that the face lacks the character. Such characters are left out
            // without a message; only a font with no glyph at all is an error.
            if (index == 0 || FT_Load_Glyph(m_Face, index, FT_LOAD_RENDER) != 0)
                continue;
            // FreeType reuses this slot for the next glyph loaded, so everything needed is copied
            // out before the loop goes on.
            const FT_GlyphSlot slot = m_Face->glyph;
            if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
                continue;
            GlyphImage glyph;
            glyph.code = code;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            // FreeType gives advances in 64ths of a pixel. Adding 32 rounds to the nearest pixel:
            // 656 (10.25) gives 10 and 672 (10.5) gives 11.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.coverage = Bitmap(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
            // Rows in FreeType's buffer lie pitch bytes apart, which may be more than the width,
            // so they are copied pixel by pixel into the gapless picture.
            for (int y = 0; y < glyph.coverage.height; ++y)
                for (int x = 0; x < glyph.coverage.width; ++x)
                    glyph.coverage.ref(x, y) = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            m_Glyphs.push_back(glyph);
        }
        // The space is loaded for its advance alone, without rendering. If the face has none, the
        // width stays 0.
        const FT_UInt space = FT_Get_Char_Index(m_Face, 0x20);
        if (space != 0 && FT_Load_Glyph(m_Face, space, FT_LOAD_DEFAULT) == 0)
            m_SpaceWidth = static_cast<int>((m_Face->glyph->advance.x + 32) >> 6);
        // Adding 63 rounds the ascender up, so that the line does not lose part of a pixel at the
        // top.
        m_Ascender = static_cast<int>((m_Face->size->metrics.ascender + 63) >> 6);
        m_Top = m_Ascender;
        // Raised to the highest glyph so that m_Top - glyph.top, the "by" of the definition, is
        // never negative.
        for (const GlyphImage& glyph : m_Glyphs)
            m_Top = std::max(m_Top, glyph.top);
        // The line grows by what the top was raised: with an ascender of 19, a glyph reaching 21
        // and a height of 24, the top is 21 and the line height 26.
        m_LineHeight = static_cast<int>((m_Face->size->metrics.height + 32) >> 6) + (m_Top - m_Ascender);
    }

    // Rows of glyphs in the unpadded atlas, wide enough for the widest layer padding.
    void pack(const std::string& where)
    {
        int widest = 0;
        long area = 0;
        for (const LayerSpec& layer : m_Font.layers)
            widest = std::max(widest, layer.padding);
        // Adds up the cells as the most padded layer needs them, to aim for a roughly square
        // atlas.
        for (const GlyphImage& glyph : m_Glyphs)
            area += static_cast<long>(glyph.coverage.width + 2 * widest + kGap) *
                    static_cast<long>(glyph.coverage.height + 2 * widest + kGap);
        // The row width is the side of a square of that area plus a tenth, kept between 128 and
        // kMaxAtlasSize. An area of 40000 gives about 220.
        const int limit =
            std::min(kMaxAtlasSize, std::max(128, static_cast<int>(std::sqrt(static_cast<double>(area)) * 1.1)));
        int x = 0, y = 0, column = 0, row = 0, rowHeight = 0, paddedX = 0;
        for (GlyphImage& glyph : m_Glyphs) {
            const int w = glyph.coverage.width, h = glyph.coverage.height;
            // Rows break by the width in the most padded layer, so all layers can share the same
            // rows. A glyph wider than the limit is still placed, alone in its row, because the
            // first column never breaks.
            if (column > 0 && paddedX + w + 2 * widest + kGap > limit) {
                y += rowHeight + kGap;
                x = paddedX = column = rowHeight = 0;
                ++row;
            }
            // The stored position leaves the padding out. Each layer adds its own from the column
            // and row, so one record serves them all.
            glyph.sx = x;
            glyph.sy = y;
            glyph.column = column;
            glyph.row = row;
            x += w + kGap;
            paddedX += w + 2 * widest + kGap;
            rowHeight = std::max(rowHeight, h);
            ++column;
        }
        m_Rows = row + 1;
        // The last row has no gap below it.
        m_UnpaddedHeight = y + rowHeight;
        for (const LayerSpec& layer : m_Font.layers) {
            // Checked for every layer before any mask is drawn, so a font that is too large fails
            // before its files are written.
            const Size size = atlasSize(layer);
            if (size.width > kMaxAtlasSize || size.height > kMaxAtlasSize)
                fail(where + "the atlas of layer " + kindName(layer.kind) + " would be " + std::to_string(size.width) +
                     " x " + std::to_string(size.height) + " pixels, more than " + std::to_string(kMaxAtlasSize) +
                     ": ask for fewer characters or a smaller size");
        }
    }

    struct Size {
        int width = 0;
        int height = 0;
    };

    // Needs the grid that pack() has set up. Each layer has its own size, as only the padding
    // differs between them.
    Size atlasSize(const LayerSpec& layer) const
    {
        Size size;
        // The widest row need not be the one that reaches farthest without padding, since each
        // column adds 2 * padding; hence all glyphs are checked. One at sx 90 in column 3, 10
        // wide, with padding 2 ends at 90 + 12 + 10 + 4 = 116.
        for (const GlyphImage& glyph : m_Glyphs)
            size.width = std::max(size.width, glyph.sx + 2 * layer.padding * glyph.column + glyph.coverage.width +
                                                  2 * layer.padding);
        size.height = m_UnpaddedHeight + 2 * layer.padding * m_Rows;
        size.width = std::max(size.width, 1);
        size.height = std::max(size.height, 1);
        return size;
    }

    Bitmap drawAtlas(const LayerSpec& layer) const
    {
        // The widest outline again, as in choosePaddings: the shadow must grow by the width its
        // padding was reckoned for.
        float grow = 0.0f;
        for (const LayerSpec& other : m_Font.layers) {
            if (other.kind == LayerKind::Outline)
                grow = std::max(grow, other.width);
        }
        const Size size = atlasSize(layer);
        Bitmap atlas(size.width, size.height);
        for (const GlyphImage& glyph : m_Glyphs) {
            const Bitmap cell = layerCell(glyph, layer, grow);
            // Cells keep the one-pixel gap of the grid. With padding 3, a glyph 10 wide at sx 0
            // fills columns 0 to 15, and the next, at sx 11 in column 1, starts at 17.
            const int x0 = glyph.sx + 2 * layer.padding * glyph.column;
            const int y0 = glyph.sy + 2 * layer.padding * glyph.row;
            for (int y = 0; y < cell.height; ++y)
                for (int x = 0; x < cell.width; ++x)
                    atlas.ref(x0 + x, y0 + y) = std::max(atlas.at(x0 + x, y0 + y), cell.at(x, y));
        }
        return atlas;
    }

    // Pairs with a kerning value, grouped by their value and first character.
    std::map<int, std::map<uint32_t, std::vector<uint32_t>>> kerningPairs() const
    {
        // Sorted maps give the definition a fixed order: by value, then by first character.
        std::map<int, std::map<uint32_t, std::vector<uint32_t>>> pairs;
        if (!m_Font.kerning || !FT_HAS_KERNING(m_Face))
            return pairs;
        // Every ordered pair is asked for, as "AV" and "VA" may differ. The work grows with the
        // square of the number of glyphs.
        for (const GlyphImage& left : m_Glyphs) {
            for (const GlyphImage& right : m_Glyphs) {
                FT_Vector delta{};
                if (FT_Get_Kerning(m_Face, FT_Get_Char_Index(m_Face, left.code), FT_Get_Char_Index(m_Face, right.code),
                                   FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                // The value is in 64ths of a pixel, so -64 gives -1. Pairs that come out as 0 are
                // dropped.
                const int value = static_cast<int>(std::lround(static_cast<double>(delta.x) / 64.0));
                if (value != 0)
                    pairs[value][left.code].push_back(right.code);
            }
        }
        return pairs;
    }

    // Reads what renderGlyphs, choosePaddings and pack left behind, so it is only valid after all
    // three.
    std::string definition() const
    {
        std::ostringstream out;
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            << "<!-- Made by bitmap-font-maker from " << m_Font.face << " at " << m_Font.size << " pixels. -->\n"
            << "<root>\n"
            << "  <Font id=\"font\" spacewidth=\"" << m_SpaceWidth << "\" lineheight=\"" << m_LineHeight
            << "\" baseline=\"" << m_Top << "\" charspacing=\"" << m_Font.spacing << "\">\n"
            << "    <Vector id=\"chars\">\n";
        // The records carry unpadded positions plus column ("ix") and row ("iy"), from which a
        // reader can work out the place in each mask by the layer's padding.
        for (const GlyphImage& glyph : m_Glyphs) {
            out << "      <Char c=\"" << charText(glyph.code, false) << "\" width=\"" << glyph.advance << "\" sw=\""
                << glyph.coverage.width << "\" sh=\"" << glyph.coverage.height << "\" bx=\"" << glyph.left << "\" by=\""
                << m_Top - glyph.top << "\" ix=\"" << glyph.column << "\" iy=\"" << glyph.row << "\" sx=\"" << glyph.sx
                << "\" sy=\"" << glyph.sy << "\"/>\n";
        }
        out << "    </Vector>\n";
        const auto pairs = kerningPairs();
        // Without pairs the whole kerning vector is left out, also when the list says kerning=no.
        if (!pairs.empty()) {
            out << "    <Vector id=\"newkerning\">\n";
            for (const auto& byValue : pairs) {
                std::string pieces;
                // A piece is a first character followed by all the characters that share this
                // value after it. A before V and W, and T before A, give "AVW,TA".
                for (const auto& byFirst : byValue.second) {
                    pieces += pieces.empty() ? "" : ",";
                    pieces += charText(byFirst.first, true);
                    for (uint32_t second : byFirst.second)
                        pieces += charText(second, true);
                }
                out << "      <Pair width=\"" << byValue.first << "\" chars=\"" << pieces << "\"/>\n";
            }
            out << "    </Vector>\n";
        }
        out << "    <Vector id=\"layers\">\n";
        for (const LayerSpec& layer : m_Font.layers) {
            char color[16];
            // Always eight digits with alpha first, so a colour given as #FFFFFF is written as
            // #FFFFFFFF.
            std::snprintf(color, sizeof color, "#%08X", layer.color);
            out << "      <Layer kind=\"" << kindName(layer.kind) << "\" mask=\"" << layer.file << "\" color=\""
                << color << "\" padding=\"" << layer.padding << "\"/>\n";
        }
        out << "    </Vector>\n  </Font>\n</root>\n";
        return out.str();
    }

    // Borrowed from main, which closes it after the last FontMaker is gone.
    FT_Library m_Library;
    FT_Face m_Face = nullptr;
    FontSpec m_Font;
    std::string m_FaceFolder;
    std::vector<GlyphImage> m_Glyphs;
    int m_SpaceWidth = 0;
    int m_Ascender = 0;
    // Distance from the top of the line to the baseline, written as "baseline"; at least
    // m_Ascender.
    int m_Top = 0;
    int m_LineHeight = 0;
    int m_Rows = 0;
    // Height of all rows with the gaps between them but without padding; atlasSize adds 2 *
    // padding for each of the m_Rows rows.
    int m_UnpaddedHeight = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // A wrong call returns 2, while failures during the work end with 1 through fail().
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s LIST OUTPUT_FOLDER [FACE_FOLDER]\n", argv[0]);
        return 2;
    }
    // The whole list is read and checked before the first font is made, so a bad line leaves no
    // output at all.
    const std::vector<FontSpec> fonts = readList(argv[1]);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        fail("FreeType does not start");
    for (const FontSpec& font : fonts) {
        // The maker lives for one round of the loop, so its face is released before
        // FT_Done_FreeType closes the library. A font that fails ends the program; the fonts made
        // before it stay.
        FontMaker maker(library, font, argc > 3 ? argv[3] : kDefaultFaceFolder);
        maker.make(argv[2]);
    }
    FT_Done_FreeType(library);
    return 0;
}
