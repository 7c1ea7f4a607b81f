// Measures the monocle lens on a story level of the game's data: the scene's portal covers get
// the monocle's pictures, then each frame the whole scene tree is drawn once more and finished
// (glFinish), in turns with the monocle put away and with the lens moving to and fro across two
// covers. Prints the median draw of each phase, the difference (target: under 2 ms) and the
// lens's own work on the covers' pixels, and the texture bytes each draw sends up against a whole
// cover.
//
//   bench-monocle-lens [frames per phase, default 300] [data folder, default the build's game data]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/GameBench.h"
#include "app/FrameTasks.h"
#include "core/Message.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using VQ2Bench::nowMs;

struct Phase {
    std::vector<double> draws;
    unsigned long long bytes = 0, mostBytes = 0;
    void add(double ms, unsigned long long uploaded)
    {
        draws.push_back(ms);
        bytes += uploaded;
        mostBytes = std::max(mostBytes, uploaded);
    }
    double median() const
    {
        std::vector<double> sorted = draws;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double meanBytes() const { return draws.empty() ? 0 : static_cast<double>(bytes) / draws.size(); }
};

class LensDriver : public GameDriver {
public:
    explicit LensDriver(int frames) : m_Frames(frames) {}

    bool onFrame(GameView& view, int) override
    {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!m_Ready) {
            if (!scene || scene->getState() != VQ2::Scene::kActive)
                return nowMs() - m_Begin < 60000;
            if (!prepare(*scene))
                return false;
            m_Ready = true;
            return true;
        }
        // The phases alternate every kRound frames, so that both meet the same load of the machine.
        const int round = m_Done / kRound;
        const bool lens = round % 2 == 1;
        if (m_Done % kRound == 0) {
            if (lens) {
                scene->handleEvent("BUTTON_MONOCLE", nullptr);
            } else if (round > 0) {
                scene->stopMonocle();
                scene->setupMonocleBonus();
            }
        }
        if (lens) {
            // To and fro between the two covers' centres, through both.
            const double t = 0.5 - 0.5 * std::cos(m_Done * 0.1);
            const float x = static_cast<float>(m_A.x + (m_B.x - m_A.x) * t);
            const float y = static_cast<float>(m_A.y + (m_B.y - m_A.y) * t);
            scene->onMouseMove(std::make_shared<VQ2::MouseMessageData>(x, y));
            // The lens's own work on the covers, apart from the drawing.
            const double start = nowMs();
            scene->updateMonocleCovers();
            lensWork.push_back(nowMs() - start);
        }
        VQ2::Application* application = VQ2::getApplication();
        VQ2::Renderer* renderer = application->getRenderer();
        const std::shared_ptr<VQ2::Graphics> graphics = renderer->getWindowGraphics();
        const unsigned long long before = renderer->textureBytesUploaded;
        const double start = nowMs();
        graphics->begin();
        VQ2::TaskRender::drawNode(*graphics, application->getGameTree().get());
        graphics->end();
        glFinish();
        const double ms = nowMs() - start;
        (lens ? with : without).add(ms, renderer->textureBytesUploaded - before);
        return ++m_Done < 2 * m_Frames;
    }

    static constexpr int kRound = 30;
    Phase without, with;
    std::vector<double> lensWork;
    int covers = 0;
    unsigned long long coverBytes = 0;

private:
    // The level's portals are offered and covered; the lens runs between the first two covers.
    bool prepare(SceneGame& scene)
    {
        scene.populateLevel(false);
        scene.setupMonocleBonus();
        std::vector<VQ2::Sprite*> found;
        for (VQ2::GameNode* child = scene.getFirstChild(); child; child = child->getSibling()) {
            const std::string name = child->getName();
            auto* sprite = dynamic_cast<VQ2::Sprite*>(child);
            if (sprite && !child->isRemoved() && name.size() > 5 && name.compare(name.size() - 5, 5, "_MONO") == 0)
                found.push_back(sprite);
        }
        covers = static_cast<int>(found.size());
        if (covers < 2) {
            std::printf("the level offers %d covered portals; two are needed\n", covers);
            return false;
        }
        m_A = found[0]->getScreenPoint();
        m_B = found[1]->getScreenPoint();
        if (auto frame = found[0]->getImageRef() ? found[0]->getImageRef()->getFirstFrame() : nullptr)
            coverBytes = static_cast<unsigned long long>(frame->getWidth()) * frame->getHeight() * 4u;
        return true;
    }

    int m_Frames;
    int m_Done = 0;
    bool m_Ready = false;
    double m_Begin = nowMs();
    VQ2::PointF m_A, m_B;
};

} // namespace

int main(int argc, char** argv)
{
    const VQ2Bench::GameBench bench(argc, argv, {"monocle", 300, 10, "level:Candy:story"}, FARWANDER_DATA_DIR);
    if (!bench.ready())
        return 1;
    const int frames = bench.count;
    const std::string& dataDir = bench.dataDir;

    LensDriver driver(frames);
    bench.play(&driver);
    if (driver.without.draws.empty() || driver.with.draws.empty()) {
        std::printf("the level was not measured\n");
        return 1;
    }
    std::sort(driver.lensWork.begin(), driver.lensWork.end());
    const double work = driver.lensWork[driver.lensWork.size() / 2];
    std::printf("monocle lens on a story level, data folder %s, %d frames a phase in turns of %d, %d covers\n",
                dataDir.c_str(), frames, LensDriver::kRound, driver.covers);
    std::printf("phase              median draw (ms)  uploaded per frame (bytes, mean / most)\n");
    std::printf("without the lens   %10.3f        %10.0f / %llu\n", driver.without.median(), driver.without.meanBytes(),
                driver.without.mostBytes);
    std::printf("lens moving        %10.3f        %10.0f / %llu\n", driver.with.median(), driver.with.meanBytes(),
                driver.with.mostBytes);
    std::printf("lens costs %.3f ms a frame (target under 2 ms), of which %.3f ms the covers' pixels; a whole "
                "cover is %llu bytes\n",
                driver.with.median() - driver.without.median(), work, driver.coverBytes);
    return 0;
}
