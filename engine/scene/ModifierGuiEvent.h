#pragma once

#include "scene/Modifier.h"
#include "script/iGuiMethod.h"

namespace VQ2 {

// Fires a GUI callback (target, this modifier) once, when its sequence reaches it; a target
// node that died by then silences it. Dialogs learn this way that a fade has ended.
class ModifierGuiEvent : public Modifier, public iGuiMethod {
public:
    ModifierGuiEvent(BaseObject* target, Callback callback);

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;

private:
    BaseObject* m_Sender;
};

// The target becomes the client when it is a node.
std::shared_ptr<ModifierGuiEvent> makeModifierGuiEvent(BaseObject* target, iGuiMethod::Callback callback);

} // namespace VQ2
