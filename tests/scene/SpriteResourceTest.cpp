/*
 * Builds sprites the way a program does, from an XML node or a Lua table through the application's
 * object factory, and checks them against images loaded from real files. The fixture starts
 * scripting first, then the renderer factories, then the resource manager, and the tests read
 * results back through C++ getters or through Lua calls on the same object. Several tests publish
 * a sprite as the Lua global s, which the teardown clears while the Lua state still exists. Tests
 * that capture script reports install a sink and take it out again at their end.
 */
#include "app/Application.h"
#include "app/EngineFactories.h"
#include "core/PropertyStore.h"
#include "core/PropertyTree.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/BasicProperties.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "scene/ModifierFrame.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace VQ2;

namespace {

// The using-declaration makes createBasicProperties callable from the tests, so that only those
// that need the text table create it.
class SpriteApplication : public Application {
public:
    SpriteApplication() : Application("no-manifest.xml") {}
    using Application::createBasicProperties;
};

// Binary mode keeps the PNG bytes free of newline translation. A file that cannot be opened gives
// an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An application with the engine scripts, the class registry, a resource manager on the
// recording renderer, and the sprites example's sheets in a temporary data folder:
// coin.png (256 x 64, four frames, transparent around each coin) and star-mask.png (64 x 64).
class SpriteResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine scripts are loaded with the data folder as working directory, so this comes
        // before initScripting.
        ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/data"), 0);
        app.reset(new SpriteApplication());
        setApplication(app.get());
        app->initScripting();
        lua = app->getLuaState();
        ASSERT_TRUE(lua->getGlobal("getClass").isFunction()) << "engine/core.lua did not load";
        ASSERT_EQ(renderer.createDevice(), 0);
        registerRendererFactories(*app->getObjectFactory(), &renderer);
        // The macro is a string literal, joined to the path by the compiler.
        const std::string images = VQ2_SOURCE_DIR "/examples/sprites/data/images/";
        dir.write("coin.png", readFile(images + "coin.png"));
        dir.write("star-mask.png", readFile(images + "star-mask.png"));
        // The sheet is 256 pixels wide. Four columns give frames of 256 / 4 = 64, while "wide"
        // asks for 200 + 100 = 300 and so runs past the edge. "masked" pairs the 256 x 64 sheet
        // with a 64 x 64 mask.
        dir.write("res.xml", "<R><Vector id='Sections'><Section name='s'>"
                             "<Image id='coin' file='coin.png' columncount='4' padding='true'/>"
                             "<Image id='wide' file='coin.png' x='200' width='100'/>"
                             "<Image id='masked' file='coin.png' mask='star-mask.png'/>"
                             "</Section></Vector></R>");
        // From here on relative names such as res.xml resolve in the temporary folder, so the move
        // must come before the resource file is added and loaded.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        app->createResourceManager();
        ResourceManager* manager = app->getResourceManager();
        ASSERT_NE(manager, nullptr);
        manager->addResourceFile("res.xml");
        manager->loadResourceFiles();
    }
    void TearDown() override
    {
        // A sprite still held by the global is let go before the application is destroyed. The lua
        // pointer comes from app and must not be used after the reset.
        lua->doString("s = nil");
        app.reset();
        setApplication(nullptr);
    }
    // Wraps the attributes in a one-sprite document, finds the node by its id and hands it to the
    // factory. The result is null if the factory gives nothing or an object that is no Sprite.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    SmartPtr<Sprite> fromXml(const std::string& attributes)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<R><Sprite id='s' " + attributes + "/></R>"));
        SmartPtr<GameNode> node = app->getObjectFactory()->createFromNode(store.getNode("s").get());
        return SmartPtr<Sprite>(dynamic_cast<Sprite*>(node.get()));
    }
    // The fields become the body of a table constructor: "x = 1" is run as "return {x = 1}".
    // Without a class field the factory is still expected to give an object that casts to Sprite.
    SmartPtr<Sprite> fromLua(const std::string& fields)
    {
        SmartPtr<GameNode> node = app->getObjectFactory()->createFromTable(lua->doString("return {" + fields + "}"));
        return SmartPtr<Sprite>(dynamic_cast<Sprite*>(node.get()));
    }

    // Members are destroyed in reverse order, so this guard goes after the temporary folder.
    VQ2Test::CurrentDirGuard dirGuard;
    VQ2Test::TempDir dir;
    // The factories keep to this renderer by pointer; declared before app, it outlives it.
    RecordingRenderer renderer;
    std::unique_ptr<SpriteApplication> app;
    LuaState* lua = nullptr;
};

} // namespace

TEST_F(SpriteResourceTest, PropertyFileSpriteShowsTheSheetFramesAndAnimates)
{
    SmartPtr<Sprite> s = fromXml("x='100' y='50' image='coin' section='s' anchorpoint='center' frametime='50'");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->getImageRef());
    EXPECT_EQ(s->getFrameCount(), 4);
    EXPECT_FLOAT_EQ(s->getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(s->getHeight(), 64.0f);
    // The centre anchor lies 64 / 2 = 32 into the frame, so the left edge is 100 - 32 = 68.
    EXPECT_FLOAT_EQ(s->getLeft(), 68.0f);
    ASSERT_TRUE(s->getFrameAnimation());
    // At 50 ms a frame, 120 ms hold two whole steps, which lead from frame 0 to frame 2.
    s->getFrameAnimation()->tick(120);
    EXPECT_EQ(s->getFrame(), 2);
    EXPECT_EQ(s->getImageFrame(), s->getImageRef()->getFrame(2));
}

TEST_F(SpriteResourceTest, OnlyOpaquePixelsOfTheFrameAnswerWithAMask)
{
    SmartPtr<Sprite> s = fromXml("x='0' y='0' image='coin' section='s'");
    ASSERT_TRUE(s && s->getImageFrame());
    EXPECT_TRUE(s->isInside(2.0f, 2.0f)) << "the shape alone takes the whole frame";
    // The mask is cut from the frame shown at this moment. It does not come from the sheet as a
    // whole, which is why a new one is built after the frame changes below.
    s->setHitMask(std::make_shared<Mask>(*s->getImageFrame(), Mask::kAlphaMask, 0.5f));
    EXPECT_TRUE(s->isInside(32.0f, 32.0f));
    EXPECT_FALSE(s->isInside(2.0f, 2.0f)) << "a transparent corner";
    EXPECT_FALSE(s->isInside(70.0f, 32.0f)) << "outside the frame";

    // Frame 2 is a narrow coin: the middle is opaque, a point 15 pixels aside is not.
    s->setFrame(2);
    s->setHitMask(std::make_shared<Mask>(*s->getImageFrame(), Mask::kAlphaMask, 0.5f));
    EXPECT_TRUE(s->isInside(32.0f, 32.0f));
    EXPECT_FALSE(s->isInside(47.0f, 32.0f));
}

TEST_F(SpriteResourceTest, RectanglesAndMasksOutsideTheFileGiveNoImage)
{
    // Both definitions fail to give an image, yet the sprite itself is made. It has no width, so
    // not even its own position (5, 5) counts as inside.
    for (const char* name : {"wide", "masked"}) {
        SmartPtr<Sprite> s = fromXml(std::string("x='5' y='5' image='") + name + "' section='s'");
        ASSERT_TRUE(s) << name;
        EXPECT_FALSE(s->getImageRef()) << name;
        EXPECT_FLOAT_EQ(s->getWidth(), 0.0f) << name;
        EXPECT_FALSE(s->isInside(5.0f, 5.0f)) << name;
    }
}

TEST_F(SpriteResourceTest, LuaTablesAndTheLuaClass)
{
    // The text table must exist and hold the key before the sprite is built, because the tooltip
    // is looked up by that key.
    app->createBasicProperties();
    app->getBasicProperties()->setString("tip", "A tip");
    SmartPtr<Sprite> s = fromLua("class = 'Sprite', image = 'coin:s', x = 10, currentFrame = 2.7, rotation = 90,"
                                 " command = 'go', tooltip = 'tip', frameTime = 30");
    ASSERT_TRUE(s);
    // The fraction is cut off, not rounded: 2.7 gives frame 2.
    EXPECT_EQ(s->getFrame(), 2);
    // Lua tables give the rotation in degrees and the C++ getter returns radians, so 90 becomes pi
    // / 2.
    EXPECT_NEAR(s->getRotation(), 1.5707963f, 1e-5f);
    // A frame number no int can hold is clamped, not truncated into a negative index.
    EXPECT_EQ(fromLua("image = 'coin:s', currentFrame = 1e20")->getFrame(), 2147483647);
    // The lowest int is written as a difference because 2147483648 alone does not fit an int.
    EXPECT_EQ(fromLua("image = 'coin:s', currentFrame = -1e20")->getFrame(), -2147483647 - 1);
    EXPECT_EQ(s->getCommand(), "go");
    EXPECT_EQ(s->getTooltip(), "A tip");
    ASSERT_TRUE(s->getFrameAnimation());

    // An image by name needs a section; with "section" it is found.
    EXPECT_FALSE(fromLua("image = 'coin'")->getImageRef());
    EXPECT_TRUE(fromLua("image = 'coin', section = 's'")->getImageRef());

    // Makes the sprite a Lua global: the compiled chunk lies on the raw Lua stack, moves into the
    // variable, and is called with the sprite as the argument that "..." stands for.
    LuaVar chunk(lua);
    luaL_loadstring(lua->rawState(), "s = ...");
    chunk.popFromStack();
    chunk.callWith(static_cast<LuaObject*>(s.get()));
    EXPECT_EQ(lua->doString("return s:getWidth()").toNumber(), 64.0);
    EXPECT_EQ(lua->doString("return s:getFrameCount()").toNumber(), 4.0);
    EXPECT_EQ(lua->doString("return s.width").toNumber(), 64.0) << "properties reach the getters";
    // The three calls run in order, so the frame goes to 3 and then back to 0.
    lua->doString("s:setAnchor('center') s:setFrame(3) s:showFirstFrame()");
    EXPECT_FLOAT_EQ(s->getAnchor().x, 32.0f);
    EXPECT_EQ(s->getFrame(), 0);
    EXPECT_NEAR(lua->doString("return s:getRotation()").toNumber(), 90.0, 1e-3);
    // Adaptor cases: a non-zero number is no skew, a table is; a one-element scale sets x only.
    lua->doString("s:setSkew(0.5)");
    EXPECT_FLOAT_EQ(s->getSkewX(), 0.0f);
    // The last call passes a string, which must leave the scale set just before it at 3 and 1.
    lua->doString("s:setSkew({0.5, 0}) s:setScale({3}) s:setScale('big')");
    EXPECT_FLOAT_EQ(s->getSkewX(), 0.5f);
    EXPECT_FLOAT_EQ(s->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
    EXPECT_TRUE(lua->doString("return next(s:getColor()) == nil").toBoolean()) << "opaque white is an empty table";
    lua->doString("s:setClipRect({1, 2, 30, 40})");
    ASSERT_TRUE(s->getClipShape());
    // Unlike a value of a wrong type, nil does remove the image, and the automatic size falls to 0
    // with it.
    lua->doString("s:setImage(nil)");
    EXPECT_FALSE(s->getImageRef());
    EXPECT_FLOAT_EQ(s->getWidth(), 0.0f);

    // Written back, the table names the image and the frame.
    LuaVar out(lua);
    out.setNewTable();
    s->setFrame(1);
    s->writeProperties(out);
    EXPECT_EQ(out.getField("currentFrame").toNumber(), 1.0);
    EXPECT_EQ(out.getField("command").toString(), "go");
}

TEST_F(SpriteResourceTest, TooltipsAreKeysOfTheTextTable)
{
    app->createBasicProperties();
    app->getBasicProperties()->setString("TIP_COIN", "A coin");
    // Both loaders must treat the tooltip as a key, so each check is made once from Lua and once
    // from XML.
    EXPECT_EQ(fromLua("tooltip = 'TIP_COIN'")->getTooltip(), "A coin");
    EXPECT_EQ(fromXml("tooltip='TIP_COIN'")->getTooltip(), "A coin");
    // An unknown key finds the empty text: no tooltip, and never the key itself.
    EXPECT_FALSE(fromLua("tooltip = 'TIP_NONE'")->hasTooltip());
    EXPECT_FALSE(fromXml("tooltip='TIP_NONE'")->hasTooltip());
}

TEST_F(SpriteResourceTest, ValuesThatAreNoImageObjectOrNameLeaveTheImage)
{
    SmartPtr<Sprite> s = fromLua("image = 'coin:s'");
    ASSERT_TRUE(s->getImageRef());
    // nil is not among the values because a Lua table cannot hold it: { image = nil } is the same
    // as an empty table.
    for (const char* value : {"5", "true", "false", "{}", "{ 1, 2 }"}) {
        s->set(lua->doString(std::string("return { image = ") + value + " }"));
        EXPECT_TRUE(s->getImageRef()) << value;
        EXPECT_FLOAT_EQ(s->getWidth(), 64.0f) << value;
        EXPECT_FLOAT_EQ(s->getHeight(), 64.0f) << value;
    }
    // An image object still assigns, as a table of the Lua class or as the bare object.
    SmartPtr<Sprite> plain = fromLua("x = 1");
    lua->getGlobals()["coin"] = s->getLuaVar();
    // Reading coin.image yields the image object itself, so both sprites must end up sharing one
    // image and not two equal ones.
    plain->set(lua->doString("return { image = coin.image }"));
    EXPECT_EQ(plain->getImageRef(), s->getImageRef());
}

TEST_F(SpriteResourceTest, ImagesFramesAndTooltipsThroughTheLuaClass)
{
    std::vector<std::string> reports;
    // The sink holds a reference to the local vector and is set through a static call, so it must
    // be removed before the vector goes out of scope.
    LuaState::setReportSink([&reports](const std::string& text) { reports.push_back(text); });
    SmartPtr<Sprite> s = fromLua("class = 'Sprite'");
    SmartPtr<Sprite> other = fromLua("class = 'Sprite', image = 'coin:s', currentFrame = 2");
    lua->getGlobals()["s"] = s->getLuaVar();
    lua->getGlobals()["other"] = other->getLuaVar();

    lua->doString("s.image = 'coin:s'");
    EXPECT_EQ(s->getImageRef(), other->getImageRef()) << "name and section";
    // Without this the next check would pass on the image left by the assignment above, even if
    // the bare name were not found.
    s->assignImage(nullptr);
    lua->doString("s:setImage('coin')");
    EXPECT_EQ(s->getImageRef(), other->getImageRef()) << "a bare name is found in any section";
    // The two reads must give the same userdata. Lua compares light userdata by address, so
    // equality here means one and the same image.
    EXPECT_TRUE(lua->doString("return s.image == other:getImage() and type(s.image) == 'userdata'").toBoolean());
    // Emptied before the call, so that a report found afterwards can only come from it. The ASSERT
    // that follows also guards back(), which is undefined on an empty vector.
    reports.clear();
    lua->doString("s.image = 5");
    EXPECT_EQ(s->getImageRef(), other->getImageRef()) << "kept";
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("Parameter 2 is wrong. Missing image."), std::string::npos) << reports.back();

    // Frames travel as light userdata too.
    lua->doString("s.imageFrame = other.imageFrame");
    EXPECT_EQ(s->getImageFrame(), other->getImageRef()->getFrame(2));
    EXPECT_TRUE(lua->doString("return s:getImageFrame() == other:getImageFrame()").toBoolean());
    // Both are userdata, so the setter has to tell an image from a frame. The wrong kind clears
    // the frame set above.
    lua->doString("s:setImageFrame(s.image)");
    EXPECT_FALSE(s->getImageFrame()) << "an image is no frame";
    reports.clear();
    lua->doString("s:setImageFrame('x')");
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("Missing image frame."), std::string::npos) << reports.back();
    // A frame is assigned first so that the nil has something to clear.
    lua->doString("s.imageFrame = other.imageFrame s.imageFrame = nil");
    EXPECT_FALSE(s->getImageFrame());
    EXPECT_TRUE(lua->doString("return s.imageFrame == nil").toBoolean());

    // Tooltips from the text table, by key.
    app->createBasicProperties();
    app->getBasicProperties()->setString("TIP_COIN", "A coin");
    lua->doString("s:setTooltipById('TIP_COIN')");
    EXPECT_EQ(s->getTooltip(), "A coin");
    lua->doString("s:setTooltipById('TIP_NONE')");
    EXPECT_EQ(s->getTooltip(), "A coin") << "an unknown key changes nothing";
    reports.clear();
    // The dot instead of the colon passes the key in the place of self, which must give the
    // general report and not the one about a missing self.
    lua->doString("s.setTooltipById('TIP_COIN')");
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("Wrong parameter(s)."), std::string::npos) << "code 0";
    EXPECT_EQ(reports.back().find("'self' was not provided"), std::string::npos);

    // The teardown clears only s, so this second global is released here.
    lua->doString("other = nil");
    LuaState::setReportSink(nullptr);
}

TEST_F(SpriteResourceTest, EveryPublishedEntryCalledWithoutItsObjectChangesNothing)
{
    std::vector<std::string> reports;
    LuaState::setReportSink([&reports](const std::string& text) { reports.push_back(text); });
    // The position and alpha are values to compare at the end: no call without an object may have
    // reached this sprite.
    SmartPtr<Sprite> s = fromLua("class = 'Sprite', x = 3, alpha = 0.5");
    lua->getGlobals()["s"] = s->getLuaVar();
    // The animation entries do not need their object (and, without an animation tree, do
    // nothing); a plain node's tooltip getter reads nothing.
    const std::set<std::string> quiet = {"beginAnimation", "beginSimultaneousAnimation", "endSimultaneousAnimation",
                                         "addSequentialAnimation"};
    int checked = 0;
    for (const char* className : {"GameNode", "Sprite"}) {
        // Collects the names of the class table's functions, leaving out those that start with two
        // underscores. Sorting gives a fixed order, as pairs promises none.
        const LuaVar names = lua->doString(std::string("local t = {} for k, v in pairs(getClass('") + className +
                                           "')) do if type(v) == 'function' and k:sub(1, 2) ~= '__' then"
                                           " t[#t + 1] = k end end table.sort(t) return t");
        for (int i = 1; i <= names.length(); ++i) {
            const std::string name = names.get(i).toString();
            SCOPED_TRACE(std::string(className) + "." + name);
            reports.clear();
            // The outer parentheses keep only the first result of pcall, the success flag, and
            // drop the error text or return values.
            const LuaVar ok = lua->doString(std::string("return (pcall(getClass('") + className + "')." + name + "))");
            EXPECT_TRUE(ok.toBoolean()) << "no Lua error";
            if (!quiet.count(name) && !(std::string(className) == "GameNode" && name == "getTooltip")) {
                EXPECT_FALSE(reports.empty()) << "the call is reported";
            }
            ++checked;
        }
    }
    // Guards against a loop that passes because the class tables listed few or no functions.
    EXPECT_GT(checked, 80);
    EXPECT_TRUE(lua->doString("local S = getClass('Sprite') return S.getScale() == nil and S.getSkew() == nil"
                              " and S.getColor() == nil and S.getAnchor() == nil and S.getRotation() == 0")
                    .toBoolean())
        << "table getters give nil, the rotation 0";
    EXPECT_FLOAT_EQ(s->getX(), 3.0f);
    EXPECT_FLOAT_EQ(s->getAlpha(), 0.5f);
    LuaState::setReportSink(nullptr);
}
