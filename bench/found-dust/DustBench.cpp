// Measures the found sequence at its heaviest: five opaque 400 x 400 items (larger than any item
// of a location) are found in one frame of a story level, so that their dust is sown together.
// Prints the longest frame (wall time between two frames) over the 2.5 s that follow, against
// the 60 fps frame period, and the dust effects and particles alive at the peak.
//
//   bench-found-dust [runs, default 3] [data folder, default the build's game data]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/GameBench.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "render/particles/PyroParticles.h"
#include "resources/ResourceManager.h"
#include "scene/ParticleEffect.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using VQ2Bench::nowMs;

constexpr int kItems = 5;
constexpr int kItemSize = 400;
constexpr int kFramesMeasured = 150;

// Dust effects and their live particles below the node.
void countDust(VQ2::GameNode* node, int& effects, size_t& particles)
{
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
        if (auto* effect = dynamic_cast<VQ2::ParticleEffect*>(child); effect && effect->isRunning()) {
            ++effects;
            particles += effect->getEmitter()->getParticleCount();
        }
        countDust(child, effects, particles);
    }
}

struct Figures {
    bool started = false;
    double firstFrame = 0;
    double longestFrame = 0;
    int longestAt = 0; // the frame after the finds, from 1
    int peakEffects = 0;
    size_t peakParticles = 0;
};

class DustDriver : public GameDriver {
public:
    explicit DustDriver(int items) : m_Items(items) {}
    bool onFrame(GameView& view, int) override
    {
        const double now = nowMs();
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!figures.started) {
            if (!scene || scene->getState() != VQ2::Scene::kActive)
                return now - m_Begin < 60000;
            start(*scene);
            m_Last = nowMs();
            return true;
        }
        // The first frame after the finds draws the new items' textures for the first time.
        if (m_Measured == 0)
            figures.firstFrame = now - m_Last;
        else if (now - m_Last > figures.longestFrame) {
            figures.longestFrame = now - m_Last;
            figures.longestAt = m_Measured + 1;
        }
        m_Last = now;
        int effects = 0;
        size_t particles = 0;
        countDust(scene, effects, particles);
        figures.peakEffects = std::max(figures.peakEffects, effects);
        figures.peakParticles = std::max(figures.peakParticles, particles);
        return ++m_Measured < kFramesMeasured;
    }
    Figures figures;

private:
    void start(SceneGame& scene)
    {
        figures.started = true;
        VQ2::Application* application = VQ2::getApplication();
        application->getResourceManager()->startLoading("scenegame", true);
        application->getResourceManager()->waitForLoading();
        for (int i = 0; i < m_Items; ++i) {
            std::shared_ptr<VQ2::Image> image =
                application->getRenderer()->createImage("bench dust " + std::to_string(i), kItemSize, kItemSize, true);
            if (image && image->lock()) {
                const auto& frame = image->getFirstFrame();
                for (int y = 0; y < kItemSize; ++y)
                    for (int x = 0; x < kItemSize; ++x)
                        *frame->getPixel(x, y) = 0xFF808080u;
                image->unlock();
            }
            VQ2::SmartPtr<FindableItem> item(new FindableItem());
            item->assignImage(image);
            item->setLocation(static_cast<float>(i * 150), static_cast<float>(100 + (i % 2) * 150));
            VQ2::GameNode::addChild(item.get(), &scene);
            scene.itemFound(item.get());
        }
    }

    int m_Items;
    double m_Begin = nowMs();
    double m_Last = 0;
    int m_Measured = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const VQ2Bench::GameBench bench(argc, argv, {"dust", 3, 1, "level:Candy:story"}, FARWANDER_DATA_DIR);
    if (!bench.ready())
        return 1;
    const int runs = bench.count;
    const std::string& dataDir = bench.dataDir;

    std::printf("five %d x %d items found at once in a story level, data folder %s\n", kItemSize, kItemSize,
                dataDir.c_str());
    std::printf("run  finds    first frame  longest later frame (ms, target 16.7)  at frame  dust effects at peak  "
                "particles at peak\n");
    bool any = false;
    // Each run plays the level twice: without finds (the level's own frames) and with them.
    for (int i = 0; i < 2 * runs; ++i) {
        const int items = i % 2 ? kItems : 0;
        DustDriver driver(items);
        bench.play(&driver);
        const Figures& f = driver.figures;
        any = any || f.started;
        if (!f.started) {
            std::printf("%3d  the play scene was not reached\n", i / 2 + 1);
            continue;
        }
        std::printf("%3d  %d items  %8.1f     %8.1f                             %5d     %6d                %8zu\n",
                    i / 2 + 1, items, f.firstFrame, f.longestFrame, f.longestAt, f.peakEffects, f.peakParticles);
    }
    return any ? 0 : 1;
}
