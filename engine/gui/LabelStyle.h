#pragma once

#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "core/VQVector.h"
#include "geometry/Color.h"
#include "gui/Label.h"
#include "scene/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class Font;
class StyleParser;

// A sprite that shows rich text: UTF-8 with square-bracket tags that switch fonts and colours,
// place images, set tab stops, wrap words and align lines. Its layout cuts the text into words
// at white space and tags and makes one label per word, in the font and colour current there;
// it draws those labels and the placed images itself, and renders them once into its own image
// after each layout. Tags change the state below while a layout runs, and what a text leaves
// open (a font, colour, wrap style, alignment, the tab stops) is where the next text starts.
class LabelStyle : public Sprite {
public:
    enum AlignV { kAlignTop = 0, kAlignMiddle = 1, kAlignBaseline = 2, kAlignBottom = 3 };
    // Names of the vertical alignments, ended by a null entry.
    static const char* const kAlignVNames[5];

    struct ColorEntry {
        Color color;
        int layer = 0;
    };
    // The words of one line, in placing order.
    using WordList = VQVector<SmartPtr<Label>>;

    LabelStyle(std::shared_ptr<Font> font = std::shared_ptr<Font>(), float x = 0.0f, float y = 0.0f, float width = 0.0f,
               float height = 0.0f, int wrapStyle = Label::kAutoWidth);
    ~LabelStyle() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    // The words, then the images, in the label's colour and place.
    void draw(Graphics& graphics) override;

    // "\n" written as a backslash and an n becomes a line break; a changed text is laid out.
    virtual void setText(const UTF8String& text);
    // Lays the text out and renders it into the label's image.
    virtual void updateLayout();
    const UTF8String& getText() const { return m_Text; }

    // --- the steps of the tags (the markup's handlers call them while a layout runs)
    void setCurrentFont(const std::shared_ptr<Font>& font) { m_Font = font; }
    const std::shared_ptr<Font>& getCurrentFont() const { return m_Font; }
    // The current font goes on the stack and the given one (empty for none) becomes current.
    void pushFont(const std::shared_ptr<Font>& font);
    // The previous font again; nothing with an empty stack.
    void popFont();
    // Words take the colour on top of the stack for that font layer.
    void pushColor(const Color& color, int layer);
    void popColor();
    // Each pushes the current value and then sets the given one; a negative value keeps it.
    void pushWrapStyle(int style);
    void popWrapStyle();
    void pushAlignV(int align);
    void popAlignV();
    void pushAlignH(int align);
    void popAlignH();
    void setTabStops(const std::vector<int>& stops);
    // The pen to the first stop at or beyond it (the last stop when none is), never back.
    void tabToNextStop();
    // The pen to stop k, counted from 1, also backwards; nothing outside 1 to the stop count.
    void tabToStop(int k);
    // A sprite of the image resource at the pen: placement "left", "center", "right" or
    // "inline"; flow "none" (the text goes on below it), "single" (the line is as tall as it)
    // or "multi" (the text flows around it).
    void placeImage(const std::string& name, const std::string& section, const std::string& placement,
                    const std::string& flow);
    // Ends the current line: aligns its words in the room the images leave and starts the next.
    void newLine();

    int getWrapStyle() const { return m_WrapStyle; }
    int getAlignV() const { return m_AlignV; }
    int getAlignH() const { return m_AlignH; }
    bool isAutoFitHeight() const { return m_AutoFitHeight; }
    const VQVector<int>& getTabStops() const { return m_TabStops; }
    const VQVector<ColorEntry>& getColorStack() const { return m_ColorStack; }
    int getFontStackDepth() const { return m_FontStack.size(); }
    const VQVector<std::shared_ptr<WordList>>& getLines() const { return m_Lines; }
    const VQVector<SmartPtr<Sprite>>& getImages() const { return m_Images; }
    float getPenX() const { return m_PenX; }
    float getLineTop() const { return m_LineTop; }
    float getLineHeight() const { return m_LineHeight; }

    // The Lua class "LabelStyle" (base "Sprite"), and vqx.escapeMarkup.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<LabelStyle>;

private:
    // One character of the text being laid out: its code point and its bytes in the text; an
    // escaping backslash is dropped from its word.
    struct Char {
        uint32_t codePoint;
        int32_t byte;
        int32_t bytes;
        bool dropped;
    };

    void layoutText();
    // Lays out the word from segmentStart up to the cursor as a label on the current line.
    void placeWord();
    // Reads the tag whose "[" is at the cursor, applies it and leaves the cursor on its "]".
    void readTag(StyleParser& parser);
    // Word wrap: the word goes to a new line; false when it cannot (it is cleared).
    bool wrapWord(Label& word);
    // Truncation of a word that does not fit: shortened with "...", or cleared.
    void truncateWord(Label& word);
    // Moves the word right of every image it overlaps.
    void avoidImages(Label& word);
    void renderBuffer();
    std::string wordBytes(int32_t from, int32_t to) const;

    UTF8String m_Text;
    VQVector<ColorEntry> m_ColorStack;
    VQVector<int> m_WrapStyleStack;
    VQVector<int> m_AlignVStack;
    VQVector<int> m_AlignHStack;
    VQVector<int> m_TabStops;
    VQVector<std::shared_ptr<Font>> m_FontStack;
    VQVector<SmartPtr<Sprite>> m_Images;
    VQVector<std::shared_ptr<WordList>> m_Lines;
    bool m_AutoFitHeight = false;
    std::shared_ptr<Font> m_Font;
    int m_WrapStyle = Label::kAutoWidth;
    int m_AlignV = kAlignTop;
    int m_AlignH = Label::kAlignLeft;
    float m_PenX = 0.0f;
    float m_LineTop = 0.0f;
    float m_LineHeight = 0.0f;
    int32_t m_Cursor = 0;
    int32_t m_SegmentStart = 0;
    float m_PendingLineHeight = 0.0f;
    float m_LineRight = 0.0f;
    std::shared_ptr<WordList> m_CurrentLine;
    // What truncation added to the pen on the current line, so that lineRight is the text's edge.
    float m_TruncationAdvance = 0.0f;
    // The text of the running layout, character by character.
    std::string m_WorkBytes;
    std::vector<Char> m_Chars;
};

} // namespace VQ2
