// Times the keystrokes of a text field that holds 200 characters, in the middle of its text:
// typing a character (which then goes again with Backspace), moving the caret, extending the
// selection, and a click that finds the character under the pointer. Prints the median time per
// keystroke (target: under 1 ms for each). Needs no display.

#include "core/KeyCodes.h"
#include "core/Message.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "render/BitmapFont.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;

namespace {

// Builds a focused LabelInput over a RecordingRenderer, so no window is opened, and drives its
// handlers directly. main sets up the font, field and key messages once, then hands medianMs one
// lambda per kind of keystroke; all of them share the same field, so each leaves the text and
// caret as it found them. The figures are printed first, then the field's final state decides the
// exit code. An odd round count gives the median a true middle value.
const int kRounds = 15;
const int kStrokesPerRound = 200;
const double kTargetMs = 1.0;

// Returns null after printing the reason. The file name is relative, so main changes to the font
// folder before calling this.
std::shared_ptr<BitmapFont> loadFont(Renderer* renderer, ResourceManager& manager)
{
    auto resource = std::make_shared<ResourceFont>(renderer);
    resource->setFile("entry.xml");
    resource->load(&manager);
    // A load can end without an error and still give no font, so both are tested.
    if (resource->getError() != ResourceObject::kErrorNone || !resource->getFont()) {
        std::fprintf(stderr, "bench_textentry: the font did not load (%s)\n", resource->errorText().c_str());
        return nullptr;
    }
    return resource->getFont();
}

// The median over the rounds of the time of one stroke; each stroke runs `stroke` once.
double medianMs(const std::function<void()>& stroke)
{
    // Each entry is a round's time divided by its 200 strokes, which evens out clock resolution;
    // the median then drops rounds disturbed by other processes. With 15 rounds the sorted entry 7
    // is taken.
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStrokesPerRound; ++i)
            stroke();
        const auto end = std::chrono::steady_clock::now();
        rounds.push_back(std::chrono::duration<double, std::milli>(end - start).count() / kStrokesPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

void report(const char* what, double ms)
{
    // The verdict uses the unrounded time: 0.99996 prints as 1.0000 and is still met, while
    // exactly 1.0 is MISSED.
    std::printf("%-52s %.4f ms (target: under %.1f ms) %s\n", what, ms, kTargetMs, ms < kTargetMs ? "met" : "MISSED");
}

} // namespace

int main()
{
    if (chdir(VQ2_BENCH_FONT_DIR) != 0) {
        std::fprintf(stderr, "bench_textentry: no font folder %s\n", VQ2_BENCH_FONT_DIR);
        return 1;
    }
    RecordingRenderer renderer;
    if (renderer.createDevice() != 0)
        return 1;
    ResourceManager manager;
    std::shared_ptr<BitmapFont> font = loadFont(&renderer, manager);
    if (!font)
        return 1;

    SmartPtr<LabelInput> field(new LabelInput(0.0f, 0.0f, 4000.0f, 24.0f));
    field->setLabel(SmartPtr<Label>(new Label(4.0f, 4.0f, 0.0f, 0.0f, Label::kAutoWidth, font)));
    std::shared_ptr<ImageData> caretPixels = renderer.createImageData("caret", 2, 18, true);
    field->setCursorImage(std::make_shared<Image>(caretPixels, 1, 1));
    int changes = 0;
    field->m_Callback = [&changes](BaseObject*, BaseObject*) { ++changes; };

    std::string text;
    const std::string words = "The quick brown fox jumps over the lazy dog while the band plays on. ";
    // The sentence has 69 characters, so three copies make 207, cut to 200 below. It is plain
    // ASCII, so bytes and characters count the same.
    while (text.size() < 200)
        text += words;
    text.resize(200);
    field->setText(UTF8String(text));
    field->setFocused(true);
    const int middle = 100;

    auto key = [](int keyCode) { return std::make_shared<KeyboardMessageData>(keyCodeCharacter(keyCode), keyCode); };
    const auto typed = std::make_shared<KeyboardMessageData>('x', 0);
    const auto left = key(KEY_LEFT), right = key(KEY_RIGHT), backspace = key(KEY_BACKSPACE);

    // Typing a character and taking it back keep the text at 200 characters between strokes.
    field->moveCursor(middle, false, true);
    // Cleared after the setup, so that only the timed edits are counted.
    changes = 0;
    // The lambda makes two edits, hence the division by 2.
    const double typeMs = medianMs([&] {
                              field->onChar(typed);
                              field->onKeyUp(backspace);
                          }) /
                          2.0;
    // Copied before the later measurements use the field, so that nothing they trigger enters the
    // count.
    const int typingChanges = changes;
    field->moveCursor(middle, false, true);
    // Left then Right brings the caret back to 100, so the position does not drift over 3000
    // calls.
    const double moveMs = medianMs([&] {
                              field->onKeyDown(left);
                              field->onKeyUp(left);
                              field->onKeyDown(right);
                              field->onKeyUp(right);
                          }) /
                          2.0;
    field->moveCursor(middle, false, true);
    const double selectMs = medianMs([&] {
                                field->moveCursor(middle + 1, true, true);
                                field->moveCursor(middle, true, true);
                            }) /
                            2.0;
    // Half a pixel past the caret's place before character 100, so the point lies inside that
    // character and not on its edge.
    const float x = field->getLabel()->getTransformX() + field->caretOffset(middle, 1) + 0.5f;
    int found = 0;
    // One lookup per call, so there is no halving here; found keeps the last result for the check
    // below.
    const double clickMs = medianMs([&] { found = field->charIndexAt(x, 10.0f); });

    std::printf("text field of %d characters in a two-layer font, keystrokes in the middle:\n",
                field->getText().length());
    report("a character typed (then taken back by Backspace)", typeMs);
    report("the caret moved by Left or Right", moveMs);
    report("the selection extended by one character", selectMs);
    report("the character under a click found", clickMs);
    // Guards against timing keystrokes that did nothing: 15 rounds of 200 strokes with two edits
    // each must give 6000 changes. A missed time target does not change the exit code.
    if (field->getText().length() != 200 || found != middle || typingChanges != 2 * kRounds * kStrokesPerRound) {
        std::fprintf(stderr,
                     "bench_textentry: the keystrokes did not do what they should (%d characters, "
                     "click at %d)\n",
                     field->getText().length(), found);
        return 1;
    }
    return 0;
}
