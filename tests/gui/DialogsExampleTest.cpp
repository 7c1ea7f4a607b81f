/*
 * Plays the dialogs example's scene with simulated mouse input and checks the sizes, positions and
 * painted pixels of its dialogs, along with the lines the scene says. Each test builds the scene
 * anew, with the notice open in an 800 x 600 window. A click at (400, 269) hits the notice's
 * button, which removes the notice and opens the choice dialog, so tests of the choice start with
 * that click. The last test makes its own dialogs from Lua and XML instead.
 */
#include "ExampleFixture.h"

#include "core/PropertyStore.h"
#include "gui/Dialog.h"
#include "gui/DialogPainter.h"
#include "render/ImageFrame.h"
#include "render/Lockable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The dialogs example's scene; what it says is collected.
class DialogsExampleTest : public ExampleFixture {
public:
    void SetUp() override
    {
        // The base part goes first: it creates the application, the Lua state and the renderer
        // that opening the example uses.
        ExampleFixture::SetUp();
        openDialogsExample("dialogs");
    }
    // Reads from the first frame of the dialog's image, which must exist by then. The value is
    // copied out before the data is unlocked.
    static uint32_t pixel(Dialog& dialog, int x, int y)
    {
        const std::shared_ptr<ImageFrame> frame = dialog.getImageRef()->getFirstFrame();
        EXPECT_TRUE(frame->imageData->lock(kLockRead));
        const uint32_t value = *frame->getPixel(x, y);
        frame->imageData->unlock();
        return value;
    }
};

} // namespace

TEST_F(DialogsExampleTest, TheXmlDialogPaintsItsBorderAndOpensTheLuaDialog)
{
    Dialog* notice = shown("notice");
    ASSERT_TRUE(notice);
    // 257 x 171 asked for, grown to whole stone tiles and centred.
    EXPECT_FLOAT_EQ(notice->getWidth(), 270.0f);
    EXPECT_FLOAT_EQ(notice->getHeight(), 190.0f);
    // The minimum stays at the width asked for; only the actual size grows to whole tiles.
    EXPECT_FLOAT_EQ(notice->getMinWidth(), 257.0f);
    // In the 800 x 600 window: (800 - 270) / 2 = 265 and (600 - 190) / 2 = 205.
    EXPECT_FLOAT_EQ(notice->getX(), 265.0f);
    EXPECT_FLOAT_EQ(notice->getY(), 205.0f);
    notice->updatePaintedBackground();
    ASSERT_TRUE(notice->getImageRef());
    EXPECT_EQ(pixel(*notice, 135, 95), 0xEB3C4150u); // the centre colour: no centre image
    EXPECT_EQ(pixel(*notice, 2, 2) >> 24, 0u);       // outside the rounded corner

    click(100, 60); // behind the dialog: shut out
    EXPECT_TRUE(said.empty());
    click(400, 269);
    EXPECT_EQ(said, (std::vector<std::string>{"notice: command OpenChoice from BUTTON_OPEN"}));
    EXPECT_TRUE(notice->isRemoved());

    Dialog* choice = shown("choice");
    ASSERT_TRUE(choice);
    EXPECT_FLOAT_EQ(choice->getWidth(), 304.0f);
    EXPECT_FLOAT_EQ(choice->getHeight(), 208.0f);
    EXPECT_FLOAT_EQ(choice->getX(), 248.0f);
    EXPECT_FLOAT_EQ(choice->getY(), 196.0f);
}

TEST_F(DialogsExampleTest, TheLuaDialogDragsAndSendsItsCommands)
{
    click(400, 269);
    Dialog* choice = shown("choice");
    ASSERT_TRUE(choice);
    said.clear();
    // The press lands 4 pixels inside the corner at (248, 196). Moving by (40, 30) with the button
    // held carries the corner along to (288, 226).
    press(252, 200);
    move(292, 230, MOUSE_LEFT);
    release(292, 230);
    EXPECT_FLOAT_EQ(choice->getX(), 288.0f);
    EXPECT_FLOAT_EQ(choice->getY(), 226.0f);

    struct Step {
        float x, y;
        std::vector<std::string> said;
    };
    // The order matters: the ping leaves the dialog open, Accept closes it, and only then can the
    // third click reach the scene behind. The points allow for the dialog's place after the drag.
    const Step steps[] = {
        {400, 390, {"choice: ping (its own click handler)"}},
        {400, 280, {"choice: command Accept from BUTTON_YES"}},
        // No dialog is shown any more: what lies behind takes the click.
        {100, 60, {"behind: the notice again"}},
    };
    for (const Step& step : steps) {
        said.clear();
        click(step.x, step.y);
        EXPECT_EQ(said, step.said) << step.x << "," << step.y;
    }
    EXPECT_TRUE(choice->isRemoved());
}

TEST_F(DialogsExampleTest, APainterLooksItsImagesUpOncePerSection)
{
    click(400, 269);
    Dialog* choice = shown("choice");
    ASSERT_TRUE(choice);
    auto painter = std::dynamic_pointer_cast<DialogPainter>(choice->getPainter());
    ASSERT_TRUE(painter);
    ASSERT_TRUE(painter->getImage(DialogPainter::kTopLeft));
    EXPECT_EQ(painter->getImage(DialogPainter::kTopLeft)->getWidth(), 24);
    // New names alone keep the frames; with a section they are looked up, and no frame is left
    // over from the longer list.
    painter->setProperties(eval("{images = {'stone-tl'}}"));
    EXPECT_EQ(painter->getImage(DialogPainter::kTopLeft)->getWidth(), 24);
    // The width changes from 24 to 18 only now that a section comes with the names. The list has
    // one entry, so the top image ends up empty.
    painter->setProperties(eval("{section = 'dialogs', images = {'stone-tl'}}"));
    EXPECT_EQ(painter->getImage(DialogPainter::kTopLeft)->getWidth(), 18);
    EXPECT_FALSE(painter->getImage(DialogPainter::kTop));
}

TEST_F(DialogsExampleTest, ShowTakesTheBackgroundNamedInLuaOrInXml)
{
    SmartPtr<GameNode> made =
        app->getObjectFactory()->createFromTable(eval("{class = 'Dialog', background = 'button-blue'}"));
    auto* dialog = dynamic_cast<Dialog*>(made.get());
    ASSERT_TRUE(dialog);
    dialog->show();
    EXPECT_FLOAT_EQ(dialog->getWidth(), 160.0f);
    // A name that is no image leaves the image as it is.
    dialog->set(eval("{background = 'no such image'}"));
    dialog->show();
    EXPECT_FLOAT_EQ(dialog->getWidth(), 160.0f);

    PropertyStore store;
    ASSERT_TRUE(store.parse("<R><Dialog id='d' background='wood-c' section='dialogs'/></R>"));
    SmartPtr<GameNode> fromXml = app->getObjectFactory()->createFromNode(store.getNode("d").get());
    auto* xml = dynamic_cast<Dialog*>(fromXml.get());
    ASSERT_TRUE(xml);
    // Loading from XML does not fetch the image; the name is looked up when the dialog is shown,
    // which also gives it the image's width.
    EXPECT_FALSE(xml->getImageRef());
    xml->show();
    ASSERT_TRUE(xml->getImageRef());
    EXPECT_FLOAT_EQ(xml->getWidth(), 40.0f);
}
