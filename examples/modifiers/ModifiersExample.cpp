// Animates the sprites of data/properties/data.xml (blueprint "STAGE") with the engine's
// modifiers, made natively through their makers: each sprite's name says what it does.
//
//   build/examples/modifiers/modifiers-example [DATA_FOLDER]
// The data folder defaults to this example's own.

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "render/PolygonF.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierBlink.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationPolygonicPath.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierSkew.h"
#include "scene/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace VQ2;

namespace {

using Steps = std::function<std::vector<ModifierPtr>(Sprite& sprite)>;

// Runs the steps one after another under the animation tree, then starts them again; it stops
// once the sprite is gone.
void repeat(const WeakPtr<GameNode>& node, const Steps& steps)
{
    Application* application = getApplication();
    std::shared_ptr<AnimTree> tree = application ? application->getAnimTree() : std::shared_ptr<AnimTree>();
    // Keeps the sprite alive while its steps are built; between rounds the closure below holds it
    // only weakly.
    SmartPtr<GameNode> live = node.lock();
    auto* sprite = dynamic_cast<Sprite*>(live.get());
    // Leaving here queues no closing function, so nothing calls repeat again and the loop ends.
    if (!tree || !sprite)
        return;
    // The steps are made anew for each round. They must give at least one modifier, because
    // front() on an empty vector is undefined.
    std::vector<ModifierPtr> chain = steps(*sprite);
    ModifierPtr at = tree->add(chain.front());
    for (size_t i = 1; i < chain.size(); ++i)
        at = at->addAtEnd(chain[i]);
    // Runs after the last step and begins the next round. It captures copies because the caller's
    // weak pointer is a temporary and its table of loops is gone by the time this fires.
    at->addAtEnd(makeModifierFunction(SmartPtr<GameNode>(), [node, steps] { repeat(node, steps); }));
}

// The sprite must already be owned elsewhere, as it is by the locked pointer in repeat: the
// SmartPtr made here from a bare pointer would otherwise delete it on release.
ModifierPtr skewTo(Sprite& sprite, float x, float y)
{
    auto skew = std::make_shared<ModifierSkew>(500, selectEasing(1), x, y);
    skew->setClientNode(SmartPtr<GameNode>(&sprite));
    return skew;
}

// A closed square around the point, rounded by the path smoother.
std::shared_ptr<PolygonF> roundPath(float x, float y, float r)
{
    // The corners go round in order, since the path follows them in turn. Around (100, 100) with r
    // = 60 they are (40, 40), (160, 40), (160, 160) and (40, 160).
    PolygonF corners;
    corners.addPoint(x - r, y - r);
    corners.addPoint(x + r, y - r);
    corners.addPoint(x + r, y + r);
    corners.addPoint(x - r, y + r);
    auto path = std::make_shared<PolygonF>();
    PolygonF::smoothPath(corners, *path, 0, 4, 10, false);
    // The first corner is not repeated at the end, so this flag on the finished path is what marks
    // it as a loop.
    path->closed = true;
    return path;
}

class ModifiersExample : public Application {
public:
    explicit ModifiersExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        DataManager* data = getDataManager();
        SmartPtr<GameNode> stage = data ? data->createFromBlueprint("STAGE") : SmartPtr<GameNode>();
        // All three are checked before anything is attached, so a failure leaves the game tree as
        // it was.
        if (!stage || !getGameTree() || !getAnimTree()) {
            logFormat("Error: the data has no blueprint STAGE, or the manifest no game or animation tree\n");
            return;
        }
        // The tree must own the stage before animate runs: the local pointer goes when startGame
        // returns, and the loops stop once their sprites are gone.
        GameNode::addChild(stage.get(), getGameTree().get());
        animate(*stage);
        logFormat("modifiers example: fade, tint, scale, skew, path, spin, frames, blink; close the window to end\n");
    }

private:
    void animate(GameNode& stage)
    {
        // Pairs a sprite's name with the function that builds its round. The functions capture
        // nothing, so their copies stay valid after this table is gone.
        const std::pair<const char*, Steps> loops[] = {
            {"fade",
             [](Sprite& s) {
                 // The second fade ends at the 1.0 where the first begins, so the restart shows no
                 // jump. A round lasts 800 + 800 = 1600.
                 return std::vector<ModifierPtr>{makeModifierAlphaFromTo(&s, 1.0f, 0.1f, 800),
                                                 makeModifierAlphaFromTo(&s, 0.1f, 1.0f, 800)};
             }},
            {"tint",
             [](Sprite& s) {
                 return std::vector<ModifierPtr>{makeModifierColor(&s, Color(1.0f, 1.0f, 0.3f, 0.3f), 700, false),
                                                 makeModifierColor(&s, Color(1.0f, 0.3f, 0.5f, 1.0f), 700, false),
                                                 makeModifierColor(&s, Color::white, 700, false)};
             }},
            {"scale",
             [](Sprite& s) {
                 // Grows to 2, rests, shrinks to 1 and rests: 600 + 200 + 600 + 200 = 1600 a
                 // round.
                 return std::vector<ModifierPtr>{makeModifierScale(&s, 2.0f, 600, 1), makeModifierDelay(200),
                                                 makeModifierScale(&s, 1.0f, 600, 5), makeModifierDelay(200)};
             }},
            {"skew",
             [](Sprite& s) {
                 // The last step goes back to no skew, so each round starts from the upright
                 // sprite; four steps of 500 make 2000.
                 return std::vector<ModifierPtr>{skewTo(s, 0.6f, 0.0f), skewTo(s, -0.6f, 0.0f), skewTo(s, 0.0f, 0.4f),
                                                 skewTo(s, 0.0f, 0.0f)};
             }},
        };
        for (const auto& loop : loops) {
            // A name missing from the stage only leaves out its own loop; repeat does the same for
            // a node that is not a Sprite.
            if (GameNode* node = stage.findChild(loop.first, false))
                repeat(WeakPtr<GameNode>(node), loop.second);
        }

        // The endless kinds need no repeating.
        std::shared_ptr<AnimTree> tree = getAnimTree();
        // The sprite's position is read once, here, and becomes the centre of the path, not a
        // point on it.
        if (auto* s = dynamic_cast<Sprite*>(stage.findChild("path", false)))
            tree->add(makeModifierPath(SmartPtr<GameNode>(s), roundPath(s->getX(), s->getY(), 60.0f), 3000, 0, 0));
        if (auto* s = dynamic_cast<Sprite*>(stage.findChild("spin", false)))
            tree->add(makeModifierRotation(EasingPair(), s, 2000, true, 0.0f));
        if (auto* s = dynamic_cast<Sprite*>(stage.findChild("frames", false)))
            tree->add(ModifierFrame::createRange(SmartPtr<GameNode>(s), 120, 0, 3, 0, ModifierFrame::kForward, true));
        if (auto* s = dynamic_cast<Sprite*>(stage.findChild("blink", false)))
            tree->add(makeModifierBlink(SmartPtr<GameNode>(s), 1.0f, 0.1f, 300, 300, 200, 400, 0));
    }

    std::string m_DataDir;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new ModifiersExample(dataDir)); });
}
