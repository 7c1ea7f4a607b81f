/*
 * Spells out, as tables built in code, the scenes, transitions, dialogs, blueprints, sections,
 * resources, text keys, constants and script names that make up the game's data. Small helpers in
 * the unnamed namespace build node trees, and the public functions wrap those trees in containers
 * that carry an id, a kind and a section. Most tables are function-local statics, built on the
 * first call and handed out by const reference; the resource list and a location's sections are
 * built afresh on each call and returned by value. Names are matched text, so the odd spellings,
 * mixed case and spaces in them belong to the data. The sixteen locations tie many tables
 * together, partly through locationNames() and partly through loops that count to 16 themselves.
 */
#include "GameNames.h"

#include <cctype>

namespace FarwanderData {

namespace {

// The children come in by value and are moved into the node, so a caller that passes a named
// vector keeps its own. hudNodes() hands over its finished list this way, and the node holds a
// snapshot: additions made to that vector afterwards would not reach it.
NodeSpec sprite(const std::string& name, std::vector<NodeSpec> children = {})
{
    return {name, "Sprite", "", std::move(children)};
}

// An empty command means that this table gives the button no click string; it doesn't mean that
// the button does nothing. Most buttons with a stated command carry text that has to be kept
// letter for letter.
NodeSpec button(const std::string& name, const std::string& command = "")
{
    return {name, "Button", command, {}};
}

// Labels get neither command nor children here. The text they show is not part of the table; the
// keys for texts are listed apart, in textKeys().
NodeSpec label(const std::string& name)
{
    return {name, "Label", "", {}};
}

// The general form, for kinds without a helper of their own, such as "Switch", "Slider",
// "PortalButton" or "LabelInput". The kind is plain text that the compiler can't check, so a
// misspelt one still builds.
NodeSpec node(const std::string& name, const std::string& kind, const std::string& command = "")
{
    return {name, kind, command, {}};
}

// What every game dialog carries: three cloud templates and twinkling stars.
void addDecoration(std::vector<NodeSpec>& nodes)
{
    // The bounds are inclusive, giving CLOUD_1 to CLOUD_3 with an underscore before the number.
    // The stars below are named without one: STAR1, not STAR_1.
    for (int row = 1; row <= 3; ++row)
        nodes.push_back(sprite("CLOUD_" + std::to_string(row)));
    // Each star carries its own STAR_SHIMMER child. The child's name is the same under all three,
    // so it identifies a node only together with its parent.
    for (int star = 1; star <= 3; ++star)
        nodes.push_back(sprite("STAR" + std::to_string(star), {sprite("STAR_SHIMMER")}));
}

// Building a dialog through this helper is what gives it its clouds and stars and puts it in the
// "dialog_backgrounds" section. A row written by hand as a plain ContainerSpec would get neither,
// so new dialogs belong here too.
ContainerSpec dialog(const std::string& id, const std::string& kind, std::vector<NodeSpec> nodes)
{
    // The decoration goes behind the caller's own nodes in the list and has to be added before the
    // vector is moved out in the return. A question dialog with its four nodes thus ends up with
    // ten: four of its own, three clouds and three stars.
    addDecoration(nodes);
    return {id, kind, "dialog_backgrounds", std::move(nodes)};
}

// The common body of the yes/no dialogs. Only BUTTON_YES can be given a command; BUTTON_NO stays
// without one in every dialog built from this. DIALOG_QUIT passes "quitApp", the others leave the
// default.
std::vector<NodeSpec> question(const std::string& yesCommand = "")
{
    return {label("HEADER"), label("MESSAGE"), button("BUTTON_YES", yesCommand), button("BUTTON_NO")};
}

// The common body of the tutorial dialogs. They differ in the close command, which tells apart
// what follows the closing, while the switch sends the same "ClickedShowTutorialSwitch" from each
// of them. The switch of that name in DIALOG_SETTINGS is a separate node and has no command.
std::vector<NodeSpec> tutorial(const std::string& closeCommand)
{
    return {label("HEADER"), label("MESSAGE"), button("BUTTON_TUTORIAL", closeCommand),
            node("SWITCH_SHOWTUTORIALS", "Switch", "ClickedShowTutorialSwitch")};
}

// Makes a run of nodes of one kind whose names differ in their number. Both ends are included and
// the numbers are not padded: numbered("BUBBLE_", 1, 5, "Sprite") gives BUBBLE_1 to BUBBLE_5. With
// first greater than last the result is empty.
std::vector<NodeSpec> numbered(const std::string& prefix, int first, int last, const std::string& kind)
{
    std::vector<NodeSpec> nodes;
    for (int i = first; i <= last; ++i)
        nodes.push_back(node(prefix + std::to_string(i), kind));
    return nodes;
}

// Copies the nodes of from to the end of to and leaves from unchanged, so a temporary such as the
// result of numbered() will do. The two must be different vectors: insert() may not be given a
// range out of the vector it is growing.
void append(std::vector<NodeSpec>& to, const std::vector<NodeSpec>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// The nodes of the main menu scene, listed from back to front. Buttons without a command here
// stand beside two that have one, "LetsPlayTransitions" and "ShowHighScores".
std::vector<NodeSpec> selectionNodes()
{
    std::vector<NodeSpec> nodes = {
        // The sky and the town lie behind the room, seen through its window; the window's pane
        // is in front and slides up when the player goes out.
        sprite("SelectionTownSkyCover"),
        sprite("Town"),
        sprite("TownCut"),
        sprite("Room"),
        sprite("WINDOW"),
        sprite("LOGO_RAYS"),
        label("LABEL_PLAYERNAME"),
        button("BUTTON_PLAY"),
        button("BUTTON_FLASHBACK_STARTMODE"),
        button("BUTTON_EXTRAS"),
        button("BUTTON_HOWTOPLAY"),
        button("BUTTON_SETTINGS"),
        button("BUTTON_QUIT"),
        button("BUTTON_CHANGENAME"),
        button("BUTTON_PLAYPORTALHOPPING", "LetsPlayTransitions"),
        button("BUTTON_HIGHSCORES", "ShowHighScores"),
    };
    // Four stars here, against the three of a dialog, and no clouds; that is why addDecoration()
    // isn't used. The names overlap with those in the dialogs, which does no harm as each
    // container has its own list.
    for (int star = 1; star <= 4; ++star)
        nodes.push_back(sprite("STAR" + std::to_string(star), {sprite("STAR_SHIMMER")}));
    return nodes;
}

// Builds the map in two layers. The story and bonus backgrounds are filled with their children
// first and only then copied into the front list, which is what is returned. The result holds 51
// top-level nodes: 11 named ones, 8 nesting clouds and 32 numbered sprites.
std::vector<NodeSpec> mapNodes()
{
    // The character buttons stand on the story background and the bonus buttons on the bonus
    // one: the map collects its characters among the story background's children.
    NodeSpec story = sprite("BACKGROUND");
    // Kept as a local of its own, like story, because children are added to it in two places
    // below. Anything meant to stand on either background has to be added before front is built,
    // since front takes copies.
    NodeSpec bonusBackground = sprite("BACKGROUND_ALT");
    std::vector<NodeSpec> nodes;
    // Shared by both sorts of button: each one starts with its own copy of these three frame
    // parts, and the parts peculiar to the sort are pushed on behind them.
    const std::vector<NodeSpec> frames = {sprite("BTN_FRAME_BOTTOM"), sprite("BTN_FRAME_CENTER"),
                                          sprite("BTN_FRAME_TOP")};
    // One round per location, with the count written out. It has to agree with the length of
    // locationNames(), as do the loops in scoringNodes() and blueprintSpecs(); a further location
    // means changing all of them.
    for (int n = 1; n <= 16; ++n) {
        const std::string number = std::to_string(n);
        // A character button ends up with six children, the three frames plus the three below, and
        // a bonus button with four. The kinds differ as well: "SleeperButton" on the story side,
        // "BonusButton" on the other.
        NodeSpec character{"BTN_CHAR_" + number, "SleeperButton", "", frames};
        character.children.push_back(sprite("BANNER_COMPLETE"));
        character.children.push_back(sprite("PORTRAIT_BTN"));
        character.children.push_back(sprite("CHAR_BLINK"));
        // The finished button is copied, so its children must be complete by now; a child pushed
        // onto character after this line would be lost.
        story.children.push_back(character);
        NodeSpec bonus{"BTN_BONUS_" + number, "BonusButton", "", frames};
        bonus.children.push_back(sprite("BONUS_BTN"));
        bonusBackground.children.push_back(bonus);
        // These sprites don't go on a background but wait in nodes, to be put at the top level at
        // the end. Here the number leads the name: the first round gives 1_CHAR and 1_BONUS,
        // beside BTN_CHAR_1 and BTN_BONUS_1.
        nodes.push_back(sprite(number + "_CHAR"));
        nodes.push_back(sprite(number + "_BONUS"));
    }
    // Each mode's own portrait, message and buttons stand on its background, so the cross-fade
    // between the two modes shows the one and hides the other.
    for (NodeSpec part : {sprite("CHAR_LG"), label("REGULAR_MODE_MESSAGE"), button("BUTTON_PLAY"),
                          button("BUTTON_CONTINUE"), button("BUTTON_BONUS_MODE")})
        story.children.push_back(part);
    // With these four the bonus background has 20 children, 16 buttons and 4 parts; the story
    // background has 21, as it holds five parts. Both sets lie behind the buttons in their lists.
    for (NodeSpec part :
         {sprite("LEVEL_LG"), label("BONUS_MODE_MESSAGE"), button("BUTTON_BONUS_PLAY"), button("BUTTON_STORY")})
        bonusBackground.children.push_back(part);
    // The copies of story and bonusBackground are taken here, so both must be complete. They come
    // first because what follows in the list lies in front of them.
    std::vector<NodeSpec> front = {
        story,
        bonusBackground,
        sprite("Town"),
        sprite("BACKGROUND_CHAR"),
        sprite("BACKGROUND_CHAR_ALT"),
        sprite("CHAR_BANNER"),
        sprite("PLACEHOLDER"),
        sprite("CHAR_FOCUS_FRAME"),
        sprite("TUTORIAL_ARROW_SELECTIONSCREEN"),
        label("BANNER_LABEL"),
        button("BUTTON_BACK", "ButtonBack"),
    };
    // The nesting clouds grow in front of the banner (story) and the character backdrop (bonus).
    for (int n = 1; n <= 4; ++n) {
        // The plain and the "Alt_" cloud of a number are added in pairs, one set for each mode.
        // NestingCloud1 to NestingCloud4 have no underscore before the number.
        front.push_back(sprite("NestingCloud" + std::to_string(n)));
        front.push_back(sprite("Alt_NestingCloud" + std::to_string(n)));
    }
    // The 32 numbered sprites go in last, in the order the loop above made them: 1_CHAR, 1_BONUS,
    // 2_CHAR and so on.
    front.insert(front.end(), nodes.begin(), nodes.end());
    return front;
}

// The nodes of the play scene. The heads-up display is gathered first in a list of its own and
// then hung as a whole under one sprite, GAME_UI_BLUEPRINT, so that its parts are children of that
// node while the portal, monocle and rune sprites stand beside it.
std::vector<NodeSpec> hudNodes()
{
    // What belongs to the display goes in here; what belongs to the scene goes in the second list.
    // The three power-up buttons correspond to the three numbered sets in floatConstants().
    std::vector<NodeSpec> hud = {
        sprite("BONUS_CONSOLE"),
        label("ITEM_NAME"),
        sprite("PWRUP_COVER"),
        sprite("LIST_PANE"),
        sprite("HINT_DUST_HUD_PANE"),
        sprite("TIMER"),
        label("LABEL_TIMER_MIN"),
        label("LABEL_TIMER_Colon"),
        label("LABEL_TIMER_TenSec"),
        label("LABEL_TIMER_OneSec"),
        sprite("TIMER_HINGE"),
        sprite("FIRST_PIE"),
        sprite("SECOND_PIE"),
        sprite("THIRD_PIE"),
        button("BUTTON_POWERUP_1"),
        button("BUTTON_POWERUP_2"),
        button("BUTTON_POWERUP_3"),
        button("BUTTON_HINT"),
        button("BUTTON_MENU", "MENU"),
        node("BUTTON_MONOCLE", "PortalButton"),
        sprite("BUBBLE_LAST"),
        sprite("BUBBLE_HINT"),
        sprite("LEVEL_NOTCH"),
        sprite("SLEEPER"),
        sprite("DREAMING_STATES"),
        sprite("FILL_CHAR"),
        label("GROUPED_ITEMS"),
        sprite("BONUS_METER"),
        label("TOTAL_ITEMS_FOUND_TEXT"),
        label("TOTAL_ITEMS_FOUND_NUMBER"),
        label("TOTAL_JUMPS_MADE_TEXT"),
        label("TOTAL_JUMPS_MADE_NUMBER"),
        sprite("HINT_FLASHBACK_COVER"),
        sprite("MOON_COVER"),
        label("5_SECOND_BONUS_TEXT"),
        sprite("LEVEL_COMPLETE"),
        sprite("LEVEL_COMPLETE_CLOUD"),
        sprite("CLICK_PORTAL"),
        sprite("TUTORIAL_HAND_CURSOR"),
        sprite("HINT_SPARKLE"),
    };
    // These runs must be appended before GAME_UI_BLUEPRINT is made below, because that node takes
    // a copy of hud. With 5 bubbles, 16 list labels and 3 attributes added to the 40 entries
    // above, the display has 64 children.
    append(hud, numbered("BUBBLE_", 1, 5, "Sprite"));
    append(hud, numbered("LIST_ITEMS_", 1, 16, "Label"));
    append(hud, numbered("ATTRIBUTE_", 1, 3, "Label"));
    // INITIAL_DREAMSKIRT_BLUEPRINT stands here as a bare sprite, while blueprintSpecs() has an
    // entry of the same name with the four skirt parts. A change of the name has to be made in
    // both places.
    std::vector<NodeSpec> nodes = {
        sprite("Scenegame White BG"),
        sprite("iCameraFlash"),
        sprite("INITIAL_DREAMSKIRT_BLUEPRINT"),
        sprite("SHADOWY_FIGURE"),
        sprite("WAIT_FOR_LOADING_PORTAL"),
        sprite("TUTORIAL_ARROW_INGAME"),
        sprite("MONOCLE"),
        sprite("MONOCLE_MASK"),
        sprite("MONOCLE_OVERLAY"),
        sprite("GAME_UI_BLUEPRINT", hud),
    };
    // The runes are nodes of the scene itself and not of the display, hence they go into nodes and
    // not into hud.
    append(nodes, numbered("RUNE_", 1, 4, "Sprite"));
    return nodes;
}

// The body of DIALOG_SCORING: three fixed nodes and one portrait group per location, 19 in all.
// dialog() adds its six decorations on top, which makes 25.
std::vector<NodeSpec> scoringNodes()
{
    std::vector<NodeSpec> nodes = {button("BUTTON_RESUME"), node("WAKEUP_TEXT", "LabelLetters"),
                                   sprite("LOCATION_INDEX")};
    // The groups reuse the names 1_CHAR to 16_CHAR of the map. There they are sprites without
    // children; here each holds a portrait, a blink and a backdrop, so the two sets can't be
    // exchanged.
    for (int n = 1; n <= 16; ++n)
        nodes.push_back(
            sprite(std::to_string(n) + "_CHAR", {sprite("CHARACTER_PORTRAIT"), sprite("CHAR_BLINK"), sprite("BG_2")}));
    return nodes;
}

} // namespace

// The locations' names in the mixed case that the section names use; upper() gives the capitals
// needed elsewhere. The resources are derived from this list, so a new or renamed entry changes
// the expected sections, stingers, swells and sweeteners along with it.
const std::vector<std::string>& locationNames()
{
    // Sixteen entries, matching the loops that count to 16 on their own. namedResources() takes
    // the list's size for its numbered music and monocle names, so those would follow a longer
    // list while the map, scoring and unlock nodes would not.
    static const std::vector<std::string> names = {"Candy",   "Snow",      "Cottage",  "Bugs", "Aquatic", "Treasure",
                                                   "Junk",    "Clock",     "Lost",     "Main", "Stage",   "School",
                                                   "Library", "Penthouse", "Ballroom", "Feast"};
    return names;
}

// Works on a copy and returns it, so the caller's text stays as it was: "Cottage" gives "COTTAGE".
// Digits and underscores pass through unchanged.
std::string upper(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char is required: std::toupper is defined for values in that range and
    // EOF, and a plain char may be negative.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Each row gives a scene's id, its kind, its resource section and its top-level nodes, in that
// order. Scenes don't go through dialog(), so any stars they have come from their own node
// functions.
const std::vector<ContainerSpec>& sceneSpecs()
{
    // A node name means something only within its container: BUTTON_PLAY occurs in the selection,
    // map and high score scenes, but only the last gives it a command. That command, "Start
    // Flashback Game", contains spaces, which are part of it.
    static const std::vector<ContainerSpec> scenes = {
        {"SCENE_SPLASH", "SceneSplash", "splash", {sprite("OPENING_ANIMATION")}},
        {"SCENE_LOAD", "SceneLoad", "preloading", {sprite("SKY"), sprite("BACKGROUND")}},
        {"SCENE_SELECTION", "SceneSelection", "sceneselection", selectionNodes()},
        {"SCENE_MAP", "SceneMap", "scenemap", mapNodes()},
        {"SCENE_GAME", "SceneGame", "scenegame", hudNodes()},
        {"SCENE_VIGNETTE",
         "SceneVignette",
         "scenevignette",
         {sprite("VIGNETTE_STAGE"), button("VIG_CONTINUE_BUTTON", "ClickedVigContinueButton")}},
        {"SCENE_FLASHBACKHIGHSCORES",
         "SceneFlashbackHighScores",
         "sceneflashbackhighscores",
         {sprite("Black bg"), button("BUTTON_LOCAL"), button("BUTTON_GLOBAL"), button("ScrollUp"), button("ScrollDown"),
          sprite("global_local_title"), label("LABEL_FLASHBACK_TOTALSTAGESCOMPLETED"),
          label("LABEL_FLASHBACK_TOTALITEMSFOUND"), label("LABEL_FLASHBACK_TOTALTIMESUSED"),
          label("LABEL_FLASHBACK_HIGHESTITEMCOUNT"), sprite("PLAYER_STATS"), label("PLAYERNAME_CURRENT"),
          button("BUTTON_MAINMENU", "CloseFlashbackHighScoresAndBackToSelection"),
          button("BUTTON_PLAY", "Start Flashback Game")}},
    };
    return scenes;
}

// Transitions use the same row type as scenes but leave the section empty and have no nodes. Id
// and kind are separate matters: TRANSITION_ALPHA and TRANSITION_SPLASH are two ids of the one
// kind "AlphaTransition".
const std::vector<ContainerSpec>& transitionSpecs()
{
    static const std::vector<ContainerSpec> transitions = {
        {"TRANSITION_DEFAULT", "FadeBlackTransition", "", {}},
        {"TRANSITION_ALPHA", "AlphaTransition", "", {}},
        {"TRANSITION_MAP", "MapTransition", "", {}},
        {"TRANSITION_SPLASH", "AlphaTransition", "", {}},
    };
    return transitions;
}

// Every row goes through dialog(), so none needs to name its section or its decoration. Several
// ids share a kind: the five yes/no questions are all "DialogYesNo", and the tutorials all
// "DialogTutorial".
const std::vector<ContainerSpec>& dialogSpecs()
{
    // The close command is what sets most tutorials apart. Four use plain "TutorialClose", three
    // add a suffix for their scene, three on the map use "CloseInitialTutorial", and the game-over
    // one has its own. When adding a tutorial, choose the command by where it is shown.
    static const std::vector<ContainerSpec> dialogs = {
        dialog("DIALOG_QUIT", "DialogYesNo", question("quitApp")),
        dialog("DIALOG_YESNO", "DialogYesNo", question()),
        dialog("DIALOG_EXIT_STORYMODE", "DialogYesNo", question()),
        dialog("DIALOG_EXIT_BONUS", "DialogYesNo", question()),
        dialog("DIALOG_EXIT_DEJAVU", "DialogYesNo", question()),
        dialog("DIALOG_SETTINGS", "DialogSettings",
               {node("SWITCH_FULLSCREEN", "Switch"), node("SLIDER_FXVOL", "Slider"), node("SLIDER_MUSICVOL", "Slider"),
                node("SWITCH_SHOWTUTORIALS", "Switch"), node("SWITCH_SHARE_BEST_TIMES", "Switch"),
                label("LABEL_SHARE_BEST_TIMES"), node("SWITCH_PLAY_UNTIMED", "Switch"), label("LABEL_PLAY_UNTIMED"),
                button("BUTTON_OK"), button("BUTTON_CANCEL")}),
        dialog("DIALOG_MENU", "DialogMenu",
               {label("HEADER"), button("BUTTON_HOWTOPLAY"), button("BUTTON_SETTINGS"), button("BUTTON_MAINMENU"),
                button("BUTTON_SAVE_EXIT"), button("BUTTON_EXIT_LEVEL"), button("BUTTON_RESUMEGAME")}),
        dialog("DIALOG_PAUSE", "DialogPause", {button("BUTTON_RESUME")}),
        dialog("DIALOG_PLAYERSELECT", "DialogPlayerSelect",
               {label("HEADER"), button("BUTTON_ADD"), button("BUTTON_REMOVE"), button("BUTTON_OK")}),
        dialog("DIALOG_NEWPLAYER", "DialogNameInput",
               {label("HEADER"), sprite("INPUT_FIELD"), node("INPUT_NAME", "LabelInput"), button("BUTTON_OK"),
                button("BUTTON_CANCEL")}),
        dialog("DIALOG_SCORING", "DialogScoring", scoringNodes()),
        dialog("DIALOG_TUTORIAL", "DialogTutorial", tutorial("TutorialClose")),
        dialog("DIALOG_TUTORIAL_FIRSTSCENE_START", "DialogTutorial", tutorial("TutorialClose_FirstScene_Start")),
        dialog("DIALOG_TUTORIAL_FIRSTSCENE_END", "DialogTutorial", tutorial("TutorialClose_FirstScene_End")),
        dialog("DIALOG_TUTORIAL_SECONDSCENE_HINTS", "DialogTutorial", tutorial("TutorialClose_SecondScene_Hints")),
        dialog("DIALOG_DEJAVU_INTRO", "DialogTutorial", tutorial("TutorialClose")),
        dialog("DIALOG_DEJAVU_DEADEND", "DialogTutorial", tutorial("TutorialClose")),
        dialog("DIALOG_MONOCLE2", "DialogTutorial", tutorial("TutorialClose")),
        // The map's tutorials: closing the switch-to-bonus one flies the star into bonus mode.
        dialog("DIALOG_TUTORIAL_SELECTION_1", "DialogTutorial", tutorial("CloseInitialTutorial")),
        dialog("DIALOG_TUTORIAL_SWITCHTOBONUSMODE", "DialogTutorial", tutorial("CloseInitialTutorial")),
        dialog("DIALOG_DEJAVU_UNLOCK", "DialogTutorial", tutorial("CloseInitialTutorial")),
        dialog("DIALOG_TUTORIAL_GAME_OVER", "DialogTutorial", tutorial("CloseEndGameTutorial")),
        dialog("DIALOG_SHEEP", "DialogFlashbackUnlock",
               {label("HEADER"), label("MESSAGE"), button("BUTTON_CLOSE", "CloseFlashbackUnlock")}),
        dialog("DIALOG_REPLAY", "DialogReplay",
               {label("HEADER"), node("SWITCH_PLAY_UNTIMED", "Switch"), button("BUTTON_REPLAY", "ReplayLevel_Typical"),
                button("BUTTON_MAP", "GoToMapFromReplay")}),
        dialog("DIALOG_SHAREHIGHSCORES_ONLINE", "DialogShareHS_OnLine",
               {label("HEADER"), node("SWITCH_SHARE_BEST_TIMES", "Switch"),
                button("BUTTON_CLOSE_FLASHBACKHIGHSCORES", "BlitzGoBackToMainMenu")}),
        dialog("DIALOG_MONOCLE", "DialogMonocle", {label("MESSAGE"), button("BUTTON_CLOSE", "CloseMonocle")}),
        dialog("DIALOG_CREDITS", "DialogCredits",
               {sprite("Credits_Mask_1"), button("BUTTON_MAINMENU", "GO_TO_MAINMENU")}),
        dialog("DIALOG_HELP", "DialogHelp",
               {label("HEADER"), sprite("PAGE_1"), sprite("PAGE_2"), sprite("PAGE_3"), button("BUTTON_PREV"),
                button("BUTTON_NEXT"), button("BUTTON_CLOSE", "Close Help Dialog")}),
        dialog("DIALOG_EXTRAS", "DialogExtras",
               {label("HEADER"), button("BUTTON_MOREGAMES", "ClickedMoreGamesButton"),
                button("BUTTON_CREDITS", "OPEN_CREDITS_DIALOG"), button("BUTTON_CLOSE", "CloseDialog")}),
    };
    return dialogs;
}

// Node trees that are listed apart from any scene or dialog. The container's kind is "Sprite" in
// all three, meaning the root is itself a sprite with the listed nodes as children.
const std::vector<ContainerSpec>& blueprintSpecs()
{
    // The lambda runs once, on the first call, and its result becomes the static. This allows a
    // loop to build the table while it stays const for its callers.
    static const std::vector<ContainerSpec> blueprints = [] {
        std::vector<ContainerSpec> list;
        list.push_back({"DREAMSKIRT_BLUEPRINT",
                        "Sprite",
                        "scenegame",
                        {sprite("SKIRT_TL"), sprite("SKIRT_TR"), sprite("SKIRT_BL"), sprite("SKIRT_BR")}});
        // The skirt as it first settles over the location left behind.
        list.push_back({"INITIAL_DREAMSKIRT_BLUEPRINT",
                        "Sprite",
                        "scenegame",
                        {sprite("SKIRT_TL"), sprite("SKIRT_TR"), sprite("SKIRT_BL"), sprite("SKIRT_BR")}});
        // One panel per location, SUMM_UNLOCK_SH_1 to SUMM_UNLOCK_SH_16, with nine direct children
        // each. The child names repeat from panel to panel, so a part has to be looked up beneath
        // its own panel.
        std::vector<NodeSpec> panels;
        for (int location = 1; location <= 16; ++location) {
            // Made as a local because it is the one child with children of its own, a frame above
            // and one below.
            NodeSpec cel = sprite("CHAR_CEL", {sprite("FRAME_TOP"), sprite("FRAME_BOTTOM")});
            panels.push_back(sprite("SUMM_UNLOCK_SH_" + std::to_string(location),
                                    {sprite("UNLOCK_RAY"), sprite("CHAR_BANNER_NEW"), cel, sprite("CHAR_IMAGE"),
                                     label("LEVEL_NAME"), label("LABEL_TIMER_MIN"), label("LABEL_TIMER_TenSec"),
                                     label("LABEL_TIMER_OneSec"), sprite("SUMM_UNLOCK_OV")}));
        }
        // Shares the dialogs' section but is pushed directly instead of through dialog(), so it
        // gets no clouds or stars.
        list.push_back({"DREAM_UNLOCK_BLUEPRINT", "Sprite", "dialog_backgrounds", panels});
        return list;
    }();
    return blueprints;
}

// The sections that don't depend on a location; those that do come from sectionsOfLocation().
// Every section that the scenes, dialogs, blueprints and resources here refer to is found in one
// of the two.
const std::vector<std::string>& fixedSections()
{
    // The vignette sections skip from 3 to 12 and are written out for that reason. Their numbers
    // are the same as those of the doVignette_ functions in scriptFunctions().
    static const std::vector<std::string> sections = {"preloading",
                                                      "default",
                                                      "music",
                                                      "splash",
                                                      "scenegame",
                                                      "scenemap",
                                                      "sceneselection",
                                                      "scenevignette",
                                                      "shared_selection_map",
                                                      "sceneflashbackhighscores",
                                                      "dialog_backgrounds",
                                                      "vignette_1",
                                                      "vignette_2",
                                                      "vignette_3",
                                                      "vignette_12"};
    return sections;
}

// The three sections of one location. The name must be passed in the mixed case of
// locationNames(): the first two keep it as it is, and the third puts it in capitals.
std::vector<std::string> sectionsOfLocation(const std::string& location)
{
    // For "Candy" this gives scenegame_Candy, scenegame_CandyALT and scenegame_CANDY_ani.
    // namedResources() puts together the first and third by itself, so a changed pattern has to be
    // changed there too.
    return {"scenegame_" + location, "scenegame_" + location + "ALT", "scenegame_" + upper(location) + "_ani"};
}

// Lists resources as kind, name and section: first the fixed ones, then those numbered by
// location, then those named after it. The list is built again on each call, so a caller that
// needs it repeatedly should keep the result.
std::vector<ResourceSpec> namedResources()
{
    // A name counts together with its kind: the image BUTTON_OK here is not the button node of
    // that name in the dialogs. "click" and "disabled" are written in small letters, unlike the
    // other sounds.
    std::vector<ResourceSpec> list = {
        {"Font", "FONT_DLGHDR_SHERIDANCAP", "default"},
        {"Font", "FONT_SUBHEADER_SHER60", "default"},
        {"Font", "FONT_TEXT_LARGE_Silent30", "default"},
        {"Font", "FONT_hiscorelist", "sceneflashbackhighscores"},
        {"Image", "BUTTON_OK", "default"},
        {"Image", "IMAGE_BONUS_COMPLETE_BANNER", "scenemap"},
        {"Image", "IMAGE_CHASE_SEQUENCE_TEXT_BACK", "scenevignette"},
        {"Image", "TRANSITION_MARKER", "scenegame"},
        {"Stream", "MUSIC_MAINMENULOOP", "music"},
        {"Stream", "MUSIC_ENDVIGNETTE_LOOP", "music"},
        {"Stream", "MUSIC_SCORINGDLG_LOOP", "music"},
        {"Sound", "SOUND_DIALOG_SHOW", "default"},
        {"Sound", "SOUND_DIALOG_HIDE", "default"},
        {"Sound", "SOUND_TICK", "default"},
        {"Sound", "SOUND_SLIDER_1", "default"},
        {"Sound", "SOUND_SLIDER_2", "default"},
        {"Sound", "click", "default"},
        {"Sound", "disabled", "default"},
        {"Sound", "SOUND_OPEN_WINDOW", "sceneselection"},
        {"Sound", "SOUND_ENDGAMEVIGNETTE", "scenevignette"},
        {"Sound", "SOUND_FLASHBACK_FINISHED_REVERSEPORTAL", "sceneflashbackhighscores"},
        {"Sound", "SOUND_FLASHBACK_LOSE", "sceneflashbackhighscores"},
        {"Sound", "SOUND_FLASHBACK_NEWHIGHSCORE", "sceneflashbackhighscores"},
    };
    // These loops push one row per name with a fixed kind and section, so a sound for another
    // scene doesn't belong in the same braces.
    for (const char* name : {"SOUND_CHANGECHARACTER", "SOUND_MAP_CHARACTERCOMPLETED", "SOUND_MAP_CHARACTERUNLOCK",
                             "SOUND_MAP_CLICKPLAY", "SOUND_MAP_FADEIN", "SOUND_MAP_TOGGLEALTBONUSSCREEN"})
        list.push_back({"Sound", name, "scenemap"});
    list.push_back({"Particle", "CHARACTER_OVAL", "scenemap"});
    for (const char* name : {"SOUND_10SECONDS_LEFT_TICKER",
                             "SOUND_ALLITEMS_FOUND",
                             "SOUND_BADCLICK",
                             "SOUND_COMFORTITEM_FOUND",
                             "SOUND_TERRORITEM_FOUND",
                             "SOUND_EXPLODING_SHEEP",
                             "SOUND_FLASHBACK_REVEALFLASH",
                             "SOUND_HINTFILLED_1",
                             "SOUND_ITEMDISAPPEAR",
                             "SOUND_ITEMFOUND",
                             "SOUND_LEVEL_FAIL",
                             "SOUND_MONOCLE_AVAILABLE",
                             "SOUND_MONOCLE_INUSE",
                             "SOUND_MONOCLE_ROLLOFF",
                             "SOUND_MONOCLE_ROLLOVER",
                             "SOUND_POWERUP_ONE",
                             "SOUND_POWERUP_TWO",
                             "SOUND_POWERUP_THREE",
                             "SOUND_REVEAL_LOCATION",
                             "SOUND_REVERSE_TRANSITION",
                             "SOUND_SHADOWY_FIGURE",
                             "SOUND_STANDARD_TRANSITION",
                             "SOUND_WORMHOLES_ACTIVE"})
        list.push_back({"Sound", name, "scenegame"});
    for (const char* name :
         {"PARTICLE_ALTERNATETONORMAL", "PARTICLE_BLOWN_BLUE", "PARTICLE_BLOWN_DUST", "PARTICLE_CHASEPORTAL",
          "PARTICLE_DREAMSKIRT_INFLOWING", "PARTICLE_HINT_LARGE", "PARTICLE_PORTAL_POISONED",
          "PARTICLE_PORTAL_WORMHOLE", "PARTICLE_PORTAL_WORMHOLE_TUTORIAL", "PARTICLE_SHEEP_BURST",
          "PARTICLE_SIMPLE_STAR", "PARTICLE_STAR_BLING", "PARTICLE_SUPER_STAR", "PARTICLE_ZOOM"})
        list.push_back({"Particle", name, "scenegame"});
    // Counts from 1, as the names do. The image number is put together from two digits, so 7 gives
    // "07" and 16 gives "16"; this holds up to 99. Starting with a std::string matters, since two
    // chars joined by + would be added as numbers.
    for (size_t n = 1; n <= locationNames().size(); ++n) {
        // The monocle's view of each place: "01_MONOCLE" ... "16_MONOCLE".
        list.push_back({"Image",
                        std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10) + "_MONOCLE",
                        "scenegame"});
        // The music numbers are not padded, unlike the monocle images: location 7 has 07_MONOCLE
        // but MUSIC_STANDARD_LOOP_7.
        list.push_back({"Stream", "MUSIC_STANDARD_LOOP_" + std::to_string(n), "music"});
        list.push_back({"Stream", "MUSIC_TERROR_LOOP_" + std::to_string(n), "music"});
    }
    // Each location adds ten entries: two stingers, two swells and six sweeteners, which makes 160
    // for the sixteen.
    for (const std::string& location : locationNames()) {
        // Resource names use the capitals, but the stingers' section keeps the original case. For
        // "Candy", STINGER_CANDY_STANDARD lies in scenegame_Candy, and SWELL_CANDY_STANDARD in
        // scenegame_CANDY_ani.
        const std::string big = upper(location);
        const std::string ani = "scenegame_" + big + "_ani";
        list.push_back({"Stream", "STINGER_" + big + "_STANDARD", "scenegame_" + location});
        // The stinger's second form ends in TERRORALT, while the swells and sweeteners say just
        // TERROR.
        list.push_back({"Stream", "STINGER_" + big + "_TERRORALT", "scenegame_" + location});
        list.push_back({"Stream", "SWELL_" + big + "_STANDARD", ani});
        list.push_back({"Stream", "SWELL_" + big + "_TERROR", ani});
        // Three variants for each of the two moods, numbered from 1: SWEET_CANDY_STANDARD_1 to _3
        // and SWEET_CANDY_TERROR_1 to _3.
        for (int k = 1; k <= 3; ++k) {
            list.push_back({"Sound", "SWEET_" + big + "_STANDARD_" + std::to_string(k), ani});
            list.push_back({"Sound", "SWEET_" + big + "_TERROR_" + std::to_string(k), ani});
        }
    }
    return list;
}

// Lists the keys, not the texts. Beside what the player reads there are settings kept as texts,
// such as the high score addresses and the version entries.
const std::vector<std::string>& textKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list = {"GAME_TITLE",
                                         "CTEXT_MENUMAP_STOP",
                                         "CTEXT_MENU_STOP_HEADER",
                                         "CTEXT_PLAYER_EXISTS",
                                         "CTEXT_PLAYER_EXISTS_HEADER",
                                         "CTEXT_REMOVE_PLAYER",
                                         "CTEXT_REMOVE_PLAYER_HEADER",
                                         "CTEXT_SAVE_FAILED",
                                         "CTEXT_SAVE_FAILED_HEADER",
                                         "CTEXT_SAVE_SET_ASIDE",
                                         "CTEXT_SAVE_SET_ASIDE_HEADER",
                                         "CTEXT_SETTINGS_NOT_SAVED",
                                         "CTEXT_SETTINGS_NOT_SAVED_HEADER",
                                         "CTEXT_START_SAVEGAME",
                                         "CTEXT_WELCOME",
                                         "CTEXT_QUIT",
                                         "CTEXT_QUIT_HEADER",
                                         "CTEXT_HELP_HEADER",
                                         "CTEXT_MENU_HEADER",
                                         "CTEXT_PLAYERSELECT_HEADER",
                                         "CTEXT_REPLAY_HEADER",
                                         "CTEXT_SHARE_HEADER",
                                         "CTEXT_SHARE_BEST_TIMES_NOTE",
                                         "CTEXT_PLAY_UNTIMED_NOTE",
                                         "CTEXT_EXTRAS_HEADER",
                                         "CTEXT_EXIT_STORYMODE",
                                         "CTEXT_EXIT_BONUS",
                                         "CTEXT_EXIT_DEJAVU",
                                         "TEXT_READY",
                                         "TEXT_SET",
                                         "TEXT_GO",
                                         "TEXT_BACK",
                                         "TEXT_LARGE_S",
                                         "TEXT_BONUS_UNLOCK_LEVELS",
                                         "TEXT_TOTAL_ITEMS_FOUND",
                                         "TEXT_TOTAL_JUMPS_MADE",
                                         "CTEXT_NEWPLAYER_HEADER",
                                         "CTEXT_TIMER_COLON",
                                         "TEXT_TUTORIAL_FIRSTTIMESEENPORTAL",
                                         "TEXT_TUTORIAL_BONUSMODEINSTRUCTIONS",
                                         "ONLINE_UPDATING",
                                         "ONLINE_ERROR",
                                         "HIGHSCORE_REQUEST_URL",
                                         "HIGHSCORE_SUBMIT_URL",
                                         "GAME_HIGHSCORE_NAME",
                                         "HIGHSCORES_VERSION",
                                         "PLAYERS_VERSION"};
        // Every numbered tutorial needs a pair, its text and its header: TEXT_TUTORIAL_1 goes with
        // TEXT_TUTORIAL_1_HEADER. The two tutorial keys that end in words, in the list above, have
        // no header key.
        for (int n = 1; n <= 19; ++n) {
            list.push_back("TEXT_TUTORIAL_" + std::to_string(n));
            list.push_back("TEXT_TUTORIAL_" + std::to_string(n) + "_HEADER");
        }
        for (int n = 1; n <= 4; ++n)
            list.push_back("TEXT_VIGNETTE_13_" + std::to_string(n));
        return list;
    }();
    return keys;
}

// Names only; no value or range is given here. Each power-up from 1 to 3 has a time, a terror time
// and a fill, so a fourth would need three new entries.
const std::vector<std::string>& floatConstants()
{
    static const std::vector<std::string> names = {
        "POWERUP_TIME_1",        "POWERUP_TIME_2", "POWERUP_TIME_3", "POWERUP_TERROR_TIME_1", "POWERUP_TERROR_TIME_2",
        "POWERUP_TERROR_TIME_3", "POWERUP_FILL_1", "POWERUP_FILL_2", "POWERUP_FILL_3"};
    return names;
}

const std::vector<std::string>& intConstants()
{
    static const std::vector<std::string> names = {"NUMBER_CREDITS"};
    return names;
}

// Lua tells capitals from small letters, so REVEAL_TERROR and the rest must be spelt exactly as
// the scripts define them. The comments within the list group the names for the reader and have no
// effect on the result.
const std::vector<std::string>& scriptFunctions()
{
    static const std::vector<std::string> names = {
        // the start and the scene switches of the dialogs
        "gotoSplashScene", "gotoMapScene", "gotoMainScene",
        // splash, vignettes, map buttons, map and main menu
        "startSkyScrolling", "doVignette_1", "doVignette_2", "doVignette_3", "doVignette_12", "finishAnimations",
        "completeSleeper", "completeBonus", "hideTutorialArrow", "animateTutorialArrow", "doBonusButtonBurst",
        "stopBonusButtonBursting", "sparkleDejaVuButton", "startLogoRays", "swapTown",
        // dialogs
        "twinkleDialogStar", "floatDialogClouds", "floatCloud", "scrollCredits", "stopScrolling", "fadeThing",
        "fadeAndReappearTitle", "checkForMoreGottenButNotSeenTrophies",
        // the play scene
        "startClouds", "animateDreamerZs", "openStageCurtains", "animateAmbient", "stopAmbient",
        "loopMonocleInUseSound", "stopMonocleInUseSound", "stopBugs", "countDownToFlash",
        "jumpShadowyFigureThroughSpecificWormhole", "fadeOutChaseSequenceText", "REVEAL_TERROR",
        "showPlusFiveSecondsText", "dissolvePortalCover", "theDayAfterTomorrow", "animateCover", "fadeWormhole",
        "fadeWormholeMarker", "stretchWormhole", "fadeInSheep", "animateExplodingSheep",
        "showTutorialArrowPointingAtStartButton", "doEndReversePortalingPyro", "showDreamSkirtAboveAllReverseZoom",
        "hideDreamSkirtParticleEffectReverseZoom", "shadowSequence"};
    return names;
}

// The paths are relative to the data folder and already include "script/", so they are to be
// joined to that folder and not to the script folder inside it.
const std::vector<std::string>& scriptFiles()
{
    static const std::vector<std::string> files = {"script/Constants.lua",
                                                   "script/Dialogs.lua",
                                                   "script/Map.lua",
                                                   "script/SleeperData.lua",
                                                   "script/FarwanderVignettes.lua",
                                                   "script/FarwanderGame.lua",
                                                   "script/bonus_progressiveHints.lua",
                                                   "script/FarwanderAmbients.lua"};
    return files;
}

} // namespace FarwanderData
