#include "gui/LabelStyle.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "geometry/Matrix3x3.h"
#include "gui/StyleParser.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "script/LuaVar.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace VQ2 {

namespace {

// Added to the pen by truncation, so that no later word fits on the line.
constexpr float kTruncatedAdvance = 99999.0f;
// Blend mode of the buffer's second pass: colour by the source's alpha, the larger alpha kept.
constexpr int kBlendOverKeepAlpha = 6;

ResourceManager* styleResources()
{
    Application* application = getApplication();
    return application ? application->getResourceManager() : nullptr;
}

std::string styleTableText(const std::string& key)
{
    Application* application = getApplication();
    BasicProperties* texts = application ? application->getBasicProperties().get() : nullptr;
    return texts ? texts->getString(key) : std::string();
}

bool isLineBreak(uint32_t c)
{
    return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029;
}

// A label without a font has no line height; none is taken as 0, never as a negative height.
float lineHeightOf(const Label& word)
{
    return std::max(0.0f, word.getEffectiveLineHeight());
}

struct Box {
    float x, y, w, h;
};

Box boxOf(Sprite& sprite, float height)
{
    return Box{sprite.getX(), sprite.getY(), sprite.getWidth(), height};
}

bool overlap(const Box& a, const Box& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The image of an image resource; none for a name that is missing or of another kind.
std::shared_ptr<Image> imageResource(const std::string& name, const std::string& section)
{
    ResourceManager* manager = styleResources();
    auto resource = manager ? std::dynamic_pointer_cast<ResourceImage>(manager->findResource(name, section))
                            : std::shared_ptr<ResourceImage>();
    return resource ? resource->getImage() : std::shared_ptr<Image>();
}

// The colour that a word's text is drawn in (for the buffer's fill around the glyphs).
Color textColorOf(const Label& word)
{
    const std::shared_ptr<Font>& font = word.getFontRef();
    const VQVector<Color>& colors = word.getTextBlock().layerColors;
    if (!colors.empty() && (!font || !font->hasOwnColors()))
        return colors[0];
    return font ? font->getColor() : Color(1.0f, 0.0f, 0.0f, 0.0f);
}

// The whole pixels of a size, when it has at least one. Compared before the conversion: a float
// at 2^31 or past it has no int to become.
bool wholePixels(float size, int& pixels)
{
    if (!(size >= 1.0f && size < 2147483648.0f))
        return false;
    pixels = static_cast<int>(size);
    return true;
}

// The value goes on its stack and the new one replaces it; a negative one keeps it.
void save(VQVector<int>& stack, int& value, int newValue)
{
    stack.push_back(value);
    if (newValue >= 0)
        value = newValue;
}

template <typename T> void restore(VQVector<T>& stack, T& value)
{
    if (stack.empty())
        return;
    value = stack.back();
    stack.pop_back();
}

} // namespace

const char* const LabelStyle::kAlignVNames[5] = {"top", "center", "baseline", "bottom", nullptr};

LabelStyle::LabelStyle(std::shared_ptr<Font> font, float x, float y, float width, float height, int wrapStyle)
    : Sprite(x, y, width, height), m_Font(std::move(font)), m_WrapStyle(wrapStyle)
{
    setLuaClass("LabelStyle");
}

LabelStyle::~LabelStyle() = default;

// --- setting up ---------------------------------------------------------------------------------

void LabelStyle::set(const LuaVar& table)
{
    Sprite::set(table);
    if (!table.isTable())
        return;
    const LuaVar font = table.getField("font");
    std::shared_ptr<Font> object;
    std::string section;
    if (font.isString()) {
        // A name needs its section.
        if (table.readStringField("section", section)) {
            ResourceManager* manager = styleResources();
            m_Font = manager ? manager->getFont(font.toString(), section) : std::shared_ptr<Font>();
        }
    } else if (Label::fontOfObject(font, object)) {
        m_Font = object;
    }
    const int wrap = table.readEnumField("wrapStyle", Label::kWrapStyleNames);
    if (wrap >= 0)
        m_WrapStyle = wrap;
    const int align = table.readEnumField("align|alignH", Label::kAlignNames);
    if (align >= 0)
        m_AlignH = align;
    table.readBoolField("autoFitHeight", m_AutoFitHeight);
    std::string text;
    if (table.readStringField("text", text))
        setText(UTF8String(text));
    else if (table.readStringField("textId", text))
        setText(UTF8String(styleTableText(text)));
}

void LabelStyle::loadFromProperties(const PropertyNode* node)
{
    Sprite::loadFromProperties(node);
    if (!node)
        return;
    if (node->hasProperty("font") && node->hasProperty("section")) {
        ResourceManager* manager = styleResources();
        m_Font =
            manager ? manager->getFont(node->getString("font"), node->getString("section")) : std::shared_ptr<Font>();
    }
    // A name outside the lists is stored as -1: laid out as autowidth and left.
    if (node->hasProperty("wrapstyle"))
        m_WrapStyle = node->getEnumIndex("wrapstyle", Label::kWrapStyleNames, -1);
    if (node->hasProperty("alignh"))
        m_AlignH = node->getEnumIndex("alignh", Label::kAlignNames, -1);
    if (node->hasProperty("autofitheight"))
        m_AutoFitHeight = propertyToBool(node->getPropertyRef("autofitheight"));
    if (node->hasProperty("text"))
        setText(UTF8String(node->getString("text")));
    else if (node->hasProperty("textid"))
        setText(UTF8String(styleTableText(node->getString("textid"))));
}

void LabelStyle::setText(const UTF8String& text)
{
    UTF8String broken = text;
    broken.replaceAll("\\n", "\n");
    // The same text again keeps its layout and its images.
    if (broken == m_Text)
        return;
    m_Text = broken;
    updateLayout();
}

void LabelStyle::updateLayout()
{
    layoutText();
    renderBuffer();
}

// --- the tags' steps ----------------------------------------------------------------------------

void LabelStyle::pushFont(const std::shared_ptr<Font>& font)
{
    m_FontStack.push_back(m_Font);
    m_Font = font;
}

void LabelStyle::popFont()
{
    restore(m_FontStack, m_Font);
}

void LabelStyle::pushColor(const Color& color, int layer)
{
    m_ColorStack.push_back(ColorEntry{color, layer});
}

void LabelStyle::popColor()
{
    if (!m_ColorStack.empty())
        m_ColorStack.pop_back();
}

void LabelStyle::pushWrapStyle(int style)
{
    save(m_WrapStyleStack, m_WrapStyle, style);
}

void LabelStyle::popWrapStyle()
{
    restore(m_WrapStyleStack, m_WrapStyle);
}

void LabelStyle::pushAlignV(int align)
{
    save(m_AlignVStack, m_AlignV, align);
}

void LabelStyle::popAlignV()
{
    restore(m_AlignVStack, m_AlignV);
}

void LabelStyle::pushAlignH(int align)
{
    save(m_AlignHStack, m_AlignH, align);
}

void LabelStyle::popAlignH()
{
    restore(m_AlignHStack, m_AlignH);
}

void LabelStyle::setTabStops(const std::vector<int>& stops)
{
    m_TabStops.clear();
    for (int stop : stops)
        m_TabStops.push_back(stop);
}

void LabelStyle::tabToNextStop()
{
    if (m_TabStops.empty())
        return;
    float stop = static_cast<float>(m_TabStops.back());
    for (int candidate : m_TabStops) {
        if (static_cast<float>(candidate) >= m_PenX) {
            stop = static_cast<float>(candidate);
            break;
        }
    }
    if (stop > m_PenX)
        m_PenX = stop;
}

void LabelStyle::tabToStop(int k)
{
    if (k >= 1 && k <= m_TabStops.size())
        m_PenX = static_cast<float>(m_TabStops[k - 1]);
}

void LabelStyle::placeImage(const std::string& name, const std::string& section, const std::string& placement,
                            const std::string& flow)
{
    SmartPtr<Sprite> sprite(new Sprite(m_PenX, m_LineTop, imageResource(name, section)));
    const float width = sprite->getWidth(), height = sprite->getHeight();
    if (placement == "left")
        sprite->setX(0.0f);
    else if (placement == "center")
        sprite->setX((getWidth() - width) * 0.5f);
    else if (placement == "right")
        sprite->setX(getWidth() - width);
    if (flow == "none") {
        if (m_PenX != 0.0f)
            newLine();
        sprite->setY(m_LineTop);
        m_LineTop += height;
    } else if (flow == "single") {
        m_LineHeight = std::max(m_LineHeight, height);
    }
    m_Images.push_back(sprite);
    if (height > getHeight())
        setHeight(height);
}

void LabelStyle::newLine()
{
    if (!m_CurrentLine)
        m_CurrentLine = std::make_shared<WordList>();
    // Each image that stands in the free part of the line takes its width off the room, once:
    // counted again it would take the room below nothing and never let the count end.
    float room = getWidth() - m_LineRight;
    for (const SmartPtr<Sprite>& image : m_Images) {
        const float left = image->getX(), top = image->getY();
        const float right = left + image->getWidth(), bottom = top + image->getHeight();
        if (left < m_LineRight + room && right > m_LineRight && top < m_LineTop + m_LineHeight && bottom > m_LineTop)
            room = std::max(0.0f, room - image->getWidth());
    }
    if (m_AlignH == Label::kAlignCenter || (m_AlignH == Label::kAlignRight && room > 0.0f)) {
        const float shift = m_AlignH == Label::kAlignCenter ? room * 0.5f : room;
        for (const SmartPtr<Label>& word : *m_CurrentLine)
            word->setX(std::floor(word->getX() + shift));
    }
    m_Lines.push_back(m_CurrentLine);
    m_LineTop += m_LineHeight == 0.0f && m_Font ? m_Font->getLineHeight() : m_LineHeight;
    m_PenX = 0.0f;
    m_TruncationAdvance = 0.0f;
    m_LineHeight = m_PendingLineHeight;
    m_CurrentLine = std::make_shared<WordList>();
    if (m_AutoFitHeight) {
        if (m_LineTop > getHeight())
            setHeight(m_LineTop);
        if (m_LineRight > getWidth())
            setWidth(m_LineRight);
    }
}

// --- layout -------------------------------------------------------------------------------------

std::string LabelStyle::wordBytes(int32_t from, int32_t to) const
{
    std::string bytes;
    for (int32_t i = from; i < to; ++i) {
        if (!m_Chars[i].dropped)
            bytes.append(m_WorkBytes, static_cast<size_t>(m_Chars[i].byte), static_cast<size_t>(m_Chars[i].bytes));
    }
    return bytes;
}

void LabelStyle::layoutText()
{
    StyleParser parser;
    m_PenX = m_LineTop = m_LineHeight = m_PendingLineHeight = m_TruncationAdvance = 0.0f;
    m_Cursor = m_SegmentStart = 0;
    m_Lines.clear();
    m_Images.clear();
    m_CurrentLine = std::make_shared<WordList>();

    m_WorkBytes = m_Text.bytes();
    m_Chars.clear();
    for (UTF8String::Iterator it = m_Text.iteratorAt(0); !it.atEnd(); ++it)
        m_Chars.push_back(Char{it.codePoint, it.byteOffset, 0, false});
    for (size_t i = 0; i < m_Chars.size(); ++i) {
        const int32_t next = i + 1 < m_Chars.size() ? m_Chars[i + 1].byte : static_cast<int32_t>(m_WorkBytes.size());
        m_Chars[i].bytes = next - m_Chars[i].byte;
    }

    static const UTF8String kSpace(" ");
    const int32_t count = static_cast<int32_t>(m_Chars.size());
    while (m_Cursor < count) {
        const uint32_t c = m_Chars[m_Cursor].codePoint;
        if (isLineBreak(c)) {
            placeWord();
            newLine();
        } else if (c == '\t' || BitmapFont::isSpaceLike(c)) {
            placeWord();
            // Spaces at the start of a line take no room; each later one a space's width.
            if (m_PenX != 0.0f && m_Font)
                m_PenX +=
                    m_Font->measureText(kSpace, 0.0f, Font::kMaxAdvanceEnd, 0, INT_MAX) - 2.0f * m_Font->getPadding();
        } else if (c == '[' && m_Cursor > 0 && m_Chars[m_Cursor - 1].codePoint == '\\') {
            // An escaped bracket: the backslash leaves the word and the bracket stays in it as an
            // ordinary character; what follows it is read as usual.
            m_Chars[m_Cursor - 1].dropped = true;
        } else if (c == '[') {
            placeWord();
            readTag(parser);
        }
        ++m_Cursor;
    }
    placeWord();
    newLine();

    if (m_AutoFitHeight && m_LineRight > getWidth())
        setWidth(m_LineRight);
    const float bottom = m_LineTop + (m_Font ? m_Font->getHeight() : 0.0f);
    if (bottom > getHeight())
        setHeight(bottom);
    if (getHeight() == 0.0f)
        setHeight(1.0f);
    if (getWidth() == 0.0f)
        setWidth(1.0f);
    m_CurrentLine.reset();
    m_Chars.clear();
    m_WorkBytes.clear();
}

void LabelStyle::readTag(StyleParser& parser)
{
    const int32_t count = static_cast<int32_t>(m_Chars.size());
    int32_t nameEnd = m_Cursor + 1;
    while (nameEnd < count && m_Chars[nameEnd].codePoint != '=' && m_Chars[nameEnd].codePoint != ']')
        ++nameEnd;
    int32_t close = nameEnd;
    std::string value;
    if (nameEnd < count && m_Chars[nameEnd].codePoint == '=') {
        close = nameEnd + 1;
        while (close < count && m_Chars[close].codePoint != ']')
            ++close;
        value = wordBytes(nameEnd + 1, close);
    }
    const std::string name = wordBytes(m_Cursor + 1, nameEnd);
    parser.handleTag(name, value, *this);
    // A tag that is never closed takes the rest of the text.
    m_Cursor = std::min(close, count);
    m_SegmentStart = m_Cursor + 1;
}

bool LabelStyle::wrapWord(Label& word)
{
    if (m_PenX != 0.0f && word.getWidth() <= getWidth()) {
        m_PendingLineHeight = lineHeightOf(word);
        newLine();
        word.setLocation(std::floor(m_PenX), std::floor(m_LineTop));
        return true;
    }
    word.setText(UTF8String());
    return false;
}

void LabelStyle::truncateWord(Label& word)
{
    if (getWidth() <= m_LineRight) {
        word.setText(UTF8String());
        return;
    }
    static const char* const kEllipsis = "...";
    word.setText(word.getText().substr(0, 1) + kEllipsis);
    if (m_PenX + word.getWidth() > getWidth()) {
        word.setText(UTF8String());
        // The last word of the line gives up its last three characters to the dots instead.
        if (!m_CurrentLine->empty()) {
            Label& last = *m_CurrentLine->back();
            const UTF8String& text = last.getText();
            const int32_t keep = text.length() > 3 ? text.length() - 3 : 1;
            last.setText(text.substr(0, keep) + kEllipsis);
        }
    }
    m_PenX += kTruncatedAdvance;
    m_TruncationAdvance += kTruncatedAdvance;
}

void LabelStyle::avoidImages(Label& word)
{
    const float height = lineHeightOf(word);
    // Within a line the word only moves right, past each image at most once; a pass more than
    // there are images means that it no longer gets past them (figures too large to move by one).
    int passesOnLine = 0;
    for (bool moved = true; moved && !word.getText().empty();) {
        moved = false;
        if (++passesOnLine > m_Images.size() + 1) {
            word.setText(UTF8String());
            return;
        }
        for (const SmartPtr<Sprite>& image : m_Images) {
            if (!overlap(boxOf(word, height), boxOf(*image, image->getHeight())))
                continue;
            m_PenX = image->getX() + image->getWidth() + 1.0f;
            word.setX(std::floor(m_PenX));
            moved = true;
            if (m_WrapStyle != Label::kWordWrap || word.getX() + word.getWidth() <= getWidth())
                continue;
            // A new line must lie lower, or the word would meet the same image again and again.
            const float top = m_LineTop;
            if (!wrapWord(word) || !(m_LineTop >= top + 1.0f)) {
                word.setText(UTF8String());
                return;
            }
            passesOnLine = 0;
            break;
        }
    }
}

void LabelStyle::placeWord()
{
    const int32_t end = std::min(m_Cursor, static_cast<int32_t>(m_Chars.size()));
    const int32_t start = m_SegmentStart;
    m_SegmentStart = m_Cursor + 1;
    if (end <= start)
        return;
    SmartPtr<Label> word(new Label(m_PenX, m_LineTop, 0.0f, 0.0f, Label::kAutoWidth, m_Font));
    word->setAlignV(m_AlignV);
    // The colour on top of the stack, for a layer the font has; the layers below it keep the
    // font's own colours.
    if (!m_ColorStack.empty() && m_Font) {
        const ColorEntry& entry = m_ColorStack.back();
        if (entry.layer >= 0 && entry.layer < m_Font->getLayerCount()) {
            if (auto* bitmap = dynamic_cast<BitmapFont*>(m_Font.get())) {
                for (int layer = 0; layer < entry.layer; ++layer)
                    word->setLayerColor(bitmap->getLayer(layer)->color, layer);
            }
            word->setLayerColor(entry.color, entry.layer);
        }
    }
    word->setText(UTF8String(wordBytes(start, end)));

    const float width = getWidth();
    if (m_WrapStyle == Label::kWordWrap) {
        if (m_PenX + word->getWidth() > width)
            wrapWord(*word);
    } else {
        m_PendingLineHeight = lineHeightOf(*word);
        if (m_WrapStyle == Label::kTruncate && m_PenX + word->getWidth() > width)
            truncateWord(*word);
    }
    if (!word->getText().empty() && !m_Images.empty())
        avoidImages(*word);
    if (word->getText().empty())
        return;
    m_CurrentLine->push_back(word);
    m_LineRight = m_PenX + word->getWidth() - m_TruncationAdvance;
    m_LineHeight = std::max(m_LineHeight, lineHeightOf(*word));
    m_PenX += word->getWidth();
}

// --- drawing ------------------------------------------------------------------------------------

void LabelStyle::draw(Graphics& graphics)
{
    // Words and images stand in the label's own coordinates, from its top-left corner.
    Matrix3x3 own;
    applyFrameTransform(own);
    graphics.pushColor(getColor());
    graphics.pushTransform(own);
    for (const std::shared_ptr<WordList>& line : m_Lines) {
        for (const SmartPtr<Label>& word : *line)
            word->draw(graphics);
    }
    for (const SmartPtr<Sprite>& image : m_Images)
        image->draw(graphics);
    graphics.popTransform();
    graphics.popColor();
}

void LabelStyle::renderBuffer()
{
    Application* application = getApplication();
    Renderer* renderer = application ? application->getRenderer() : nullptr;
    int width = 0, height = 0;
    std::shared_ptr<Image> image;
    if (renderer && wholePixels(getWidth(), width) && wholePixels(getHeight(), height) &&
        Renderer::fitsMaxTextureSize(width, height))
        image = renderer->createBufferImage("LabelStyle buffer", width, height);
    const std::shared_ptr<ImageFrame> frame = image ? image->getFirstFrame() : std::shared_ptr<ImageFrame>();
    if (!frame || !frame->imageData) {
        // No buffer this size: the label keeps its size without one.
        const float keepWidth = getWidth(), keepHeight = getHeight();
        assignImage(std::shared_ptr<Image>());
        setSize(keepWidth, keepHeight);
        return;
    }
    assignImage(image);
    const std::shared_ptr<Graphics> graphics = image->createGraphics();
    if (!graphics || !graphics->begin())
        return;
    graphics->setAlpha(0.0f);
    graphics->setColorRGB(Color::black);
    graphics->addBatchEntry();
    graphics->setBlendMode(kBlendBuffer);
    // The pixels around the glyphs take the text's colour, so that their edges blend into it.
    for (const std::shared_ptr<WordList>& line : m_Lines) {
        for (const SmartPtr<Label>& word : *line) {
            graphics->setColorRGB(textColorOf(*word));
            graphics->fillRect(RectangleF(word->getX(), word->getY(), word->getWidth(), word->getHeight()));
        }
    }
    auto drawOver = [&graphics](Sprite& sprite) {
        const int blendMode = sprite.getBlendMode();
        sprite.setBlendMode(kBlendOverKeepAlpha);
        sprite.draw(*graphics);
        sprite.setBlendMode(blendMode);
    };
    for (const std::shared_ptr<WordList>& line : m_Lines) {
        for (const SmartPtr<Label>& word : *line)
            drawOver(*word);
    }
    for (const SmartPtr<Sprite>& image : m_Images)
        drawOver(*image);
    graphics->end();
}

} // namespace VQ2
