// Frame time of 200 sprites, each running the same repeating sequence: a move, a fade with a
// scale, a block of a turn beside a hop, and the way back. Once the sequences are built from
// Lua animation descriptions through the sprites' Lua faces (rebuilt by a call step at their
// end), once natively with the makers and the animation tree's builder (rebuilt by a function
// step). A frame is the animation tick, the draw walk into the recording renderer (batching, no
// driver) and the purges; the animation work alone is shown as well. Target: the Lua frame
// within 1.2 times the native one.
#include "app/Application.h"
#include "app/FrameTasks.h"
#include "render/Image.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierRoot.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace VQ2;

namespace {

// CPU time of this thread in milliseconds: the machine may be busy with other work.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

constexpr int kSprites = 200;
constexpr int kFrames = 2000;
constexpr int kFrameMs = 16;
constexpr int kRounds = 7;
constexpr double kDegrees = 0.01745329238474369;

class BenchApplication : public Application {
public:
    BenchApplication() : Application("no-manifest.xml") {}
    using Application::createAnimTree;
    using Application::initScripting;
};

const char* const kScript = R"(
function animate(s, x1, x2)
    s:beginAnimation("bench")
    s:addSequentialAnimation(1, { x = x2, duration = 500, style = "easeInOut" })
    s:addSequentialAnimation(2, { alpha = 0.2, scale = 1.5, duration = 300 })
    s:beginSimultaneousAnimation()
    s:addSequentialAnimation(3, { rotation = 90, duration = 400 })
    s:addSequentialAnimation(4, { dy = 20, duration = 200 })
    s:endSimultaneousAnimation()
    s:addSequentialAnimation(5, { x = x1, alpha = 1, scale = 1, duration = 300 })
    s:addSequentialAnimation(6, { call = function() animate(s, x1, x2) end })
end
)";

// One description step as addSequentialAnimation attaches it: each modifier to the current step
// (or the open block), and the last one becomes the current step.
void step(AnimTree& tree, const SmartPtr<GameNode>& s, std::initializer_list<ModifierPtr> made, int duration)
{
    ModifierPtr last;
    for (const ModifierPtr& m : made)
        last = tree.addToAnimation(s, m, duration);
    tree.setCurrentStep(last);
}

std::shared_ptr<ModifierLocationLine> line(Sprite* s, float x, float y, bool relative, int duration, int style,
                                           bool writeX, bool writeY)
{
    auto m = makeModifierLocationLine(SmartPtr<GameNode>(s), x, y, duration, relative, style);
    m->setWrite(writeX, writeY);
    return m;
}

// The same sequence as the script's, made with the makers.
void animateNatively(AnimTree& tree, const std::shared_ptr<ModifierRoot>& scene, Sprite* s, float x1, float x2)
{
    const SmartPtr<GameNode> node(s);
    tree.beginSequence("bench", addModifierGroupToRoot(scene, std::string()));
    step(tree, node, {line(s, x2, s->getY(), false, 500, 1, true, false)}, 500);
    step(tree, node, {makeModifierAlpha(s, 0.2f, 300, false), makeModifierScaleXY(s, 1.5f, 1.5f, 300, false, 0)}, 300);
    tree.beginSimultaneous();
    step(tree, node, {makeModifierRotationTo(EasingPair(), s, static_cast<float>(90 * kDegrees), 400, false)}, 400);
    step(tree, node, {line(s, 0.0f, 20.0f, true, 200, 0, false, true)}, 200);
    tree.endSimultaneous(node);
    step(tree, node,
         {line(s, x1, s->getY(), false, 300, 0, true, false), makeModifierAlpha(s, 1.0f, 300, false),
          makeModifierScaleXY(s, 1.0f, 1.0f, 300, false, 0)},
         300);
    WeakPtr<GameNode> weak(s);
    std::weak_ptr<AnimTree> treeRef = std::static_pointer_cast<AnimTree>(tree.self());
    std::weak_ptr<ModifierRoot> sceneRef = scene;
    step(tree, node,
         {makeModifierFunction(node,
                               [weak, treeRef, sceneRef, x1, x2] {
                                   SmartPtr<GameNode> live = weak.lock();
                                   std::shared_ptr<AnimTree> t = treeRef.lock();
                                   if (live && t)
                                       animateNatively(*t, sceneRef.lock(), static_cast<Sprite*>(live.get()), x1, x2);
                               })},
         0);
}

struct Figures {
    double animation = 1e9; // tick and purges, ms per frame
    double frame = 1e9;     // with the draw walk
};

// Milliseconds per frame of one run with fresh sprites.
template <typename Start>
Figures runOnce(BenchApplication& app, RecordingRenderer& renderer, const std::shared_ptr<Image>& image, Start start)
{
    std::shared_ptr<AnimTree> tree = app.getAnimTree();
    auto scene = makeModifierRoot("Scene Bench");
    tree->add(scene);
    AnimTree::setCurrentSceneRootLookup([scene] { return scene; });
    SmartPtr<GameTree> root(new GameTree());
    for (int i = 0; i < kSprites; ++i) {
        auto* s = new Sprite(20.0f + i % 20 * 30.0f, 20.0f + i / 20 * 50.0f, image);
        GameNode::addChild(s, root.get());
        start(*tree, scene, s, s->getX(), s->getX() + 200.0f);
    }
    TaskRender render(root, &renderer);
    double animation = 0.0, drawing = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const double begin = cpuMilliseconds();
        tree->frameStep(kFrameMs);
        const double ticked = cpuMilliseconds();
        render.run(kFrameMs);
        const double drawn = cpuMilliseconds();
        GameNode::purgeRemovedNodes(root.get());
        purgeModifiers(tree);
        animation += ticked - begin + cpuMilliseconds() - drawn;
        drawing += drawn - ticked;
        renderer.clearRecords();
    }
    scene->setRemoved(true);
    purgeModifiers(tree);
    AnimTree::setCurrentSceneRootLookup(nullptr);
    GameNode::removeAllChildren(root.get());
    return Figures{animation / kFrames, (animation + drawing) / kFrames};
}

} // namespace

int main()
{
    if (chdir(VQ2_DATA_DIR) != 0) {
        std::printf("cannot enter %s\n", VQ2_DATA_DIR);
        return 1;
    }
    BenchApplication app;
    setApplication(&app);
    app.initScripting();
    app.createAnimTree();
    LuaState* lua = app.getLuaState();
    for (const char* script : {"engine/sprites.lua", "engine/modifiers.lua"})
        lua->doFile(script);
    lua->doString(kScript);

    const auto fromLua = [lua](AnimTree&, const std::shared_ptr<ModifierRoot>&, Sprite* s, float x1, float x2) {
        lua->getGlobals()["sprite"] = s->getLuaVar();
        lua->getGlobals()["x1"] = static_cast<double>(x1);
        lua->getGlobals()["x2"] = static_cast<double>(x2);
        lua->doString("animate(sprite, x1, x2)");
    };
    RecordingRenderer renderer;
    if (renderer.createDevice() != 0) {
        std::printf("the recording renderer did not start\n");
        return 1;
    }
    const auto image = std::make_shared<Image>(renderer.createImageData("sheet", 128, 32, true), 4, 4);
    Figures scripted, native;
    for (int round = 0; round < kRounds; ++round) {
        const Figures l = runOnce(app, renderer, image, fromLua);
        const Figures n = runOnce(app, renderer, image, animateNatively);
        scripted = Figures{std::min(scripted.animation, l.animation), std::min(scripted.frame, l.frame)};
        native = Figures{std::min(native.animation, n.animation), std::min(native.frame, n.frame)};
    }
    std::printf(
        "%d sprites, %d frames of %d ms, each sequence rebuilt every 1.5 s; best of %d runs, thread CPU time:\n",
        kSprites, kFrames, kFrameMs, kRounds);
    std::printf("                    whole frame      animation work\n");
    std::printf("  Lua descriptions  %.4f ms/frame  %.4f ms/frame\n", scripted.frame, scripted.animation);
    std::printf("  native makers     %.4f ms/frame  %.4f ms/frame\n", native.frame, native.animation);
    std::printf("  ratio             %.2f             %.2f   (target for the whole frame: 1.20 or less)\n",
                scripted.frame / native.frame, scripted.animation / native.animation);
    setApplication(nullptr);
    return 0;
}
