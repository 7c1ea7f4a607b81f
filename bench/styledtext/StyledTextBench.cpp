// Lays out a full-screen help page of 1,500 characters in a styled label (two fonts, colours,
// tab columns, an inline icon, a floating picture and wrapped paragraphs, 760 pixels wide) and
// prints the median time of one layout, the render into the label's image included (target:
// under one frame of 60 fps), and of one draw of the page (target: under 2 ms), with the draw
// calls and quads of a draw. Runs on the recording renderer and needs no display.

#include "app/Application.h"
#include "app/EngineFactories.h"
#include "core/Files.h"
#include "gui/LabelStyle.h"
#include "render/BitmapFont.h"
#include "render/Graphics.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceManager.h"
#include "script/ObjectFactory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;

namespace {

// An odd number of rounds, so that the median is one measured round and not a choice between two.
const int kRounds = 11;
const int kRepeats = 20;
const double kLayoutTargetMs = 1000.0 / 60.0;
const double kDrawTargetMs = 2.0;

// Stands in for a full application start: main() calls initScripting(), made public here, and then
// puts in the renderer and resource manager it built itself.
class BenchApplication : public Application {
public:
    BenchApplication() : Application("no-manifest.xml") {}
    using Application::initScripting;
    // Takes ownership of both pointers, so main() creates them with new and must not delete them
    // afterwards.
    void install(Renderer* renderer, ResourceManager* manager)
    {
        m_Renderer.reset(renderer);
        m_ResourceManager.reset(manager);
    }
};

// Each paragraph ends with a space because page() joins them with nothing in between. The filler
// loop in page() picks them with i % 3, so adding or removing a paragraph means changing that
// number too.
const char* const kProse[] = {
    "The islands of the Amber Sea hide hundreds of lost things: keys to forgotten doors, charts of "
    "currents nobody sails any more, and the odd gem that a careless merchant dropped on the quay. ",
    "Each scene shows a list of what is still missing. Look closely, take your time, and click on an "
    "object once you have found it; clicking wildly makes your hand tremble for a few seconds. ",
    "When you are stuck, the compass points to one of the remaining objects, but it needs a while to "
    "turn again before it can help you a second time. ",
};

// The page's markup; shown counts the characters it shows (1,500).
std::string page(int& shown)
{
    const std::string heading = "[font=heading,bench][color=#FFE8B040]", headingEnd = "[/color][/font][br]";
    std::string markup;
    shown = 0;
    // Visible text goes through this helper and tags are appended to markup directly; a tag passed
    // here would be counted as shown characters. It counts bytes, which equals characters only
    // while the texts stay plain ASCII.
    auto text = [&](const std::string& t) {
        markup += t;
        shown += static_cast<int>(t.size());
    };
    markup += heading;
    text("Travellers' Guide");
    markup += headingEnd + "[image=compass,bench,right,multi]";
    for (const char* prose : kProse)
        text(prose);
    markup += "[color=#FF7FD0FF]";
    text("Farwander");
    markup += "[/color]";
    text(" rewards patience.");
    markup += "[br][br]" + heading;
    text("Controls");
    markup += headingEnd + "[tabs=0,34,230]";
    const char* const rows[][2] = {{"Click", "pick up an object, open a door or press a button"},
                                   {"Hint", "the compass turns towards an object"},
                                   {"Bonus", "gems collected on the way buy extra hints"},
                                   {"Esc", "pause the game and open the menu"}};
    // Each row steps through the three tab stops set above: the star icon at the first, the name
    // at the second and the explanation at the third.
    for (const auto& row : rows) {
        markup += "[tab=1][image=star,bench,inline,single][tab=2]";
        text(row[0]);
        markup += "[tab=3]";
        text(row[1]);
        markup += "[br]";
    }
    markup += "[br]" + heading;
    text("Tips");
    markup += headingEnd;
    // Prose until the page shows 1,500 characters.
    std::string tips;
    // Adds whole paragraphs until the total reaches at least 1,500, and the substr below cuts off
    // the excess. With 800 characters shown so far, tips grows to 700 or more and exactly its
    // first 700 are used. Longer texts above just leave less filler; at 1,500 or beyond, the loop
    // adds none and the page keeps its length.
    for (int i = 0; shown + static_cast<int>(tips.size()) < 1500; ++i)
        tips += kProse[i % 3];
    text(tips.substr(0, static_cast<size_t>(1500 - shown)));
    return markup;
}

// Runs the work kRounds * kRepeats = 220 times. Each round gives the mean of its 20 calls, which
// evens out the clock's resolution for short work, and the median over the rounds keeps a few
// disturbed ones from moving the result.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepeats; ++i)
            work();
        const auto end = std::chrono::steady_clock::now();
        rounds.push_back(std::chrono::duration<double, std::milli>(end - start).count() / kRepeats);
    }
    std::sort(rounds.begin(), rounds.end());
    // With 11 sorted rounds this is index 5, the sixth value, with five on either side.
    return rounds[rounds.size() / 2];
}

} // namespace

int main()
{
    // The engine scripts are read from the repository's data folder.
    if (chdir(VQ2_SOURCE_DIR "/data") != 0)
        return 1;
    BenchApplication app;
    setApplication(&app);
    // Has to run before the next chdir, while the working folder is still the one the engine
    // scripts are read from.
    app.initScripting();
    if (chdir(VQ2_BENCH_DATA_DIR) != 0) {
        std::fprintf(stderr, "bench_styledtext: no data folder %s\n", VQ2_BENCH_DATA_DIR);
        return 1;
    }
    auto* renderer = new RecordingRenderer(nullptr, nullptr, 800, 600);
    if (renderer->createDevice() != 0)
        return 1;
    auto* manager = new ResourceManager(app.getLuaState());
    app.install(renderer, manager);
    registerRendererFactories(*app.getObjectFactory(), renderer);
    // The path is relative, so the file lands in the bench data folder entered above, replacing
    // one already there. The stream is a temporary that closes at the end of this statement, so
    // the text is fully written before the manager is given the file.
    std::ofstream("resources.xml") << "<R><Vector id='Sections'><Section name='bench'>"
                                      "<Font id='heading' file='heading.xml'/><Font id='body' file='body.xml'/>"
                                      "<Image id='star' file='icon-star.png'/><Image id='compass' file='compass.png'/>"
                                      "</Section></Vector></R>";
    manager->addResourceFile("resources.xml");
    manager->loadResourceFiles();
    std::shared_ptr<Font> body = manager->getFont("body", "bench");
    // Stops here instead of timing a page that lacks its fonts or its floating picture.
    if (!body || !manager->getFont("heading", "bench") || !manager->getImage("compass", "bench")) {
        std::fprintf(stderr, "bench_styledtext: the fonts or images did not load\n");
        return 1;
    }

    int shown = 0;
    const std::string markup = page(shown);
    {
        SmartPtr<LabelStyle> label(new LabelStyle(body, 20.0f, 10.0f, 760.0f, 10.0f, Label::kWordWrap));
        label->setText(UTF8String(markup));
        int words = 0;
        for (const auto& line : label->getLines())
            words += line->size();
        // Only updateLayout() is timed; the setText() call above stays outside the figure.
        const double layoutMs = medianMs([&label] { label->updateLayout(); });
        // A missed target only changes the printed word; the exit code stays 0.
        std::printf("layout of a %d x %d page showing %d characters (%zu of markup): %d lines, %d words, %zu "
                    "images: %.3f ms (target: under %.1f ms) %s\n",
                    static_cast<int>(label->getWidth()), static_cast<int>(label->getHeight()), shown, markup.size(),
                    label->getLines().size(), words, static_cast<size_t>(label->getImages().size()), layoutMs,
                    kLayoutTargetMs, layoutMs < kLayoutTargetMs ? "met" : "MISSED");

        std::shared_ptr<Graphics> graphics = renderer->getWindowGraphics();
        // The begin() and end() calls are part of the timed work, so the figure covers the whole
        // pass over the page and not just the label's own draw().
        const double drawMs = medianMs([&] {
            graphics->begin();
            label->draw(*graphics);
            graphics->end();
        });
        // Drops what the 220 timed draws left in the recorder, so that the counts below belong to
        // the single draw that follows.
        renderer->clearRecords();
        graphics->begin();
        label->draw(*graphics);
        graphics->end();
        size_t quads = 0;
        // A quad has four vertices, so a draw call holding 40 of them counts as 10 quads.
        for (const RecordingRenderer::Draw& draw : renderer->draws)
            quads += draw.vertices.size() / 4;
        std::printf("draw of the page: %.3f ms, %zu draw calls, %zu quads (target: under %.1f ms) %s\n", drawMs,
                    renderer->draws.size(), quads, kDrawTargetMs, drawMs < kDrawTargetMs ? "met" : "MISSED");
    }
    return 0;
}
