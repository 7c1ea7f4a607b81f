#include "ScreenExplorer.h"
#include "ScreenFits.h"

#include "app/Application.h"
#include "app/GameSettings.h"
#include "app/GameWindow.h"
#include "dialogs/DialogYesNo.h"
#include "geometry/Matrix3x3.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/Slider.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "resources/PngWriter.h"
#include "resources/SoundManager.h"
#include "scene/GameNode.h"
#include "scene/GameTree.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace VQ2Test {

namespace {

using ScreenNodes::clipped;
using ScreenNodes::framedPicture;
using ScreenNodes::partOfControl;
using ScreenNodes::shown;
using ScreenNodes::shownOnItsOwn;
using Fingerprint = std::map<std::string, std::string>;

// Log lines that are faults wherever they appear.
const char* const kExplorerLogFaults[] = {"Lua runtime error", "A Lua script could not be compiled",
                                          "ResourceManager: loading"};

// Game time the explorer waits, in milliseconds.
constexpr int kIdleMs = 400;       // watching what changes by itself before a press
constexpr int kLearnMs = 4000;     // the same, the first time at a place
constexpr int kObserveMs = 5000;   // for a press to show its effect (after an animation)
constexpr int kArriveMs = 6000;    // for the screen a press led to to stand
constexpr int kReturnMs = 12000;   // for one step of the way back
constexpr int kTypedMs = 300;      // for typed text to show
constexpr float kTolerance = 2.0f; // pixels a rectangle may stand over another's edge
// A dialog's twinkling stars sit on its card's corners, standing over the edge by design.
constexpr float kStarOverhang = 24.0f;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool inside(const Rect& outer, float tolerance = kTolerance) const
    {
        return x >= outer.x - tolerance && y >= outer.y - tolerance && right() <= outer.right() + tolerance &&
               bottom() <= outer.bottom() + tolerance;
    }
    // The area both cover beyond the tolerance, else zero.
    float overlap(const Rect& other) const
    {
        const float ow = std::min(right(), other.right()) - std::max(x, other.x);
        const float oh = std::min(bottom(), other.bottom()) - std::max(y, other.y);
        return ow > kTolerance && oh > kTolerance ? ow * oh : 0.0f;
    }
    std::string text() const
    {
        char buffer[80];
        std::snprintf(buffer, sizeof(buffer), "(%.0f,%.0f %.0fx%.0f)", x, y, w, h);
        return buffer;
    }
};

const Rect kScreen{0, 0, 1024, 768};

Rect rectOf(const NodeView& view)
{
    return {view.x, view.y, view.width, view.height};
}

std::string fileSafeName(const std::string& text)
{
    std::string safe;
    for (char c : text)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '+';
    return safe.substr(0, 120);
}

// The dialog on top, else the scene.
VQ2::GameNode* topOf(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    if (!scene)
        return nullptr;
    const auto& dialogs = scene->getDialogs();
    return dialogs.empty() ? static_cast<VQ2::GameNode*>(scene) : static_cast<VQ2::GameNode*>(dialogs.back().get());
}

// The nodes below the top in drawing order, without the dialogs hung under a scene.
void nodesBelow(VQ2::GameNode* node, VQ2::GameNode* top, std::vector<VQ2::GameNode*>& out)
{
    for (VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling()) {
        if (child->isRemoved() || (node == top && dynamic_cast<VQ2::Dialog*>(child)))
            continue;
        out.push_back(child);
        nodesBelow(child, top, out);
    }
}

enum class ControlType { kButton, kSwitch, kSlider, kField };

struct Control {
    std::string id; // its name, numbered when several share it ("BUTTON#2")
    VQ2::GameNode* node = nullptr;
    ControlType type = ControlType::kButton;
    bool enabled = true;
    Rect rect;
};

// A text field has no size of its own: it is where its text goes, as wide as it may grow (a
// field's line is taken as 48 pixels high), with the text it holds.
Rect fieldRect(VQ2::GameNode* node)
{
    VQ2::Matrix3x3 transform;
    VQ2::GameNode::getLocalToGlobalTransform(node, transform, nullptr, true);
    const VQ2::PointF at = transform.apply(VQ2::PointF(0, 0));
    auto* field = dynamic_cast<VQ2::LabelInput*>(node);
    Rect rect{at.x, at.y - 8, field && field->getMaxWidth() > 0 ? float(field->getMaxWidth()) : 300.0f, 48};
    const VQ2::BoxF text = VQ2::GameNode::getScreenBounds(node, true);
    if (text.maxX > text.minX && text.maxY > text.minY) {
        rect.w = std::max(rect.right(), text.maxX) - std::min(rect.x, text.minX);
        rect.h = std::max(rect.bottom(), text.maxY) - std::min(rect.y, text.minY);
        rect.x = std::min(rect.x, text.minX);
        rect.y = std::min(rect.y, text.minY);
    }
    return rect;
}

bool enabledNow(VQ2::GameNode* node)
{
    if (auto* button = dynamic_cast<VQ2::Button*>(node))
        return button->isEnabled();
    if (auto* slider = dynamic_cast<VQ2::Slider*>(node))
        return slider->isEnabled();
    return true;
}

// The controls a player sees on the screen on top: buttons, switches, sliders and text fields,
// shown and on the screen; a slider's knob and buttons are the slider's.
std::vector<Control> controlsOf(GameView& view)
{
    std::vector<Control> controls;
    VQ2::GameNode* top = topOf(view);
    if (!top)
        return controls;
    std::vector<VQ2::GameNode*> nodes;
    nodesBelow(top, top, nodes);
    std::map<std::string, int> seen;
    for (VQ2::GameNode* node : nodes) {
        bool part = false;
        for (VQ2::GameNode* n = node->getParent(); n && n != top; n = n->getParent())
            part = part || dynamic_cast<VQ2::Slider*>(n) || dynamic_cast<VQ2::LabelInput*>(n);
        if (part || !shown(node))
            continue;
        Control control;
        if (dynamic_cast<VQ2::Switch*>(node))
            control.type = ControlType::kSwitch;
        else if (dynamic_cast<VQ2::Button*>(node))
            control.type = ControlType::kButton;
        else if (dynamic_cast<VQ2::Slider*>(node))
            control.type = ControlType::kSlider;
        else if (dynamic_cast<VQ2::LabelInput*>(node))
            control.type = ControlType::kField;
        else
            continue;
        control.rect = rectOf(view.describe(node));
        if (control.type == ControlType::kField)
            control.rect = fieldRect(node);
        if (control.rect.empty() || control.rect.overlap(kScreen) <= 0)
            continue;
        control.node = node;
        const std::string name = node->getName().empty() ? "(unnamed)" : node->getName();
        const int count = ++seen[name];
        control.id = count == 1 ? name : name + "#" + std::to_string(count);
        control.enabled = enabledNow(node);
        controls.push_back(control);
    }
    return controls;
}

Fingerprint fingerprintOf(GameView& view)
{
    Fingerprint print;
    VQ2::Application& application = view.application();
    VQ2::SceneManager* manager = application.getSceneManager();
    print["scene"] = view.currentSceneName();
    print["pending"] = manager && manager->getPendingScene() ? manager->getPendingScene()->getName() : "";
    std::string dialogs;
    for (const std::string& name : view.openDialogs())
        dialogs += name + "+";
    print["dialogs"] = dialogs;
    print["running"] = application.isRunning() ? "yes" : "no";
    if (VQ2::Scene* scene = view.currentScene()) {
        std::vector<VQ2::GameNode*> nodes;
        nodesBelow(scene, nullptr, nodes);
        std::map<std::string, int> seen;
        for (VQ2::GameNode* node : nodes) {
            // The level clock's digits change by themselves, too slowly to be seen as noise.
            if (node->getName().empty() || node->getName().rfind("LABEL_TIMER", 0) == 0)
                continue;
            std::ostringstream value;
            value << (node->isVisible() ? 'v' : 'h');
            if (auto* label = dynamic_cast<VQ2::Label*>(node))
                value << " text=" << label->getText().bytes();
            else if (auto* field = dynamic_cast<VQ2::LabelInput*>(node))
                value << " text=" << field->getText().bytes();
            if (auto* toggle = dynamic_cast<VQ2::Switch*>(node))
                value << " checked=" << toggle->isChecked();
            if (auto* button = dynamic_cast<VQ2::Button*>(node))
                value << " enabled=" << button->isEnabled();
            else if (auto* slider = dynamic_cast<VQ2::Slider*>(node))
                value << " value=" << slider->getValue() << " enabled=" << slider->isEnabled();
            else if (auto* sprite = dynamic_cast<VQ2::Sprite*>(node))
                value << " frame=" << sprite->getFrame();
            print["node " + node->getName() + "#" + std::to_string(++seen[node->getName()])] = value.str();
        }
    }
    if (VQ2::PlayerManager* players = application.getPlayerManager()) {
        print["players"] = std::to_string(players->getPlayers().size());
        if (auto* player = dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get())) {
            std::ostringstream profile;
            profile << player->getName().bytes() << " stage=" << player->m_curStage
                    << " location=" << player->m_curLocation << " tutorials=" << player->m_showTutorials
                    << " untimed=" << player->m_playUntimed << " hints=" << player->m_numHints << " seen=";
            for (bool seenOne : player->m_tutorialsSeen)
                profile << seenOne;
            for (const FarwanderPlayer::SleeperData& sleeper : player->m_sleepers)
                profile << ' ' << sleeper.m_sleeperState << '/' << sleeper.m_levelsCompleted;
            print["profile"] = profile.str();
        }
    }
    if (VQ2::GameSettings* settings = application.getGameSettings()) {
        std::ostringstream values;
        values << settings->getFullscreen() << ' ' << settings->getSoundVolume() << ' ' << settings->getMusicVolume();
        if (auto* game = dynamic_cast<FarwanderGameSettings*>(settings))
            values << ' ' << game->getOnlineScores();
        print["settings"] = values.str();
    }
    if (VQ2::SoundManager* sound = application.getSoundManager())
        print["volumes"] = std::to_string(sound->getSoundVolume()) + " " + std::to_string(sound->getMusicVolume());
    if (VQ2::GameWindow* window = application.getGameWindow())
        print["fullscreen"] = window->isFullscreen() ? "yes" : "no";
    return print;
}

// The keys whose values differ (or that only one of the two has).
std::set<std::string> changedKeys(const Fingerprint& before, const Fingerprint& after)
{
    std::set<std::string> keys;
    for (const auto& entry : before) {
        const auto other = after.find(entry.first);
        if (other == after.end() || other->second != entry.second)
            keys.insert(entry.first);
    }
    for (const auto& entry : after)
        if (!before.count(entry.first))
            keys.insert(entry.first);
    return keys;
}

std::string joined(const std::set<std::string>& keys, size_t most = 3)
{
    std::string text;
    size_t count = 0;
    for (const std::string& key : keys) {
        if (count++ == most)
            return text + ", ...";
        text += (text.empty() ? "" : ", ") + key;
    }
    return text;
}

// Pixels that differ inside the rectangle, by more than a rounding step in some channel.
int differingPixels(const ScreenPicture& a, const ScreenPicture& b, const Rect& rect)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    const int x0 = std::max(0, int(rect.x)), y0 = std::max(0, int(rect.y));
    const int x1 = std::min(a.width, int(std::ceil(rect.right()))),
              y1 = std::min(a.height, int(std::ceil(rect.bottom())));
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.pixels[size_t(y) * size_t(a.width) + size_t(x)];
            const uint32_t q = b.pixels[size_t(y) * size_t(b.width) + size_t(x)];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > 6) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The pixels inside the rectangle where the two pictures differ by more than the threshold in
// some colour channel: how many, and the box around them.
struct Patch {
    int count = 0;
    Rect box;
};

Patch differingPatch(const ScreenPicture& a, const ScreenPicture& b, const Rect& rect, int threshold,
                     const std::vector<bool>* only = nullptr)
{
    Patch patch;
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return patch;
    const int x0 = std::max(0, int(rect.x)), y0 = std::max(0, int(rect.y));
    const int x1 = std::min(a.width, int(std::ceil(rect.right()))),
              y1 = std::min(a.height, int(std::ceil(rect.bottom())));
    int minX = a.width, minY = a.height, maxX = -1, maxY = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = size_t(y) * size_t(a.width) + size_t(x);
            if (only && !(*only)[at])
                continue;
            const uint32_t p = a.pixels[at], q = b.pixels[at];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > threshold) {
                    ++patch.count;
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                    break;
                }
        }
    if (patch.count > 0)
        patch.box = {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
    return patch;
}

// The grounds a screen is drawn over to find what no picture covers, and how far apart a pixel
// drawn over each must be to count as bare (half the ground or more showing through).
constexpr uint32_t kGroundMagenta = 0xffff00ffu;
constexpr uint32_t kGroundGreen = 0xff00ff00u;
constexpr int kBareDifference = 127;
constexpr int kBarePixels = 1024; // a band, not a seam of anti-aliased edges
// A channel difference that counts as something drawn (not a rounding step or a faint glow), and
// the pixels of it that count as something seen.
constexpr int kInkDifference = 24;
constexpr int kInkPixels = 8;
// A framed panel: at least this big, smaller than a backdrop; its face is the part inside the
// inset, and it shows blank when nearly all of the face has one colour.
constexpr float kPanelMinWidth = 40.0f, kPanelMinHeight = 24.0f;
constexpr float kPanelMaxArea = 0.6f * 1024.0f * 768.0f;
constexpr float kPanelInset = 0.2f;
constexpr float kPanelFlatShare = 0.92f;

std::string nameOf(VQ2::GameNode* node)
{
    return node->getName().empty() ? std::string("(unnamed)") : node->getName();
}

std::string joinedNames(const std::vector<VQ2::GameNode*>& nodes)
{
    std::set<std::string> names;
    for (VQ2::GameNode* node : nodes)
        names.insert(nameOf(node));
    return joined(names, 4);
}

// The share of the rectangle's pixels that have nearly the commonest colour of it.
float flatShare(const ScreenPicture& picture, const Rect& rect)
{
    return commonColourOf(picture, int(rect.x), int(rect.y), int(rect.right()), int(rect.bottom())).share;
}

// The particle effects shown in the tree: those under the top (its own) and the others.
void collectEffects(VQ2::GameNode* node, VQ2::GameNode* top, bool underTop, std::vector<VQ2::GameNode*>& others,
                    std::vector<VQ2::GameNode*>& own)
{
    if (!shownOnItsOwn(node))
        return;
    if (dynamic_cast<VQ2::ParticleEffect*>(node))
        (underTop ? own : others).push_back(node);
    for (VQ2::GameNode* child = node->getFirstChild(); child; child = child->getSibling())
        collectEffects(child, top, underTop || child == top, others, own);
}

// The screen around the rectangle, in four parts.
std::vector<Rect> outsideOf(const Rect& rect)
{
    return {{0, 0, kScreen.w, rect.y},
            {0, rect.bottom(), kScreen.w, kScreen.h - rect.bottom()},
            {0, rect.y, rect.x, rect.h},
            {rect.right(), rect.y, kScreen.w - rect.right(), rect.h}};
}

// Everything of the tree but the node and the nodes it hangs under: drawn without them, the
// window shows the node alone.
std::vector<VQ2::GameNode*> everythingBut(VQ2::GameNode* node)
{
    std::vector<VQ2::GameNode*> others;
    for (VQ2::GameNode* n = node; n && n->getParent(); n = n->getParent())
        for (VQ2::GameNode* child = n->getParent()->getFirstChild(); child; child = child->getSibling())
            if (child != n)
                others.push_back(child);
    return others;
}

ScreenThumbnail thumbnailOf(const std::string& name, const ScreenPicture& picture)
{
    constexpr int kStep = 4;
    ScreenThumbnail thumbnail;
    thumbnail.name = name;
    thumbnail.width = picture.width / kStep;
    thumbnail.height = picture.height / kStep;
    thumbnail.pixels.resize(size_t(thumbnail.width) * size_t(thumbnail.height));
    for (int y = 0; y < thumbnail.height; ++y)
        for (int x = 0; x < thumbnail.width; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < kStep; ++dy)
                for (int dx = 0; dx < kStep; ++dx) {
                    const uint32_t p =
                        picture.pixels[size_t(y * kStep + dy) * size_t(picture.width) + size_t(x * kStep + dx)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xff;
                }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= (sum[c] / (kStep * kStep)) << (8 * c);
            thumbnail.pixels[size_t(y) * size_t(thumbnail.width) + size_t(x)] = pixel;
        }
    return thumbnail;
}

std::string modeName(int mode)
{
    static const char* const kModes[] = {"flashback", "story", "bonus", "transitions"};
    return mode >= 0 && mode < 4 ? kModes[mode] : std::to_string(mode);
}

} // namespace

std::string ScreenAction::describe() const
{
    switch (kind) {
    case kStart:
        return what.empty() ? "the game's start" : "start " + what;
    case kControl:
        return "press " + what;
    case kKey:
        return "key " + what;
    case kEvent:
        return "event " + what;
    case kPlay:
        return "play " + what;
    }
    return what;
}

// One thing the explorer does over several frames.
class ScreenExplorer::Task {
public:
    virtual ~Task() = default;
    // True when done.
    virtual bool step(ScreenExplorer& explorer, GameView& view) = 0;

protected:
    // Goes back along the way to the screen at its end; true once there. Sets failed when the
    // way back cannot be gone.
    bool goBack(ScreenExplorer& explorer, GameView& view, const Way& way)
    {
        const int now = explorer.m_Now;
        switch (m_Back) {
        case Back::kChoose: {
            // What the last press set going (a run's end that leads to another scene) lands
            // first, not over the screen the way back opens.
            if (m_Settling < 0)
                m_Settling = now;
            VQ2::SceneManager* manager = view.application().getSceneManager();
            if (manager && (manager->getPendingScene() || manager->getTransition()) && now - m_Settling < kReturnMs)
                return false;
            m_Settling = -1;
            if (m_Entry < 0)
                m_Entry = static_cast<int>(way.size());
            do
                --m_Entry;
            while (m_Entry >= 0 && way[size_t(m_Entry)].restart.empty());
            if (m_Entry < 0) {
                m_Failed = "no way back to " + way.back().place;
                return false;
            }
            m_OldScene = view.currentScene();
            std::printf("[screen-check] %s: back to %s through %s\n", explorer.m_Options.run.c_str(),
                        way.back().place.c_str(), way[size_t(m_Entry)].restart.c_str());
            std::fflush(stdout);
            explorer.m_Environment.set("FARWANDER_START", way[size_t(m_Entry)].restart);
            SceneGame::startFromEnvironment();
            m_Back = Back::kStarting;
            m_Since = now;
            return false;
        }
        case Back::kStarting:
            if (now - m_Since > kReturnMs) {
                m_Failed = "the start hook did not open " + way[size_t(m_Entry)].restart;
                return false;
            }
            if (view.currentScene() == m_OldScene || !explorer.stands(view))
                return false;
            // The hook may open the scene as a later step of the way left it (a tutorial seen
            // once no longer shows); else an earlier scene of the way is tried.
            m_Next = 0;
            for (size_t j = size_t(m_Entry); j < way.size() && (j == size_t(m_Entry) || way[j].restart.empty()); ++j)
                if (way[j].place == placeOf(view))
                    m_Next = j + 1;
            if (m_Next == 0) {
                m_Back = Back::kChoose;
                return false;
            }
            m_Back = Back::kReplay;
            m_Since = now;
            return false;
        case Back::kReplay:
            // A play's own time is no time spent waiting.
            m_Since = std::max(m_Since, explorer.m_PlayEndedAt);
            if (now - m_Since > kReturnMs) {
                m_Failed = "on the way back, " + way[m_Next - 1].place + " did not stand";
                return false;
            }
            if (!explorer.stands(view) || now - m_Since < kIdleMs)
                return false;
            // A screen shown once (a tutorial) is not shown again: the way goes on from where
            // the game stands when a later step of it stood there.
            for (size_t j = m_Next; j < way.size() && placeOf(view) != way[m_Next - 1].place; ++j)
                if (way[j].place == placeOf(view))
                    m_Next = j + 1;
            if (placeOf(view) != way[m_Next - 1].place) {
                // A tutorial the way did not meet (the game shows each once, in its own order)
                // is closed as a player closes it.
                const bool met =
                    std::any_of(way.begin(), way.end(), [&](const Step& step) { return step.place == placeOf(view); });
                if (!met && ScriptedPlayer::topName(view).rfind("DIALOG_TUTORIAL", 0) == 0 &&
                    view.clickNode("BUTTON_TUTORIAL")) {
                    m_Since = now;
                    return false;
                }
                if (now - m_Since < kArriveMs)
                    return false; // a press that leads on may take a moment
                m_Failed = "on the way back, the game stood at " + placeOf(view) + ", not at " + way[m_Next - 1].place;
                return false;
            }
            if (m_Next == way.size()) {
                m_Back = Back::kChoose;
                m_Entry = -1;
                return true;
            }
            if (way[m_Next].action.kind == ScreenAction::kPlay &&
                explorer.m_Options.plays[way[m_Next].action.what].once) {
                m_Failed =
                    "the way back goes through the play " + way[m_Next].action.what + ", which cannot be played again";
                return false;
            }
            act(explorer, view, way[m_Next].action);
            ++m_Next;
            m_Since = now;
            return false;
        }
        return false;
    }

    // Does the action; for a control, as the player presses it.
    static void act(ScreenExplorer& explorer, GameView& view, const ScreenAction& action)
    {
        switch (action.kind) {
        case ScreenAction::kStart:
            explorer.m_Environment.set("FARWANDER_START", action.what);
            SceneGame::startFromEnvironment();
            break;
        case ScreenAction::kControl:
            for (const Control& control : controlsOf(view))
                if (control.id == action.what)
                    press(view, control);
            break;
        case ScreenAction::kKey:
            if (action.what.rfind("Ctrl+", 0) == 0) {
                view.key("Left Ctrl", true);
                view.pressKey(action.what.substr(5));
                view.key("Left Ctrl", false);
            } else {
                view.pressKey(action.what);
            }
            break;
        case ScreenAction::kEvent:
            if (VQ2::Scene* scene = view.currentScene())
                scene->handleEvent(action.what, nullptr);
            break;
        case ScreenAction::kPlay:
            explorer.startPlay(action.what);
            break;
        }
    }

    // A click in a button's or switch's middle; a slider's knob dragged to the other end.
    static void press(GameView& view, const Control& control)
    {
        const float cx = control.rect.x + control.rect.w / 2, cy = control.rect.y + control.rect.h / 2;
        auto* slider = dynamic_cast<VQ2::Slider*>(control.node);
        if (!slider) {
            view.click(cx, cy);
            return;
        }
        float fromX = cx, fromY = cy;
        if (VQ2::Button* knob = slider->getButton()) {
            const NodeView knobView = view.describe(knob);
            fromX = knobView.x + knobView.width / 2;
            fromY = knobView.y + knobView.height / 2;
        }
        const float middle = (slider->getMinValue() + slider->getMaxValue()) / 2;
        const float toX = control.rect.x + control.rect.w * (slider->getValue() > middle ? 0.1f : 0.9f);
        view.moveMouse(fromX, fromY);
        view.mouseButton(fromX, fromY, true);
        for (int k = 1; k <= 4; ++k)
            view.moveMouse(fromX + (toX - fromX) * k / 4, fromY);
        view.mouseButton(toX, fromY, false);
    }

    std::string m_Failed;

private:
    enum class Back { kChoose, kStarting, kReplay };
    Back m_Back = Back::kChoose;
    int m_Entry = -1;
    size_t m_Next = 0;
    int m_Since = 0;
    int m_Settling = -1;
    const void* m_OldScene = nullptr;
};

// At a screen reached along a way: checks it when it is new, and queues a press of each control.
class ScreenExplorer::Visit : public ScreenExplorer::Task {
public:
    explicit Visit(Way way) : m_Way(std::move(way)) {}
    bool step(ScreenExplorer& explorer, GameView& view) override;

private:
    Way m_Way;
    int m_Since = -1;
};

// One press of one control (or an action that only leads on) at the screen at the way's end.
class ScreenExplorer::Probe : public ScreenExplorer::Task {
public:
    Probe(Way way, std::string label, std::string picture, ScreenAction action, bool judged, bool typing)
        : m_Way(std::move(way)), m_Label(std::move(label)), m_Picture(std::move(picture)), m_Action(std::move(action)),
          m_Judged(judged), m_Typing(typing)
    {
    }
    bool step(ScreenExplorer& explorer, GameView& view) override;
    bool onlyIfEnabled = false; // pressed only when it is enabled by then

private:
    enum class Phase { kBack, kIdle, kPressed, kArriving, kUndone, kTyped };
    Way m_Way;
    std::string m_Label, m_Picture;
    ScreenAction m_Action;
    bool m_Judged, m_Typing;
    Phase m_Phase = Phase::kBack;
    int m_Since = 0;
    bool m_Enabled = true;
    bool m_Effect = false;
    ControlType m_Type = ControlType::kButton;
    Fingerprint m_Before;
    ScreenPicture m_TypedBefore;
    std::string m_TypedText;
    Rect m_FieldRect;
};

bool ScreenExplorer::Visit::step(ScreenExplorer& explorer, GameView& view)
{
    if (placeOf(view) != m_Way.back().place || !explorer.stands(view)) {
        if (m_Since < 0)
            m_Since = explorer.m_Now;
        if (explorer.m_Now - m_Since > kArriveMs) {
            explorer.addViolation(m_Way.back().place, "", "unreached",
                                  "the screen did not stand (the game is at " + placeOf(view) + ")", "");
            return true;
        }
        return false;
    }
    explorer.m_Dirty = false;
    const std::string label = explorer.labelOf(view);
    const bool known = explorer.m_Shared.checked.count(label) > 0;
    const std::string top = ScriptedPlayer::topName(view);
    const std::vector<Control> controls = controlsOf(view);
    const auto& last = explorer.m_Options.lastPresses;
    auto pressedLast = [&](const std::string& key) {
        if (std::find(last.begin(), last.end(), key) == last.end() || explorer.m_Shared.pressedLast.count(key))
            return false;
        explorer.m_Shared.pressedLast.insert(key);
        return true;
    };
    if (known) {
        // A screen checked before may still hold a press this run makes last.
        for (const Control& control : controls)
            if (pressedLast(top + "/" + control.id))
                explorer.m_Last.push_back(std::make_unique<Probe>(
                    m_Way, label, "", ScreenAction{ScreenAction::kControl, control.id}, true, false));
        return true;
    }
    explorer.m_Shared.checked.insert(label);
    explorer.noteOpened(view);
    std::string way;
    for (const Step& step : m_Way)
        way += (way.empty() ? "" : ", ") + step.action.describe();
    explorer.m_Shared.reached.push_back(m_Way.back().place + " <- " + way);
    std::printf("[screen-check] %s: %s\n", explorer.m_Options.run.c_str(), m_Way.back().place.c_str());
    std::fflush(stdout);
    const std::string picture = explorer.picture(view, m_Way.back().place);
    explorer.inspect(view, m_Way.back().place, picture);

    // Disabled controls first (pressed while they still are), then the text fields, then the rest.
    std::vector<std::unique_ptr<Task>> probes;
    for (int pass = 0; pass < 4; ++pass)
        for (const Control& control : controls) {
            // A control disabled at first is pressed again at the end, in case what came before
            // (typing a name) enabled it.
            // Switches and sliders, set back after their press, come before the buttons that
            // may close the screen.
            const bool setting = control.type == ControlType::kSwitch || control.type == ControlType::kSlider;
            const int order = !control.enabled ? 0 : control.type == ControlType::kField ? 1 : setting ? 2 : 3;
            if (order != pass && !(pass == 3 && order == 0))
                continue;
            const std::string key = top + "/" + control.id;
            const auto& skipped = explorer.m_Options.skipped;
            if (std::any_of(skipped.begin(), skipped.end(), [&](const std::string& skip) {
                    return skip == key ||
                           (skip.back() == '*' && key.compare(0, skip.size() - 1, skip, 0, skip.size() - 1) == 0);
                })) {
                if (order == pass)
                    explorer.m_Shared.reached.push_back("  not pressed: " + key);
                continue;
            }
            auto probe =
                std::make_unique<Probe>(m_Way, label, picture, ScreenAction{ScreenAction::kControl, control.id}, true,
                                        control.type == ControlType::kField);
            probe->onlyIfEnabled = pass == 3 && order == 0;
            if (std::find(last.begin(), last.end(), key) != last.end()) {
                if (pressedLast(key))
                    explorer.m_Last.push_back(std::move(probe));
            } else {
                probes.push_back(std::move(probe));
            }
        }
    if (explorer.m_Options.extraActions)
        for (const ScreenAction& action : explorer.m_Options.extraActions(view, m_Way.back().place))
            probes.push_back(std::make_unique<Probe>(m_Way, label, picture, action, false, false));
    for (auto it = probes.rbegin(); it != probes.rend(); ++it)
        explorer.m_Tasks.push_front(std::move(*it));
    return true;
}

bool ScreenExplorer::Probe::step(ScreenExplorer& explorer, GameView& view)
{
    const int now = explorer.m_Now;
    const std::string place = m_Way.back().place;
    switch (m_Phase) {
    case Phase::kBack:
        if (explorer.m_Dirty || placeOf(view) != place || !explorer.stands(view)) {
            if (placeOf(view) == place && !explorer.m_Dirty)
                return false; // standing up
            // Beyond a play that cannot be played again there is no way back: what stands there is
            // pressed as far as none is needed.
            const auto once = std::find_if(m_Way.begin(), m_Way.end(), [&](const Step& step) {
                return step.action.kind == ScreenAction::kPlay && explorer.m_Options.plays[step.action.what].once;
            });
            if (once != m_Way.end()) {
                explorer.m_Shared.reached.push_back("  not pressed: " + place + "/" + m_Action.what +
                                                    " (the way back goes through the play " + once->action.what +
                                                    ", which cannot be played again)");
                return true;
            }
            if (!goBack(explorer, view, m_Way)) {
                if (!m_Failed.empty()) {
                    explorer.addViolation(place, m_Action.what, "unreached", m_Failed, m_Picture);
                    return true;
                }
                return false;
            }
            explorer.m_Dirty = false;
        }
        m_Phase = Phase::kIdle;
        m_Since = now;
        m_Before = fingerprintOf(view);
        return false;
    case Phase::kIdle: {
        // The first press at a place waits long enough to see a clock tick by itself.
        const bool learnt = explorer.m_Learnt.count(place) > 0;
        std::set<std::string>& noise = explorer.m_Noise[place];
        for (const std::string& key : changedKeys(m_Before, fingerprintOf(view)))
            noise.insert(key);
        if (now - m_Since < (learnt ? kIdleMs : kLearnMs))
            return false;
        explorer.m_Learnt.insert(place);
        m_Before = fingerprintOf(view);
        bool found = false;
        for (const Control& control : controlsOf(view))
            if (control.id == m_Action.what) {
                found = true;
                m_Enabled = control.enabled;
                m_FieldRect = control.rect;
                m_Type = control.type;
            }
        if (m_Action.kind == ScreenAction::kControl && !found) {
            explorer.addViolation(place, m_Action.what, "unreached", "the control was gone when it was to be pressed",
                                  m_Picture);
            return true;
        }
        if (onlyIfEnabled && !m_Enabled)
            return true;
        ++explorer.m_Shared.presses;
        if (m_Typing && m_Enabled) {
            auto* field = dynamic_cast<VQ2::LabelInput*>(view.find(m_Action.what));
            m_TypedText = field ? field->getText().bytes() : std::string();
            view.capture(m_TypedBefore, {field ? field->getCaret() : nullptr});
            act(explorer, view, m_Action);
            view.typeText("Wq");
            m_Phase = Phase::kTyped;
            m_Since = now;
            return false;
        }
        act(explorer, view, m_Action);
        m_Phase = Phase::kPressed;
        m_Since = now;
        return false;
    }
    case Phase::kTyped: {
        if (now - m_Since < kTypedMs)
            return false;
        auto* field = dynamic_cast<VQ2::LabelInput*>(view.find(m_Action.what));
        ScreenPicture after;
        view.capture(after, {field ? field->getCaret() : nullptr});
        if (!field || field->getText().bytes() == m_TypedText)
            explorer.addViolation(place, m_Action.what, "typing", "the field took no typed text", m_Picture);
        else if (differingPixels(m_TypedBefore, after, m_FieldRect) <= 0)
            explorer.addViolation(place, m_Action.what, "typing",
                                  "typed text \"" + field->getText().bytes() + "\" changed no pixel of the field " +
                                      m_FieldRect.text(),
                                  m_Picture);
        return true;
    }
    case Phase::kPressed: {
        m_Since = std::max(m_Since, explorer.m_PlayEndedAt);
        std::set<std::string> changed = changedKeys(m_Before, fingerprintOf(view));
        for (const std::string& key : explorer.m_Noise[place])
            changed.erase(key);
        // A disabled control that acts does so at once; an enabled one may wait for an animation.
        if (changed.empty() && now - m_Since < (m_Enabled ? kObserveMs : kLearnMs / 4))
            return false;
        m_Effect = !changed.empty();
        explorer.m_Shared.reached.push_back("  " + m_Action.describe() + (m_Enabled ? "" : " (disabled)") + ": " +
                                            (m_Effect ? "changed " + joined(changed) : "no change"));
        std::printf("[screen-check] %s:   %s at %s\n", explorer.m_Options.run.c_str(), m_Action.describe().c_str(),
                    place.c_str());
        std::fflush(stdout);
        if (m_Judged && m_Enabled && !m_Effect)
            explorer.addViolation(place, m_Action.what, "no effect",
                                  "pressed, nothing happened within " + std::to_string(kObserveMs) + " ms", m_Picture);
        // A disabled control may still animate (a map character blinks): only what the player's
        // game holds counts against it.
        if (m_Judged && !m_Enabled && std::any_of(changed.begin(), changed.end(), [](const std::string& key) {
                return key.rfind("node ", 0) != 0;
            }))
            explorer.addViolation(place, m_Action.what, "acted while disabled", "changed " + joined(changed),
                                  m_Picture);
        if (!m_Effect)
            return true;
        explorer.m_Dirty = true;
        m_Phase = Phase::kArriving;
        m_Since = now;
        return false;
    }
    case Phase::kUndone:
        return now - m_Since >= kIdleMs;
    case Phase::kArriving: {
        if (!explorer.stands(view) && now - m_Since < kArriveMs)
            return false;
        if (!explorer.stands(view))
            return true;
        const std::string label = explorer.labelOf(view);
        if (label == m_Label) {
            // The press changed the screen in place: the next press is made on it as it is, a
            // switch or slider set back first.
            explorer.m_Dirty = false;
            if (m_Action.kind == ScreenAction::kControl &&
                (m_Type == ControlType::kSwitch || m_Type == ControlType::kSlider)) {
                act(explorer, view, m_Action);
                m_Phase = Phase::kUndone;
                m_Since = now;
                return false;
            }
            return true;
        }
        if (explorer.m_Shared.checked.count(label) || static_cast<int>(m_Way.size()) > explorer.m_Options.maxDepth)
            return true;
        Way way = m_Way;
        std::string restart;
        if (way.back().place.substr(0, way.back().place.find('+')) != placeOf(view).substr(0, placeOf(view).find('+')))
            restart = restartOf(view);
        way.push_back({m_Action, placeOf(view), restart});
        explorer.m_Tasks.push_front(std::make_unique<Visit>(std::move(way)));
        return true;
    }
    }
    return true;
}

ScreenExplorer::ScreenExplorer(Options options, Shared& shared) : m_Options(std::move(options)), m_Shared(shared) {}

std::string ScreenExplorer::placeOf(GameView& view)
{
    std::string place = view.currentSceneName();
    if (auto* game = dynamic_cast<SceneGame*>(view.currentScene()))
        place += ":" + modeName(game->getGameMode());
    for (const std::string& dialog : view.openDialogs())
        place += "+" + dialog;
    return place;
}

std::string ScreenExplorer::labelOf(GameView& view) const
{
    // The main menu and the map lead elsewhere for each player: each run goes through them.
    std::string label = placeOf(view);
    if (label == "SCENE_SELECTION" || label == "SCENE_MAP")
        label = m_Options.run + ":" + label;
    for (const Control& control : controlsOf(view))
        label += " " + control.id;
    return label;
}

std::string ScreenExplorer::restartOf(GameView& view)
{
    // The map opened by the hook is not the map its play button opens (another mode, no intro):
    // the way back goes through the main menu.
    if (view.currentSceneName() == "SCENE_MAP")
        return std::string();
    if (auto* game = dynamic_cast<SceneGame*>(view.currentScene()))
        return "level:" + SceneGame::locationName(game->getLocationNumber()) + ":" + modeName(game->getGameMode());
    return "scene:" + view.currentSceneName();
}

bool ScreenExplorer::stands(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    VQ2::SceneManager* manager = view.application().getSceneManager();
    if (!scene || scene->getState() != VQ2::Scene::kActive || !manager || manager->getPendingScene() ||
        manager->getTransition())
        return false;
    VQ2::GameNode* top = topOf(view);
    if (top != scene && view.describe(top).alpha < 0.99f)
        return false;
    const std::string place = placeOf(view);
    // The map takes no input until its portraits have come in (three seconds), and then may open
    // a tutorial by itself; a level settles its HUD.
    const int settle = place == "SCENE_MAP"                                                        ? 3600
                       : place.rfind("SCENE_GAME", 0) == 0 && place.find('+') == std::string::npos ? 800
                                                                                                   : 400;
    return m_StandPlace == place && m_Now - m_StandSince >= settle;
}

void ScreenExplorer::noteOpened(GameView& view)
{
    m_Shared.opened.insert(view.currentSceneName());
    if (VQ2::Scene* scene = view.currentScene())
        for (const VQ2::SmartPtr<VQ2::Dialog>& dialog : scene->getDialogs()) {
            if (!dialog->isVisible() || dialog->isRemoved())
                continue;
            // A question asked on the fly is made from the question blueprint and named after its
            // message.
            const bool asked = dialog->getName().rfind("DIALOG_", 0) != 0 && dynamic_cast<DialogYesNo*>(dialog.get());
            m_Shared.opened.insert(asked ? DialogYesNo::kBlueprint : dialog->getName());
        }
}

void ScreenExplorer::watch(GameView& view, const std::string& place)
{
    const std::string empty = m_EmptyWatch.look(view, m_Now);
    if (!empty.empty())
        addViolation(place, view.currentSceneName(), "empty screen", empty, picture(view, place + " empty"));
    // A level that leads nowhere for longer than a level's end takes to open its wormholes.
    constexpr int kNowhereGraceMs = 8000;
    const std::string nowhere = whyThePlaceLeadsNowhere(view);
    if (nowhere.empty()) {
        m_NowhereSince = -1;
        m_NowhereTold = false;
    } else if (m_NowhereSince < 0) {
        m_NowhereSince = m_Now;
    } else if (!m_NowhereTold && m_Now - m_NowhereSince > kNowhereGraceMs) {
        m_NowhereTold = true;
        addViolation(place, view.currentSceneName(), "leads nowhere", nowhere, picture(view, place + " nowhere"));
    }
}

void ScreenExplorer::startPlay(const std::string& name)
{
    const auto found = m_Options.plays.find(name);
    if (found == m_Options.plays.end()) {
        addViolation(m_StandPlace, name, "play", "no play of that name", "");
        return;
    }
    const ScreenPlay& play = found->second;
    ScriptedPlayer::Options options;
    // The player's own pictures of the places it passes, beside the explorer's.
    options.pictureFolder = m_Options.pictureFolder + "/play-" + fileSafeName(name);
    std::filesystem::create_directories(options.pictureFolder);
    options.frameMs = m_Options.frameMs;
    options.limitMs = play.limitMs;
    options.actionGapMs = 100;
    // The explorer looks at a new place (after it has stood for its settling time) before the
    // player acts in it.
    options.pictureDelayMs = 1000;
    const std::string until = play.until;
    const auto endsWhen = play.endsWhen;
    m_Play = std::make_unique<ScriptedPlayer>(options, [this, until, endsWhen](GameView& view, ScriptedPlayer& player) {
        return placeOf(view).rfind(until, 0) == 0 && stands(view) && (!endsWhen || endsWhen(view, player.nowMs()));
    });
    if (play.tactics)
        play.tactics(*m_Play);
    m_PlayName = name;
    m_PlayFrom = -1;
    m_PlayPassed.clear();
}

bool ScreenExplorer::runPlay(GameView& view, int frame)
{
    if (m_PlayFrom < 0)
        m_PlayFrom = frame;
    const std::string place = placeOf(view);
    const int playedMs = (frame - m_PlayFrom) * m_Options.frameMs;
    if (playedMs > 0 && playedMs % 30000 == 0) {
        std::printf("[screen-check] %s: play %s, %d s in, at %s\n", m_Options.run.c_str(), m_PlayName.c_str(),
                    playedMs / 1000, place.c_str());
        std::fflush(stdout);
    }
    // A place the play passes is pictured and checked once it stands, before the player acts in
    // it; in the play scene, each location it stands at. The place the play ends at counts as
    // passed while stages of the play are still ahead (a play that hops from place to place, or
    // plays a level again, ends in the scene it began in).
    const std::string& until = m_Options.plays[m_PlayName].until;
    auto* level = dynamic_cast<SceneGame*>(view.currentScene());
    // A location stands once the move to it has ended and its HUD has come in whole.
    VQ2::GameNode* hud = level ? view.find("GAME_UI_BLUEPRINT") : nullptr;
    const std::string at = level && level->getLocationRoot() && !level->isTravelling() &&
                                   (!hud || view.describe(hud).alpha >= 0.99f)
                               ? " at " + level->getLocationRoot()->getName()
                               : std::string();
    const bool atItsEnd = place.rfind(until, 0) == 0 && m_Play->stagesDone();
    if (place + at != m_PlayPassed && !atItsEnd && stands(view)) {
        m_PlayPassed = place + at;
        const std::string label = labelOf(view) + at;
        if (!m_Shared.checked.count(label)) {
            m_Shared.checked.insert(label);
            noteOpened(view);
            m_Shared.reached.push_back(place + at + " <- on the way of the play " + m_PlayName);
            std::printf("[screen-check] %s: %s%s (play %s)\n", m_Options.run.c_str(), place.c_str(), at.c_str(),
                        m_PlayName.c_str());
            std::fflush(stdout);
            inspect(view, place, picture(view, place + at));
        }
    }
    if (m_Play->onFrame(view, frame - m_PlayFrom + 1))
        return true;
    Shared::PlayReport& report = m_Shared.plays[m_PlayName];
    report.mode = m_Options.plays[m_PlayName].mode;
    report.passed = m_Play->stagesPassed();
    report.left = m_Play->stagesLeft();
    report.endedAt = m_Play->reachedGoal() ? place : std::string();
    report.failure = m_Play->failure();
    if (!m_Play->reachedGoal()) {
        std::string shortOf;
        for (const std::string& stage : report.left)
            shortOf += (shortOf.empty() ? "" : ", ") + stage;
        addViolation(place, m_PlayName, "play",
                     m_Play->failure() + (shortOf.empty() ? "" : " (stopped short of: " + shortOf + ")"), "");
    } else if (m_Options.plays[m_PlayName].inspectAtEnd) {
        const std::string end = place + " at the end of " + m_PlayName;
        noteOpened(view);
        m_Shared.reached.push_back(end + " <- the play " + m_PlayName);
        inspect(view, end, picture(view, end));
    }
    m_Shared.reached.push_back("  play " + m_PlayName + (m_Play->reachedGoal() ? " ended at " + place : " failed"));
    m_Play.reset();
    m_PlayEndedAt = m_Now;
    return false;
}

void ScreenExplorer::addViolation(const std::string& screen, const std::string& node, const std::string& check,
                                  const std::string& detail, const std::string& picture)
{
    m_Shared.violations.push_back({screen, node, check, detail, picture});
}

std::string ScreenExplorer::picture(GameView& view, const std::string& place)
{
    char number[16];
    std::snprintf(number, sizeof(number), "%03d_", static_cast<int>(m_Shared.thumbnails.size()) + 1);
    const std::string path =
        m_Options.pictureFolder + "/" + number + fileSafeName(m_Options.run + "_" + place) + ".png";
    ScreenPicture picture;
    if (view.capture(picture) && !picture.pixels.empty()) {
        writePngFile(path, picture.width, picture.height, picture.pixels.data(), picture.width * 4);
        m_Shared.thumbnails.push_back(thumbnailOf(number + place, picture));
    }
    return path;
}

void ScreenExplorer::inspect(GameView& view, const std::string& place, const std::string& picture)
{
    VQ2::GameNode* top = topOf(view);
    if (!top)
        return;
    const bool dialog = top != view.currentScene();
    const Rect frame = dialog ? rectOf(view.describe(top)) : kScreen;
    std::vector<VQ2::GameNode*> nodes;
    nodesBelow(top, top, nodes);
    ScreenPicture screen;
    view.capture(screen);

    // The scene's pictures cover the whole window: drawn over two grounds, no part of the window
    // shows either of them.
    const std::string sceneName = view.currentSceneName();
    if (!m_CoverChecked.count(sceneName)) {
        m_CoverChecked.insert(sceneName);
        ScreenPicture overMagenta, overGreen;
        if (view.captureOver(overMagenta, kGroundMagenta) && view.captureOver(overGreen, kGroundGreen)) {
            const Patch bare = differingPatch(overMagenta, overGreen, kScreen, kBareDifference);
            if (bare.count > kBarePixels) {
                // Beside the screen's picture, the same drawn over magenta shows where.
                const std::string shown = picture.substr(0, picture.size() - 4) + "-bare.png";
                writePngFile(shown, overMagenta.width, overMagenta.height, overMagenta.pixels.data(),
                             overMagenta.width * 4);
                addViolation(place, sceneName, "uncovered",
                             std::to_string(bare.count) + " pixels of the window show no picture, within " +
                                 bare.box.text(),
                             shown);
            }
        }
    }

    // Controls overlap only where one holds the other.
    const std::vector<Control> controls = controlsOf(view);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Rect &a = controls[i].rect, &b = controls[j].rect;
            if (a.overlap(b) > 0 && !a.inside(b) && !b.inside(a))
                addViolation(place, controls[i].id + " & " + controls[j].id, "overlap",
                             a.text() + " overlaps " + b.text(), picture);
        }

    for (VQ2::GameNode* node : nodes) {
        if (!shown(node))
            continue;
        const NodeView seen = view.describe(node);
        const Rect rect = rectOf(seen);
        const std::string name = seen.name.empty() ? "(" + seen.kind + ")" : seen.name;
        auto* label = dynamic_cast<VQ2::Label*>(node);
        if (label && !label->getText().empty() && !rect.empty()) {
            // A label's text stays on the screen, inside the button or dialog it belongs to, and
            // inside the framed picture it is written on.
            VQ2::GameNode* holder = nullptr;
            VQ2::GameNode* framedOn = nullptr;
            for (VQ2::GameNode* n = node->getParent(); n && !holder; n = n->getParent()) {
                if (dynamic_cast<VQ2::Button*>(n) || (dialog && n == top))
                    holder = n;
                else if (!framedOn && n != top && framedPicture(view, n) && rect.overlap(rectOf(view.describe(n))) > 0)
                    framedOn = n; // the picture the label is written on
                if (n == top)
                    break;
            }
            const Rect holderRect = holder ? rectOf(view.describe(holder)) : kScreen;
            if (!rect.inside(kScreen))
                addViolation(place, name, "label fit", "\"" + seen.text + "\" " + rect.text() + " runs off the screen",
                             picture);
            else if (holder && !rect.inside(holderRect))
                addViolation(place, name, "label fit",
                             "\"" + seen.text + "\" " + rect.text() + " runs out of " + holder->getName() + " " +
                                 holderRect.text(),
                             picture);
            else if (framedOn && !rect.inside(rectOf(view.describe(framedOn))))
                addViolation(place, name, "label cut",
                             "\"" + seen.text + "\" " + rect.text() + " runs over the edge of its frame " +
                                 nameOf(framedOn) + " " + rectOf(view.describe(framedOn)).text(),
                             picture);
            // Nor do its letters run into a control it is no part of (a label scrolling through a
            // clip is seen only inside it).
            ScreenPicture withoutLabel;
            for (const Control& control : controls) {
                bool part = false;
                for (VQ2::GameNode* n = node->getParent(); n && !part; n = n->getParent())
                    part = n == control.node;
                if (part || clipped(node, top) || rect.overlap(control.rect) <= 0 || rect.inside(control.rect))
                    continue;
                if (withoutLabel.pixels.empty() && !view.capture(withoutLabel, {node}))
                    break;
                const Rect both{std::max(rect.x, control.rect.x), std::max(rect.y, control.rect.y),
                                std::min(rect.right(), control.rect.right()) - std::max(rect.x, control.rect.x),
                                std::min(rect.bottom(), control.rect.bottom()) - std::max(rect.y, control.rect.y)};
                if (differingPatch(screen, withoutLabel, both, kInkDifference).count > kInkPixels)
                    addViolation(place, name, "label cut",
                                 "\"" + seen.text + "\" " + rect.text() + " runs into " + control.id + " " +
                                     control.rect.text(),
                                 picture);
            }
        } else if (dialog && !label && !rect.empty() && !clipped(node, top)) {
            // What a dialog owns stays on the screen, and inside its card.
            if (!rect.inside(kScreen))
                addViolation(place, name, "off screen", rect.text() + " lies outside the screen", picture);
            else if (!rect.inside(frame, seen.name.rfind("STAR", 0) == 0 ? kStarOverhang : kTolerance))
                addViolation(place, name, "outside dialog",
                             rect.text() + " draws outside the dialog's card " + frame.text(), picture);
        }
    }

    // A label's letters stay on the face of the frame or ribbon they are written on, a list's names
    // inside its pane, and nothing another node draws covers a label or a ribbon.
    if (!screen.pixels.empty())
        for (const FitFinding& finding : checkFits(view, top, nodes, screen))
            addViolation(place, finding.node, finding.check, finding.detail, picture);

    // A framed panel holds something: a text, a picture or a control. One whose face shows flat,
    // with no control on it and nothing else of it to be seen, is an empty panel. (A picture that
    // is part of a control, a locked sleeper's dark portrait, is no panel.)
    for (size_t at = 0; at < nodes.size(); ++at) {
        VQ2::GameNode* node = nodes[at];
        if (!shown(node) || !framedPicture(view, node) || clipped(node, top) || partOfControl(node, top))
            continue;
        const Rect rect = rectOf(view.describe(node));
        if (rect.w < kPanelMinWidth || rect.h < kPanelMinHeight || rect.w * rect.h > kPanelMaxArea ||
            view.describe(node).alpha < 0.3f)
            continue;
        const Rect face{rect.x + rect.w * kPanelInset, rect.y + rect.h * kPanelInset, rect.w * (1 - 2 * kPanelInset),
                        rect.h * (1 - 2 * kPanelInset)};
        if (flatShare(screen, face) < kPanelFlatShare ||
            std::any_of(controls.begin(), controls.end(), [&](const Control& c) { return c.rect.overlap(rect) > 0; }))
            continue;
        ScreenPicture without;
        if (!view.capture(without, {node}) ||
            differingPatch(screen, without, face, kInkDifference).count * 2 < face.w * face.h)
            continue;
        // What is drawn after it within it: a text or a picture that shows counts as content.
        bool content = false;
        for (size_t later = at + 1; later < nodes.size() && !content; ++later) {
            VQ2::GameNode* other = nodes[later];
            auto* label = dynamic_cast<VQ2::Label*>(other);
            const bool picturePart = dynamic_cast<VQ2::Sprite*>(other) && !label;
            if (!shown(other) || (label && label->getText().empty()) || (!label && !picturePart))
                continue;
            const Rect inner = rectOf(view.describe(other));
            if (inner.empty() || inner.overlap(rect) < 0.5f * inner.w * inner.h)
                continue;
            content = view.capture(without, {other}) &&
                      differingPatch(screen, without, inner, kInkDifference).count > kInkPixels;
        }
        if (!content)
            addViolation(place, nameOf(node), "empty panel",
                         rect.text() + " shows a blank face: no text, picture or control on it", picture);
    }

    // A switch or slider says what it switches: a label beside it on its row, or one of its own.
    for (const Control& control : controls) {
        if (control.type != ControlType::kSwitch && control.type != ControlType::kSlider)
            continue;
        // A switch's picture may carry its caption beside the box.
        bool labelled = control.type == ControlType::kSwitch && control.rect.w > 2.5f * control.rect.h;
        for (VQ2::GameNode* node : nodes) {
            auto* label = dynamic_cast<VQ2::Label*>(node);
            if (!label || label->getText().empty() || !shown(node))
                continue;
            const Rect rect = rectOf(view.describe(node));
            const float middle = rect.y + rect.h / 2;
            const bool onRow = middle >= control.rect.y - 12 && middle <= control.rect.bottom() + 12;
            const bool beside = (rect.x >= control.rect.right() - 4 && rect.x <= control.rect.right() + 300) ||
                                (rect.right() <= control.rect.x + 4 && rect.right() >= control.rect.x - 300);
            labelled = labelled || (onRow && (beside || rect.inside(control.rect)));
        }
        if (!labelled)
            addViolation(place, control.id, "unlabelled", "no label on the control's row says what it sets", picture);
    }

    if (!dialog)
        return;
    // Nothing draws over the dialog on top: the screen drawn without what comes after the dialog
    // in drawing order is the same inside the dialog's card.
    std::vector<VQ2::GameNode*> after;
    for (VQ2::GameNode* n = top; n; n = n->getParent())
        for (VQ2::GameNode* sibling = n->getSibling(); sibling; sibling = sibling->getSibling())
            if (shownOnItsOwn(sibling))
                after.push_back(sibling);
    ScreenPicture without;
    if (!after.empty() && !screen.pixels.empty() && view.capture(without, after)) {
        const int differing = differingPixels(screen, without, frame);
        if (differing > 20) {
            std::string names;
            for (VQ2::GameNode* node : after)
                names += (names.empty() ? "" : ", ") + nameOf(node);
            addViolation(place, names, "over dialog",
                         std::to_string(differing) + " pixels of the dialog's card are drawn over by " + names,
                         picture);
        }
    }
    // Nor do particles: those of the screen behind leave the card alone, and the dialog's own
    // stay on its card, clear of its texts and controls.
    std::vector<VQ2::GameNode*> behind, own;
    if (const VQ2::SmartPtr<VQ2::GameTree>& tree = view.application().getGameTree())
        collectEffects(tree.get(), top, false, behind, own);
    ScreenPicture aloneOverMagenta, aloneOverGreen;
    if (!behind.empty() && view.capture(without, behind) &&
        view.captureOver(aloneOverMagenta, kGroundMagenta, everythingBut(top)) &&
        view.captureOver(aloneOverGreen, kGroundGreen, everythingBut(top))) {
        // Only where the dialog's card is opaque: through its see-through corners what lies
        // behind it shows by right.
        std::vector<bool> opaque(aloneOverMagenta.pixels.size());
        for (size_t k = 0; k < opaque.size(); ++k) {
            const uint32_t p = aloneOverMagenta.pixels[k], q = aloneOverGreen.pixels[k];
            opaque[k] = std::abs(int((p >> 8) & 0xff) - int((q >> 8) & 0xff)) <= 2 &&
                        std::abs(int((p >> 16) & 0xff) - int((q >> 16) & 0xff)) <= 2;
        }
        const Patch over = differingPatch(screen, without, frame, kInkDifference, &opaque);
        if (over.count > 20)
            addViolation(place, joinedNames(behind), "effect over dialog",
                         std::to_string(over.count) + " pixels of the dialog's card within " + over.box.text() +
                             " are particles of the screen behind it",
                         picture);
    }
    for (VQ2::GameNode* effect : own) {
        if (!view.capture(without, {effect}))
            continue;
        const Patch drawn = differingPatch(screen, without, kScreen, kInkDifference);
        int outside = 0;
        for (const Rect& part : outsideOf(frame))
            outside += differingPatch(screen, without, part, kInkDifference).count;
        int overContent = 0;
        for (VQ2::GameNode* node : nodes) {
            auto* label = dynamic_cast<VQ2::Label*>(node);
            if (shown(node) && label && !label->getText().empty())
                overContent += differingPatch(screen, without, rectOf(view.describe(node)), kInkDifference).count;
        }
        for (const Control& control : controls)
            overContent += differingPatch(screen, without, control.rect, kInkDifference).count;
        if (outside > 20 || overContent > 20)
            addViolation(place, nameOf(effect), "effect over dialog",
                         "its particles (within " + drawn.box.text() + ") draw " + std::to_string(outside) +
                             " pixels outside the dialog's card and " + std::to_string(overContent) +
                             " over its texts and controls",
                         picture);
    }
}

bool ScreenExplorer::onFrame(GameView& view, int frame)
{
    m_Now = frame * m_Options.frameMs;
    const std::string place = placeOf(view);
    VQ2::SceneManager* manager = view.application().getSceneManager();
    const bool settled = view.currentScene() && view.currentScene()->getState() == VQ2::Scene::kActive && manager &&
                         !manager->getPendingScene() && !manager->getTransition();
    // A scene's time to settle counts from the end of the transition that brought it.
    if (place != m_StandPlace || !settled) {
        m_StandPlace = place;
        m_StandSince = m_Now;
    }
    const std::string log = m_Log.textFrom(m_LogScanned);
    m_LogScanned += log.size();
    for (const char* mark : kExplorerLogFaults) {
        const size_t at = log.find(mark);
        if (at != std::string::npos)
            addViolation(place, "", "log", log.substr(at, log.find('\n', at) - at), "");
    }
    watch(view, place);
    if (frame > m_Options.frameLimit) {
        m_Failure = "the run took more than " + std::to_string(m_Options.frameLimit) + " frames, at " + place;
        return false;
    }
    if (m_Play && runPlay(view, frame))
        return true;
    if (!m_Started) {
        if (m_Options.onTheWay.count(place) && !m_Shared.checked.count(place) && view.currentScene() &&
            view.currentScene()->getState() == VQ2::Scene::kActive && m_Now - m_StandSince >= 300) {
            m_Shared.checked.insert(place);
            m_Shared.reached.push_back(place + " <- the game's start");
            noteOpened(view);
            inspect(view, place, picture(view, place));
        }
        // The first screen that stands where the way begins.
        if (!stands(view) || place.rfind(m_Options.beginAt, 0) != 0)
            return true;
        m_Started = true;
        m_Tasks.push_back(std::make_unique<Visit>(Way{{ScreenAction{}, place, restartOf(view)}}));
    }
    if (m_Tasks.empty() && !m_Last.empty()) {
        for (auto& task : m_Last)
            m_Tasks.push_back(std::move(task));
        m_Last.clear();
    }
    if (m_Tasks.empty())
        return false;
    // A task that is not done goes back in front of what it queued.
    std::unique_ptr<Task> task = std::move(m_Tasks.front());
    m_Tasks.pop_front();
    if (!task->step(*this, view))
        m_Tasks.push_front(std::move(task));
    return true;
}

namespace {

// A 5 x 7 pixel font for the sheet's captions: each glyph is seven rows of five bits.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kSheetGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'X', {17, 17, 10, 4, 10, 17, 17}},  {'Y', {17, 17, 17, 10, 4, 4, 4}},    {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'_', {0, 0, 0, 0, 0, 0, 31}},       {'+', {0, 4, 4, 31, 4, 4, 0}},       {'-', {0, 0, 0, 31, 0, 0, 0}},
    {':', {0, 12, 12, 0, 12, 12, 0}},    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'#', {10, 10, 31, 10, 31, 10, 10}},
    {'/', {0, 1, 2, 4, 8, 16, 0}},
};

void drawCaption(std::vector<uint32_t>& sheet, int sheetWidth, int x, int y, const std::string& text, int width)
{
    const int perLine = width / 6;
    for (size_t i = 0; i < text.size(); ++i) {
        const int line = static_cast<int>(i) / perLine, column = static_cast<int>(i) % perLine;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        for (const Glyph& glyph : kSheetGlyphs) {
            if (glyph.c != c)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int bit = 0; bit < 5; ++bit)
                    if (glyph.rows[row] & (16 >> bit))
                        sheet[size_t(y + line * 9 + row) * size_t(sheetWidth) + size_t(x + column * 6 + bit)] =
                            0xffffffffu;
        }
    }
}

} // namespace

bool writeContactSheet(const std::string& path, const std::vector<ScreenThumbnail>& thumbnails)
{
    if (thumbnails.empty())
        return false;
    constexpr int kColumns = 6, kGap = 6, kCaption = 3 * 9 + 4;
    const int cellWidth = thumbnails.front().width, cellHeight = thumbnails.front().height;
    const int rows = (static_cast<int>(thumbnails.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * (cellWidth + kGap) + kGap, height = rows * (cellHeight + kCaption + kGap) + kGap;
    std::vector<uint32_t> sheet(size_t(width) * size_t(height), 0xff202020u);
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const ScreenThumbnail& thumb = thumbnails[i];
        const int x0 = kGap + static_cast<int>(i % kColumns) * (cellWidth + kGap);
        const int y0 = kGap + static_cast<int>(i / kColumns) * (cellHeight + kCaption + kGap);
        for (int y = 0; y < std::min(thumb.height, cellHeight); ++y)
            for (int x = 0; x < std::min(thumb.width, cellWidth); ++x)
                sheet[size_t(y0 + y) * size_t(width) + size_t(x0 + x)] =
                    thumb.pixels[size_t(y) * size_t(thumb.width) + size_t(x)] | 0xff000000u;
        drawCaption(sheet, width, x0, y0 + cellHeight + 3, thumb.name.substr(0, size_t(3 * (cellWidth / 6))),
                    cellWidth);
    }
    return writePngFile(path, width, height, sheet.data(), width * 4);
}

} // namespace VQ2Test
