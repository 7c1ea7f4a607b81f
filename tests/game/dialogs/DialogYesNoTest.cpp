// The question box: one box per question, its texts, its buttons' targets and callbacks, the
// message box's single OK button, and the commands of question dialogs described in the data.
#include "../DialogTestSupport.h"

#include "dialogs/DialogYesNo.h"
#include "gui/Button.h"
#include "gui/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// "DIALOG_YESNO" at the window's top left: the header, the message, YES at (100, 300) and NO at
// (300, 300), each 100 x 50.
const char* const kQuestionData =
    "<Node id=\"dialogs\">"
    "<DialogYesNo id=\"DIALOG_YESNO\" width=\"537\" height=\"420\"><Vector id=\"components\">"
    "<Label name=\"HEADER\" x=\"10\" y=\"10\"/><Label name=\"MESSAGE\" x=\"10\" y=\"60\"/>"
    "<Button name=\"BUTTON_YES\" x=\"100\" y=\"300\" width=\"100\" height=\"50\"/>"
    "<Button name=\"BUTTON_NO\" x=\"300\" y=\"300\" width=\"100\" height=\"50\"/>"
    "<Sprite name=\"STAR1\"/>"
    "</Vector></DialogYesNo>"
    "<DialogYesNo id=\"DIALOG_QUIT\" width=\"537\" height=\"420\"><Vector id=\"components\">"
    "<Button name=\"BUTTON_YES\" command=\"quitApp\" x=\"100\" y=\"300\" width=\"100\" height=\"50\"/>"
    "<Button name=\"BUTTON_NO\" x=\"300\" y=\"300\" width=\"100\" height=\"50\"/>"
    "</Vector></DialogYesNo>"
    "<Dialog id=\"DIALOG_PLAIN\"/>"
    "</Node>";

class DialogYesNoTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        loadDataXml(kQuestionData);
        texts().setString("Q_TEXT", "Shall we?");
        texts().setString("Q_HEAD", "A question");
    }
    // Opens the box under the scene, shows it and lets its fade-in end.
    void showAndSettle(DialogYesNo* box)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_NE(box, nullptr);
        scene->showDialog(box);
        // Clicks work only once the fade-in is over, which childrenInputActive confirms. A test
        // that clicks earlier would find the buttons dead.
        advance(260);
        ASSERT_TRUE(box->childrenInputActive);
    }
    static std::string textOf(GameNode* node)
    {
        auto* label = dynamic_cast<Label*>(node);
        return label ? label->getText().bytes() : "no label";
    }
};

} // namespace

TEST_F(DialogYesNoTest, AskingTheSameQuestionTwiceLeavesOneBoxWithItsTexts)
{
    // Holding the box in a SmartPtr keeps it alive after the second one replaces it, so that
    // isRemoved can still be asked.
    SmartPtr<DialogYesNo> first = DialogYesNo::open("Q_TEXT", "Q_HEAD", nullptr, nullptr, nullptr, scene);
    showAndSettle(first.get());
    SmartPtr<DialogYesNo> second = DialogYesNo::open("Q_TEXT", "Q_HEAD", nullptr, nullptr, nullptr, scene);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isRemoved());
    ASSERT_EQ(scene->getDialogs().size(), 1);
    // The message key doubles as the box's name in the scene, which is how a repeated question
    // finds its earlier box.
    EXPECT_EQ(scene->getDialog("Q_TEXT"), second.get());
    EXPECT_EQ(textOf(second->header()), "A question");
    EXPECT_EQ(textOf(second->message()), "Shall we?");
    // Another question is another box.
    EXPECT_NE(DialogYesNo::open("OTHER", "Q_HEAD", nullptr, nullptr, nullptr, scene), nullptr);
    // Both boxes have the header Q_HEAD, so it is the message key alone that tells questions
    // apart.
    EXPECT_EQ(scene->getDialogs().size(), 2);
    // Without a scene, or with a blueprint that makes another dialog, there is no box.
    EXPECT_EQ(DialogYesNo::open("Q_TEXT", "Q_HEAD", nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DialogYesNoTest, AQuestionWithoutCallbacksClosesWithAFadeOnEitherButton)
{
    for (const char* button : {"BUTTON_YES", "BUTTON_NO"}) {
        // Each round opens a new box, because the click of the round before has removed the last
        // one. The SmartPtr allows getParent to be asked after the removal.
        SmartPtr<DialogYesNo> box = DialogYesNo::open("Q_TEXT", "Q_HEAD", nullptr, nullptr, nullptr, scene);
        showAndSettle(box.get());
        // Takes the button's middle from its bounds on the screen: YES spans 100 to 200 and 300 to
        // 350, so the click lands at (150, 325).
        const BoxF bounds = GameNode::getScreenBounds(box->findChild(button, true), false);
        click((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2);
        EXPECT_FALSE(box->childrenInputActive) << button << ": no input while fading out";
        // The two steps bracket the fade: at 240 the box is still in the scene, and at 260 it is
        // gone.
        advance(240);
        EXPECT_EQ(scene->getDialog("Q_TEXT"), box.get()) << button;
        advance(20);
        EXPECT_EQ(scene->getDialog("Q_TEXT"), nullptr) << button;
        EXPECT_EQ(box->getParent(), nullptr) << button << ": gone from the tree";
    }
}

TEST_F(DialogYesNoTest, TheButtonsCallTheirCallbacksWithTheirTargets)
{
    SmartPtr<GameNode> answerTarget(new GameNode("TARGET"));
    std::vector<std::string> calls;
    // Makes a callback that writes one line per call. The tag is copied because the callback
    // outlives this call, while the list is shared by reference and must outlive the box's use of
    // it.
    auto noting = [&](const char* tag) {
        return [&calls, tag](BaseObject* target, BaseObject* sender) {
            auto* node = dynamic_cast<GameNode*>(target);
            auto* from = dynamic_cast<GameNode*>(sender);
            calls.push_back(std::string(tag) + " " + (node ? node->getName() : "null") + " from " +
                            (from ? from->getName() : "null"));
        };
    };
    SmartPtr<DialogYesNo> box =
        DialogYesNo::open("Q_TEXT", "Q_HEAD", answerTarget.get(), noting("yes"), noting("no"), scene);
    showAndSettle(box.get());
    // Both buttons can be clicked on one box, because a button with a callback does not close it.
    for (const char* button : {"BUTTON_YES", "BUTTON_NO"}) {
        const BoxF bounds = GameNode::getScreenBounds(box->findChild(button, true), false);
        click((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2);
    }
    // YES passes on the target given to open. NO gets the box itself, whose name is the message
    // key Q_TEXT.
    EXPECT_EQ(calls, (std::vector<std::string>{"yes TARGET from BUTTON_YES", "no Q_TEXT from BUTTON_NO"}));
    // Well beyond the 260 a fade needs, so a close begun by either click would have finished by
    // now.
    advance(500);
    EXPECT_EQ(scene->getDialog("Q_TEXT"), box.get()) << "the callbacks decide what happens";

    // setAnswerHandler rebinds YES alone; without a callback YES closes the box.
    box->setAnswerHandler(nullptr, nullptr);
    const BoxF yes = GameNode::getScreenBounds(box->yesButton(), false);
    click((yes.minX + yes.maxX) / 2, (yes.minY + yes.maxY) / 2);
    advance(260);
    EXPECT_EQ(scene->getDialog("Q_TEXT"), nullptr);
    // Still two entries: the old YES callback was dropped and did not run along with the close.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DialogYesNoTest, AMessageBoxShowsOneCentredOkButton)
{
    // The header key comes first here and the message key second, the other way round from open.
    SmartPtr<DialogYesNo> box = DialogYesNo::openMessage("Q_HEAD", "Q_TEXT", scene);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Q_TEXT");
    EXPECT_EQ(textOf(box->header()), "A question");
    auto* no = dynamic_cast<Button*>(box->noButton());
    auto* yes = dynamic_cast<Button*>(box->yesButton());
    ASSERT_TRUE(no && yes);
    // NO stays in the tree but is both hidden and disabled, so it can be neither seen nor pressed.
    EXPECT_FALSE(no->isVisible());
    EXPECT_FALSE(no->isEnabled());
    // The box is 537 wide: OK's top centre stands on its middle.
    EXPECT_FLOAT_EQ(yes->getX(), 268.5f);
    EXPECT_EQ(yes->getAnchor().type, 1);
    // The x is now the button's middle: half of 537 is 268.5, and a width of 100 puts the left
    // edge at 218.5.
    EXPECT_FLOAT_EQ(yes->getLeft(), 268.5f - 50.0f);
    showAndSettle(box.get());
    // The button moved only sideways, so 325 is still the middle of its height, from 300 to 350.
    click(268.5f, 325.0f);
    advance(260);
    EXPECT_EQ(scene->getDialog("Q_TEXT"), nullptr);
}

TEST_F(DialogYesNoTest, QuestionsFromTheDataQuitOrCloseByTheirCommands)
{
    auto* quit = open<DialogYesNo>("DIALOG_QUIT");
    ASSERT_NE(quit, nullptr);
    advance(260);
    // NO closes with a fade.
    click(350.0f, 325.0f);
    advance(260);
    EXPECT_EQ(scene->getDialog("DIALOG_QUIT"), nullptr);
    EXPECT_TRUE(app->isRunning());

    // Other commands are ignored; YES ("quitApp") ends the main loop.
    quit = open<DialogYesNo>("DIALOG_QUIT");
    ASSERT_NE(quit, nullptr);
    advance(260);
    // Waiting out a full fade after the unknown command shows that no close was started. The
    // command also comes without a sender.
    quit->handleEvent("SOMETHING_ELSE", nullptr);
    advance(260);
    EXPECT_EQ(scene->getDialog("DIALOG_QUIT"), quit);
    EXPECT_TRUE(app->isRunning());
    // The middle of YES. No time passes before the check, so the quit has to take effect with the
    // click itself.
    click(150.0f, 325.0f);
    EXPECT_FALSE(app->isRunning());
}
