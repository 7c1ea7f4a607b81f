/*
 * Checks how a slider turns its value into a thumb position, and how mouse, arrow and Lua input
 * turn into a value. Sliders are made from XML or a Lua table, and their reports, native or from
 * Lua, gather in notes in the order they come. As setValue reports as well, tests clear notes
 * before the stage they want to look at. Pointer positions are screen coordinates while holder and
 * track positions are the slider's own, so a slider at (100, 100) puts 100 between the two.
 */
#include "GuiTestSupport.h"

#include "gui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A horizontal slider 200 x 20 at (100, 100) with a 20 x 20 thumb centred on its holder: the
// track runs from (10, 10) to (190, 10), that is from x 110 to 290 on the screen.
const char* const kHorizontal = "<Slider id='n' name='volume' x='100' y='100' width='200' height='20'>"
                                "<Button id='button' width='20' height='20' anchorpoint='center'/>"
                                "%ARROWS%</Slider>";
// The arrows differ in width, 16 and 14, so a layout or total that mixed them up would give other
// numbers.
const char* const kArrows = "<Button id='incbutton' width='16' height='12'/>"
                            "<Button id='decbutton' width='14' height='12'/>";

// Builds the sliders and reads back what they report. One list takes both native and Lua reports,
// so a test also sees which of the two was called.
class SliderTest : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Gives scripts the note function, through which a Lua valueChanged writes into notes.
        publishNote();
    }
    // The slider of the XML on the game tree; its native callback notes the value it reports.
    Slider* addSlider(const std::string& xml)
    {
        SmartPtr<GameNode> made = fromXml(xml);
        auto* slider = dynamic_cast<Slider*>(made.get());
        EXPECT_TRUE(slider) << xml;
        // A failed EXPECT does not stop the function, and gtest's ASSERT macros cannot be used in
        // one that returns a value, so the null case needs its own way out before the slider is
        // used.
        if (!slider)
            return nullptr;
        GameNode::addChild(slider, root());
        // Set only after the XML has been read, so values applied while the slider is being built
        // leave no note.
        slider->m_Callback = [this](BaseObject*, BaseObject* sender) {
            notes.push_back("native " + formatValue(static_cast<Slider*>(sender)->getValue()));
        };
        return slider;
    }
    Slider* addHorizontal(bool arrows = false)
    {
        std::string xml = kHorizontal;
        // 8 is the length of the placeholder. It is replaced by an empty text when no arrows are
        // wanted, so that it never reaches the XML reader.
        xml.replace(xml.find("%ARROWS%"), 8, arrows ? kArrows : "");
        return addSlider(xml);
    }
    static std::string formatValue(float value)
    {
        char text[32];
        // Three significant digits hide float rounding, so a value computed as 0.6999999 is still
        // noted as 0.7.
        std::snprintf(text, sizeof text, "%.3g", static_cast<double>(value));
        return text;
    }
    // A message for calling a handler directly, which lets a test check the handler's return
    // value. The default of no buttons suits a release.
    static std::shared_ptr<MouseMessageData> at(float x, float y, int buttons = 0)
    {
        return std::make_shared<MouseMessageData>(x, y, buttons);
    }
    static PointF holderAt(Slider& slider)
    {
        return PointF(slider.getThumbHolder()->getX(), slider.getThumbHolder()->getY());
    }
};

} // namespace

// The place is the track's start plus the value's share of the range times the track's 180: for
// the range 1 to 0 at 0.25 the share is (0.25 - 1) / (0 - 1) = 0.75, giving 10 + 135 = 145. A
// share below 0 or a NaN gives the start, but one above 1 is not cut off: 2 gives 10 + 360 = 370.
TEST_F(SliderTest, PlacesTheThumbFromTheValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float minValue, maxValue, value;
        float x;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 100},  {0, 1, 2, 370}, // beyond the range, beyond the track
        {0, 1, -0.5f, 10},                  // before the range: at its start, not mirrored to 0.5
        {1, 0, 0.25f, 145},                 // a range running downwards
        {1, 0, 1.5f, 10},   {1, 1, 1, 10},  // an empty range: at the start, never a division by zero
        {1, 1, 5, 10},      {0, 1, nan, 10},
    };
    for (const Case& c : cases) {
        // A new slider for each case, so no range or value carries over from the one before.
        Slider* slider = addHorizontal();
        slider->setMinValue(c.minValue);
        slider->setMaxValue(c.maxValue);
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(holderAt(*slider).x, c.x) << c.minValue << ".." << c.maxValue << " at " << c.value;
        EXPECT_FLOAT_EQ(holderAt(*slider).y, 10.0f);
        // NaN compares unequal even to itself, so an equality check would fail for that case.
        if (!std::isnan(c.value)) {
            EXPECT_EQ(slider->getValue(), c.value) << "the value is kept as given";
        }
    }
}

TEST_F(SliderTest, SetValueFiresOnAChangeOnlyButAlwaysPlacesTheThumb)
{
    Slider* slider = addHorizontal();
    slider->setValue(0.5f);
    slider->setValue(0.5f);
    EXPECT_EQ(notes, (std::vector<std::string>{"native 0.5"}));
    // The track and the layout flag move nothing until the value is applied again.
    slider->setMinPos(0, 0);
    // The thumb stays at 100, its place on the old track, until the same 0.5 is set again: halfway
    // along 0 to 100 is then 50, with no second note.
    slider->setMaxPos(100, 0);
    slider->setVertical(true);
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 100.0f);
    slider->setValue(0.5f);
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 50.0f);
    EXPECT_FLOAT_EQ(holderAt(*slider).y, 0.0f);
    EXPECT_EQ(notes.size(), 1u);
    // A NaN is never the value held.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Since NaN differs from itself, setting it twice counts as two changes and adds two notes.
    slider->setValue(nan);
    slider->setValue(nan);
    EXPECT_EQ(notes.size(), 3u);
}

// A drag keeps the offset between pointer and holder taken at the press, and the pointer less that
// offset is brought to the nearest track point, which gives the value.
TEST_F(SliderTest, TheGrooveMovesTheThumbAtOnceAndAHeldThumbFollowsThePointer)
{
    Slider* slider = addHorizontal();
    Button* thumb = slider->getButton();
    ASSERT_TRUE(thumb);
    EXPECT_FALSE(thumb->selfInputActive) << "the slider drives its thumb";
    EXPECT_EQ(thumb->getParent(), slider->getThumbHolder());

    // The groove, away from the thumb: it jumps to the nearest track point.
    EXPECT_TRUE(slider->onMouseDown(at(200, 118, MOUSE_LEFT)));
    EXPECT_EQ(notes, (std::vector<std::string>{"native 0.5"}));
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 100.0f);
    EXPECT_EQ(thumb->getFlags(), Button::kPressed | Button::kHover);
    // Every move while held tells the value, changed or not; the release tells nothing.
    slider->onMouseMove(at(236, 105, MOUSE_LEFT));
    slider->onMouseMove(at(236, 130, MOUSE_LEFT));
    slider->onMouseMove(at(900, 0, MOUSE_LEFT));
    EXPECT_EQ(notes, (std::vector<std::string>{"native 0.5", "native 0.7", "native 0.7", "native 1"}));
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 190.0f);
    EXPECT_FALSE(slider->onMouseUp(at(900, 0))) << "not on the slider";
    EXPECT_EQ(thumb->getFlags(), 0);
    EXPECT_EQ(notes.size(), 4u);

    // On the thumb (now at 280 to 300 on the screen): grabbed where it is, no jump.
    notes.clear();
    // Brings the thumb back to 190 to 210 on the screen, so the press at 205 lands on it. The
    // change is noted, hence the second clear.
    slider->setValue(0.5f);
    notes.clear();
    press(205, 105);
    EXPECT_EQ(notes, (std::vector<std::string>{"native 0.5"}));
    // The pointer's 205 less the holder's 100. The move to 187 then puts the holder at 187 - 105 =
    // 82, and (82 - 10) / 180 = 0.4.
    EXPECT_FLOAT_EQ(slider->getGrabOffset().x, 105.0f);
    move(187, 140, MOUSE_LEFT);
    EXPECT_EQ(notes.back(), "native 0.4");
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 82.0f);
    // The thumb now spans 172 to 192 on the screen, so the release at 187 is over it and the hover
    // stays.
    EXPECT_TRUE(slider->onMouseUp(at(187, 110))) << "on the thumb";
    EXPECT_EQ(thumb->getFlags(), Button::kHover);
    // Beyond the slider nothing is taken.
    EXPECT_FALSE(slider->onMouseDown(at(50, 110, MOUSE_LEFT)));
}

TEST_F(SliderTest, ADisabledSliderTakesNoPressButStillDropsTheThumbsState)
{
    Slider* slider = addHorizontal();
    Button* thumb = slider->getButton();
    move(112, 110);
    EXPECT_EQ(thumb->getFlags(), Button::kHover);
    slider->setEnabled(false);
    EXPECT_FALSE(thumb->isEnabled());
    move(200, 300);
    EXPECT_TRUE(thumb->hasFlag(Button::kHover)) << "moves leave the hover alone";
    EXPECT_FALSE(slider->onMouseDown(at(112, 110, MOUSE_LEFT)));
    EXPECT_FALSE(slider->onMouseDown(at(200, 110, MOUSE_LEFT)));
    // Set by hand, as a disabled slider takes no press. The release must clear both flags although
    // it returns false.
    thumb->setFlag(Button::kPressed, true);
    EXPECT_FALSE(slider->onMouseUp(at(200, 300)));
    EXPECT_FALSE(thumb->hasFlag(Button::kPressed) || thumb->hasFlag(Button::kHover));
    EXPECT_TRUE(notes.empty());
}

// With both track ends at x 50 there is no length to divide by, so wherever the pointer goes the
// value is the range's start, 2.
TEST_F(SliderTest, ATrackOfNoLengthHoldsTheStart)
{
    Slider* slider = addSlider("<Slider id='n' x='100' y='100' width='200' height='20' minvalue='2' maxvalue='4'"
                               " minx='50' miny='10' maxx='50' maxy='10'>"
                               "<Button id='button' width='20' height='20' anchorpoint='center'/></Slider>");
    EXPECT_TRUE(slider->onMouseDown(at(250, 110, MOUSE_LEFT)));
    EXPECT_EQ(slider->getValue(), 2.0f);
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 50.0f);
    slider->onMouseMove(at(10, 10, MOUSE_LEFT));
    EXPECT_EQ(slider->getValue(), 2.0f);
}

TEST_F(SliderTest, ArrowsStepATenthAndStopAtTheEnds)
{
    Slider* slider = addHorizontal(true);
    Button* increase = slider->getIncreaseButton();
    Button* decrease = slider->getDecreaseButton();
    ASSERT_TRUE(increase && decrease);
    EXPECT_EQ(increase->getParent(), slider);
    EXPECT_TRUE(increase->selfInputActive) << "arrows click themselves";
    // Arrows add only along the slider's direction: 200 + 16 + 14 = 230, while the height stays
    // 20.
    EXPECT_FLOAT_EQ(slider->getTotalWidth(), 230.0f);
    EXPECT_FLOAT_EQ(slider->getTotalHeight(), 20.0f);
    slider->layoutArrowButtons();
    // Left of the track and right of it, centred on its height.
    EXPECT_FLOAT_EQ(decrease->getLeft(), -14.0f);
    // Centred on the height: (20 - 12) / 2 = 4. The clicks below aim at these places: screen x 310
    // is 210 within the slider, on the increase arrow, and 92 is -8, on the decrease arrow.
    EXPECT_FLOAT_EQ(decrease->getTop(), 4.0f);
    EXPECT_FLOAT_EQ(increase->getLeft(), 200.0f);

    for (int i = 0; i < 12; ++i)
        click(310, 110);
    EXPECT_EQ(notes.size(), 10u) << "the steps at the end tell nothing";
    // An exact comparison: the tenth step has to end on the limit itself, or the two clicks after
    // it would be noted too.
    EXPECT_EQ(slider->getValue(), 1.0f);
    notes.clear();
    click(92, 110);
    EXPECT_EQ(notes, (std::vector<std::string>{"native 0.9"}));
    slider->setValue(0.0f);
    notes.clear();
    Slider::stepDown(slider, nullptr);
    EXPECT_TRUE(notes.empty());

    // A range running downwards steps towards its end, a step at a time.
    slider->setMinValue(1.0f);
    // A step is a tenth of the signed range, here 0.1 x (0 - 1) = -0.1, so stepUp lowers the value
    // to 0.9. The second stepDown finds the value already at the start and stays there.
    slider->setMaxValue(0.0f);
    slider->setValue(1.0f);
    Slider::stepUp(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);
    Slider::stepDown(slider, nullptr);
    Slider::stepDown(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
}

TEST_F(SliderTest, AVerticalSliderFitsItsTrackAndArrowsAlongItsHeight)
{
    Slider* slider = addSlider("<Slider id='n' width='20' height='200' vertical='true'>"
                               "<Button id='button' width='20' height='20'/>"
                               "<Button id='incbutton' width='16' height='12'/>"
                               "<Button id='decbutton' width='16' height='14'/></Slider>");
    // The fitted track keeps half a thumb free at both ends, 10 of the 200, and runs down the
    // middle of the width.
    EXPECT_EQ(slider->getMinPos(), PointF(10, 10));
    EXPECT_EQ(slider->getMaxPos(), PointF(10, 190));
    EXPECT_FLOAT_EQ(slider->getTotalHeight(), 226.0f);
    EXPECT_FLOAT_EQ(slider->getTotalWidth(), 20.0f);
    slider->layoutArrowButtons();
    EXPECT_FLOAT_EQ(slider->getDecreaseButton()->getTop(), -14.0f);
    EXPECT_FLOAT_EQ(slider->getDecreaseButton()->getLeft(), 2.0f);
    EXPECT_FLOAT_EQ(slider->getIncreaseButton()->getTop(), 200.0f);

    // A node with any track key keeps its track.
    Slider* given = addSlider("<Slider id='n' width='20' height='200' maxx='5'>"
                              "<Button id='button' width='20' height='20'/></Slider>");
    // Only maxx was given, so the other three ends keep their default of 0 instead of being
    // fitted.
    EXPECT_EQ(given->getMinPos(), PointF(0, 0));
    EXPECT_EQ(given->getMaxPos(), PointF(5, 0));
    // Without a thumb there is nothing to fit to, and the mouse is ignored.
    Slider* bare = addSlider("<Slider id='n' width='200' height='20'/>");
    EXPECT_EQ(bare->getMaxPos(), PointF(0, 0));
    // The point lies inside the slider, so it is the missing thumb that makes it refuse the press.
    EXPECT_FALSE(bare->onMouseDown(at(10, 10, MOUSE_LEFT)));
}

TEST_F(SliderTest, MadeFromATableWithItsThumbAndLuaFace)
{
    SmartPtr<GameNode> made = fromLua(
        "{class = 'Slider', width = 200, height = 20, minX = 10, minY = 10, maxX = 190, maxY = 10, maxValue = 2,"
        " value = 1, button = {class = 'Button', width = 20, height = 20}}");
    auto* slider = dynamic_cast<Slider*>(made.get());
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->getButton());
    EXPECT_FALSE(slider->getButton()->selfInputActive);
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 100.0f);
    EXPECT_FALSE(slider->getIncreaseButton()) << "a table has no arrows";

    setGlobal("s", slider->getLuaVar());
    // Track changes wait for the value to be applied again, but the new minValue places the thumb
    // at once: (1.5 - 1) / (2 - 1) = 0.5 of the track from 20 to 180 is 100. Without that it would
    // still be at 145.
    run("s.value = 1.5; s.minPos = {x = 20, y = 4}; s:setMaxPos(180, 4); s.minValue = 1");
    EXPECT_EQ(slider->getMinPos(), PointF(20, 4));
    EXPECT_EQ(slider->getMaxPos(), PointF(180, 4));
    EXPECT_FLOAT_EQ(holderAt(*slider).x, 100.0f);
    EXPECT_EQ(eval("s.value + s.maxValue + s.minPos.y + s:getMaxPos().x").toNumber(), 1.5 + 2 + 4 + 180);
    EXPECT_EQ(eval("s.totalWidth").toNumber(), 200.0);
    EXPECT_TRUE(eval("s.button == s:getButton() and s.increaseButton == nil and s.enabled").toBoolean());

    // An existing button becomes the thumb; the one it replaces leaves the tree.
    Button* old = slider->getButton();
    Button* other = addButton("other", root(), 0, 0, 10, 10);
    setGlobal("b", other->getLuaVar());
    run("s:set {button = b}");
    EXPECT_EQ(slider->getButton(), other);
    EXPECT_TRUE(old->isRemoved());
    EXPECT_EQ(other->getParent(), slider->getThumbHolder());
    // A description that makes no button leaves none.
    run("s:set {button = {class = 'Sprite'}}");
    EXPECT_FALSE(slider->getButton());
    EXPECT_TRUE(other->isRemoved());
}

TEST_F(SliderTest, ALuaValueChangedWinsOverTheNativeCallback)
{
    Slider* slider = addHorizontal();
    // The slider's parent is root too, so the script can check the target it is handed against its
    // own parent.
    slider->setTarget(root());
    setGlobal("s", slider->getLuaVar());
    run("function s:valueChanged(target) note('lua ' .. self.value .. ' ' .. tostring(target == s:getParent())) end");
    slider->setValue(0.25f);
    EXPECT_EQ(notes, (std::vector<std::string>{"lua 0.25 true"}));
}

TEST_F(SliderTest, WritesWhatDiffersAndResetsToTheDefaults)
{
    // Defaults are left out of the table, so a new slider writes none of these keys.
    SmartPtr<Slider> plain(new Slider());
    LuaVar written = lua->newTable();
    plain->writeProperties(written);
    for (const char* key : {"enabled", "vertical", "minX", "minY", "maxX", "maxY", "minValue", "maxValue", "value"})
        EXPECT_TRUE(written.getField(key).isNil()) << key;

    Slider* slider = addHorizontal(true);
    slider->setEnabled(false);
    slider->setValue(0.5f);
    written = lua->newTable();
    slider->writeProperties(written);
    EXPECT_FALSE(written.getField("enabled").toBoolean());
    // A missing key would also read as false, so this shows that the key was really written.
    EXPECT_TRUE(written.getField("enabled").isBoolean());
    EXPECT_EQ(written.getField("maxX").toNumber(), 190.0);
    EXPECT_EQ(written.getField("value").toNumber(), 0.5);
    EXPECT_TRUE(written.getField("maxValue").isNil());

    // Taken before the reset, because afterwards the getters return null and the old buttons could
    // not be checked.
    Button* thumb = slider->getButton();
    Button* increase = slider->getIncreaseButton();
    slider->reset();
    EXPECT_TRUE(thumb->isRemoved() && increase->isRemoved());
    EXPECT_FALSE(slider->getButton() || slider->getIncreaseButton() || slider->getDecreaseButton());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->getMaxValue(), 1.0f);
    EXPECT_EQ(slider->getMaxPos(), PointF(0, 0));
    EXPECT_EQ(slider->getThumbHolder()->getParent(), slider) << "the holder stays";
}
