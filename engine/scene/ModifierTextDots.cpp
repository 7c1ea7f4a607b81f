/*
 * Counts the dots at the end of each cycle and rebuilds the shown text from the stored one. Every
 * change of client goes through setLabel or clearClient, which keep label and client in step.
 */
#include "scene/ModifierTextDots.h"

#include "scene/iTextLabel.h"

namespace VQ2 {

ModifierTextDots::ModifierTextDots(const UTF8String& text) : ModifierFraction(300, -1, EasingPair()), m_Text(text) {}

std::shared_ptr<ModifierTextDots> ModifierTextDots::create(GameNode* label, const UTF8String& text)
{
    auto m = std::make_shared<ModifierTextDots>(text);
    m->setLabel(label);
    return m;
}

void ModifierTextDots::setClientNode(SmartPtr<GameNode> node)
{
    setLabel(node.get());
}

void ModifierTextDots::setLabel(GameNode* label)
{
    GameNode* node = dynamic_cast<iTextLabel*>(label) ? label : nullptr;
    m_Label.assign(node);
    // The base version is called by name: the override above leads back here and would recurse
    // without end.
    Modifier::setClientNode(SmartPtr<GameNode>(node));
}

void ModifierTextDots::clearClient()
{
    Modifier::clearClient();
    m_Label.reset();
}

void ModifierTextDots::showText(const UTF8String& text)
{
    SmartPtr<GameNode> label = m_Label.lock();
    if (auto* shown = dynamic_cast<iTextLabel*>(label.get()))
        shown->setText(text);
}

void ModifierTextDots::cycleEnded(bool last)
{
    if (last)
        return;
    // With three dots at most the count runs 1, 2, 3, 0, 1.
    m_Dots = (m_Dots + 1) % (m_MaxDots + 1);
    UTF8String text = m_Text;
    for (int i = 0; i < m_Dots; ++i)
        text.append(m_Dot);
    showText(text);
}

void ModifierTextDots::finish()
{
    ModifierFraction::finish();
    showText(m_Text);
}

} // namespace VQ2
