/*
 * Tests the text form of particle effects. Most tests parse a small description and look at the
 * shapes, emitters and layers that come out; one also writes them as a binary file and reads that
 * back with the engine's reader. Frame pictures are checked by decoding them and by drawing each
 * kind directly. Faults are compared by their whole message, line number included.
 */
#include "EffectDescription.h"
#include "ProceduralImage.h"
#include "PyroWriter.h"

#include "render/particles/PyroProfile.h"
#include "render/particles/PyroReader.h"
#include "resources/particles/EmbeddedImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace PyroParticles;

namespace {

// A failed parse is reported but does not stop the caller, which gets whatever was filled in.
// Callers therefore assert sizes or use at() before they reach into the lists.
PyroFileData parse(const std::string& text)
{
    PyroFileData data;
    std::string error;
    EXPECT_TRUE(PyroWriter::parseEffectDescription(text, data, error)) << error;
    return data;
}

// The counterpart of parse: a text that is accepted by mistake fails the test and shows the text.
std::string parseError(const std::string& text)
{
    PyroFileData data;
    std::string error;
    EXPECT_FALSE(PyroWriter::parseEffectDescription(text, data, error)) << text;
    return error;
}

// The tests below take their expected numbers from this text, so a change here must be carried
// over to them.
const char* const kEffects = R"(
# Two shapes and two emitters.
shape spark
  frame spark 16 ffcc00
  frame disc 8 80ffffff
  animation 12 cycles 3 pingpong
shape puff
  frame smoke 32

emitter burst
  duration 0.1
  direction 270
  spread 360
  areaWidth 20
  areaHeight 0:10 1:30 smooth
  flag ellipse
  layer sparks
    useShape spark
    blend additive
    burst 60
    life 0.8
    lifeVariation 0.2
    sizeOverLife 0:1 1:0.25
    color 0:ffff0000 1:0000ff00 repeat 2
    flag alignToMotion
  layer dust
    useShape puff
    blend multiply
    rate 5
    flag hidden
emitter glow
  layer
    color 40ffffff
)";

} // namespace

TEST(EffectDescriptionTest, CurvesFlagsAndShapesFollowTheProfile)
{
    const PyroFileData data = parse(kEffects);
    // Asserted, not expected: the lines below index both shapes.
    ASSERT_EQ(data.shapes.size(), 2u);
    const Shape& spark = data.shapes[0];
    EXPECT_EQ(spark.name, "spark");
    EXPECT_EQ(spark.frames.size(), 2u);
    EXPECT_EQ(spark.rate, 12.0f);
    EXPECT_EQ(spark.cycles, 3u);
    EXPECT_TRUE(spark.pingPong);
    EXPECT_FALSE(spark.reverse);
    EXPECT_NE(spark.id, data.shapes[1].id);

    ASSERT_EQ(data.emitters.size(), 2u);
    const Emitter& burst = data.emitters[0];
    EXPECT_EQ(burst.name, "burst");
    EXPECT_EQ(profile::emitterValue(burst, profile::kDuration, 0), 0.1f);
    // A value given without a time holds throughout, so the spread is still 360 at time 5.
    EXPECT_EQ(profile::emitterValue(burst, profile::kSpread, 5), 360.0f);
    // The text does not set this curve, so the value comes from the profile's default.
    EXPECT_EQ(profile::emitterValue(burst, profile::kRateFactor, 0), 1.0f) << "default";
    // Halfway between 0:10 and 1:30 lies 20, the same as on a straight line, so the smooth flag
    // needs its own check.
    EXPECT_FLOAT_EQ(profile::emitterValue(burst, profile::kAreaHeight, 0.5f), 20.0f);
    // The profile numbers its curves from 1, the array starts at 0.
    EXPECT_TRUE(burst.curves[profile::kAreaHeight - 1].smooth);
    EXPECT_TRUE(burst.flag(profile::kAreaEllipse));
    EXPECT_FALSE(burst.flag(profile::kFollowEmitter));

    ASSERT_EQ(burst.layers.size(), 2u);
    const Layer& sparks = burst.layers[0];
    EXPECT_EQ(sparks.name, "sparks");
    // useShape is resolved to the index of the shape in the list: spark is 0, puff is 1.
    EXPECT_EQ(sparks.shape, 0);
    EXPECT_EQ(profile::layerBlend(sparks), profile::kBlendAdditive);
    // The blend's name ends up as a kind and a factor in the layer: additive is kind 4 with factor
    // 1, multiply is kind 1, and normal has factor 5.
    EXPECT_EQ(sparks.blendKind(), 4);
    EXPECT_EQ(sparks.blendFactor(), 1);
    EXPECT_EQ(profile::layerValue(sparks, profile::kBurst, 0), 60.0f);
    EXPECT_EQ(profile::layerValue(sparks, profile::kLifeVariation, 0), 0.2f);
    // From 1 to 0.25, half the way: 1 - 0.75 / 2 = 0.625.
    EXPECT_FLOAT_EQ(profile::layerValue(sparks, profile::kSizeOverLife, 0.5f), 0.625f);
    EXPECT_EQ(profile::layerValue(sparks, profile::kSize, 0), 32.0f) << "default";
    EXPECT_EQ(sparks.color.repeat, 2u);
    // The text ffff0000 puts alpha first and then red; the parsed value has red first and alpha
    // last.
    EXPECT_EQ(sparks.color.valueAt(0), (ColorValue{1, 0, 0, 1}));
    EXPECT_TRUE(sparks.flag(profile::kAlignToMotion));
    EXPECT_FALSE(sparks.flag(profile::kLayerHidden));

    const Layer& dust = burst.layers[1];
    EXPECT_EQ(dust.shape, 1);
    EXPECT_EQ(profile::layerBlend(dust), profile::kBlendMultiply);
    EXPECT_EQ(dust.blendKind(), 1);
    EXPECT_TRUE(dust.flag(profile::kLayerHidden));

    // This layer has neither a name nor a shape in the text, and both may be left out.
    const Layer& glow = data.emitters[1].layers.at(0);
    EXPECT_FALSE(glow.hasShape);
    EXPECT_EQ(profile::layerBlend(glow), profile::kBlendNormal);
    EXPECT_EQ(glow.blendFactor(), 5);
    // A single colour without a time holds at each moment; its alpha is the first byte, 0x40,
    // scaled to 0..1.
    EXPECT_FLOAT_EQ(glow.color.valueAt(0.7f)[3], 0x40 / 255.0f);

    // What the writer makes, the engine reads back unchanged.
    const std::vector<uint8_t> bytes = PyroWriter::writePyroFile(data);
    EXPECT_TRUE(readPyroData(bytes.data(), bytes.size(), "") == data);
}

// Gives each name alone with one key and then looks at all the curves, so a name that fills the
// wrong curve, or a second one, is caught. The numbers are written out here instead of taken from
// the profile's constants, so that renumbering a constant cannot pass unnoticed.
TEST(EffectDescriptionTest, EveryProfileNameReachesItsCurve)
{
    const std::pair<const char*, int> emitterCurves[] = {
        {"duration", 1},  {"rateFactor", 2}, {"sizeFactor", 3}, {"speedFactor", 4}, {"lifeFactor", 5},
        {"direction", 6}, {"spread", 7},     {"areaWidth", 8},  {"areaHeight", 9},
    };
    const std::pair<const char*, int> layerCurves[] = {
        {"rate", 1},           {"burst", 2},          {"life", 3},
        {"lifeVariation", 4},  {"speed", 5},          {"speedVariation", 6},
        {"size", 7},           {"sizeVariation", 8},  {"spin", 9},
        {"spinVariation", 10}, {"angle", 11},         {"angleVariation", 12},
        {"sizeOverLife", 13},  {"speedOverLife", 14}, {"spinOverLife", 15},
        {"gravity", 16},       {"wind", 17},          {"opacityOverLife", 18},
    };
    for (const auto& c : emitterCurves) {
        const Emitter e = parse(std::string("emitter e\n") + c.first + " 7\n").emitters.at(0);
        // The emitter names cover curves 1 to 9 of the 19; those above must stay empty for each
        // name.
        for (int n = 1; n <= 19; ++n)
            EXPECT_EQ(e.curves[size_t(n - 1)].keys.size(), n == c.second ? 1u : 0u) << c.first << " " << n;
    }
    for (const auto& c : layerCurves) {
        const Layer l = parse(std::string("emitter e\nlayer\n") + c.first + " 7\n").emitters.at(0).layers.at(0);
        // Likewise for a layer: names for curves 1 to 18, and none that fills one of the remaining
        // 20.
        for (int n = 1; n <= 38; ++n)
            EXPECT_EQ(l.curves[size_t(n - 1)].keys.size(), n == c.second ? 1u : 0u) << c.first << " " << n;
    }
}

TEST(EffectDescriptionTest, ProceduralFramesArePngsOfTheirShape)
{
    const PyroFileData data = parse(kEffects);
    const std::vector<uint8_t>& image = data.shapes[0].frames[0].image;
    DecodedImage spark;
    ASSERT_TRUE(decodeEmbeddedImage(image.data(), image.size(), spark));
    EXPECT_EQ(spark.width, 16);
    EXPECT_EQ(spark.height, 16);
    // Row 8, column 8 of a picture 16 wide. Decoded pixels have alpha in the top byte and red in
    // the lowest, so ffcc00 reads as FF, 00, CC, FF.
    EXPECT_EQ(spark.pixels[8 * 16 + 8], 0xFF00CCFFu) << "the centre is solid ffcc00";
    EXPECT_EQ(spark.pixels[0] >> 24, 0u) << "the corner is clear";

    for (const char* kind : {"disc", "ring", "star", "spark", "square", "smoke"}) {
        const std::vector<uint32_t> pixels = PyroWriter::makeFramePixels(kind, 24, 0x80FFFFFF);
        ASSERT_EQ(pixels.size(), 24u * 24u) << kind;
        uint32_t most = 0;
        for (uint32_t p : pixels)
            most = std::max(most, p >> 24);
        // The strongest alpha in the picture must come near the colour's 0x80 without passing it:
        // above 0x40, or the shape would be hardly visible.
        EXPECT_GT(most, 0x40u) << kind;
        EXPECT_LE(most, 0x80u) << kind << ": the colour's alpha bounds the shape's";
        EXPECT_EQ(pixels, PyroWriter::makeFramePixels(kind, 24, 0x80FFFFFF)) << kind << " is drawn the same every time";
    }
    // An unknown kind and a size past the limit of 1022 give an empty picture and no exception.
    EXPECT_TRUE(PyroWriter::makeFramePixels("cloud", 8, 0).empty());
    EXPECT_TRUE(PyroWriter::makeFramePixels("disc", 1023, 0).empty());
}

TEST(EffectDescriptionTest, FaultsNameTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"rate 5", "line 1: 'rate' outside a shape or emitter"},
        {"emitter e\n\n  layer\n  rate fast", "line 4: 'fast' is not a number"},
        {"emitter e\nlayer\nsize 1:4 0:2", "line 3: key times must not go back"},
        {"emitter e\nlayer\nsize 0:4 9", "line 3: '9' is not a time:value key"},
        {"emitter e\nlayer\nsize", "line 3: 'size' needs a value"},
        {"emitter e\nlayer\nuseShape ghost", "line 3: unknown shape 'ghost'"},
        {"emitter e\nlayer\nblend screen", "line 3: unknown blend 'screen' (normal, additive or multiply)"},
        {"emitter e\nlayer\ncolor 0:red", "line 3: 'red' is not a colour (RRGGBB or AARRGGBB)"},
        {"emitter e\nlayer\nflag shiny", "line 3: unknown layer flag 'shiny'"},
        {"emitter e\nflag shiny", "line 2: unknown emitter flag 'shiny'"},
        {"emitter e\nemitter e", "line 2: emitter 'e' is already defined"},
        {"emitter e f", "line 1: 'emitter' takes one name"},
        {"emitter e\nframe disc 8", "line 2: 'frame' is not an emitter line"},
        {"shape s\nframe cloud 8", "line 2: unknown frame kind 'cloud'"},
        {"shape s\nframe disc 2000", "line 2: '2000' is not a frame size (1 to 1022)"},
        {"shape s\nanimation 5 backwards", "line 2: 'backwards' is not an animation option"},
        {"shape s\nshape s", "line 2: shape 's' is already defined"},
        {"shape s\nrate 4", "line 2: 'rate' is not a shape line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseError(c.text), c.error) << c.text;
    // Comments and blank lines count as lines.
    EXPECT_EQ(parseError("# effects\n\nemitter e # the one\nbogus 1"), "line 4: 'bogus' is not an emitter line");
}

TEST(EffectDescriptionTest, TheProfilePagesExampleIsAValidDescription)
{
    const std::string page = VQ2Test::readFileText(std::string(VQ2_SOURCE_DIR) + "/docs/particle-profile.md");
    // The example must be the page's first block with a bare opening fence. A block with a
    // language name before it would have its closing fence found here instead.
    const size_t start = page.find("```\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = page.find("```", start + 4);
    ASSERT_NE(end, std::string::npos);
    // Skips the four characters of the opening fence with its line break, and stops before the
    // closing fence.
    const PyroFileData data = parse(page.substr(start + 4, end - start - 4));
    ASSERT_EQ(data.emitters.size(), 2u);
    EXPECT_EQ(data.emitters[0].name, "burst");
    EXPECT_EQ(data.emitters[1].layers.at(0).shape, 0);
}
