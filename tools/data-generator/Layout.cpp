#include "Layout.h"

#include <map>

namespace FarwanderData {

namespace {

constexpr int kDialogWidth = 537;
constexpr int kDialogHeight = 420;
constexpr int kButtonWidth = 180;
constexpr int kButtonHeight = 56;
// The width the texts of a dialog take, within its margins.
constexpr int kTextWidth = kDialogWidth - 80;
// A switch's picture: its box and its caption.
constexpr int kSwitchWidth = 300;
// Where the strip of sky the dialog's clouds drift through starts (its picture is the card's).
constexpr int kCloudStripTop = 326;

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Nodes placed one by one, keyed "container/name". Children of GAME_UI_BLUEPRINT (the play
// scene's HUD) are placed on the screen, since the blueprint itself stands at the origin.
const std::map<std::string, Placement>& fixedPlacements()
{
    static const std::map<std::string, Placement> table = [] {
        std::map<std::string, Placement> t;
        auto at = [&t](const std::string& key, int x, int y, bool hidden = false) { t[key] = {x, y, hidden}; };

        // The main menu: the room with the sky and the town behind its window, the buttons in a
        // column on the left, the player's name above them.
        const std::string menu = "SCENE_SELECTION/";
        at(menu + "Room", 0, 0);
        at(menu + "Town", 0, 348);
        at(menu + "TownCut", 0, 348);
        at(menu + "SelectionTownSkyCover", 0, 0);
        at(menu + "WINDOW", 252, 82);
        at(menu + "LOGO_RAYS", 464, 74, true);
        at(menu + "LABEL_PLAYERNAME", 60, 40);
        // Portal hopping opens only once every sleeper is awake (the menu hides it until then):
        // it stands at the column's foot, so the column shows no gap while it is hidden.
        const char* menuButtons[] = {"BUTTON_PLAY",     "BUTTON_FLASHBACK_STARTMODE", "BUTTON_HIGHSCORES",
                                     "BUTTON_EXTRAS",   "BUTTON_HOWTOPLAY",           "BUTTON_SETTINGS",
                                     "BUTTON_QUIT",     "BUTTON_PLAYPORTALHOPPING"};
        int row = 0;
        for (const char* name : menuButtons)
            at(menu + name, 60, 150 + 68 * row++);
        at(menu + "BUTTON_CHANGENAME", 800, 30);
        at(menu + "STAR1", 330, 130);
        at(menu + "STAR2", 560, 170);
        at(menu + "STAR3", 700, 120);
        at(menu + "STAR4", 440, 240);

        // The map: sixteen characters (or their bonus buttons, as tall as a portrait) in four rows
        // apart on the left under the mode's message, the town's roofs along the bottom; on the right a pane with the selected
        // one's portrait in its frame, the name banner, the play and mode buttons, and the nesting
        // clouds around its top.
        const std::string map = "SCENE_MAP/";
        for (int n = 0; n < 16; ++n) {
            const int x = 36 + (n % 4) * 165;
            const int y = 70 + (n / 4) * 154;
            at(map + "BTN_CHAR_" + std::to_string(n + 1), x, y);
            at(map + "BTN_BONUS_" + std::to_string(n + 1), x, y);
            at(map + std::to_string(n + 1) + "_CHAR", 802, 130, true);
            at(map + std::to_string(n + 1) + "_BONUS", 802, 130, true);
        }
        // A button's closed lids show only while it blinks.
        at(map + "CHAR_BLINK", 0, 0, true);
        at(map + "BACKGROUND", 0, 0);
        at(map + "BACKGROUND_ALT", 0, 0, true);
        at(map + "BACKGROUND_CHAR", 0, 0);
        at(map + "BACKGROUND_CHAR_ALT", 0, 0, true);
        at(map + "Town", 0, 440);
        at(map + "CHARACTER_OVAL", 748, 156);
        at(map + "CHAR_FOCUS_FRAME", 776, 104);
        at(map + "PLACEHOLDER", 802, 130, true);
        at(map + "CHAR_LG", 802, 130);
        at(map + "LEVEL_LG", 802, 130);
        at(map + "CHAR_BANNER", 722, 330);
        t[map + "BANNER_LABEL"] = {752, 350, false, 220};
        t[map + "REGULAR_MODE_MESSAGE"] = {36, 30, false, 640};
        t[map + "BONUS_MODE_MESSAGE"] = {36, 30, false, 640};
        at(map + "TUTORIAL_ARROW_SELECTIONSCREEN", 812, 486, true);
        at(map + "BUTTON_PLAY", 762, 420);
        at(map + "BUTTON_CONTINUE", 762, 420, true);
        at(map + "BUTTON_BONUS_PLAY", 762, 420);
        at(map + "BUTTON_BONUS_MODE", 762, 500);
        at(map + "BUTTON_STORY", 762, 500);
        at(map + "BUTTON_BACK", 24, 690);
        const int cloudAt[4][2] = {{668, 30}, {884, 44}, {672, 586}, {878, 600}};
        for (int k = 0; k < 4; ++k) {
            at(map + "NestingCloud" + std::to_string(k + 1), cloudAt[k][0], cloudAt[k][1]);
            at(map + "Alt_NestingCloud" + std::to_string(k + 1), cloudAt[k][0], cloudAt[k][1]);
        }

        // The summary: the wake-up text on the left, the sleeper's portrait on the right, the
        // places' panels spread around the index in the middle.
        t["DIALOG_SCORING/WAKEUP_TEXT"] = {30, 10, false, 320};
        for (int n = 1; n <= 16; ++n)
            at("DIALOG_SCORING/" + std::to_string(n) + "_CHAR", 380, 40, true);
        at("DIALOG_SCORING/LOCATION_INDEX", 204, 170);
        at("DIALOG_SCORING/CHAR_BLINK", 0, 0, true);

        // The player list: the names on the left (laid out by the dialog), the buttons on the right.
        at("DIALOG_PLAYERSELECT/BUTTON_ADD", 317, 90);
        at("DIALOG_PLAYERSELECT/BUTTON_REMOVE", 317, 154);
        at("DIALOG_PLAYERSELECT/BUTTON_OK", 317, 264);

        // The name field: OK under it in the middle, Cancel below OK, since the first name
        // a player gives has no Cancel (the dialog hides it) and OK must not stand aside then.
        at("DIALOG_NEWPLAYER/BUTTON_OK", (kDialogWidth - kButtonWidth) / 2, 198);
        at("DIALOG_NEWPLAYER/BUTTON_CANCEL", (kDialogWidth - kButtonWidth) / 2, 262);

        // The credits fill the screen: their lines roll up through the mask's window, the button
        // below it, the clouds drifting along the bottom.
        at("DIALOG_CREDITS/Credits_Mask_1", 0, 0);
        at("DIALOG_CREDITS/BUTTON_MAINMENU", 422, 650);
        at("DIALOG_CREDITS/CLOUD_1", 0, 690);
        at("DIALOG_CREDITS/CLOUD_2", 0, 702);
        at("DIALOG_CREDITS/CLOUD_3", 0, 714);
        at("DIALOG_CREDITS/STAR1", 190, 90);
        at("DIALOG_CREDITS/STAR2", 802, 90);
        at("DIALOG_CREDITS/STAR3", 190, 590);

        at("SCENE_VIGNETTE/VIGNETTE_STAGE", 0, 0);
        at("SCENE_VIGNETTE/VIG_CONTINUE_BUTTON", 820, 690);

        // The play scene: the level fills the screen; the HUD is a bar along the bottom (the
        // item list in the middle, the clock on the left, the power-up pies on the right) with
        // the sleeper's portrait in the top left corner and the menu in the top right.
        const std::string game = "SCENE_GAME/";
        for (const char* name : {"SHADOWY_FIGURE", "TUTORIAL_ARROW_INGAME", "MONOCLE", "MONOCLE_MASK",
                                 "MONOCLE_OVERLAY", "iCameraFlash", "INITIAL_DREAMSKIRT_BLUEPRINT"})
            at(game + name, 0, 0, true);
        at(game + "SHADOWY_FIGURE", 412, 180, true);
        at(game + "WAIT_FOR_LOADING_PORTAL", 0, 0, true);
        at(game + "GAME_UI_BLUEPRINT", 0, 0);
        at(game + "LIST_PANE", 0, 660);
        at(game + "TIMER", 26, 654);
        at(game + "TIMER_HINGE", 61, 640);
        at(game + "LABEL_TIMER_MIN", 58, 696);
        at(game + "LABEL_TIMER_Colon", 71, 696);
        at(game + "LABEL_TIMER_TenSec", 78, 696);
        at(game + "LABEL_TIMER_OneSec", 91, 696);
        at(game + "FIRST_PIE", 812, 676);
        at(game + "SECOND_PIE", 876, 676);
        at(game + "THIRD_PIE", 940, 676);
        at(game + "BUTTON_POWERUP_1", 812, 676);
        at(game + "BUTTON_POWERUP_2", 876, 676);
        at(game + "BUTTON_POWERUP_3", 940, 676);
        at(game + "PWRUP_COVER", 812, 676);
        // In flashback and bonus mode one plate covers the hint button and the three power-ups.
        at(game + "HINT_FLASHBACK_COVER", 806, 596);
        at(game + "BUTTON_HINT", 876, 604);
        // The glow stands centred behind the hint button.
        at(game + "HINT_DUST_HUD_PANE", 852, 588);
        at(game + "BUTTON_MENU", 866, 8);
        at(game + "BUTTON_MONOCLE", 706, 8);
        at(game + "SLEEPER", 8, 8);
        at(game + "FILL_CHAR", 8, 8);
        at(game + "DREAMING_STATES", 8, 160);
        at(game + "LEVEL_NOTCH", 4, 160);
        at(game + "BONUS_METER", 8, 8, true);
        // Bonus mode: the riddle (the three hints joined on ATTRIBUTE_1) wraps on the console, the
        // answer's name on its last line; ATTRIBUTE_2 and 3 stay empty there.
        at(game + "BONUS_CONSOLE", 330, 660, true);
        t[game + "ATTRIBUTE_1"] = {352, 672, false, 356};
        at(game + "ATTRIBUTE_2", 352, 672);
        at(game + "ATTRIBUTE_3", 352, 672);
        at(game + "ITEM_NAME", 352, 728, true);
        at(game + "GROUPED_ITEMS", 180, 690, true);
        // Flashback mode covers the moons under the portrait (the sleeper does not dream there).
        at(game + "MOON_COVER", 8, 160, true);
        at(game + "5_SECOND_BONUS_TEXT", 420, 600, true);
        // The totals beside the clock, each number right after its text (left of the console).
        at(game + "TOTAL_ITEMS_FOUND_TEXT", 156, 684);
        at(game + "TOTAL_ITEMS_FOUND_NUMBER", 284, 684);
        at(game + "TOTAL_JUMPS_MADE_TEXT", 420, 684);
        at(game + "TOTAL_JUMPS_MADE_NUMBER", 568, 684);
        at(game + "BUBBLE_LAST", 420, 560, true);
        at(game + "BUBBLE_HINT", 420, 560, true);
        for (int k = 1; k <= 5; ++k)
            at(game + "BUBBLE_" + std::to_string(k), 180 + (k - 1) * 130, 560, true);
        at(game + "LEVEL_COMPLETE_CLOUD", 212, 250, true);
        at(game + "LEVEL_COMPLETE", 252, 290, true);
        at(game + "CLICK_PORTAL", 448, 420, true);
        at(game + "TUTORIAL_HAND_CURSOR", 0, 0, true);
        at(game + "HINT_SPARKLE", 0, 0, true);
        for (int k = 1; k <= 4; ++k)
            at(game + "RUNE_" + std::to_string(k), 0, 0, true);
        return t;
    }();
    return table;
}

// A dialog's nodes by their part: the header and message at the top, sprites (pages, pictures)
// in the middle, switches and sliders stacked above the buttons, the buttons in a row (or a
// column when three or more) at the bottom, the decoration around the edges.
Placement dialogPlacement(const std::vector<NodeSpec>& siblings, size_t index)
{
    const NodeSpec& node = siblings[index];
    const std::string& name = node.name;
    // The rows of clouds drift through the strip of sky along the card's bottom.
    if (name == "CLOUD_1")
        return {0, kCloudStripTop + 2};
    if (name == "CLOUD_2")
        return {0, kCloudStripTop + 14};
    if (name == "CLOUD_3")
        return {0, kCloudStripTop + 26};
    // The stars sit on the card's corners, clear of the texts and the buttons.
    if (name == "STAR1")
        return {-8, -8};
    if (name == "STAR2")
        return {kDialogWidth - 32, -8};
    if (name == "STAR3")
        return {-8, kDialogHeight - 32};
    // The header and the message wrap within the card's margins.
    if (name == "HEADER")
        return {40, 30, false, kTextWidth};
    if (name == "MESSAGE")
        return {40, 86, false, kTextWidth};
    // The name field: its inset with the typed name on it.
    if (name == "INPUT_FIELD")
        return {44, 134};
    if (node.kind == "LabelInput")
        return {60, 144};

    auto isButton = [](const NodeSpec& n) { return n.kind == "Button" || startsWith(n.kind, "Button"); };
    auto isControl = [](const NodeSpec& n) { return n.kind == "Switch" || n.kind == "Slider"; };
    int buttons = 0, buttonIndex = -1, controls = 0, controlIndex = -1;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (isButton(siblings[i])) {
            if (i == index)
                buttonIndex = buttons;
            ++buttons;
        } else if (isControl(siblings[i])) {
            if (i == index)
                controlIndex = controls;
            ++controls;
        }
    }
    // Above the band of clouds the dialogs wear along their bottom edge.
    const int bottom = kDialogHeight - kButtonHeight - 100;
    if (buttonIndex >= 0) {
        if (buttons <= 2) {
            const int gap = 24;
            const int width = buttons * kButtonWidth + (buttons - 1) * gap;
            return {(kDialogWidth - width) / 2 + buttonIndex * (kButtonWidth + gap), bottom};
        }
        // Three and more: two to a row, the rows rising from the bottom, an odd last one centred.
        const int rows = (buttons + 1) / 2;
        const int row = buttonIndex / 2;
        const int y = bottom - (rows - 1 - row) * (kButtonHeight + 8);
        const int gap = 24;
        const int left = (kDialogWidth - 2 * kButtonWidth - gap) / 2;
        if (buttons % 2 == 1 && buttonIndex == buttons - 1)
            return {(kDialogWidth - kButtonWidth) / 2, y};
        return {left + (buttonIndex % 2) * (kButtonWidth + gap), y};
    }
    // Switches and sliders stand in a column below the message, or from the top without one.
    bool hasMessage = false, hasHeader = false;
    for (const NodeSpec& sibling : siblings) {
        hasMessage = hasMessage || sibling.name == "MESSAGE";
        hasHeader = hasHeader || sibling.name == "HEADER";
    }
    const int controlsTop = hasMessage ? 206 : hasHeader ? 100 : 34;
    const int controlStep = 38;
    if (controlIndex >= 0)
        return {40, controlsTop + controlIndex * controlStep};
    if (node.kind == "Label" || node.kind == "LabelLetters") {
        // A label right after a switch is that switch's note: it stands beside it.
        if (index > 0 && siblings[index - 1].kind == "Switch") {
            const Placement beside = dialogPlacement(siblings, index - 1);
            return {beside.x + kSwitchWidth + 12, beside.y + 8, false, kDialogWidth - beside.x - kSwitchWidth - 52};
        }
        return {40, 140, false, kTextWidth};
    }
    // Pictures (the help's pages, the credits' mask) fill the room between the header and the
    // buttons.
    return {40, 86};
}

} // namespace

Placement placementOf(const std::string& container, const std::vector<NodeSpec>& siblings, size_t index, int depth)
{
    const NodeSpec& node = siblings[index];
    const auto fixed = fixedPlacements().find(container + "/" + node.name);
    if (fixed != fixedPlacements().end())
        return fixed->second;
    if (depth > 0)
        return {0, 0};
    if (startsWith(container, "DIALOG_"))
        return dialogPlacement(siblings, index);
    // Anything else stands on a grid, as before: visible and apart from its neighbours.
    return {40 + static_cast<int>(index % 8) * 120, 40 + static_cast<int>(index / 8 % 8) * 80};
}

} // namespace FarwanderData
