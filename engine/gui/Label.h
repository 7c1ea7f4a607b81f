#pragma once

#include "core/SmartPtr.h"
#include "core/UTF8String.h"
#include "geometry/Point_t.h"
#include "render/TextBlock.h"
#include "scene/Sprite.h"
#include "scene/iTextLabel.h"

#include <memory>
#include <string>

namespace VQ2 {

class Font;

// A text node: a UTF-8 text in one font, laid out in lines by its wrap style (line breaks only,
// word wrap, or truncation with an ellipsis), aligned left, centred or right, and sized to the
// laid-out text. Every setting that changes the layout lays the text out again at once.
class Label : public Sprite, public iTextLabel {
public:
    enum WrapStyle { kAutoWidth = 0, kWordWrap = 1, kTruncate = 2 };
    enum AlignH { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    enum PadStyle { kPadOffset = 0, kPadNone = 1 };

    // Names in Lua tables and property files, ended by a null entry.
    static const char* const kWrapStyleNames[4];
    static const char* const kAlignNames[4];
    static const char* const kPadStyleNames[3];

    // The maximum width and height start as the given size.
    Label(float x = 0.0f, float y = 0.0f, float width = 0.0f, float height = 0.0f, int wrapStyle = kAutoWidth,
          std::shared_ptr<Font> font = std::shared_ptr<Font>());
    ~Label() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void reset() override;
    // Draws the text only, never an image.
    void draw(Graphics& graphics) override;

    // The transform starts at the position moved by the text offset.
    float getTransformX() const override { return getX() + m_TextOffset.x; }
    float getTransformY() const override { return getY() + m_TextOffset.y; }
    // An anchor change lays the text out again (the text offset follows the anchor); setting the
    // current anchor again changes nothing.
    void setAnchorKind(int type) override;
    void setAnchorPoint(const AnchorPoint& point) override;
    void setAnchorXY(float x, float y) override;

    // The node's text followed by ' "text"; '.
    std::string describe() const override;
    std::string toString() const override;

    // The label keeps no vertical alignment.
    virtual int getAlignV() const { return 0; }
    virtual int getAlignH() const { return m_AlignH; }
    virtual void setAlignV(int) {}
    virtual void setAlignH(int mode);
    virtual PointF getTextOffset() const { return m_TextOffset; }
    // "\n" written as a backslash and an n becomes a line break; the same text again does nothing.
    void setText(const UTF8String& text) override;
    virtual const UTF8String& getText() const { return m_Text; }
    virtual void setMaxWidth(float width);
    virtual float getMaxWidth() const { return m_MaxWidth; }
    virtual void setMaxHeight(float height);
    virtual float getMaxHeight() const { return m_MaxHeight; }
    // Always lays the text out again; an empty pointer removes the font.
    virtual void setFontRef(const std::shared_ptr<Font>& font);
    virtual const std::shared_ptr<Font>& getFontRef() const { return m_Font; }
    // Red, green and blue of the colour replace the font layer's own; missing entries before the
    // layer become opaque black. A negative layer changes nothing.
    virtual void setLayerColor(const Color& color, int layer);
    virtual void setWrapStyleValue(int style);
    virtual int getWrapStyle() const { return m_WrapStyle; }
    // Lays the text out and sizes the label to it.
    virtual void updateLayout();

    void setAutoFitHeight(bool on);
    bool isAutoFitHeight() const { return m_AutoFitHeight; }
    // A negative height means the font's line height.
    void setLineHeight(float height);
    float getLineHeight() const { return m_LineHeight; }
    float getEffectiveLineHeight() const;
    void setPadStyle(int style);
    int getPadStyle() const { return m_PadStyle; }
    // Takes effect at the next layout.
    void setCharSpacing(float spacing) { m_Block.charSpacing = spacing; }
    float getCharSpacing() const { return m_Block.charSpacing; }
    // The font's measure of the first count characters (-1: all) with the label's spacing; 0
    // without a font.
    float measureText(const UTF8String& text, int extent, int count) const;

    const TextBlock& getTextBlock() const { return m_Block; }
    float getTextWidth() const { return m_TextWidth; }
    float getTextHeight() const { return m_TextHeight; }

    // The font of a Lua value that holds an engine object (a light userdata or a peer table):
    // true, with the object cast to a font (empty when it is none). False for other values.
    static bool fontOfObject(const LuaVar& value, std::shared_ptr<Font>& font);

    // The Lua class "Label" (base "Sprite", registered first when missing) with its methods.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<Label>;

protected:
    // The text's lines by the wrap style, then placed.
    void layoutLines();
    void wrapLines(const VQVector<UTF8String>& pieces);
    void truncateLines(const VQVector<UTF8String>& pieces);
    // U+2026 when the font has it, else three full stops.
    UTF8String chooseEllipsis() const;
    // Widths and positions of the lines, the text size and the text offset.
    void placeLines();
    void addLine(const UTF8String& text);
    // Stores a layout setting and lays the text out again, when the value differs.
    template <typename T> void changeLayout(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        updateLayout();
    }
    // The width of a whole text (the largest right edge of its characters).
    float widthOf(const UTF8String& text) const;

    TextBlock m_Block;
    std::shared_ptr<Font> m_Font;
    UTF8String m_Text;
    PointF m_TextOffset;
    float m_TextWidth = 0.0f;
    float m_TextHeight = 0.0f;
    int m_WrapStyle = kAutoWidth;
    int m_AlignH = kAlignLeft;
    int m_PadStyle = kPadOffset;
    bool m_AutoFitHeight = true;
    float m_MaxWidth = 0.0f;
    float m_MaxHeight = 0.0f;
    float m_LineHeight = -1.0f;
};

} // namespace VQ2
