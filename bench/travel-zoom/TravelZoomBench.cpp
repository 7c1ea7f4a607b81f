// Measures a move between two locations: a transitions-practice level at "Candy" is shown, the
// portal to "Snow" is clicked, and the play scene loads "Snow", zooms through the layers of
// "Candy" and settles on "Snow". Prints the longest frame (wall time between two frames) from the
// click to the end of the deep zoom against the 33 ms target, and the texture memory before the
// click, at its peak and after the arrival, beside what the two locations' sections and the play
// scene's own hold. Writes screenshots of the zoom's start, middle and end.
//
//   bench-travel-zoom [runs, default 3] [data folder, default the build's game data]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/GameBench.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using VQ2Bench::nowMs;

constexpr int kSettleFrames = 30;
constexpr double kTargetMs = 33.0;
constexpr double kMiddleMs = 2000.0;
constexpr double kAfterArrivalMs = 2300.0;
constexpr double kGiveUpMs = 30000.0;

// Megabytes of textures held by the loaded pictures of the resource sections, by kind of section:
// the two locations of the move (each with its animation section), other locations, and the rest
// (the play scene's own, the interface's).
struct Textures {
    double from = 0, to = 0, otherLocations = 0, rest = 0;
    double total() const { return from + to + otherLocations + rest; }
};

Textures textures()
{
    Textures t;
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (!resources)
        return t;
    std::set<const VQ2::ImageData*> counted;
    for (const std::string& name : resources->getSectionNames()) {
        std::shared_ptr<VQ2::ResourceSection> section = resources->findSection(name);
        if (!section)
            continue;
        double megabytes = 0;
        for (const auto& item : section->items()) {
            auto* image = dynamic_cast<VQ2::ResourceImage*>(item.second.get());
            if (!image || !image->isLoaded())
                continue;
            for (const auto& entry : image->getImages()) {
                for (int f = 0; entry.second && f < entry.second->getFrameCount(); ++f) {
                    const auto frame = entry.second->getFrame(f);
                    if (frame && frame->imageData && counted.insert(frame->imageData.get()).second)
                        megabytes += double(frame->imageData->getTextureWidth()) *
                                     frame->imageData->getTextureHeight() * 4.0 / (1024.0 * 1024.0);
                }
            }
        }
        const bool location = name.rfind("scenegame_", 0) == 0;
        if (name == "scenegame_Candy" || name == "scenegame_CANDY_ani")
            t.from += megabytes;
        else if (name == "scenegame_Snow" || name == "scenegame_SNOW_ani")
            t.to += megabytes;
        else if (location)
            t.otherLocations += megabytes;
        else
            t.rest += megabytes;
    }
    return t;
}

struct Figures {
    bool clicked = false;
    bool arrived = false;
    double longestFrame = 0;
    int longestAt = 0; // frames after the click
    Textures before, peak, after;
    int frames = 0;
    bool shots[3] = {false, false, false};
};

class ZoomDriver : public GameDriver {
public:
    explicit ZoomDriver(bool shots) : m_Shots(shots) {}
    bool onFrame(GameView& view, int) override
    {
        const double now = nowMs();
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!figures.clicked) {
            if (!scene || scene->getState() != VQ2::Scene::kActive)
                return now - m_Begin < 60000;
            if (++m_Settled < kSettleFrames)
                return true;
            figures.before = textures();
            figures.clicked = view.clickNode("PORTAL_Snow");
            m_Last = nowMs();
            m_Clicked = m_Last;
            return figures.clicked;
        }
        ++figures.frames;
        if (now - m_Last > figures.longestFrame) {
            figures.longestFrame = now - m_Last;
            figures.longestAt = figures.frames;
        }
        m_Last = now;
        const Textures held = textures();
        if (held.total() > figures.peak.total())
            figures.peak = held;

        // The zoom has begun once the next location shows in the cover, with its skirt.
        if (m_ZoomBegan == 0 && view.find("Dream Skirt")) {
            m_ZoomBegan = now;
            shoot(view, 0, "start");
        }
        if (m_ZoomBegan > 0 && !figures.shots[1] && now - m_ZoomBegan >= kMiddleMs)
            shoot(view, 1, "middle");
        if (!figures.arrived && scene && scene->getLocationNumber() == 2) {
            figures.arrived = true;
            m_Arrived = now;
        }
        if (figures.arrived && now - m_Arrived >= kAfterArrivalMs) {
            figures.after = textures();
            shoot(view, 2, "end");
            return false;
        }
        return now - m_Clicked < kGiveUpMs;
    }
    Figures figures;

private:
    void shoot(GameView& view, int index, const char* phase)
    {
        figures.shots[index] = true;
        if (!m_Shots)
            return;
        const std::string path = std::string(SHOTS_DIR) + "/zoom-" + phase + ".png";
        if (view.screenshot(path))
            std::printf("     screenshot of the zoom's %s: %s\n", phase, path.c_str());
        // The screenshot's own drawing is not a frame of the game.
        m_Last = nowMs();
    }

    bool m_Shots;
    double m_Begin = nowMs();
    double m_Last = 0, m_Clicked = 0, m_ZoomBegan = 0, m_Arrived = 0;
    int m_Settled = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const VQ2Bench::GameBench bench(argc, argv, {"travel", 3, 1, "level:Candy:transitions"}, FARWANDER_DATA_DIR);
    if (!bench.ready())
        return 1;
    const int runs = bench.count;
    const std::string& dataDir = bench.dataDir;

    std::printf("a move from Candy to Snow in a transitions-practice level, data folder %s\n", dataDir.c_str());
    std::printf("run  frames  longest frame (ms, target %.0f)  at frame  arrived  texture MB (Candy + Snow + other "
                "locations + rest = total): before | peak | after\n",
                kTargetMs);
    bool any = false;
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        ZoomDriver driver(i == 0);
        bench.play(&driver);
        const Figures& f = driver.figures;
        if (!f.clicked) {
            std::printf("%3d  the portal of the play scene was not reached\n", i + 1);
            continue;
        }
        any = any || f.arrived;
        worst = std::max(worst, f.longestFrame);
        auto line = [](const Textures& t) {
            char text[96];
            std::snprintf(text, sizeof text, "%.1f + %.1f + %.1f + %.1f = %.1f", t.from, t.to, t.otherLocations, t.rest,
                          t.total());
            return std::string(text);
        };
        std::printf("%3d  %6d  %8.1f                        %5d     %-7s  %s | %s | %s\n", i + 1, f.frames,
                    f.longestFrame, f.longestAt, f.arrived ? "yes" : "no", line(f.before).c_str(), line(f.peak).c_str(),
                    line(f.after).c_str());
    }
    std::printf("longest frame over all runs: %.1f ms (%s the %.0f ms target)\n", worst,
                worst <= kTargetMs ? "within" : "over", kTargetMs);
    return any ? 0 : 1;
}
