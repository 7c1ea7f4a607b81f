/*
 * Builds a question box from text keys and two callbacks, and can reduce it to a plain message
 * with one button. The static open creates the dialog in a scene and runs setup, which finds the
 * controls before it binds the buttons and fills in the texts. Later changes through
 * setAnswerHandler and makeOkOnly work on the controls found there, so they have no effect before
 * setup. Buttons that send a command instead of using their callback end up in handleEvent.
 */
#include "dialogs/DialogYesNo.h"

#include "app/Application.h"
#include "core/Log.h"
#include "gui/Button.h"
#include "gui/Scene.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "scene/iTextLabel.h"

namespace {

std::string yesNoTextOf(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties>& texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : std::string();
}

void yesNoShowText(VQ2::GameNode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<VQ2::iTextLabel*>(node))
        label->setText(VQ2::UTF8String(text));
}

} // namespace

DialogYesNo::~DialogYesNo() = default;

VQ2::LuaVar DialogYesNo::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogYesNo", "DialogFarwander");
}

VQ2::SmartPtr<DialogYesNo> DialogYesNo::open(const std::string& messageKey, const std::string& headerKey,
                                             VQ2::BaseObject* yesTarget, Callback yesCallback, Callback noCallback,
                                             VQ2::Scene* scene)
{
    if (!scene)
        return VQ2::SmartPtr<DialogYesNo>();
    // The message key doubles as the dialog's name, so asking the same question again replaces the
    // open box instead of stacking a second one. The header key plays no part in this.
    scene->closeDialog(scene->getDialog(messageKey));
    VQ2::Dialog* made = scene->createDialogByName(kBlueprint);
    VQ2::SmartPtr<DialogYesNo> box(dynamic_cast<DialogYesNo*>(made));
    if (!box) {
        VQ2::logFormat("The blueprint %s makes no question box\n", kBlueprint);
        // A dialog of the wrong class is closed again so that it does not stay in the scene. The
        // caller gets an empty pointer and has to test for it.
        scene->closeDialog(made);
        return box;
    }
    // The lookup at the top of this method finds the box by this name on the next call.
    box->setName(messageKey);
    box->setup(yesNoTextOf(messageKey), yesNoTextOf(headerKey), yesTarget, std::move(yesCallback),
               std::move(noCallback));
    return box;
}

VQ2::SmartPtr<DialogYesNo> DialogYesNo::openMessage(const std::string& headerKey, const std::string& messageKey,
                                                    VQ2::Scene* scene)
{
    // The keys change places here: this method takes the header first, open takes the message
    // first. The empty callbacks make both buttons simply close the box.
    VQ2::SmartPtr<DialogYesNo> box = open(messageKey, headerKey, nullptr, Callback(), Callback(), scene);
    if (box)
        box->makeOkOnly();
    return box;
}

void DialogYesNo::bindControls()
{
    m_header = findChild("HEADER", true);
    m_message = findChild("MESSAGE", true);
    m_yesButton = findChild("BUTTON_YES", true);
    m_noButton = findChild("BUTTON_NO", true);
}

void DialogYesNo::bindButtonMethod(VQ2::GameNode* button, VQ2::BaseObject* target, Callback callback)
{
    auto* method = dynamic_cast<VQ2::iGuiMethod*>(button);
    if (!method)
        return;
    // Target and callback fall back separately: a null target becomes this dialog, and an empty
    // callback becomes the closing one even when a target was given.
    method->setTarget(target ? target : static_cast<VQ2::GameNode*>(this));
    method->m_Callback = callback ? std::move(callback) : closeCallback();
}

void DialogYesNo::setup(const std::string& messageText, const std::string& headerText, VQ2::BaseObject* yesTarget,
                        Callback yesCallback, Callback noCallback)
{
    bindControls();
    bindButtonMethod(m_yesButton.get(), yesTarget, std::move(yesCallback));
    bindButtonMethod(m_noButton.get(), nullptr, std::move(noCallback));
    yesNoShowText(m_header.get(), headerText);
    yesNoShowText(m_message.get(), messageText);
}

void DialogYesNo::setAnswerHandler(Callback callback, VQ2::BaseObject* target)
{
    // Only the Yes button changes; an empty callback sets it back to closing the box.
    bindButtonMethod(m_yesButton.get(), target, std::move(callback));
}

void DialogYesNo::makeOkOnly()
{
    if (m_noButton) {
        m_noButton->setVisible(false);
        if (auto* button = dynamic_cast<VQ2::Button*>(m_noButton.get()))
            button->setEnabled(false);
    }
    // The Yes button stays as the one that answers, with its callback kept; only its place and
    // picture change.
    auto* yes = dynamic_cast<VQ2::Sprite*>(m_yesButton.get());
    if (!yes)
        return;
    centreLoneButton(yes);
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (resources) {
        // If the picture is not found, the button keeps its Yes picture but is already centred.
        if (const std::shared_ptr<VQ2::Image> image = resources->getImage("BUTTON_OK", "default"))
            yes->assignImage(image);
    }
}

void DialogYesNo::handleEvent(const std::string& command, void*)
{
    // The base handler is not called, so commands not named here are ignored. "BUTTON_NO" only
    // fades the box out and does not run the callback given for No.
    if (command == kTwinkleCommand) {
        twinkleStar();
    } else if (command == "quitApp") {
        if (VQ2::Application* application = VQ2::getApplication())
            application->setRunning(false);
    } else if (command == "BUTTON_NO") {
        hideWithFade();
    }
}
