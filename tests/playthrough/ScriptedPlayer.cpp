#include "ScriptedPlayer.h"

#include "PlayerStores.h"
#include "ScreenPixels.h"

#include "app/Application.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "render/GraphicsSettings.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Lockable.h"
#include "resources/ResourceManager.h"
#include "scene/GameNode.h"
#include "scene/Modifier.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "script/LuaState.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace VQ2Test {

namespace {

// Log lines that fail a run the moment they appear.
const char* const kFailureMarks[] = {
    "Lua runtime error", "Lua memory allocation error", "A Lua script could not be compiled",
    "Error while running the Lua error handler", "ResourceManager: loading",
};
constexpr size_t kLongestFailureMark = 48;

bool onScreen(const NodeView& node)
{
    return node.visible && node.width > 0 && node.height > 0 && node.x + node.width > 0 && node.y + node.height > 0 &&
           node.x < 1024 && node.y < 768;
}

// Clicks a thing where it takes the click, as a player clicks what is seen of an item that hides
// in part behind what stands before it: the first point from the try on (the middle first, then
// round it, then over all of it) that the thing itself takes; the try's own point when none does.
bool clickWhereSeen(GameView& view, const NodeView& node, int from = 0)
{
    static const std::vector<std::pair<float, float>> points = [] {
        std::vector<std::pair<float, float>> all = {{0.5f, 0.5f},   {0.35f, 0.5f},  {0.65f, 0.5f},
                                                    {0.5f, 0.35f},  {0.5f, 0.65f},  {0.35f, 0.35f},
                                                    {0.65f, 0.65f}, {0.35f, 0.65f}, {0.65f, 0.35f}};
        for (int row = 1; row < 10; ++row)
            for (int column = 1; column < 10; ++column)
                all.push_back({column / 10.0f, row / 10.0f});
        return all;
    }();
    VQ2::GameNode* thing = view.find(node.name);
    const size_t count = points.size();
    for (size_t k = 0; thing && k < count; ++k) {
        const auto& point = points[(static_cast<size_t>(from) + k) % count];
        const float x = node.x + node.width * point.first, y = node.y + node.height * point.second;
        if (thing->isInside(x, y))
            return view.click(x, y);
    }
    const auto& point = points[static_cast<size_t>(from) % count];
    return view.click(node.x + node.width * point.first, node.y + node.height * point.second);
}

std::string fileSafe(const std::string& text)
{
    std::string safe;
    for (char c : text)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '+';
    return safe;
}

} // namespace

ScriptedPlayer::ScriptedPlayer(Options options, Goal goal) : m_Options(std::move(options)), m_Goal(std::move(goal))
{
}

std::string ScriptedPlayer::topName(GameView& view)
{
    const std::vector<std::string> dialogs = view.openDialogs();
    return dialogs.empty() ? view.currentSceneName() : dialogs.back();
}

int ScriptedPlayer::dialogStoodMs(GameView& view, const std::string& dialog, int& since) const
{
    VQ2::Scene* scene = view.currentScene();
    VQ2::Dialog* card = scene ? scene->getDialog(dialog) : nullptr;
    if (!card || topName(view) != dialog || view.describe(card).alpha < 0.99f) {
        since = -1;
        return -1;
    }
    if (since < 0)
        since = m_Now;
    return m_Now - since;
}

std::vector<NodeView> ScriptedPlayer::visibleNodes(GameView& view, const std::string& root)
{
    VQ2::GameNode* node = root.empty() ? static_cast<VQ2::GameNode*>(view.currentScene()) : view.find(root);
    std::vector<NodeView> visible;
    if (!node)
        return visible;
    for (NodeView& entry : view.describeTree(node))
        if (entry.visible)
            visible.push_back(std::move(entry));
    return visible;
}

bool ScriptedPlayer::clickFirst(GameView& view, const std::vector<std::string>& names, const std::string& root)
{
    const std::vector<NodeView> nodes = visibleNodes(view, root);
    for (const std::string& name : names)
        for (const NodeView& node : nodes)
            if (node.name == name && onScreen(node))
                return view.click(node.x + node.width / 2, node.y + node.height / 2);
    return false;
}

// What counts as a change: the place, and the names, kinds and texts of the visible nodes. Nodes
// that only move (drifting clouds, shimmering stars) are no progress.
std::string ScriptedPlayer::observe(GameView& view) const
{
    std::ostringstream state;
    state << m_Place << '\n';
    for (const NodeView& node : visibleNodes(view))
        state << node.name << ' ' << node.kind << ' ' << node.text << '\n';
    return state.str();
}

void ScriptedPlayer::picture(GameView& view, const std::string& name)
{
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%03d_", static_cast<int>(m_Pictured.size()) + 1);
    view.screenshot(m_Options.pictureFolder + "/" + prefix + fileSafe(name) + ".png");
    m_Pictured.push_back(name);
}

void ScriptedPlayer::fail(GameView& view, const std::string& why)
{
    const std::string base = m_Options.pictureFolder + "/failure";
    view.screenshot(base + ".png");
    std::ofstream dump(base + "-tree.txt");
    dump << why << "\nscene " << view.currentSceneName() << "\n";
    for (const std::string& dialog : view.openDialogs())
        dump << "dialog " << dialog << "\n";
    if (view.currentScene())
        for (const NodeView& node : view.describeTree(view.currentScene()))
            dump << (node.visible ? "  " : "  (hidden) ") << node.kind << ' ' << node.name << " (" << node.x << ", "
                 << node.y << ", " << node.width << " x " << node.height << ") " << node.text << "\n";
    m_Failure = why + " [picture and scene tree in " + base + ".png and " + base + "-tree.txt]";
}

void ScriptedPlayer::failRun(GameView& view, const std::string& why)
{
    if (m_Failure.empty())
        fail(view, why);
}

bool ScriptedPlayer::onFrame(GameView& view, int frame)
{
    m_Now = frame * m_Options.frameMs;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (m_WallStart < 0)
        m_WallStart = wall;

    // Only the text logged since the last frame is new; a mark may have begun just before it.
    const size_t from = m_LogScanned > kLongestFailureMark ? m_LogScanned - kLongestFailureMark : 0;
    const std::string logText = m_Log.textFrom(from);
    m_LogScanned = from + logText.size();
    for (const char* mark : kFailureMarks) {
        const size_t at = logText.find(mark);
        if (at != std::string::npos) {
            fail(view, "the log reports an error in scene " + view.currentSceneName() + ": " +
                           logText.substr(at, logText.find('\n', at) - at));
            return false;
        }
    }

    if (!m_Failure.empty())
        return false;

    std::string place = view.currentSceneName();
    for (const std::string& dialog : view.openDialogs())
        place += "+" + dialog;
    if (place != m_Place) {
        m_Place = place;
        m_PlaceSince = m_Now;
        if (m_Options.reportPlaces)
            std::printf("[play] %7.1f s game %7.1f s wall  %s\n", m_Now / 1000.0, wall - m_WallStart, place.c_str());
        std::fflush(stdout);
    }
    if (!place.empty() && !m_PicturedPlaces.count(place) && m_Now - m_PlaceSince >= m_Options.pictureDelayMs) {
        m_PicturedPlaces.insert(place);
        picture(view, place);
    }

    const std::string state = observe(view);
    if (state != m_State) {
        m_State = state;
        m_ChangedAt = m_Now;
    }

    for (Fault& fault : m_Faults) {
        const std::string why = fault(view, *this);
        if (!why.empty()) {
            fail(view, why);
            return false;
        }
    }
    while (m_StagesPassed < m_Stages.size() && m_Stages[m_StagesPassed].second(view, *this))
        ++m_StagesPassed;
    if (m_StagesPassed == m_Stages.size() && m_Goal(view, *this)) {
        m_Reached = true;
        return false;
    }
    if (m_Now - m_ChangedAt >= m_Options.softLockMs) {
        fail(view, "soft-lock: nothing changed for " + std::to_string(m_Options.softLockMs / 1000) +
                       " s of game time in scene " + view.currentSceneName());
        return false;
    }
    if (m_Now >= m_Options.limitMs) {
        fail(view, "the run's time is up in scene " + view.currentSceneName());
        return false;
    }
    // A new scene or dialog is looked at (and pictured) before anything is done in it.
    if (m_Now - m_ActedAt < m_Options.actionGapMs || !m_PicturedPlaces.count(place))
        return true;
    for (Tactic& tactic : m_Tactics)
        if (tactic(view, *this)) {
            m_ActedAt = m_Now;
            break;
        }
    return true;
}

std::vector<std::string> ScriptedPlayer::stagesPassed() const
{
    std::vector<std::string> names;
    for (size_t i = 0; i < m_StagesPassed; ++i)
        names.push_back(m_Stages[i].first);
    return names;
}

std::vector<std::string> ScriptedPlayer::stagesLeft() const
{
    std::vector<std::string> names;
    for (size_t i = m_StagesPassed; i < m_Stages.size(); ++i)
        names.push_back(m_Stages[i].first);
    return names;
}

ScriptedPlayer::Tactic enterName(const std::string& name)
{
    return [name](GameView& view, ScriptedPlayer&) {
        if (ScriptedPlayer::topName(view) != "DIALOG_NEWPLAYER")
            return false;
        VQ2::GameNode* input = view.find("INPUT_NAME");
        if (input && view.describe(input).text.empty()) {
            if (!view.clickNode("INPUT_NAME"))
                return false;
            return view.typeText(name);
        }
        return ScriptedPlayer::clickFirst(view, {"BUTTON_OK"}, "DIALOG_NEWPLAYER");
    };
}

ScriptedPlayer::Tactic goThroughTheFrontEnd()
{
    return [](GameView& view, ScriptedPlayer&) {
        if (!view.openDialogs().empty())
            return false;
        const std::string scene = view.currentSceneName();
        if (scene == "SCENE_SELECTION")
            return ScriptedPlayer::clickFirst(view, {"BUTTON_PLAY"});
        if (scene == "SCENE_VIGNETTE")
            return ScriptedPlayer::clickFirst(view, {"VIG_CONTINUE_BUTTON"});
        if (scene == "SCENE_MAP")
            return ScriptedPlayer::clickFirst(view, {"BUTTON_CONTINUE", "BUTTON_PLAY"});
        return false;
    };
}

ScriptedPlayer::Tactic confirmDialogs()
{
    return [](GameView& view, ScriptedPlayer&) {
        const std::vector<std::string> dialogs = view.openDialogs();
        if (dialogs.empty())
            return false;
        if (ScriptedPlayer::clickFirst(view,
                                       {"BUTTON_OK", "BUTTON_CONTINUE", "BUTTON_TUTORIAL", "BUTTON_RESUME",
                                        "BUTTON_CLOSE", "BUTTON_YES", "BUTTON_MAP", "BUTTON_NEXT"},
                                       dialogs.back()))
            return true;
        // A dialog without such a button (the level summary) goes on with a click on it.
        const NodeView dialog = view.describe(view.find(dialogs.back()));
        return dialog.visible && view.click(dialog.x + dialog.width / 2, dialog.y + dialog.height / 2);
    };
}

GameKnowledge::GameKnowledge(const std::string& dataFolder)
{
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::map<std::string, std::string> strings;
    const std::string stringFile = read(dataFolder + "/properties/strings.xml");
    const std::regex stringEntry("<String id=\"([^\"]+)\">([^<]*)<");
    for (std::sregex_iterator at(stringFile.begin(), stringFile.end(), stringEntry), end; at != end; ++at)
        strings[(*at)[1]] = (*at)[2];
    const std::string locations = read(dataFolder + "/properties/locations.xml");
    const std::regex itemEntry("<FindableItem name=\"([^\"]+)\"[^>]*nameID=\"([^\"]+)\"");
    for (std::sregex_iterator at(locations.begin(), locations.end(), itemEntry), end; at != end; ++at) {
        std::vector<std::string>& texts = m_Texts[(*at)[1]];
        if (!texts.empty())
            continue;
        for (const std::string& id : {std::string((*at)[2]), std::string((*at)[2]) + "_PLURAL"})
            if (strings.count(id))
                texts.push_back(strings[id]);
    }
}

bool GameKnowledge::isListed(const std::string& itemName, const std::set<std::string>& listTexts) const
{
    const auto found = m_Texts.find(itemName);
    if (found == m_Texts.end())
        return false;
    for (const std::string& text : found->second)
        if (listTexts.count(text))
            return true;
    return false;
}

ScriptedPlayer::Tactic findListedItems(std::shared_ptr<const GameKnowledge> knowledge)
{
    return [knowledge](GameView& view, ScriptedPlayer&) {
        if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        std::set<std::string> listed;
        for (const NodeView& node : nodes)
            if (node.name.rfind("LIST_ITEMS_", 0) == 0 && !node.text.empty())
                listed.insert(node.text);
        for (const NodeView& node : nodes)
            if (node.kind == "FindableItem" && onScreen(node) && knowledge->isListed(node.name, listed))
                return clickWhereSeen(view, node);
        // Nothing listed is to be seen (the level is done, or what is left hides): try a wormhole.
        for (const NodeView& node : nodes)
            if (node.kind == "FindableItem" && onScreen(node) && node.name.rfind("COVER_", 0) == 0)
                return clickWhereSeen(view, node);
        return false;
    };
}

namespace {

std::string unescapeLua(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            plain += text[i] == 'n' ? '\n' : text[i];
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

RiddleBook::RiddleBook(const std::string& dataFolder)
{
    std::ifstream in(dataFolder + "/tables/ProgressiveHints.lua");
    std::stringstream read;
    read << in.rdbuf();
    const std::string tables = read.str();
    const std::string quoted = "\"((?:[^\"\\\\]|\\\\.)*)\"";
    const std::regex entry("image_singular_name\\s*=\\s*" + quoted + "\\s*,\\s*hint1\\s*=\\s*" + quoted +
                           "\\s*,\\s*hint2\\s*=\\s*" + quoted + "\\s*,\\s*hint3\\s*=\\s*" + quoted);
    for (std::sregex_iterator at(tables.begin(), tables.end(), entry), end; at != end; ++at)
        for (int hint = 2; hint <= 4; ++hint)
            m_Names[unescapeLua((*at)[hint])] = unescapeLua((*at)[1]);
}

std::string RiddleBook::answer(const std::string& riddleLine) const
{
    // The first hint is shown in full from the start; the later ones follow after a separator.
    const std::string first = riddleLine.substr(0, riddleLine.find(",   "));
    const auto found = m_Names.find(first);
    return found == m_Names.end() ? std::string() : found->second;
}

ScriptedPlayer::Tactic clickIn(const std::string& place, const std::vector<std::string>& names)
{
    return [place, names](GameView& view, ScriptedPlayer&) {
        if (ScriptedPlayer::topName(view) != place)
            return false;
        return ScriptedPlayer::clickFirst(view, names, view.openDialogs().empty() ? std::string() : place);
    };
}

ScriptedPlayer::Tactic answerRiddles(std::shared_ptr<const GameKnowledge> knowledge,
                                     std::shared_ptr<const RiddleBook> riddles)
{
    // The riddle last answered and the items already tried for it.
    auto riddle = std::make_shared<std::string>();
    auto tried = std::make_shared<std::set<std::string>>();
    return [knowledge, riddles, riddle, tried](GameView& view, ScriptedPlayer&) {
        if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        std::string line;
        for (const NodeView& node : nodes)
            if (node.name == "ATTRIBUTE_1")
                line = node.text;
        const std::string name = riddles->answer(line);
        if (name.empty())
            return false;
        if (line.substr(0, line.find(",   ")) != *riddle) {
            *riddle = line.substr(0, line.find(",   "));
            tried->clear();
        }
        for (const NodeView& node : nodes) {
            const std::string key = node.name + "@" + std::to_string(static_cast<int>(node.x)) + "," +
                                    std::to_string(static_cast<int>(node.y));
            if (node.kind == "FindableItem" && onScreen(node) && !tried->count(key) &&
                knowledge->isListed(node.name, {name})) {
                tried->insert(key);
                return clickWhereSeen(view, node);
            }
        }
        // Every item of the name was tried: start over.
        tried->clear();
        return false;
    };
}

ScriptedPlayer::Tactic findListedItemsUpTo(std::shared_ptr<const GameKnowledge> knowledge, int count)
{
    // Where on an item a click goes: what is seen of it, from another point each time a click did
    // not take.
    auto clicks = std::make_shared<std::map<std::string, int>>(); // clicks so far, by item and place
    return [knowledge, count, clicks](GameView& view, ScriptedPlayer&) {
        if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        std::set<std::string> listed;
        for (const NodeView& node : nodes) {
            if (node.name == "TOTAL_ITEMS_FOUND_NUMBER" && !node.text.empty() &&
                std::atoi(node.text.c_str()) >= count)
                return false;
            if (node.name.rfind("LIST_ITEMS_", 0) == 0 && !node.text.empty())
                listed.insert(node.text);
        }
        // The listed item on screen clicked least so far.
        const NodeView* target = nullptr;
        std::string targetKey;
        for (const NodeView& node : nodes) {
            if (node.kind != "FindableItem" || !onScreen(node) || !knowledge->isListed(node.name, listed))
                continue;
            const std::string key = node.name + "@" + std::to_string(static_cast<int>(node.x)) + "," +
                                    std::to_string(static_cast<int>(node.y));
            if (!target || (*clicks)[key] < (*clicks)[targetKey]) {
                target = &node;
                targetKey = key;
            }
        }
        if (!target)
            return false;
        return clickWhereSeen(view, *target, (*clicks)[targetKey]++);
    };
}

namespace {

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double wallMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

MemoryFigures measureMemory(GameView& view)
{
    VQ2::Application& application = view.application();
    MemoryFigures figures;
    if (VQ2::LuaState* lua = application.getLuaState()) {
        // Garbage not yet collected is no growth: the heap is read after a full collection.
        lua->collectGarbage();
        figures.luaKb = static_cast<long>(lua->getMemoryUsed() / 1024);
    }
    figures.nodes = VQ2::GameNode::liveCount();
    figures.modifiers = VQ2::Modifier::liveCount();
    figures.textures = VQ2::ImageData::liveCount();
    if (VQ2::ResourceManager* resources = application.getResourceManager())
        for (const std::string& name : resources->getLoadedSectionNames())
            figures.sections.insert(name);
#ifdef __GLIBC__
    // Memory freed but kept by the allocator for reuse is no growth either: the resident size is
    // read after the allocator has given its free pages back.
    malloc_trim(0);
#endif
    figures.residentKb = residentKilobytes();
    return figures;
}

void LevelMemoryLog::onFrame(GameView& view, int nowMs)
{
    if (m_StartWall < 0)
        m_StartWall = wallMilliseconds();
    auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
    if (!scene || scene->getState() != VQ2::Scene::kActive)
        return;
    if (scene != m_Scene || scene->getLocationNumber() != m_Location) {
        m_Scene = scene;
        m_Location = scene->getLocationNumber();
        m_ArrivedAt = nowMs;
        m_Taken = false;
        ++m_Levels;
    }
    if (m_Taken || nowMs - m_ArrivedAt < m_SettleMs)
        return;
    m_Taken = true;
    Entry entry;
    entry.levelNumber = m_Levels;
    entry.level = std::to_string(scene->getGameMode()) + ":" + SceneGame::locationName(m_Location);
    entry.gameMs = nowMs;
    entry.wallMs = wallMilliseconds() - m_StartWall;
    entry.figures = measureMemory(view);
    m_Entries.push_back(std::move(entry));
}

ScriptedPlayer::Tactic playAgainFromFlashbackScores()
{
    return [](GameView& view, ScriptedPlayer&) {
        return view.currentSceneName() == "SCENE_FLASHBACKHIGHSCORES" && view.openDialogs().empty() &&
               ScriptedPlayer::clickFirst(view, {"BUTTON_PLAY"});
    };
}

bool becomeStoredPlayer(GameView& view, const std::string& name, const std::string& point, std::string& error)
{
    VQ2::PlayerManager* players = view.application().getPlayerManager();
    if (!players) {
        error = "the game has no player store";
        return false;
    }
    std::shared_ptr<FarwanderPlayer> made = FarwanderPlayers::makePlayer({name, point}, error);
    if (!made)
        return false;
    while (players->isNameTaken(name))
        players->removePlayer(name);
    players->addPlayer(made);
    return true;
}

} // namespace VQ2Test

namespace VQ2Test {

namespace {

// A node clicked before that is still there is clicked again at most this often: a miss costs
// the player and three quick ones lock the clicks for a while.
constexpr int kRetryGapMs = 700;

// What a player remembers of the clicks in one place: how often each thing was clicked.
struct ClickMemory {
    std::string place;
    std::map<std::string, int> tries;
    int lastRetryMs = -1000000;

    // Forgets everything when the place changed.
    void enter(const std::string& now)
    {
        if (now == place)
            return;
        place = now;
        tries.clear();
    }
    // Clicks the node that was clicked least where it is seen, from the next point of its bounds
    // on; false when only
    // retries are left and the last one was too recent.
    bool clickLeastTried(GameView& view, const std::vector<NodeView>& nodes, int nowMs)
    {
        const NodeView* best = nullptr;
        for (const NodeView& node : nodes)
            if (!best || tries[node.name] < tries[best->name])
                best = &node;
        if (!best)
            return false;
        int& count = tries[best->name];
        if (count > 0) {
            if (nowMs - lastRetryMs < kRetryGapMs)
                return false;
            lastRetryMs = nowMs;
        }
        return clickWhereSeen(view, *best, count++);
    }
};

// The item names a list label stands for: a single label holds a name; the grouped count of a
// sleeper's first level holds a number, a blank and the (plural) name.
void addListedName(const std::string& text, std::set<std::string>& listed)
{
    if (text.empty())
        return;
    listed.insert(text);
    const size_t blank = text.find(' ');
    if (blank != std::string::npos && blank > 0 &&
        std::all_of(text.begin(), text.begin() + static_cast<long>(blank),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        listed.insert(text.substr(blank + 1));
}

// The play scene stands (no transition into it plays) and no dialog is open.
bool inPlay(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    return scene && scene->getName() == "SCENE_GAME" && scene->getState() == VQ2::Scene::kActive &&
           view.openDialogs().empty();
}

// A location is known by its portals.
std::string locationOf(GameView& view, const std::vector<NodeView>& nodes)
{
    std::ostringstream place;
    place << static_cast<const void*>(view.currentScene());
    for (const NodeView& node : nodes)
        if (node.kind == "Portal")
            place << ' ' << node.name;
    return place.str();
}

} // namespace

ScriptedPlayer::Tactic waitWhileASceneComesIn()
{
    return [](GameView& view, ScriptedPlayer&) {
        VQ2::Scene* scene = view.currentScene();
        return scene && scene->getState() != VQ2::Scene::kActive;
    };
}

ScriptedPlayer::Tactic returnToStoryMode()
{
    return [](GameView& view, ScriptedPlayer&) {
        if (view.currentSceneName() != "SCENE_MAP" || !view.openDialogs().empty())
            return false;
        return ScriptedPlayer::clickFirst(view, {"BUTTON_STORY"});
    };
}

ScriptedPlayer::Tactic findItemsOnTheList(std::shared_ptr<const GameKnowledge> knowledge)
{
    auto memory = std::make_shared<ClickMemory>();
    return [knowledge, memory](GameView& view, ScriptedPlayer& player) {
        if (!inPlay(view))
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        memory->enter(locationOf(view, nodes));
        // A name struck from the list fades: only the names in full colour are still to find.
        std::set<std::string> listed;
        for (const NodeView& node : nodes)
            if ((node.name.rfind("LIST_ITEMS_", 0) == 0 || node.name == "GROUPED_ITEMS") && node.alpha > 0.99f)
                addListedName(node.text, listed);
        std::vector<NodeView> wanted;
        for (const NodeView& node : nodes)
            if (node.kind == "FindableItem" && onScreen(node) && knowledge->isListed(node.name, listed))
                wanted.push_back(node);
        return memory->clickLeastTried(view, wanted, player.nowMs());
    };
}

namespace {

// The portal covers a wormhole opens: a rune marks each wormhole, over the cover that leads on.
std::vector<NodeView> wormholeCovers(const std::vector<NodeView>& nodes)
{
    std::vector<NodeView> covers;
    for (const NodeView& rune : nodes) {
        if (rune.name.rfind("RUNE_", 0) != 0 || rune.alpha < 0.3f)
            continue;
        const float x = rune.x + rune.width / 2, y = rune.y + rune.height / 2;
        for (const NodeView& node : nodes)
            if (node.kind == "Portal" && onScreen(node) && x >= node.x && x <= node.x + node.width && y >= node.y &&
                y <= node.y + node.height)
                covers.push_back(node);
    }
    return covers;
}

// A shown, enabled button below the node.
bool hasAButtonToPress(VQ2::GameNode* node)
{
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
        if (!child->isVisible() || child->isRemoved())
            continue;
        auto* button = dynamic_cast<VQ2::Button*>(child);
        if ((button && button->isEnabled()) || hasAButtonToPress(child))
            return true;
    }
    return false;
}

} // namespace

SceneGame* levelWithWormholes(GameView& view)
{
    auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
    // A player waits for the place's HUD and wormholes to come in.
    const NodeView hud = view.describe(view.find("GAME_UI_BLUEPRINT"));
    const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
    const bool runes = std::any_of(nodes.begin(), nodes.end(), [](const NodeView& node) {
        return node.name.rfind("RUNE_", 0) == 0 && node.alpha > 0.85f;
    });
    return scene && inPlay(view) && !scene->isTravelling() && scene->takesPortalPress() && hud.alpha > 0.99f && runes
               ? scene
               : nullptr;
}

namespace {

} // namespace

ScriptedPlayer::Tactic takeAWormhole()
{
    auto memory = std::make_shared<ClickMemory>();
    return [memory](GameView& view, ScriptedPlayer& player) {
        if (!inPlay(view))
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        memory->enter(locationOf(view, nodes));
        return memory->clickLeastTried(view, wormholeCovers(nodes), player.nowMs());
    };
}

ScriptedPlayer::Tactic hopToNewPlaces(std::shared_ptr<std::vector<std::string>> places)
{
    auto memory = std::make_shared<ClickMemory>();
    return [places, memory](GameView& view, ScriptedPlayer& player) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        const SceneGame::NodePtr root = scene && inPlay(view) && !scene->isTravelling() ? scene->getLocationRoot()
                                                                                         : SceneGame::NodePtr();
        if (root && (places->empty() || places->back() != root->getName()))
            places->push_back(root->getName());
        if (!levelWithWormholes(view))
            return false;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        memory->enter(locationOf(view, nodes));
        // A cover is named after the place it leads to.
        std::vector<NodeView> covers = wormholeCovers(nodes), fresh;
        for (const NodeView& cover : covers) {
            const std::string to = cover.name.substr(cover.name.find('_') + 1);
            if (std::find(places->begin(), places->end(), to) == places->end())
                fresh.push_back(cover);
        }
        return memory->clickLeastTried(view, fresh.empty() ? covers : fresh, player.nowMs());
    };
}

ScriptedPlayer::Tactic lookThroughTheMonocle(std::shared_ptr<MonocleLook> look, std::string picture)
{
    constexpr int kCoversTried = 12;
    return [look, picture](GameView& view, ScriptedPlayer&) {
        if (look->seen || look->tries >= kCoversTried || !levelWithWormholes(view))
            return false;
        FarwanderPlayer* profile = SceneGame::profile();
        if (!look->pressed) {
            auto* badge = dynamic_cast<VQ2::Button*>(view.find("BUTTON_MONOCLE"));
            if (!profile || !badge || !badge->isEnabled() || !view.describe(badge).visible)
                return false;
            look->before = profile->m_dreamMonocles;
            look->pressed = true;
            return view.clickNode("BUTTON_MONOCLE");
        }
        look->after = profile ? profile->m_dreamMonocles : -1;
        const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
        // The lens held over a cover shows its picture of the place it leads to there.
        for (const NodeView& node : nodes)
            if (node.name.size() > 5 && node.name.compare(node.name.size() - 5, 5, "_MONO") == 0 &&
                node.alpha > 0.99f) {
                look->seen = true;
                view.screenshot(picture);
                return false;
            }
        const std::vector<NodeView> covers = wormholeCovers(nodes);
        if (covers.empty())
            return false;
        const NodeView& cover = covers[size_t(look->tries++) % covers.size()];
        return view.moveMouse(cover.x + cover.width / 2, cover.y + cover.height / 2);
    };
}

CommonColour commonColourOf(const ScreenPicture& picture, int x0, int y0, int x1, int y1)
{
    x0 = std::max(0, x0), y0 = std::max(0, y0);
    x1 = std::min(picture.width, x1), y1 = std::min(picture.height, y1);
    if (x1 <= x0 || y1 <= y0)
        return {};
    // Colours by their top four bits a channel: the commonest bucket, its first in colour order
    // on a tie.
    std::vector<int> buckets(4096, 0);
    const auto bucketOf = [](uint32_t p) { return int(((p >> 12) & 0xf00) | ((p >> 8) & 0xf0) | ((p >> 4) & 0xf)); };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++buckets[size_t(bucketOf(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]))];
    CommonColour common;
    common.bucket = int(std::max_element(buckets.begin(), buckets.end()) - buckets.begin());
    const int centre[3] = {((common.bucket >> 8) & 0xf) * 16 + 8, ((common.bucket >> 4) & 0xf) * 16 + 8,
                           (common.bucket & 0xf) * 16 + 8};
    int near = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            near += std::abs(int((p >> 16) & 0xff) - centre[0]) <= 20 && std::abs(int((p >> 8) & 0xff) - centre[1]) <= 20 &&
                            std::abs(int(p & 0xff) - centre[2]) <= 20
                        ? 1
                        : 0;
        }
    common.share = float(near) / float((x1 - x0) * (y1 - y0));
    return common;
}

float commonColourShare(const ScreenPicture& picture)
{
    return commonColourOf(picture, 0, 0, picture.width, picture.height).share;
}

namespace {

// The share of the picture's pixels outside the box (the open dialog's card) that have one
// colour: within a few steps of the commonest colour by the top six bits of each channel. A
// picture's gradients and textures spread over many such colours, a picture dimmed under
// dialogs too; a bare fill has one.
constexpr int kBareSteps = 3;
CommonColour bareShare(const ScreenPicture& picture, int x0, int y0, int x1, int y1)
{
    // Every other pixel of every other row is enough to tell.
    const auto outside = [&](size_t at) {
        const int x = int(at % size_t(picture.width)), y = int(at / size_t(picture.width));
        return (x & 1) == 0 && (y & 1) == 0 && (x < x0 || x >= x1 || y < y0 || y >= y1);
    };
    std::vector<int> buckets(1 << 18, 0);
    const auto bucketOf = [](uint32_t p) { return int(((p >> 6) & 0x3f000) | ((p >> 4) & 0xfc0) | ((p >> 2) & 0x3f)); };
    size_t counted = 0;
    for (size_t at = 0; at < picture.pixels.size(); ++at)
        if (outside(at)) {
            ++buckets[size_t(bucketOf(picture.pixels[at]))];
            ++counted;
        }
    CommonColour common;
    if (counted == 0)
        return common;
    common.bucket = int(std::max_element(buckets.begin(), buckets.end()) - buckets.begin());
    const int centre[3] = {((common.bucket >> 12) & 0x3f) * 4 + 2, ((common.bucket >> 6) & 0x3f) * 4 + 2,
                           (common.bucket & 0x3f) * 4 + 2};
    size_t near = 0;
    for (size_t at = 0; at < picture.pixels.size(); ++at) {
        const uint32_t p = picture.pixels[at];
        near += outside(at) && std::abs(int((p >> 16) & 0xff) - centre[0]) <= kBareSteps &&
                        std::abs(int((p >> 8) & 0xff) - centre[1]) <= kBareSteps &&
                        std::abs(int(p & 0xff) - centre[2]) <= kBareSteps
                    ? 1
                    : 0;
    }
    common.share = float(near) / float(counted);
    return common;
}

// The share of pixels that differ between the two pictures by more than a faint change.
float changedShare(const ScreenPicture& a, const ScreenPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0f;
    return float(pixelsThatDiffer(a, b).count) / float(a.pixels.size());
}

// Whether the frame's picture, by a grid of its pixels, is opaque nearly all over and not one
// colour: a picture that shows something wherever it lies (a backdrop), unlike a fill drawn as a
// picture (a white ground) or a soft edge that is see-through in the middle. An unreadable
// picture counts as none. Told once for each image data.
bool solidPicture(VQ2::ImageFrame& frame, std::map<uint64_t, bool>& known)
{
    if (!frame.imageData)
        return false;
    const auto found = known.find(frame.imageData->getSerial());
    if (found != known.end())
        return found->second;
    constexpr int kGrid = 16;
    int opaque = 0, lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    if (frame.imageData->lock(VQ2::kLockRead)) {
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const uint32_t* p =
                    frame.getPixel(i * (frame.getWidth() - 1) / (kGrid - 1), j * (frame.getHeight() - 1) / (kGrid - 1));
                if (!p || (*p >> 24) < 128)
                    continue;
                ++opaque;
                for (int c = 0; c < 3; ++c) {
                    const int value = int((*p >> (8 * c)) & 0xffu);
                    lowest[c] = std::min(lowest[c], value);
                    highest[c] = std::max(highest[c], value);
                }
            }
        frame.imageData->unlock();
    }
    bool spread = false;
    for (int c = 0; c < 3; ++c)
        spread = spread || highest[c] - lowest[c] > 16;
    const bool solid = opaque * 10 >= kGrid * kGrid * 9 && spread;
    known[frame.imageData->getSerial()] = solid;
    return solid;
}

// The cells of the window, 32 pixels square, that shown pictures of the subtree cover whole: a
// solid picture (solidPicture; not a fill, nor a one-pixel picture stretched) at least half opaque.
void markCoveredCells(VQ2::GameNode* node, float alpha, std::vector<bool>& cells, int columns, int rows,
                      std::map<uint64_t, bool>& solid)
{
    for (; node; node = node->getSibling()) {
        if (!node->isVisible() || node->isRemoved())
            continue;
        const VQ2::GraphicsSettings* settings = node->getGraphicsSettings();
        const float seen = alpha * (settings ? settings->getAlpha() : 1.0f);
        auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
        const std::shared_ptr<VQ2::Image> image = sprite ? sprite->getImageRef() : nullptr;
        const std::shared_ptr<VQ2::ImageFrame> frame = image ? image->getFirstFrame() : nullptr;
        if (frame && frame->getWidth() > 4 && frame->getHeight() > 4 && seen > 0.5f &&
            !dynamic_cast<VQ2::ParticleEffect*>(node) && solidPicture(*frame, solid)) {
            const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(node, false);
            for (int row = std::max(0, int(std::ceil(box.minY / 32.0f))); row < rows && (row + 1) * 32 <= box.maxY;
                 ++row)
                for (int column = std::max(0, int(std::ceil(box.minX / 32.0f)));
                     column < columns && (column + 1) * 32 <= box.maxX; ++column)
                    cells[size_t(row * columns + column)] = true;
        }
        markCoveredCells(node->getFirstChild(), seen, cells, columns, rows, solid);
    }
}

// Whether the scene's pictures cover most of the window outside the box: then it cannot show
// one colour over most of it, and its pixels need no look.
bool picturesCoverTheWindow(GameView& view, int x0, int y0, int x1, int y1, std::map<uint64_t, bool>& solid)
{
    constexpr int kColumns = 32, kRows = 24;
    std::vector<bool> cells(kColumns * kRows, false);
    if (VQ2::Scene* scene = view.currentScene())
        markCoveredCells(scene->getFirstChild(), 1.0f, cells, kColumns, kRows, solid);
    int outside = 0, covered = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int x = column * 32 + 16, y = row * 32 + 16;
            if (x >= x0 && x < x1 && y >= y0 && y < y1)
                continue;
            ++outside;
            covered += cells[size_t(row * kColumns + column)] ? 1 : 0;
        }
    return outside > 0 && covered >= outside * 3 / 4;
}

} // namespace

std::string EmptyScreenWatch::look(GameView& view, int nowMs)
{
    if (nowMs - m_LookedAt < kEveryMs)
        return std::string();
    m_LookedAt = nowMs;
    // A dialog is something to see: what counts is the window around its card.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const std::vector<std::string> dialogs = view.openDialogs();
    if (!dialogs.empty() && view.currentScene()) {
        const NodeView card = view.describe(view.currentScene()->getDialog(dialogs.back()));
        x0 = int(card.x), y0 = int(card.y), x1 = int(card.x + card.width), y1 = int(card.y + card.height);
    }
    // Drawing the window costs as much as a frame: it is looked at only when the scene's pictures
    // leave much of it bare.
    ScreenPicture picture;
    if (picturesCoverTheWindow(view, x0, y0, x1, y1, m_Solid) || !view.capture(picture) || picture.pixels.empty()) {
        m_BareSince = -1;
        m_Last = ScreenPicture();
        return std::string();
    }
    const CommonColour bare = bareShare(picture, x0, y0, x1, y1);
    const bool still = changedShare(picture, m_Last) < kStillChange;
    m_Last = std::move(picture);
    if (bare.share <= kMostOfIt) {
        m_BareSince = -1;
        return std::string();
    }
    if (m_BareSince < 0 || bare.bucket != m_Colour || !still) {
        m_BareSince = nowMs;
        m_Colour = bare.bucket;
        m_Told = false;
        return std::string();
    }
    if (m_Told || nowMs - m_BareSince < kLongestMs)
        return std::string();
    m_Told = true;
    char colour[16];
    std::snprintf(colour, sizeof(colour), "#%02x%02x%02x", ((bare.bucket >> 12) & 0x3f) * 4,
                  ((bare.bucket >> 6) & 0x3f) * 4, (bare.bucket & 0x3f) * 4);
    return "the window stood still and one colour (" + std::string(colour) + ") over " +
           std::to_string(int(bare.share * 100.0f)) + " % of it" +
           (dialogs.empty() ? "" : " around " + dialogs.back()) + " for " + std::to_string(nowMs - m_BareSince) +
           " ms at " + view.currentSceneName();
}

std::string whyThePlaceLeadsNowhere(GameView& view)
{
    auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
    VQ2::SceneManager* manager = view.application().getSceneManager();
    if (!scene || !sceneStands(view) || !manager || manager->getPendingScene() || manager->getTransition() ||
        scene->isTravelling())
        return std::string();
    const std::vector<std::string> dialogs = view.openDialogs();
    if (!dialogs.empty()) {
        if (hasAButtonToPress(scene->getDialog(dialogs.back())))
            return std::string();
        return "the dialog " + dialogs.back() + " has no button to press";
    }
    if (scene->takesPortalPress())
        return std::string();
    for (const NodeView& node : ScriptedPlayer::visibleNodes(view)) {
        const bool listed = node.name.rfind("LIST_ITEMS_", 0) == 0 || node.name == "GROUPED_ITEMS";
        if ((listed && node.alpha > 0.99f && !node.text.empty()) || (node.name == "ATTRIBUTE_1" && !node.text.empty()))
            return std::string();
    }
    const SceneGame::NodePtr root = scene->getLocationRoot();
    return "the level at " + (root ? root->getName() : std::string("no place")) + " (mode " +
           std::to_string(scene->getGameMode()) +
           ") has no item left to find, no wormhole that takes a press and no dialog that leads on";
}

ScriptedPlayer::Fault windowNeverStandsEmpty()
{
    auto watch = std::make_shared<EmptyScreenWatch>();
    return [watch](GameView& view, ScriptedPlayer& player) { return watch->look(view, player.nowMs()); };
}

ScriptedPlayer::Fault everyPlaceLeadsOn(int graceMs)
{
    auto since = std::make_shared<int>(-1);
    return [since, graceMs](GameView& view, ScriptedPlayer& player) {
        const std::string why = whyThePlaceLeadsNowhere(view);
        if (why.empty()) {
            *since = -1;
            return std::string();
        }
        if (*since < 0)
            *since = player.nowMs();
        return player.nowMs() - *since > graceMs ? why + " for " + std::to_string(graceMs / 1000) + " s" : std::string();
    };
}

bool sceneStands(GameView& view)
{
    return view.currentScene() && view.currentScene()->getState() == VQ2::Scene::kActive;
}

bool met(const ScriptedPlayer& player, const std::string& place)
{
    const std::vector<std::string>& seen = player.pictured();
    return std::find(seen.begin(), seen.end(), place) != seen.end();
}

bool storyEnded(GameView& view, const ScriptedPlayer& player)
{
    return met(player, "SCENE_VIGNETTE+DIALOG_CREDITS") && view.currentSceneName() == "SCENE_SELECTION" &&
           sceneStands(view) && view.openDialogs().empty();
}

void addFrontEndTactics(ScriptedPlayer& player, const std::string& name)
{
    player.addTactic(enterName(name));
    player.addTactic(confirmDialogs());
    player.addTactic(goThroughTheFrontEnd());
}

void addStoryTactics(ScriptedPlayer& player, std::shared_ptr<const GameKnowledge> knowledge,
                     const std::string& name)
{
    player.addTactic(waitWhileASceneComesIn());
    // The credits end the story: back to the main menu (before a click on the dialog's middle,
    // which goes on with other dialogs).
    player.addTactic(clickIn("DIALOG_CREDITS", {"BUTTON_MAINMENU"}));
    addFrontEndTactics(player, name);
    player.addTactic(returnToStoryMode());
    player.addTactic(findItemsOnTheList(std::move(knowledge)));
    player.addTactic(takeAWormhole());
    player.addFault(storyLevelTimedOut());
    player.addFault(storyFindsKept());
}

ScriptedPlayer::Fault storyLevelTimedOut()
{
    return [](GameView& view, ScriptedPlayer&) {
        for (const std::string& dialog : view.openDialogs())
            if (dialog == "DIALOG_REPLAY")
                return std::string("a story level's time ran out in scene " + view.currentSceneName());
        return std::string();
    };
}

ScriptedPlayer::Fault storyFindsKept()
{
    struct Level {
        const void* scene = nullptr;
        int location = 0;
        int stage = 0;
        int completed = -1; // the sleeper's completed levels when the level began
        bool allFound = false;
    };
    auto level = std::make_shared<Level>();
    return [level](GameView& view, ScriptedPlayer&) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        FarwanderPlayer* player = SceneGame::profile();
        const bool story = scene && scene->getGameMode() == SceneGame::kModeStory && player;
        const int stage = player ? std::max(player->m_curStage, 1) : 0;
        const int completed =
            player && stage <= player->m_sleepers.size() ? player->m_sleepers[stage - 1].m_levelsCompleted : -1;
        if (story && (scene != level->scene || scene->getLocationNumber() != level->location)) {
            // A new level: the one left must have counted when all its items were found.
            // A dream's last level leads to the next sleeper, whose count is another.
            if (level->allFound && level->scene == scene && level->stage == stage && completed <= level->completed)
                return std::string("a story level was finished but the sleeper's completed levels stayed at ") +
                       std::to_string(completed);
            *level = {scene, scene->getLocationNumber(), stage, completed, false};
        }
        // Once the level counts as completed its finds are set aside for the next visit.
        if (!story || completed != level->completed || scene->getLocationNumber() < 1 ||
            scene->getLocationNumber() > player->m_locations.size())
            return std::string();
        int struck = 0, listed = 0;
        for (const NodeView& node : ScriptedPlayer::visibleNodes(view))
            if (node.name.rfind("LIST_ITEMS_", 0) == 0 && !node.text.empty()) {
                ++listed;
                struck += node.alpha < 0.99f ? 1 : 0;
            }
        level->allFound = level->allFound || (listed > 0 && struck == listed);
        const int kept = static_cast<int>(player->m_locations[scene->getLocationNumber() - 1].m_curItemsFound.size());
        // With every name struck the level is ending, and its finds may be set aside before the
        // sleeper's count moves on.
        if (struck > kept && struck < listed)
            return std::to_string(struck) + " names are struck from the list but the profile holds " +
                   std::to_string(kept) + " finds at " + SceneGame::locationName(scene->getLocationNumber());
        return std::string();
    };
}

ScriptedPlayer::Fault flashbackFindsAddTime()
{
    struct Run {
        const void* scene = nullptr;
        int found = 0; // the found count when the location was first seen
        int limit = 0; // the time left when last seen
        int bonuses = 0;
    };
    auto run = std::make_shared<Run>();
    return [run](GameView& view, ScriptedPlayer&) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!scene || scene->getGameMode() != SceneGame::kModeFlashback)
            return std::string();
        const int found = std::atoi(view.labelText("TOTAL_ITEMS_FOUND_NUMBER").c_str());
        const int limit = scene->getTimeLimit();
        // Near nine minutes a find adds nothing: the count starts afresh below that.
        if (scene != run->scene || limit <= 0 || limit >= 535000) {
            *run = {scene, found, limit, 0};
            return std::string();
        }
        // The time left only counts down, but for a find's five seconds.
        const int jump = limit - run->limit;
        run->limit = limit;
        if (jump > 1000) {
            if (std::abs(jump - 5000) > 1000)
                return "a flashback find added " + std::to_string(jump) + " ms, not five seconds";
            ++run->bonuses;
        }
        // The count shows a find once its animation has ended: it may lag the time, never lead it.
        if (found - run->found > run->bonuses)
            return std::to_string(found - run->found) + " flashback finds were counted but only " +
                   std::to_string(run->bonuses) + " added five seconds";
        return std::string();
    };
}

} // namespace VQ2Test
