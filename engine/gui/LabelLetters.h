#pragma once

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "gui/Label.h"

#include <memory>

namespace VQ2 {

class BitmapFont;
class Sprite;

// A label shown as one child sprite per visible character, so that each letter can be moved,
// turned and faded on its own. Each character is rendered, layer by layer in the label's bitmap
// font, into a small image of its own, placed where the character stands in the laid-out text,
// with its pivot at its centre. The letters are made again after every setText, on the next
// frame's tick, never during the drawing of the tree.
class LabelLetters : public Label {
public:
    LabelLetters();
    ~LabelLetters() override;

    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    // Asks for new letters, also when the text is the same.
    void setText(const UTF8String& text) override;
    // Takes the font's bitmap form; does not ask for new letters.
    void setFontRef(const std::shared_ptr<Font>& font) override;
    // Draws nothing itself: the letters are children.
    void draw(Graphics& graphics) override;
    // Makes the letters when they were asked for.
    void tick(int ms) override;

    // The letters for the present text now: the old ones leave the tree, new ones are made when
    // there is a bitmap font.
    void rebuildLetters();
    bool isRebuildNeeded() const { return m_RebuildNeeded; }
    const VQVector<SmartPtr<Sprite>>& getLetters() const { return m_Letters; }

    // The Lua class "LabelLetters", base "Label", without methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = NodeFactory<LabelLetters>;

private:
    void clearLetters();
    void buildLetters(float shiftX, float shiftY);
    // Renders one character of the font into the letter's image.
    void renderLetter(Image& image, uint32_t codePoint, float padding);

    VQVector<SmartPtr<Sprite>> m_Letters;
    bool m_RebuildNeeded = true;
    std::shared_ptr<BitmapFont> m_BitmapFont;
};

} // namespace VQ2
