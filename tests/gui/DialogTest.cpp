/*
 * Exercises a whole dialog: its size against the painter's tiles, its kept background image, the
 * cover, show and hide, button commands, dragging, and setup from tables and property nodes.
 * NotingDialog writes commands and hooks into the fixture's journal, and CountingPainter counts
 * paints, which tells a kept picture from a repainted one. A component button without a callback
 * is bound to the dialog, and its click goes to the Lua handleCommand and to handleEvent().
 * Components take no input until show(), which leaves a journal entry of its own, so tests clear
 * the journal after calling it.
 */
#include "GuiTestSupport.h"

#include "core/PropertyStore.h"
#include "gui/Dialog.h"
#include "gui/DialogPainter.h"
#include "render/BatchEntry.h"
#include "render/Graphics.h"
#include "render/ImageFrame.h"
#include "render/iRenderTarget.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

using Journal = std::vector<std::string>;

// A dialog that notes its commands and hooks.
class NotingDialog : public Dialog {
public:
    explicit NotingDialog(Journal& journal) : m_Journal(journal) {}
    void handleEvent(const std::string& command, void* data) override
    {
        m_Journal.push_back("event:" + command);
        // The cast neither checks nor adjusts the pointer, so a command must be raised with
        // exactly a GameNode pointer as its data.
        lastSender = static_cast<GameNode*>(data);
    }
    void onShow() override { m_Journal.push_back("hook:show"); }
    void onHide() override { m_Journal.push_back("hook:hide"); }
    // The sender of the latest command, null until one arrives.
    GameNode* lastSender = nullptr;

private:
    // Belongs to the fixture and must outlive the dialog's last command or hook.
    Journal& m_Journal;
};

// A painter of solid border parts (corners 20 x 20, edges 30 long) that counts its paints.
class CountingPainter : public DialogPainter {
public:
    // The bound is the present size of the list, so a painter whose cells were not filled yet has
    // no images at all.
    std::shared_ptr<ImageFrame> getImage(int index) override
    {
        return index >= 0 && index < int(cells.size()) ? cells[size_t(index)] : nullptr;
    }
    bool paint(ImageFrame& target) override
    {
        // Counted before the work is done, so a paint that fails counts too.
        ++paints;
        return DialogPainter::paint(target);
    }
    std::vector<std::shared_ptr<ImageFrame>> cells;
    int paints = 0;
};

class DialogTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The registry test makes dialogs by class name and by element name, which needs this
        // entry.
        app->getObjectFactory()->registerFactory("Dialog", std::make_shared<Dialog::_Factory>(nullptr));
    }
    // A dialog of w x h at (x, y) on the game tree.
    NotingDialog* addDialog(float x, float y, float w, float h)
    {
        auto* dialog = new NotingDialog(journal);
        dialog->setName("dialog");
        dialog->setLocation(x, y);
        dialog->setWidth(w);
        dialog->setHeight(h);
        dialog->set(eval("{}"));
        GameNode::addChild(dialog, root());
        return dialog;
    }
    // A button added to the dialog's components and bound to it.
    Button* addComponent(Dialog* dialog, const std::string& name, float x, float y, int w, int h)
    {
        Button* button = addButton(name, root(), x, y, w, h);
        // The helper's button comes with a callback of its own, and binding passes over a button
        // that has one. Without clearing it the dialog would never hear of the click.
        button->m_Callback = nullptr;
        dialog->addComponent(button, true);
        return button;
    }
    std::shared_ptr<CountingPainter> bordersPainter()
    {
        auto painter = std::make_shared<CountingPainter>();
        auto part = [this](int w, int h) {
            images.push_back(makeOpaqueImage(1, w, h));
            return images.back()->getFirstFrame();
        };
        // Row by row from the top left: corner, edge, corner; edge, empty centre, edge; corner,
        // edge, corner. Sizes that fit are 40 plus a multiple of 30, in both directions.
        painter->cells = {part(20, 20), part(30, 20), part(20, 20), part(20, 30), nullptr,
                          part(20, 30), part(20, 20), part(30, 20), part(20, 20)};
        return painter;
    }
    // The buttons are those held at that moment, so a release is made with the default of 0.
    static std::shared_ptr<MouseMessageData> at(float x, float y, int buttons = 0)
    {
        return std::make_shared<MouseMessageData>(x, y, buttons);
    }

    Journal journal;
    std::vector<std::shared_ptr<Image>> images;
};

} // namespace

TEST_F(DialogTest, APainterEnlargesToWholeTilesWhileTheAskedSizeIsKept)
{
    struct Case {
        bool autoEnlarge;
        float asked, width;
    };
    // Of 110, the corners take 40 and the other 70 need three tiles, giving 130. 100 is 40 + 2 x
    // 30 and fits as it is. With enlarging off, 110 stays.
    const Case cases[] = {{true, 110.0f, 130.0f}, {true, 100.0f, 100.0f}, {false, 110.0f, 110.0f}};
    for (const Case& c : cases) {
        SmartPtr<Dialog> dialog(new Dialog());
        dialog->setPainter(bordersPainter());
        dialog->setAutoEnlarge(c.autoEnlarge);
        dialog->setWidth(c.asked);
        EXPECT_FLOAT_EQ(dialog->getWidth(), c.width) << c.asked;
        // The asked size is kept apart from the enlarged one, so a later fitting can start from
        // 110 and not from the 130 already rounded up.
        EXPECT_FLOAT_EQ(dialog->getMinWidth(), c.asked);
    }
    // Taking a painter, or the same size again, resizes nothing.
    SmartPtr<Dialog> dialog(new Dialog());
    dialog->setWidth(110.0f);
    dialog->setHeight(50.0f);
    dialog->setPainter(bordersPainter());
    dialog->setWidth(110.0f);
    EXPECT_FLOAT_EQ(dialog->getWidth(), 110.0f);
    // 51 is a change from 50, so now the painter has its say: 11 pixels beyond the corners take
    // one whole tile, 40 + 30 = 70. The width keeps its 110 because asking for the same value
    // again is no change.
    dialog->setHeight(51.0f);
    EXPECT_FLOAT_EQ(dialog->getHeight(), 70.0f);
    EXPECT_FLOAT_EQ(dialog->getMinHeight(), 51.0f);
}

TEST_F(DialogTest, TheBackgroundIsRepaintedOnlyWhenItsSizeOrPainterChanged)
{
    auto painter = bordersPainter();
    SmartPtr<Dialog> first(new Dialog()), second(new Dialog());
    // Enlarging has to be off for the exact sizes here: with it on, the later width of 150 would
    // grow to 40 + 4 x 30 = 160.
    first->setAutoEnlarge(false);
    first->setAutoSize(false);
    // A size with a fraction gets an image of whole pixels, made and painted once.
    first->setWidth(131.5f);
    first->setHeight(70.25f);
    first->setPainter(painter);
    // Repeated calls show that sizes are compared in whole pixels. If 131.5 were held against the
    // image's 131, they would never match and each call would paint again.
    for (int i = 0; i < 3; ++i)
        first->updatePaintedBackground();
    ASSERT_TRUE(first->getImageRef());
    // Holding on to the old image keeps it alive, so a new one cannot turn up at the same address
    // and spoil the comparison further down.
    const std::shared_ptr<Image> image = first->getImageRef();
    EXPECT_EQ(image->getFirstFrame()->getWidth(), 131);
    EXPECT_EQ(image->getFirstFrame()->getHeight(), 70);
    EXPECT_EQ(painter->paints, 1);
    EXPECT_FALSE(painter->needsPainting());

    // A second dialog taking the painter leaves the first one's picture alone.
    second->setWidth(80.0f);
    second->setHeight(60.0f);
    second->setPainter(painter);
    second->updatePaintedBackground();
    first->updatePaintedBackground();
    // One paint more, for the second dialog's own image. The first one's size and painter setup
    // have not changed, so its call adds nothing.
    EXPECT_EQ(painter->paints, 2);

    // A new size: a new image, painted once.
    first->setWidth(150.0f);
    first->updatePaintedBackground();
    first->updatePaintedBackground();
    EXPECT_NE(first->getImageRef(), image);
    EXPECT_EQ(first->getImageRef()->getFirstFrame()->getWidth(), 150);
    EXPECT_EQ(painter->paints, 3);

    // A new section is a new picture for every dialog that uses the painter.
    painter->setSection("other");
    first->updatePaintedBackground();
    second->updatePaintedBackground();
    first->updatePaintedBackground();
    EXPECT_EQ(painter->paints, 5);
}

TEST_F(DialogTest, SoftwarePaintingDecidesTheKindOfBackgroundImage)
{
    for (bool software : {true, false}) {
        SmartPtr<Dialog> dialog(new Dialog());
        dialog->setUseSoftwarePainting(software);
        dialog->setWidth(40.0f);
        dialog->setHeight(30.0f);
        auto painter = bordersPainter();
        dialog->setPainter(painter);
        dialog->updatePaintedBackground();
        ASSERT_TRUE(dialog->getImageRef());
        const std::shared_ptr<ImageFrame> frame = dialog->getImageRef()->getFirstFrame();
        ASSERT_TRUE(frame);
        // The cast tells the two kinds apart: with software painting the image data must not be a
        // render target, without it it must be one. Either way the painter ends up having painted
        // once.
        EXPECT_EQ(std::dynamic_pointer_cast<iRenderTarget>(frame->imageData) != nullptr, !software);
        EXPECT_EQ(painter->paints, 1);
        EXPECT_FALSE(painter->needsPainting());
    }
}

TEST_F(DialogTest, TheCoverDarkensTheWholeWindowByTheDialogsAlpha)
{
    struct Case {
        float coverAlpha, dialogAlpha;
        int drawnAlpha; // -1: no cover drawn
    };
    // The two alphas are multiplied: 0.5 x 0.5 x 255 = 63.75, drawn as 64. A cover with no alpha
    // is not drawn at all.
    const Case cases[] = {{0.0f, 1.0f, -1}, {0.5f, 0.5f, 64}, {1.0f, 1.0f, 255}};
    for (const Case& c : cases) {
        SmartPtr<Dialog> dialog(new Dialog());
        // The dialog is moved away from the origin and given no size, so a cover drawn in its own
        // coordinates or to its own size would miss what is checked below.
        dialog->setLocation(300.0f, 200.0f);
        dialog->setCoverColor(Color(c.coverAlpha, 0.0f, 0.0f, 0.0f));
        dialog->setAlpha(c.dialogAlpha);
        renderer->clearRecords();
        Graphics graphics(renderer, RecordingTarget::create(renderer, 800, 600));
        ASSERT_TRUE(graphics.begin());
        dialog->draw(graphics);
        graphics.end();
        int covers = 0;
        for (const RecordingRenderer::Draw& draw : renderer->draws) {
            // A cover is recognised as triangles without a texture; this dialog has no painter
            // that could add others.
            if (draw.kind != kBatchTriangles || draw.texture || draw.vertices.empty())
                continue;
            ++covers;
            float maxX = 0.0f, maxY = 0.0f;
            for (const Vertex& v : draw.vertices) {
                maxX = std::max(maxX, v.x);
                maxY = std::max(maxY, v.y);
                EXPECT_EQ(int(v.color >> 24), c.drawnAlpha);
            }
            // One pixel of slack below 800 x 600, as vertices need not lie exactly on the pixel
            // grid.
            EXPECT_GE(maxX, 799.0f);
            EXPECT_GE(maxY, 599.0f);
        }
        EXPECT_EQ(covers, c.drawnAlpha < 0 ? 0 : 1) << c.coverAlpha;
    }
}

TEST_F(DialogTest, ShowCentresGivesInputAndCallsLuaBeforeTheHook)
{
    NotingDialog* dialog = addDialog(0, 0, 301, 201);
    dialog->setAutoCenter(true);
    // A Lua table, separate from the C++ journal of the same name: Lua handlers write to this one,
    // hooks to the other.
    setGlobal("journal", lua->newTable());
    // Returns a handler that notes its event together with the name of the object it was called
    // on, which shows that the dialog is passed as self.
    run("function noteIt(event) return function(self) table.insert(journal, event .. ':' .. self:getName()) end end");
    dialog->set(eval("{onShow = noteIt('lua:show'), onHide = function() error('broken') end}"));
    EXPECT_FALSE(dialog->childrenInputActive);
    dialog->show();
    // In a window of 800 x 600 the centred place is (800 - 301) / 2 = 249.5 across and (600 - 201)
    // / 2 = 199.5 down; the fractions are dropped so that the dialog sits on whole pixels.
    EXPECT_FLOAT_EQ(dialog->getX(), 249.0f);
    EXPECT_FLOAT_EQ(dialog->getY(), 199.0f);
    EXPECT_TRUE(dialog->childrenInputActive);
    EXPECT_EQ(eval("journal[1]").toString(), "lua:show:dialog");
    EXPECT_EQ(journal, (Journal{"hook:show"}));
    // A failing Lua handler does not stop the hook; neither step changes visibility.
    dialog->hide();
    EXPECT_FALSE(dialog->childrenInputActive);
    EXPECT_EQ(journal, (Journal{"hook:show", "hook:hide"}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogTest, ANewDialogTakesThePressesAndItsButtonsWaitForShow)
{
    addButton("below", root(), 0, 0, 200, 200);
    NotingDialog* dialog = addDialog(100, 100, 300, 200);
    Button* ok = addComponent(dialog, "BUTTON_OK", 20, 20, 100, 40);
    EXPECT_EQ(ok->getParent(), dialog->getComponents());
    EXPECT_EQ(dialog->getComponents()->getParent(), dialog);

    // This point lies on ok, which covers 120 to 220 by 120 to 160 in the window, and also on the
    // button below. An entry in clicks would mean that the press fell through the dialog, one in
    // the journal that ok answered too early.
    click(130, 130); // on the button
    // Only the button below lies here, and it stays silent too: the dialog keeps presses from what
    // is behind it even outside its own area, and already before show().
    click(50, 50);   // beneath, outside the dialog
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(journal.empty());

    dialog->show();
    journal.clear();
    click(130, 130);
    EXPECT_EQ(journal, (Journal{"event:BUTTON_OK"}));
    EXPECT_EQ(dialog->lastSender, ok);
}

TEST_F(DialogTest, ACommandReachesLuaFirstAndHandleEventAlways)
{
    NotingDialog* dialog = addDialog(0, 0, 400, 300);
    addComponent(dialog, "BUTTON_OK", 10, 10, 100, 40);
    // A command set on a button replaces its name as what the dialog is told; BUTTON_OK above has
    // none and reports its name.
    addComponent(dialog, "BUTTON_MONOCLE", 10, 100, 100, 40)->setCommand("CloseMonocle");
    addComponent(dialog, "BUTTON_OWN", 10, 200, 100, 40)
        ->set(eval("{onClick = function() table.insert(journal, 'own click') end}"));
    setGlobal("journal", lua->newTable());
    dialog->getLuaVar()["handleCommand"] =
        eval("function(self, command, sender) table.insert(journal, command .. ' from ' .. sender:getName()) end");
    dialog->show();
    journal.clear();

    // The three points hit the second, the first and the third button in turn, so the entries must
    // follow the clicks and not the order of adding.
    click(20, 120);
    click(20, 20);
    click(20, 220);
    EXPECT_EQ(eval("journal[1]").toString(), "CloseMonocle from BUTTON_MONOCLE");
    EXPECT_EQ(eval("journal[2]").toString(), "BUTTON_OK from BUTTON_OK");
    EXPECT_EQ(eval("journal[3]").toString(), "own click");
    // The third click is missing here, as an onClick of the button's own in Lua takes the place of
    // the command to the dialog.
    EXPECT_EQ(journal, (Journal{"event:CloseMonocle", "event:BUTTON_OK"}));

    // An error in the Lua handler does not keep handleEvent from running.
    dialog->getLuaVar()["handleCommand"] = eval("function() error('broken') end");
    click(20, 20);
    EXPECT_EQ(journal.back(), "event:BUTTON_OK");
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(DialogTest, BindingLeavesButtonsThatAlreadyHaveACallback)
{
    NotingDialog* dialog = addDialog(0, 0, 400, 300);
    auto* group = new GameNode("group");
    Button* mine = addButton("mine", group, 0, 0, 50, 50);
    // This button is a child of another button, so binding has to go down the whole subtree and
    // not stop at the first button it meets.
    Button* inner = addButton("inner", mine, 0, 0, 10, 10);
    Button* theirs = addButton("theirs", group, 100, 0, 50, 50);
    std::vector<std::string> elsewhere;
    theirs->m_Callback = [&elsewhere](BaseObject*, BaseObject*) { elsewhere.push_back("theirs"); };
    mine->m_Callback = nullptr;
    inner->m_Callback = nullptr;
    dialog->addComponent(group, true);
    dialog->show();
    journal.clear();
    click(120, 20);
    // (30, 30) is on mine but outside the 10 x 10 inner button, while (5, 5) is on both and goes
    // to inner, the child.
    click(30, 30);
    click(5, 5);
    EXPECT_EQ(elsewhere, (std::vector<std::string>{"theirs"}));
    EXPECT_EQ(journal, (Journal{"event:mine", "event:inner"}));
    // The call returns the button found by name, even one that already has a callback. A name
    // without a button gives null, as the next line shows.
    EXPECT_EQ(dialog->bindButton("theirs", nullptr, nullptr), theirs);
    EXPECT_EQ(dialog->setButtonCallback("nothing", nullptr), nullptr);
}

TEST_F(DialogTest, DraggingStartsBeyondThreeAndAHalfPixelsAndFollowsThePointer)
{
    NotingDialog* dialog = addDialog(100, 100, 200, 100);
    dialog->setMovable(true);
    dialog->show();
    journal.clear();
    // A press that moves exactly the square root of 18 away is no drag.
    EXPECT_TRUE(dialog->onMouseDown(at(150, 150, MOUSE_LEFT)));
    // Both directions count together: 3 and 3 give 9 + 9 = 18, still a press, while 3 and 4 below
    // give 9 + 16 = 25 and start the drag.
    EXPECT_FALSE(dialog->onMouseMove(at(153, 153, MOUSE_LEFT)));
    // The states seen here are 0 for idle, 1 for a press that may still become a drag, and 2 for a
    // drag. Only state 2 shuts off the children's input, so a plain press leaves the buttons
    // working.
    EXPECT_EQ(dialog->getDragState(), 1);
    EXPECT_TRUE(dialog->onMouseUp(at(153, 153)));
    EXPECT_TRUE(dialog->childrenInputActive);
    EXPECT_FLOAT_EQ(dialog->getX(), 100.0f);

    EXPECT_TRUE(dialog->onMouseDown(at(150, 150, MOUSE_LEFT)));
    dialog->onMouseMove(at(153, 154, MOUSE_LEFT));
    EXPECT_EQ(dialog->getDragState(), 2);
    EXPECT_FALSE(dialog->childrenInputActive);
    // The dialog moves by the full distance from the press, 100 + 3, and not just by the part
    // beyond the threshold, so the pointer stays on the point it took hold of.
    EXPECT_FLOAT_EQ(dialog->getX(), 103.0f);
    EXPECT_FLOAT_EQ(dialog->getY(), 104.0f);
    // It may leave the window; the release is consumed wherever it happens.
    dialog->onMouseMove(at(-500, 150, MOUSE_LEFT));
    // The press was 50 pixels in from the left edge, and that grip is kept: -500 - 50 = -550.
    EXPECT_FLOAT_EQ(dialog->getX(), -550.0f);
    EXPECT_TRUE(dialog->onMouseUp(at(-500, 150)));
    EXPECT_TRUE(dialog->childrenInputActive);
    EXPECT_EQ(dialog->getDragState(), 0);

    // Outside presses are not taken, nor is a release after one; a fixed dialog takes its presses.
    EXPECT_FALSE(dialog->onMouseDown(at(0, 0, MOUSE_LEFT)));
    // This point is inside the dialog, which now starts at (-550, 100), but the press before it
    // was not taken, so the release is not the dialog's either.
    EXPECT_FALSE(dialog->onMouseUp(at(-500, 120)));
    dialog->setMovable(false);
    EXPECT_TRUE(dialog->onMouseDown(at(-500, 120, MOUSE_LEFT)));
    EXPECT_EQ(dialog->getDragState(), 0);
}

TEST_F(DialogTest, ADragThroughTheWindowMovesTheDialogAndNotItsButtons)
{
    NotingDialog* dialog = addDialog(100, 100, 300, 200);
    addComponent(dialog, "BUTTON_OK", 20, 20, 100, 40);
    dialog->setMovable(true);
    dialog->show();
    journal.clear();
    // (250, 250) is on the dialog but clear of the button, so the press can start a drag. The
    // pointer then moves by 30 and 20, and the dialog with it.
    press(250, 250);
    move(280, 270, MOUSE_LEFT);
    release(280, 270);
    EXPECT_FLOAT_EQ(dialog->getX(), 130.0f);
    EXPECT_FLOAT_EQ(dialog->getY(), 120.0f);
    // The button moved with it and still clicks.
    click(160, 150);
    // The button now covers 150 to 250 by 140 to 180, as its place is relative to the dialog. The
    // single entry also shows that the drag itself raised no command.
    EXPECT_EQ(journal, (Journal{"event:BUTTON_OK"}));
}

TEST_F(DialogTest, MadeByTheRegistryFromTablesAndPropertyNodes)
{
    ObjectFactory* registry = app->getObjectFactory();
    auto shared = bordersPainter();
    // The pointer loses its type on the way through Lua, so it is first turned into an Interface
    // pointer, the type it is to be read back as. With several base classes the address of the
    // derived object could be a different one.
    lua->getGlobals()["sharedPainter"] = static_cast<const void*>(static_cast<Interface*>(shared.get()));
    SmartPtr<GameNode> made = registry->createFromTable(
        eval("{class = 'Dialog', autoCenter = true, autoEnlarge = true, software = false, minWidth = 110,"
             " coverColor = {a = 0.5}, painter = sharedPainter, background = 'back',"
             " components = {{class = 'Button', name = 'b1'}, {name = 'plain'}}}"));
    auto* dialog = dynamic_cast<Dialog*>(made.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getPainter(), shared);
    EXPECT_FLOAT_EQ(dialog->getWidth(), 130.0f);
    EXPECT_TRUE(dialog->isAutoCenter());
    EXPECT_FALSE(dialog->useSoftwarePainting());
    // Channels missing from the table count as 1, so an alpha of 0.5 alone gives half-transparent
    // white.
    EXPECT_EQ(dialog->getCoverColor().packed, 0x80FFFFFFu);
    EXPECT_EQ(dialog->getLuaVar().getField("__background").toString(), "back");
    ASSERT_TRUE(dialog->findChild("b1", true));
    // An entry without a class still becomes a child; only the one with class Button can be bound
    // to the dialog.
    EXPECT_TRUE(dialog->findChild("plain", true));
    auto* b1 = dynamic_cast<Button*>(dialog->findChild("b1", true));
    ASSERT_TRUE(b1);
    EXPECT_EQ(b1->getTarget(), dialog);

    // The Lua face: properties, the two names of the painting mode, the components.
    setGlobal("d", dialog->getLuaVar());
    run("d.autoEnlarge = false; d.movable = true; d.useSoftwarePainting = true");
    EXPECT_FALSE(eval("d.autoEnlarge").toBoolean());
    EXPECT_TRUE(eval("d.movable").toBoolean());
    EXPECT_TRUE(eval("d.softwarePainting").toBoolean());
    EXPECT_EQ(eval("d.minWidth").toNumber(), 110.0);
    run("d:addComponent(d.components:getChild('b1'))");
    // Adding a component that is already there moves it to the end, so b1 goes behind plain and
    // plain is now the first.
    EXPECT_EQ(dialog->getComponents()->getFirstChild()->getName(), "plain");
    // With bind, a button without a callback answers to the dialog.
    SmartPtr<Button> later(new Button());
    setGlobal("later", later->getLuaVar());
    run("d:addComponent(later, true)");
    EXPECT_EQ(later->getParent(), dialog->getComponents());
    EXPECT_EQ(later->getTarget(), dialog);

    // A table painter is made by its class; an object that is no painter leaves none.
    dialog->set(eval("{painter = {class = 'DialogPainter', section = 's'}}"));
    ASSERT_TRUE(std::dynamic_pointer_cast<DialogPainter>(dialog->getPainter()));
    EXPECT_NE(dialog->getPainter(), shared);
    dialog->set(eval("{painter = d}"));
    EXPECT_FALSE(dialog->getPainter());
    // A later set without a background clears it.
    EXPECT_TRUE(dialog->getLuaVar().getField("__background").isNil());

    PropertyStore store;
    ASSERT_TRUE(store.parse("<R><Dialog id='x' width='100' height='40' movable='true' autocenter='true'"
                            " minwidth='110' minheight='41'>"
                            "<DialogPainter id='painter'/>"
                            "<Vector id='components'><Button name='c1'/><Button name='c2'/></Vector>"
                            "</Dialog>"
                            "<Dialog id='y' width='90' height='30' painterid='MISSING' minwidth='300'/></R>"));
    SmartPtr<GameNode> fromXml = registry->createFromNode(store.getNode("x").get());
    auto* xml = dynamic_cast<Dialog*>(fromXml.get());
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->isMovable());
    EXPECT_TRUE(xml->isAutoCenter());
    EXPECT_TRUE(std::dynamic_pointer_cast<DialogPainter>(xml->getPainter()));
    EXPECT_FLOAT_EQ(xml->getMinWidth(), 110.0f);
    // The minimum of 41 wins over the height of 40. The painter has no images, so no rounding to
    // tiles comes on top.
    EXPECT_FLOAT_EQ(xml->getHeight(), 41.0f);
    EXPECT_EQ(xml->getSetupNode(), store.getNode("x"));
    ASSERT_TRUE(xml->findChild("c2", true));
    EXPECT_EQ(dynamic_cast<Button*>(xml->findChild("c2", true))->getTarget(), xml);

    SmartPtr<GameNode> missing = registry->createFromNode(store.getNode("y").get());
    auto* noPainter = dynamic_cast<Dialog*>(missing.get());
    ASSERT_TRUE(noPainter);
    // The painter id leads to no node, so the dialog goes without one. In this setup
    // minwidth='300' has no effect either: both the width and the minimum stay at 90.
    EXPECT_FALSE(noPainter->getPainter());
    EXPECT_FLOAT_EQ(noPainter->getMinWidth(), 90.0f);
    EXPECT_FLOAT_EQ(noPainter->getWidth(), 90.0f);
}

TEST_F(DialogTest, WritesOnlyWhatDiffersAndResetsToTheResetDefaults)
{
    SmartPtr<Dialog> dialog(new Dialog());
    LuaVar written = lua->newTable();
    dialog->writeProperties(written);
    // A dialog just made has these at their defaults, so none of the keys may appear in the table.
    for (const char* key : {"autoCenter", "autoEnlarge", "software", "coverColor"})
        EXPECT_TRUE(written.getField(key).isNil()) << key;

    // Each value is the opposite of its default, so it has to be written out for the copy, which
    // starts from the defaults, to end up the same.
    dialog->set(eval("{autoCenter = true, autoEnlarge = false, software = false, coverColor = {a = 0.5, r = 0,"
                     " g = 0, b = 0}}"));
    dialog->setMovable(true);
    written = lua->newTable();
    dialog->writeProperties(written);
    SmartPtr<Dialog> copy(new Dialog());
    copy->set(written);
    EXPECT_TRUE(copy->isAutoCenter());
    EXPECT_FALSE(copy->isAutoEnlarge());
    EXPECT_FALSE(copy->useSoftwarePainting());
    EXPECT_EQ(copy->getCoverColor().packed, 0x80000000u);

    // Given only so that reset() has a painter to drop.
    dialog->setPainter(bordersPainter());
    dialog->reset();
    EXPECT_TRUE(dialog->selfInputActive);
    // Reset does not lead back to the state of a new dialog: the children's input is on here,
    // while the dialogs from addDialog() start with it off and wait for show().
    EXPECT_TRUE(dialog->childrenInputActive);
    EXPECT_FALSE(dialog->modal);
    EXPECT_FALSE(dialog->isMovable());
    EXPECT_TRUE(dialog->isAutoEnlarge());
    EXPECT_TRUE(dialog->useSoftwarePainting());
    EXPECT_FALSE(dialog->getPainter());
    // Without an asked size the minimum is -1, which keeps it apart from a width of 0.
    EXPECT_FLOAT_EQ(dialog->getMinWidth(), -1.0f);
    EXPECT_EQ(dialog->getCoverColor().packed, 0u);
    // The components node outlives the reset and stays attached, so components can be added again
    // afterwards.
    EXPECT_EQ(dialog->getComponents()->getParent(), dialog.get());
}
