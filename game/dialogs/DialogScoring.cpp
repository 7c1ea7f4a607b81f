/*
 * Builds and plays the summary after a night's levels: a character, a wake-up text and one panel
 * for each usable logged place. onShow picks the character and calls buildSummary, which fills the
 * panels and starts the text; when the letters have faded in, revealPanels brightens the panels in
 * turn and sets m_sequenceDone. A mouse release before that jumps to the end state through
 * skipSequence, and a later one resumes the game. m_sequence holds the group started last, and
 * m_panels keeps the panels in the order of the log.
 */
#include "dialogs/DialogScoring.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/GameScript.h"
#include "dialogs/iPlayScene.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "gui/Label.h"
#include "gui/LabelLetters.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierVisible.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The panels start dark and brighten to white one after the other.
const VQ2::Color kPanelDark(1.0f, 38.0f / 255.0f, 45.0f / 255.0f, 77.0f / 255.0f);
const VQ2::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The character brightens to this, and the shadow's remark shows in this colour.
const VQ2::Color kCharacterLit(1.0f, 1.0f, 1.0f, 0.0f);
const VQ2::Color kShadowRemark(1.0f, 0.957f, 0.565f, 0.251f);
constexpr int kRevealDelayMs = 1500;
constexpr int kBrightenMs = 2500;
// Sleeper states from this value up give a panel the same look as the current sleeper.
constexpr int kWokenState = 4;

std::string text(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties> texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : std::string();
}

int randomBlinkGap()
{
    // The gap is a random part on top of 100 ms, so that the blinks do not come evenly; without a
    // generator it is exactly 100 ms.
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    return (random ? random->randomInt(0, 100) : 0) + 100;
}

// The 1-based current sleeper: the profile's stage, 1 when it is 0.
int currentStage(const FarwanderPlayer* player)
{
    return player && player->m_curStage > 0 ? player->m_curStage : 1;
}

// Takes null, like showNode, showFrame and setLabel below, so the result of findChild can be
// passed straight in.
void tint(VQ2::GameNode* node, const VQ2::Color& color)
{
    if (VQ2::GraphicsSettings* look = node ? node->getGraphicsSettings() : nullptr)
        look->setColorRGB(color);
}

void showNode(VQ2::GameNode* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

void showFrame(VQ2::GameNode* node, int frame)
{
    if (auto* sprite = dynamic_cast<VQ2::Sprite*>(node))
        sprite->setFrame(frame);
}

void setLabel(VQ2::GameNode* node, const std::string& value)
{
    if (auto* label = dynamic_cast<VQ2::Label*>(node))
        label->setText(VQ2::UTF8String(value));
}

// The letters of the label, built now when it has none yet and can make them.
const VQ2::VQVector<VQ2::SmartPtr<VQ2::Sprite>>* lettersOf(VQ2::Label* label, bool build)
{
    auto* letters = dynamic_cast<VQ2::LabelLetters*>(label);
    if (!letters)
        return nullptr;
    // A rebuild replaces positions, colours and alpha worked out for the old letters, so callers
    // ask for it only before laying the text out.
    if (build)
        letters->rebuildLetters();
    // Points at the label's own list, so it may be used only while the label lives.
    return &letters->getLetters();
}

// Runs the callable when a sequence reaches it, while the dialog lives.
std::shared_ptr<VQ2::ModifierFunction> callOnDialog(DialogScoring* dialog, void (DialogScoring::*member)())
{
    return VQ2::createModifierFunctionBound2(VQ2::SmartPtr<DialogScoring>(dialog), member);
}

} // namespace

DialogScoring::DialogScoring(VQ2::SceneManager* owner) : DialogFarwander(owner)
{
    m_playShowHideSound = false;
}

DialogScoring::~DialogScoring()
{
    m_sequence.reset();
    m_panels.clear();
}

VQ2::LuaVar DialogScoring::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogScoring", "DialogFarwander");
}

void DialogScoring::onShow()
{
    DialogFarwander::onShow();
    // The callback sits in a button of this dialog; a strong pointer there would keep the dialog
    // alive through its own child. After the dialog is gone, lock gives null and the press does
    // nothing.
    const VQ2::WeakPtr<GameNode> self(static_cast<GameNode*>(this));
    setButtonCallback("BUTTON_RESUME", [self](VQ2::BaseObject*, VQ2::BaseObject*) {
        VQ2::SmartPtr<GameNode> live = self.lock();
        if (auto* dialog = dynamic_cast<DialogScoring*>(live.get()))
            dialog->resume();
    });
    fadeOutMusic(kMusicFadeMs);

    const int stage = currentStage(FrontEnd::currentPlayer());
    // Stage 3 looks for the node "3_CHAR". It has to be found before buildSummary, which animates
    // its parts.
    m_characterNode = VQ2::SmartPtr<GameNode>(findChild(std::to_string(stage) + "_CHAR", true));
    showNode(m_characterNode.get(), true);
    buildSummary();
    showWithFade();
}

// Turns the time left into time used. With a limit of 300000 ms and 174500 left, 125500 were used,
// giving 2 minutes and 5 seconds. A negative remainder, or one above the limit, returns false and
// leaves minutes and seconds as they were.
bool DialogScoring::timeUsed(int position, int timeRemaining, int& minutes, int& seconds)
{
    const int64_t limit = position == 0 ? kFirstPlaceLimitMs : kLaterPlaceLimitMs;
    // Worked out in 64 bits, so an extreme remainder cannot overflow the subtraction.
    const int64_t used = limit - static_cast<int64_t>(timeRemaining);
    if (used < 0 || used > limit)
        return false;
    minutes = static_cast<int>(used / 60000);
    seconds = static_cast<int>(used % 60000 / 1000);
    return true;
}

void DialogScoring::buildSummary()
{
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    const int stage = currentStage(player);
    const VQ2::LuaVar sleepers = SceneScript::global("sleepers");
    // A missing "sleepers" table gives an empty value for each field, so the summary is still
    // built without the script's data. Numbers are 1-based here.
    auto sleeperField = [&sleepers](int number, const char* field) {
        return sleepers.isTable() ? SceneScript::field(sleepers[number], field) : VQ2::LuaVar();
    };

    // The wake-up text, with the shadow's remark as a second paragraph.
    m_wakeupText = VQ2::SmartPtr<VQ2::Label>(dynamic_cast<VQ2::Label*>(findChild("WAKEUP_TEXT", true)));
    const std::string remark = player ? player->shadowAppearText().bytes() : std::string();
    if (m_wakeupText) {
        m_wakeupText->setText(VQ2::UTF8String());
        // The script holds only the key of the text; the words come from the application's
        // properties.
        std::string wakeup = text(SceneScript::toText(sleeperField(stage, "wakeup")));
        // The blank line matters beyond looks: startTextReveal finds the remark by the largest
        // step down between letters.
        if (!remark.empty())
            wakeup += "\n\n" + remark;
        m_wakeupText->setText(VQ2::UTF8String(wakeup));
        // Hidden until startTextReveal has the letters ready to fade.
        m_wakeupText->setVisible(false);
    }

    const VQ2::VQVector<int> unlockedHere = player ? player->sleepersInState1() : VQ2::VQVector<int>();
    const VQ2::VQVector<int> places = player ? player->getLocationLog() : VQ2::VQVector<int>();

    auto* index = dynamic_cast<VQ2::Sprite*>(findChild("LOCATION_INDEX", true));
    const float width = index ? index->getWidth() : 0.0f;
    // Spreads the row evenly about the index sprite's x. If the width were 100 and the gap 20,
    // three places would span 240, so the first panel is 120 to the left and the last 120 to the
    // right.
    const int spread = static_cast<int>(static_cast<float>(places.size() - 1) * (width + kPanelGap));
    float x = (index ? index->getX() : 0.0f) - static_cast<float>(spread) * 0.5f;
    const float y = index ? index->getY() : 0.0f;

    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    // x moves on in the loop header, so a place skipped by continue still leaves its gap in the
    // row.
    for (int c = 0; c < places.size(); ++c, x += width + kPanelGap) {
        const int place = places[c];
        const std::string name = FarwanderPlayer::locationName(place);
        if (name.empty()) {
            VQ2::logFormat("The summary skips the logged place %d, which is no location\n", place);
            continue;
        }
        bool unlocked = false;
        // The sleeper numbers in this list start at 0 while the script's table starts at 1, hence
        // s + 1. One sleeper starting at this place is enough.
        for (int s : unlockedHere)
            unlocked = unlocked || SceneScript::equalsText(sleeperField(s + 1, "startLevel"), name);

        VQ2::SmartPtr<GameNode> made = data ? data->createFromBlueprint("DREAM_UNLOCK_BLUEPRINT") : VQ2::SmartPtr<GameNode>();
        if (!made)
            continue;
        made->setLocation(x, y);
        made->setRemoved(false);
        GameNode::addChild(made.get(), this);
        // The panel is picked by place number, such as "SUMM_UNLOCK_SH_7" for place 7; without it
        // the place gets no entry in m_panels.
        GameNode* panel = made->findChild("SUMM_UNLOCK_SH_" + std::to_string(place), true);
        if (!panel)
            continue;
        // Searches below this panel only, because the same part names occur in the other panels
        // too.
        auto part = [panel](const char* part) { return panel->findChild(part, true); };
        GameNode* cel = part("CHAR_CEL");
        GameNode* frameTop = cel ? cel->findChild("FRAME_TOP", true) : nullptr;
        GameNode* frameBottom = cel ? cel->findChild("FRAME_BOTTOM", true) : nullptr;

        panel->setVisible(true);
        if (VQ2::GraphicsSettings* look = panel->getGraphicsSettings()) {
            look->setAlpha(1.0f);
            look->setRenderFlag(VQ2::kColorChildren, true);
            // The dark start colour is undone by revealPanels, or by skipSequence when the user
            // does not wait.
            look->setColorRGB(kPanelDark);
        }
        // The returned count serves as a 1-based sleeper number, so it is checked against the list
        // before first - 1 is used as an index.
        const int first = FarwanderPlayer::sleeperCountAtLocation(place);
        const bool firstExists = player && first >= 1 && first <= player->m_sleepers.size();
        if (unlocked) {
            showNode(part("UNLOCK_RAY"), true);
            showNode(part("CHAR_BANNER_NEW"), true);
            showFrame(frameTop, 1);
            showFrame(frameBottom, 1);
        } else if (firstExists && (first == stage || player->m_sleepers[first - 1].m_sleeperState >= kWokenState)) {
            showNode(part("CHAR_BANNER_NEW"), false);
            showFrame(part("CHAR_IMAGE"), 0);
            showFrame(frameTop, 0);
            showFrame(frameBottom, 0);
        }
        setLabel(part("LEVEL_NAME"), text("LOCATION_NAME_" + std::to_string(place)));

        int minutes = 0, seconds = 0;
        // Place numbers are 1-based. A place beyond the profile's list counts as having 0 ms left,
        // so its whole limit appears as used.
        const int remaining =
            player && place <= player->m_locations.size() ? player->m_locations[place - 1].m_timeRemaining : 0;
        // timeUsed must stand first, since it fills the minutes tested next. The timer shows below
        // 5:00 and only for timed play. c is the place's position in the log, skipped ones
        // included, and decides which limit applies.
        const bool shown = timeUsed(c, remaining, minutes, seconds) && minutes < 5 && !(player && player->m_playUntimed);
        setLabel(part("LABEL_TIMER_MIN"), std::to_string(minutes));
        // The seconds are split over two labels: 47 gives "4" and "7", while 5 gives "0" and "5".
        setLabel(part("LABEL_TIMER_TenSec"), std::to_string(seconds / 10));
        setLabel(part("LABEL_TIMER_OneSec"), std::to_string(seconds % 10));
        if (!shown) {
            for (const char* hidden : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec", "SUMM_UNLOCK_OV"})
                showNode(part(hidden), false);
        }
        // The order of insertion is the order in which revealPanels lights the panels.
        m_panels.push_back(VQ2::SmartPtr<GameNode>(panel));
    }

    // The character brightens, its portrait plays and it blinks.
    GameNode* character = m_characterNode.get();
    GameNode* portrait = character ? character->findChild("CHARACTER_PORTRAIT", true) : nullptr;
    GameNode* blink = character ? character->findChild("CHAR_BLINK", true) : nullptr;
    GameNode* backdrop = character ? character->findChild("BG_2", true) : nullptr;
    VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene("initial reveal");
    // Falls back to the scene that owns the dialog when the current scene gives no group; the
    // other two reveals do the same.
    if (!group)
        group = VQ2::addModifierGroupToScene(owningScene(), "initial reveal");
    m_sequence = group;
    if (group) {
        // step always holds the end of the chain, so a missing part is left out and the next one
        // joins the step before it.
        VQ2::ModifierPtr step = group->add(VQ2::makeModifierDelay(kRevealDelayMs));
        if (VQ2::GraphicsSettings* look = character ? character->getGraphicsSettings() : nullptr) {
            VQ2::ModifierPtr brighten = step->addAtEnd(VQ2::makeModifierColor(look, kCharacterLit, kBrightenMs, false));
            // The backdrop brightens alongside the character, not after it, and step stays on the
            // character's own modifier.
            if (VQ2::GraphicsSettings* back = backdrop ? backdrop->getGraphicsSettings() : nullptr)
                brighten->also(VQ2::makeModifierColor(back, kCharacterLit, kBrightenMs, false));
            step = brighten;
        }
        if (portrait)
            step = step->addAtEnd(VQ2::ModifierFrame::create(VQ2::SmartPtr<GameNode>(portrait)));
        if (blink) {
            const VQ2::SmartPtr<GameNode> node(blink);
            // The first blink lasts 500 ms; three short ones of 100 ms follow, each after its own
            // random gap. Each ends hidden, so the chain leaves the blink node off.
            step = step->addAtEnd(VQ2::makeModifierVisible(node, 1))
                       ->addAtEnd(VQ2::makeModifierDelay(500))
                       ->addAtEnd(VQ2::makeModifierVisible(node, 0));
            for (int k = 0; k < 3; ++k)
                step = step->addAtEnd(VQ2::makeModifierDelay(randomBlinkGap()))
                           ->addAtEnd(VQ2::makeModifierVisible(node, 1))
                           ->addAtEnd(VQ2::makeModifierDelay(100))
                           ->addAtEnd(VQ2::makeModifierVisible(node, 0));
        }
    }
    startTextReveal();
}

void DialogScoring::startTextReveal()
{
    VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene("text reveal");
    if (!group)
        group = VQ2::addModifierGroupToScene(owningScene(), "text reveal");
    m_sequence = group;
    const VQ2::VQVector<VQ2::SmartPtr<VQ2::Sprite>>* letters = nullptr;
    if (m_wakeupText) {
        m_wakeupText->setVisible(true);
        // The letters are built now because the fade works on them one by one, and the text was
        // set only just before.
        letters = lettersOf(m_wakeupText.get(), true);
    }
    if (!group)
        return;
    if (!letters || letters->empty()) {
        // A label without single letters, or an empty text, has nothing to fade, so the panels
        // follow at once.
        group->add(callOnDialog(this, &DialogScoring::revealPanels));
        return;
    }
    // Done before the loop, so that the positions read there are final.
    centreText();

    // Each line a step later than the one above it; the letters fade in.
    int delay = kLineDelayMs;
    // Lies far to the left of normal text, so the first letter is not taken for the start of a new
    // line.
    float previousX = -999.0f;
    float previousY = 0.0f;
    float bestRise = 0.0f;
    int secondParagraph = -1;
    VQ2::ModifierPtr last;
    for (int i = 0; i < letters->size(); ++i) {
        VQ2::Sprite* letter = (*letters)[i].get();
        if (!letter)
            continue;
        letter->setAlpha(0.0f);
        if (letter->getX() < previousX)
            delay += kLineDelayMs;
        previousX = letter->getX();
        const float rise = letter->getY() - previousY;
        // Keeps the letter after the largest step down. For letters at y 0, 20, 40 and 80 the
        // steps are 0, 20, 20 and 40, so index 3 is kept; equal steps keep the earlier letter.
        if (secondParagraph < 0 || rise > bestRise) {
            bestRise = rise;
            secondParagraph = i;
        }
        previousY = letter->getY();
        last = group->add(VQ2::makeModifierDelay(delay))
                   ->addAtEnd(VQ2::makeModifierAlphaFromTo(letter, 0.0f, 1.0f, kLetterFadeMs));
    }
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    // The test for a remark is needed because secondParagraph is set even when the text has one
    // paragraph.
    if (player && !player->shadowAppearText().empty() && secondParagraph >= 0) {
        for (int i = secondParagraph; i < letters->size(); ++i)
            tint((*letters)[i].get(), kShadowRemark);
    }
    // The last letter belongs to the last line and so has the longest delay; chaining here lets
    // the panels wait for the whole text. If the list held only null letters, the panels start
    // directly.
    if (last)
        last->addAtEnd(callOnDialog(this, &DialogScoring::revealPanels));
    else
        group->add(callOnDialog(this, &DialogScoring::revealPanels));
}

// Moves the text down by half the free height of the band: if the band were 200 high and the text
// 120, each letter moves by 40. The shift is added to the present positions, so a second call on
// the same letters would move them again.
void DialogScoring::centreText()
{
    const VQ2::VQVector<VQ2::SmartPtr<VQ2::Sprite>>* letters = lettersOf(m_wakeupText.get(), false);
    if (!letters || letters->empty())
        return;
    float top = 0.0f, bottom = 0.0f;
    bool first = true;
    for (const VQ2::SmartPtr<VQ2::Sprite>& letter : *letters) {
        if (!letter)
            continue;
        const float y = letter->getY();
        // The first letter sets both bounds, so the starting zeros do not count as part of the
        // text.
        top = first ? y : std::min(top, y);
        bottom = first ? y + letter->getHeight() : std::max(bottom, y + letter->getHeight());
        first = false;
    }
    const float shift = (kTextBand - (bottom - top)) * 0.5f;
    for (const VQ2::SmartPtr<VQ2::Sprite>& letter : *letters) {
        if (letter)
            letter->setY(letter->getY() + shift);
    }
}

void DialogScoring::revealPanels()
{
    VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene("reveal");
    if (!group)
        group = VQ2::addModifierGroupToScene(owningScene(), "reveal");
    m_sequence = group;
    if (!group)
        return;
    VQ2::ModifierPtr step;
    for (const VQ2::SmartPtr<GameNode>& panel : m_panels) {
        VQ2::GraphicsSettings* look = panel ? panel->getGraphicsSettings() : nullptr;
        if (!look)
            continue;
        VQ2::ModifierPtr brighten = VQ2::makeModifierColor(look, kWhite, kPanelRevealMs, false);
        // The first panel hangs on the group and each later one on the panel before it, so they
        // light up one at a time.
        step = step ? step->addAtEnd(brighten) : group->add(brighten);
    }
    // A weak pointer again, because the sequence may outlast the dialog; the flag is then not
    // touched.
    const VQ2::WeakPtr<GameNode> self(static_cast<GameNode*>(this));
    VQ2::ModifierPtr done = VQ2::makeModifierFunction(VQ2::SmartPtr<GameNode>(), [self] {
        VQ2::SmartPtr<GameNode> live = self.lock();
        if (auto* dialog = dynamic_cast<DialogScoring*>(live.get()))
            dialog->m_sequenceDone = true;
    });
    // The flag is set after the last panel, or directly when there is no panel to light.
    if (step)
        step->addAtEnd(done);
    else
        group->add(done);
}

// Writes by hand the values the reveals lead to: lit character and backdrop, blink hidden, letters
// opaque, panels white. A change to an end value in buildSummary, startTextReveal or revealPanels
// has to be repeated here.
void DialogScoring::skipSequence()
{
    if (m_sequence)
        m_sequence->setRemoved(true);
    GameNode* character = m_characterNode.get();
    tint(character, kCharacterLit);
    tint(character ? character->findChild("BG_2", true) : nullptr, kCharacterLit);
    showFrame(character ? character->findChild("CHARACTER_PORTRAIT", true) : nullptr, 0);
    showNode(character ? character->findChild("CHAR_BLINK", true) : nullptr, false);

    if (m_wakeupText) {
        m_wakeupText->setVisible(true);
        const VQ2::VQVector<VQ2::SmartPtr<VQ2::Sprite>>* letters = lettersOf(m_wakeupText.get(), false);
        // Builds letters only when there are none, so those already placed by centreText and
        // tinted for the remark keep their position and colour.
        if (letters && letters->empty())
            letters = lettersOf(m_wakeupText.get(), true);
        for (int i = 0; letters && i < letters->size(); ++i) {
            if (VQ2::Sprite* letter = (*letters)[i].get()) {
                letter->setAlpha(1.0f);
                letter->setVisible(true);
            }
        }
    }
    for (const VQ2::SmartPtr<GameNode>& panel : m_panels)
        tint(panel.get(), kWhite);
    // From here on the next release of the mouse resumes the game instead of skipping.
    m_sequenceDone = true;
}

bool DialogScoring::onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    // Without mouse data or while the dialog takes no input, the release is reported as not
    // handled; otherwise it is used up here and the base handler is not called.
    if (!mouse || !selfInputActive)
        return false;
    if (m_sequenceDone)
        resume();
    else
        skipSequence();
    return true;
}

void DialogScoring::resume()
{
    // The second press while the game moves on changes nothing.
    if (m_resumed)
        return;
    // Set before the calls below, so that a call coming back into resume from one of them returns
    // at once.
    m_resumed = true;
    // Counterpart of the fadeOutMusic call in onShow, with the same fade time.
    handMusicBack(kMusicFadeMs);
    // The scene that keeps the dialog: the current scene while the game runs.
    if (auto* game = dynamic_cast<iPlayScene*>(owningScene()))
        game->playEndVignette(this);
}
