// Lays out a 500-character paragraph wrapped to 300 pixels (and truncated, for comparison) in a
// generated font and prints the median time per layout (target: under 1 ms for the wrapped
// paragraph). Then draws labels of fonts of one, two and three layers on the recording renderer
// and prints the draw calls and quads per label. Needs no display.

#include "gui/Label.h"
#include "render/BitmapFont.h"
#include "render/Graphics.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;

namespace {

// Odd, so that the median is one of the measured rounds: index 15 / 2 = 7 of the sorted times.
const int kRounds = 15;
// One layout is short against the clock's noise, so a round times 200 together and takes their
// mean.
const int kLayoutsPerRound = 200;
// Decides only between "met" and "MISSED" in the output; the exit code does not depend on it.
const double kTargetMs = 1.0;

// Five sentences of plain prose, 500 characters in all.
std::string paragraph()
{
    std::string text = "The path to the old lighthouse winds along the cliffs, past fields of heather and a "
                       "chapel whose bell has not rung in forty years. Travellers who reach the top find a "
                       "locked door, a rusted key hidden under the third step, and a logbook full of names. "
                       "Each visitor writes a line about the weather, the sea and what brought them here; "
                       "some leave a drawing, a pressed flower or a well-folded map. Nobody knows who keeps "
                       "the lamp burning, yet every night it shines out across the bay.";
    // Fixes the length at 500 whatever the sentences add up to, by cutting the end or filling up
    // with full stops. The text is plain ASCII, so bytes and characters agree.
    text.resize(500, '.');
    return text;
}

// Loads a font on the calling thread, without a section or the loader. The file name is relative,
// so main must have changed to the font folder before. Returns null after printing the reason if
// the load fails.
std::shared_ptr<BitmapFont> loadFont(Renderer* renderer, ResourceManager& manager, const std::string& name)
{
    auto resource = std::make_shared<ResourceFont>(renderer);
    resource->setFile(name + ".xml");
    resource->load(&manager);
    // Both are checked, so a load that reports no error but yields no font also counts as failed.
    if (resource->getError() != ResourceObject::kErrorNone || !resource->getFont()) {
        std::fprintf(stderr, "bench_labels: the font %s did not load (%s)\n", name.c_str(),
                     resource->errorText().c_str());
        return nullptr;
    }
    return resource->getFont();
}

double medianLayoutMs(Label& label)
{
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLayoutsPerRound; ++i)
            label.updateLayout();
        const auto end = std::chrono::steady_clock::now();
        // A round of 40 ms, for example, is recorded as 40 / 200 = 0.2 ms per layout.
        rounds.push_back(std::chrono::duration<double, std::milli>(end - start).count() / kLayoutsPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

} // namespace

int main()
{
    // Must come before the fonts are loaded, as their file names are relative to this folder.
    if (chdir(VQ2_BENCH_FONT_DIR) != 0) {
        std::fprintf(stderr, "bench_labels: no font folder %s\n", VQ2_BENCH_FONT_DIR);
        return 1;
    }
    // Declared before the manager, the fonts and the labels, so it is destroyed after them and the
    // pointers they were given to it stay valid.
    RecordingRenderer renderer;
    if (renderer.createDevice() != 0)
        return 1;
    ResourceManager manager;
    // The font with n layers stands at index n - 1, which the drawing loop relies on. All three
    // are tried before the check below, so each one that fails is reported in the same run.
    std::shared_ptr<BitmapFont> fonts[3] = {loadFont(&renderer, manager, "one"), loadFont(&renderer, manager, "two"),
                                            loadFont(&renderer, manager, "three")};
    for (const auto& font : fonts) {
        if (!font)
            return 1;
    }

    const std::string text = paragraph();
    SmartPtr<Label> wrapped(new Label(0.0f, 0.0f, 300.0f, 0.0f, Label::kWordWrap, fonts[1]));
    wrapped->setText(UTF8String(text));
    const double wrapMs = medianLayoutMs(*wrapped);
    std::printf("layout of a %d-character paragraph wrapped to 300 px: %.3f ms, %d lines (target: under %.1f ms) %s\n",
                UTF8String(text).length(), wrapMs, wrapped->getTextBlock().lines.size(), kTargetMs,
                wrapMs < kTargetMs ? "met" : "MISSED");
    // Same font, text and width as the wrapped label, so the two times differ by the layout mode.
    SmartPtr<Label> truncated(new Label(0.0f, 0.0f, 300.0f, 0.0f, Label::kTruncate, fonts[1]));
    truncated->setText(UTF8String(text));
    std::printf("layout of the same paragraph truncated to 300 px: %.3f ms (no target)\n", medianLayoutMs(*truncated));

    std::shared_ptr<Graphics> graphics = renderer.getWindowGraphics();
    for (int layers = 1; layers <= 3; ++layers) {
        // The text is the same for each font, so a change in the counts comes from the layers.
        SmartPtr<Label> label(new Label(10.0f, 10.0f, 0.0f, 0.0f, Label::kAutoWidth, fonts[layers - 1]));
        label->setText(UTF8String("Draw calls per label: one per layer"));
        // Drops the draws of the label before; without this the counts would add up from one pass
        // to the next.
        renderer.clearRecords();
        graphics->begin();
        label->draw(*graphics);
        graphics->end();
        size_t quads = 0;
        // A quad is counted as four vertices, so a draw with 8 vertices adds 2.
        for (const RecordingRenderer::Draw& draw : renderer.draws)
            quads += draw.vertices.size() / 4;
        // The expected number is printed beside the measured one for the reader to compare; a
        // difference does not fail the run.
        std::printf("label of %d layer%s, %d characters: %zu draw calls, %zu quads (expected: %d draw calls)\n", layers,
                    layers > 1 ? "s" : "", label->getText().length(), renderer.draws.size(), quads, layers);
    }
    return 0;
}
