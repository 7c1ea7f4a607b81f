/*
 * Splits a label's laid-out text into child sprites, each with a freshly rendered image. A text
 * change only raises m_RebuildNeeded; the next tick takes the old letters out and walks the lines,
 * where buildLetters sizes and places each sprite and renderLetter fills its image. m_BitmapFont
 * is m_Font seen as a bitmap font and supplies the glyphs, padding and layers, so the two have to
 * change together. While it is empty, a rebuild only clears.
 */
#include "gui/LabelLetters.h"

#include "app/Application.h"
#include "core/PropertyNode.h"
#include "geometry/Quad.h"
#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/GlyphLayout.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <cmath>
#include <memory>

namespace VQ2 {

namespace {

// Characters that take their place in the line but show nothing.
bool isBlank(uint32_t c)
{
    return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The blend that keeps the larger of the two alphas: the glyph's edge over the cleared image.
const int kBlendKeepLargerAlpha = 6;

} // namespace

LabelLetters::LabelLetters() : Label(0.0f, 0.0f, 0.0f, 0.0f, kAutoWidth)
{
    setLuaClass("LabelLetters");
}

LabelLetters::~LabelLetters()
{
    clearLetters();
    m_BitmapFont.reset();
}

void LabelLetters::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Label::loadFromProperties(node);
    // A font of another kind makes the cast give null, so no letters come from it; with no font at
    // all the earlier m_BitmapFont stays.
    if (m_Font)
        m_BitmapFont = std::dynamic_pointer_cast<BitmapFont>(m_Font);
}

void LabelLetters::set(const LuaVar& table)
{
    Label::set(table);
    if (m_Font)
        m_BitmapFont = std::dynamic_pointer_cast<BitmapFont>(m_Font);
}

void LabelLetters::setText(const UTF8String& text)
{
    Label::setText(text);
    m_RebuildNeeded = true;
}

void LabelLetters::setFontRef(const std::shared_ptr<Font>& font)
{
    Label::setFontRef(font);
    m_BitmapFont = std::dynamic_pointer_cast<BitmapFont>(font);
}

void LabelLetters::draw(Graphics&)
{
    // The letters are made in tick: making nodes and drawing into images while the tree is
    // being drawn would change the tree under the walk and interrupt the frame's batch.
}

void LabelLetters::tick(int ms)
{
    Label::tick(ms);
    if (m_RebuildNeeded)
        rebuildLetters();
}

void LabelLetters::rebuildLetters()
{
    // Lowered before the font is tested, so a request made without a bitmap font is used up, and a
    // font set later needs a new request.
    m_RebuildNeeded = false;
    clearLetters();
    if (m_BitmapFont)
        buildLetters(0.0f, 0.0f);
}

void LabelLetters::clearLetters()
{
    for (int32_t i = 0; i < m_Letters.size(); ++i) {
        // Marked while m_Letters still holds its reference, so the sprite is alive for the call;
        // the references go only afterwards.
        if (m_Letters[i])
            m_Letters[i]->setRemoved(true);
    }
    for (int32_t i = 0; i < m_Letters.size(); ++i)
        m_Letters[i].reset();
    m_Letters.clear();
}

void LabelLetters::renderLetter(Image& image, uint32_t codePoint, float padding)
{
    std::shared_ptr<Graphics> graphics = image.createGraphics();
    if (!graphics || !graphics->begin())
        return;
    const TextBlock& block = getTextBlock();
    Color background(1.0f, 0.0f, 0.0f, 0.0f);
    if (m_BitmapFont->hasOwnColors() || block.layerColors.size() == 0)
        background = m_BitmapFont->getColor();
    else
        background = block.layerColors[0];
    graphics->setColorRGB(background);
    graphics->setAlpha(0.0f);
    graphics->addBatchEntry();
    graphics->setBlendMode(kBlendKeepLargerAlpha);
    graphics->setAlpha(1.0f);
    auto shared = std::make_shared<Quad>();
    // Runs from the highest index down, so layer 0 is drawn last: three layers go 2, 1, 0.
    for (int layerIndex = m_BitmapFont->getLayerCount() - 1; layerIndex >= 0; --layerIndex) {
        const FontLayer& layer = *m_BitmapFont->getLayer(layerIndex);
        const std::shared_ptr<Image>& atlas = layer.image ? layer.image : m_BitmapFont->getImage();
        const std::shared_ptr<ImageFrame> frame = atlas ? atlas->getFirstFrame() : std::shared_ptr<ImageFrame>();
        if (!frame || !m_BitmapFont->setupGlyphQuad(*shared, codePoint, layerIndex))
            continue;
        graphics->setImageFrame(frame);
        if (frame->imageData && frame->imageData->maskOnly)
            graphics->setColorRGB(layerIndex < block.layerColors.size() ? block.layerColors[layerIndex] : layer.color);
        else
            graphics->setColorRGB(Color::white);
        graphics->setQuad(shared);
        // Makes up for layers padded less than the font: with padding 4, a layer of padding 1
        // moves by 3 and one of padding 4 stays at 0.
        const float shift = padding - layer.padding;
        graphics->setPosition(shift, shift);
        graphics->drawImage();
    }
    graphics->end();
}

void LabelLetters::buildLetters(float shiftX, float shiftY)
{
    updateLayout();
    m_RebuildNeeded = false;
    Application* application = getApplication();
    Renderer* renderer = application ? application->getRenderer() : nullptr;
    if (!renderer)
        return;
    const float p = m_BitmapFont->getPadding();
    const TextBlock& block = getTextBlock();
    for (int32_t lineIndex = 0; lineIndex < block.lines.size(); ++lineIndex) {
        const TextLine& line = block.lines[lineIndex];
        GlyphLayout layout;
        m_BitmapFont->layoutGlyphs(line.text, layout, block.charSpacing, 0, -1);
        // The padding comes off because the image reaches p beyond the glyph on each side. With
        // line.x 10, anchor 5, p 2 and no other offsets, x0 is 3; a box at 20 puts the sprite at
        // 23 and its glyph area at 25.
        const float x0 = line.x + shiftX + m_TextOffset.x - m_Anchor.x - p;
        const float y0 = line.y + shiftY + m_TextOffset.y - m_Anchor.y - p;
        int k = 0;
        // k counts skipped characters too, since continue still runs the step, and so stays in
        // line with layout.boxes. In "a b" the b uses box 2 but is the second entry of m_Letters.
        for (UTF8String::Iterator it = line.text.iteratorAt(0); !it.atEnd(); ++it, ++k) {
            const uint32_t c = it.codePoint;
            if (!m_BitmapFont->hasChar(c) || isBlank(c) || k >= layout.boxes.size())
                continue;
            const Glyph& glyph = m_BitmapFont->findGlyph(c);
            // Rounded up so that a part pixel is not cut off: sw 10.2 with p 2 gives 14.2, hence
            // 15.
            const int w = static_cast<int>(std::ceil(glyph.sw + 2.0f * p));
            const int h = static_cast<int>(std::ceil(glyph.sh + 2.0f * p));
            if (h <= 0 || w <= 0)
                continue;
            std::shared_ptr<Image> image =
                renderer->createBufferImage("LabelLetters '" + UTF8String::fromCodePoint(c) + "'", w, h);
            if (!image)
                continue;
            SmartPtr<Sprite> letter(new Sprite(layout.boxes[k].x + x0, layout.boxes[k].y + y0, image));
            m_Letters.push_back(letter);
            GameNode::addChild(letter.get(), this);
            letter->setPivotKind(AnchorPoint::kCenter);
            // The sprite is already in the tree here, so if drawing cannot begin it stays there
            // with nothing rendered into its image.
            renderLetter(*image, m_BitmapFont->substituteChar(c), p);
        }
    }
}

LuaVar LabelLetters::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Label"))
        Label::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "LabelLetters", "Label");
}

} // namespace VQ2
