#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

// Attributes of a thing placed somewhere, as a sprite hands them to the context.
class Placed : public GraphicsSettings {
public:
    float getX() const override { return 40.0f; }
    float getY() const override { return 8.0f; }
};

class GraphicsSettingsDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        g = renderer.getWindowGraphics();
        frame = renderer.createImage("frame", 4, 4, false)->getFirstFrame();
    }
    // Top-left and bottom-right corners of the drawn quad, without the half-pixel shift.
    std::pair<PointF, PointF> corners(size_t draw)
    {
        const auto& v = renderer.draws.at(draw).vertices;
        return {PointF(v[0].x + 0.5f, v[0].y + 0.5f), PointF(v[2].x + 0.5f, v[2].y + 0.5f)};
    }
    RecordingRenderer renderer;
    std::shared_ptr<Graphics> g;
    std::shared_ptr<ImageFrame> frame;
};

} // namespace

TEST_F(GraphicsSettingsDraw, PositionScaleAndAnchorPlaceTheQuad)
{
    g->begin();
    g->reset();
    g->setImageFrame(frame);
    g->setOwnQuad(RectangleF(0, 0, 4, 4));
    g->setPosition(10.0f, 20.0f);
    g->setScaleUniform(2.0f);
    g->drawImage();
    // Moving the context rebuilds its transform.
    g->setPosition(30.0f, 20.0f);
    g->setAnchorKind(AnchorPoint::kCenter); // scales about the centre, which sits on the position
    g->setBlendMode(kBlendAdditive);        // a separate draw
    g->drawImage();
    g->end();
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(corners(0).first, PointF(10.0f, 20.0f));
    EXPECT_EQ(corners(0).second, PointF(18.0f, 28.0f));
    EXPECT_EQ(corners(1).first, PointF(26.0f, 16.0f));
    EXPECT_EQ(corners(1).second, PointF(34.0f, 24.0f));
}

TEST_F(GraphicsSettingsDraw, CopyTakesTheSourcePositionUnderTheParentTransform)
{
    Placed source;
    source.setImageFrame(frame);
    g->begin();
    g->pushTranslation(100.0f, 0.0f);
    g->copyFrom(source);
    EXPECT_EQ(g->getX(), 40.0f);
    g->setOwnQuad(RectangleF(0, 0, 4, 4));
    g->drawImage();
    g->popTransform();
    g->end();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(corners(0).first, PointF(140.0f, 8.0f));
    g->reset();
    EXPECT_EQ(g->getX(), 0.0f);
    EXPECT_FALSE(g->hasTransform());
}
