/*
 * Opens the "widgets" example for each test and drives its settings dialog with simulated clicks,
 * drags and wheel turns at screen positions taken from the nodes' bounds. The results are read
 * from two places: the messages collected in said, and the state of the nodes themselves. Since
 * said grows with every message, the tests clear it before an action whose messages they compare.
 * The last test also renders a frame into the recording renderer to check which list rows get
 * drawn.
 */
#include "ExampleFixture.h"

#include "app/FrameTasks.h"
#include "gui/Label.h"
#include "gui/ScrollPanel.h"
#include "gui/Slider.h"
#include "gui/Switch.h"
#include "render/Image.h"
#include "render/ImageFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The widgets example's settings dialog; what it says is collected.
class WidgetsExampleTest : public ExampleFixture {
public:
    void SetUp() override
    {
        ExampleFixture::SetUp();
        openDialogsExample("widgets");
        settings = shown("settings");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use settings
        // and list without checking them again.
        ASSERT_TRUE(settings);
        list = dynamic_cast<ScrollPanel*>(settings->findChild("list", true));
        ASSERT_TRUE(list);
    }
    // Finds a node of the dialog by name and type. A missing node and one of another type both
    // give null, and the failure recorded here doesn't stop the test, so a caller that
    // dereferences the result has to assert it first.
    template <typename T> T* component(const std::string& name)
    {
        auto* node = dynamic_cast<T*>(settings->findChild(name, true));
        EXPECT_TRUE(node) << name;
        return node;
    }
    // The middle of the node on the screen.
    static PointF centre(GameNode* node)
    {
        const BoxF box = GameNode::getScreenBounds(node, false);
        return PointF((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    }
    void clickOn(GameNode* node)
    {
        const PointF at = centre(node);
        click(at.x, at.y);
    }

    Dialog* settings = nullptr;
    ScrollPanel* list = nullptr;
};

} // namespace

TEST_F(WidgetsExampleTest, TheRadioSwitchesPickOneDifficultyAndTheMusicToggles)
{
    auto* easy = component<Switch>("EASY");
    auto* normal = component<Switch>("NORMAL");
    auto* hard = component<Switch>("HARD");
    ASSERT_TRUE(easy && normal && hard);
    EXPECT_TRUE(normal->isChecked());
    EXPECT_EQ(normal->getFrame(), 4) << "the first checked frame";
    // Opening the dialog has reported the volume once, and the preselected difficulty has reported
    // nothing.
    EXPECT_EQ(said, (std::vector<std::string>{"volume 70 %"}));

    struct Step {
        const char* name;
        std::vector<std::string> said;
    };
    const Step steps[] = {
        {"EASY", {"difficulty EASY"}},
        {"EASY", {}}, // checked already: it stays so
        {"HARD", {"difficulty HARD"}},
        {"MUSIC", {"music off"}},
        {"BUTTON_OK", {"settings: HARD, music off, volume 70 %"}},
    };
    // The steps build on each other: the closing summary says HARD and music off because of the
    // clicks before it, while the volume is still the initial 70 %.
    for (const Step& step : steps) {
        said.clear();
        clickOn(component<GameNode>(step.name));
        EXPECT_EQ(said, step.said) << step.name;
    }
    EXPECT_FALSE(easy->isChecked() || normal->isChecked());
    EXPECT_TRUE(settings->isRemoved());
}

TEST_F(WidgetsExampleTest, TheVolumeFollowsItsThumbAndArrows)
{
    auto* volume = component<Slider>("VOLUME");
    ASSERT_TRUE(volume && volume->getIncreaseButton() && volume->getDecreaseButton());
    said.clear();
    clickOn(volume->getIncreaseButton());
    EXPECT_EQ(said, (std::vector<std::string>{"volume 80 %"}));
    auto* label = component<Label>("volume label");
    EXPECT_STREQ(label->getText().c_str(), "Volume 80 %");

    // Dragged by its thumb to the left end and beyond: whole percentages only, down to 0.
    said.clear();
    // Taken once before the press, so both moves are measured from where the thumb started and not
    // from where the drag has brought it.
    const PointF thumb = centre(volume->getButton());
    press(thumb.x, thumb.y);
    move(thumb.x - 50, thumb.y + 30, MOUSE_LEFT);
    move(thumb.x - 400, thumb.y, MOUSE_LEFT);
    release(thumb.x - 400, thumb.y);
    // One message for each move; the release adds none.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said.back(), "volume 0 %");
    said.clear();
    clickOn(volume->getDecreaseButton());
    EXPECT_TRUE(said.empty()) << "at the start already";
}

TEST_F(WidgetsExampleTest, TheListScrollsByTheWheelOverItAndByItsBarAndShowsOnlyItsWindow)
{
    Slider* bar = list->getScrollbarVertical();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->getIncreaseButton()) << "a scrollbar of a table has no arrows";
    Sprite* area = list->getScrollArea();
    // Fifty rows of 28 in a window 336 high: 1064 to scroll.
    EXPECT_FLOAT_EQ(area->getHeight(), 1400.0f);
    const PointF over = centre(list);
    for (int i = 0; i < 3; ++i)
        wheel(-1, over.x, over.y);
    // Each notch moves the bar by 0.1, so three give 0.3, and the area is shifted up by 0.3 * 1064
    // = 319.2.
    EXPECT_NEAR(bar->getValue(), 0.3f, 1e-5f);
    EXPECT_NEAR(area->getY(), -319.2f, 1e-3f);
    // Beside the list, over the dialog: nothing scrolls.
    wheel(-1, over.x - 200, over.y);
    EXPECT_NEAR(bar->getValue(), 0.3f, 1e-5f);
    for (int i = 0; i < 5; ++i)
        wheel(1, over.x, over.y);
    // Five notches up from 0.3 would pass the top; the value stops at 0.
    EXPECT_FLOAT_EQ(area->getY(), 0.0f);

    // The thumb dragged to the bottom shows the last twelve rows, and only they are drawn.
    const PointF thumb = centre(bar->getButton());
    press(thumb.x, thumb.y);
    move(thumb.x, thumb.y + 600, MOUSE_LEFT);
    release(thumb.x, thumb.y + 600);
    EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(area->getY(), -1064.0f);
    // Drops the draws recorded so far, so that the loop below counts those of a single frame.
    renderer->clearRecords();
    TaskRender(app->getGameTree(), renderer).run(16);
    const std::shared_ptr<ImageData> rows =
        app->getResourceManager()->getImage("row", "widgets")->getFirstFrame()->imageData;
    const BoxF window = GameNode::getScreenBounds(list, false);
    int rowQuads = 0;
    for (const RecordingRenderer::Draw& draw : renderer->draws) {
        // Rows are recognised by sharing the image data of the "row" image; draws with other
        // textures are skipped.
        if (draw.texture != rows)
            continue;
        for (const Vertex& v : draw.vertices) {
            EXPECT_GE(v.y + 0.5f, window.minY);
            EXPECT_LE(v.y + 0.5f, window.maxY);
        }
        // A quad is two triangles, six indices, so a draw that batches several rows still counts
        // each of them.
        rowQuads += static_cast<int>(draw.indices.size()) / 6;
    }
    // 336 / 28 = 12 rows fit the window; the other 38 lie above it at this position.
    EXPECT_EQ(rowQuads, 12);
}
