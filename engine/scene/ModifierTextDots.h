#pragma once

#include "core/UTF8String.h"
#include "scene/ModifierFraction.h"

namespace VQ2 {

// Endless waiting dots on a label: its text followed by zero to three dots, one more every
// 300 ms. Finishing shows the text alone again; cancelling leaves what was shown last.
class ModifierTextDots : public ModifierFraction {
public:
    explicit ModifierTextDots(const UTF8String& text);

    // A node that shows no text leaves the modifier without label and client.
    void setClientNode(SmartPtr<GameNode> node) override;
    void clearClient() override;
    void finish() override;
    void cycleEnded(bool last) override;
    // The label becomes the client; null, or a node that is no label, empties both.
    virtual void setLabel(GameNode* label);

    int getDots() const { return m_Dots; }

    static std::shared_ptr<ModifierTextDots> create(GameNode* label, const UTF8String& text);

private:
    void showText(const UTF8String& text);

    WeakPtr<GameNode> m_Label;
    UTF8String m_Text;
    UTF8String m_Dot = ".";
    int m_MaxDots = 3;
    int m_Dots = 0;
};

} // namespace VQ2
