-- The screens of the game: every scene, dialog and blueprint with the nodes it holds, where each
-- stands and what it shows. The generator (tools/data-generator) writes them into
-- properties/scenes.xml, dialogs.xml and blueprints.xml; the locations' blueprints come from
-- world.lua instead.
--
-- A node: { kind, name, x, y } and, where needed,
--   hidden = true      the node starts hidden (the game shows it when its moment comes);
--   command = "..."    the string a button sends when clicked (without one, its name);
--   text = "KEY"       the text key a label shows (texts.lua); without one the code fills it;
--   wrap = n           a label's text breaks between words to stay within n pixels;
--   font = "FONT_..."  a label's font (default FONT_TEXT_LARGE_Silent30);
--   image = "..."      a picture other than the node's own name;
--   frames = n         the picture's frames, one under the other (buttons have 4 and switches 8
--                      by their kind);
--   maxLength = n      the most characters a text entry takes;
--   anchor = "center"  the point of the node that stands at (x, y) ("center", "top", ...; default
--                      its top left corner); the node turns and scales about it;
--   alpha = a, scale = s  the opacity and the uniform scale it starts with;
--   maxWidth = n       the widest text in pixels a text entry takes;
--   align = "center"   a label's lines centred (or "right") within their block;
--   frame = n          the frame of its picture the node starts on;
--   enabled = false    a button starts disabled (the game enables it when its moment comes);
--   children = { ... } nodes placed relative to this one.
-- Positions are in pixels of the 1024 x 768 screen, relative to the parent (a dialog's nodes to
-- the dialog's card, which is centred on the screen). The code reads the scenes', dialogs' and
-- nodes' names, kinds and commands: `data-check` names any that is missing.

local function node(kind, name, x, y, more)
    local n = { kind = kind, name = name, x = x, y = y }
    for key, value in pairs(more or {}) do
        n[key] = value
    end
    return n
end

local function sprite(name, x, y, more)
    return node("Sprite", name, x, y, more)
end

local function label(name, x, y, more)
    return node("Label", name, x, y, more)
end

local function button(name, x, y, more)
    return node("Button", name, x, y, more)
end

local hidden = { hidden = true }

local function append(list, more)
    for _, entry in ipairs(more) do
        list[#list + 1] = entry
    end
    return list
end

-- A twinkling star with its shimmer.
local function star(name, x, y)
    return sprite(name, x, y, { children = { sprite("STAR_SHIMMER", 0, 0) } })
end

-- A dialog card is 537 x 420; a tip that shows a picture of its own stands on a taller one.
local DIALOG_WIDTH, DIALOG_HEIGHT = 537, 420
local TIP_HEIGHT = 570
local HEADER_FONT = "FONT_DLGHDR_SHERIDANCAP"

-- A dialog's header and message, wrapping within the card's margins.
local function header(text)
    return label("HEADER", 40, 30, { wrap = 457, font = HEADER_FONT, text = text })
end

local function message(text)
    return label("MESSAGE", 40, 86, { wrap = 457, text = text })
end

-- What every dialog wears: three rows of clouds drifting through the strip of sky from cloudsY
-- on, and stars on three corners.
local function decoration(cloudsY, stars)
    return {
        sprite("CLOUD_1", 0, cloudsY), sprite("CLOUD_2", 0, cloudsY + 12), sprite("CLOUD_3", 0, cloudsY + 24),
        star("STAR1", stars[1][1], stars[1][2]), star("STAR2", stars[2][1], stars[2][2]),
        star("STAR3", stars[3][1], stars[3][2]),
    }
end

-- On a card: the clouds along its bottom, the stars on its corners clear of the texts and buttons.
local cardDecoration = decoration(316, { { -8, -8 }, { DIALOG_WIDTH - 32, -8 }, { -8, DIALOG_HEIGHT - 32 } })

-- A dialog on its card, darkening what lies behind it. more may give width, height, card (the
-- picture), darken = false, decoration (in place of the card's) and nameList (the player list's
-- name slots).
local function dialog(id, class, nodes, more)
    more = more or {}
    local d = {
        id = id, class = class, section = "dialog_backgrounds", nodes = append(nodes, more.decoration or cardDecoration),
        width = more.width or DIALOG_WIDTH, height = more.height or DIALOG_HEIGHT, card = more.card or "DIALOG_PANEL",
        darken = more.darken ~= false, nameList = more.nameList,
    }
    return d
end

-- Buttons along the card's bottom: one in the middle, or two side by side.
local BUTTONS_Y = 264
local function oneButton(name, more)
    return button(name, 178, BUTTONS_Y, more)
end

local function twoButtons(left, right, leftMore, rightMore)
    return button(left, 76, BUTTONS_Y, leftMore), button(right, 280, BUTTONS_Y, rightMore)
end

local function question(id, headerText, messageText, yesCommand)
    local yes, no = twoButtons("BUTTON_YES", "BUTTON_NO", yesCommand and { command = yesCommand })
    return dialog(id, "DialogYesNo", { header(headerText), message(messageText), yes, no })
end

-- A page of the help: its picture (457 x 112) with the page's words right of the picture on it.
local function helpPage(n)
    return sprite("PAGE_" .. n, 40, 86, {
        children = { label("PAGE_TEXT", 124, 10, { wrap = 320, font = "FONT_ITEM_LIST", text = "CTEXT_HELP_PAGE_" .. n }) },
    })
end

-- A tutorial box: its texts (none when the game writes them), the button that closes it with its
-- command, and the switch that turns tutorials off; more as for a dialog (a card of its own).
local function tutorial(id, closeCommand, number, buttonX, more)
    local headerText = number and ("TEXT_TUTORIAL_" .. number .. "_HEADER")
    local messageText = number and ("TEXT_TUTORIAL_" .. number)
    local close = oneButton("BUTTON_TUTORIAL", { command = closeCommand })
    close.x = buttonX or close.x
    return dialog(id, "DialogTutorial", {
        header(headerText), message(messageText), close,
        node("Switch", "SWITCH_SHOWTUTORIALS", 40, 206, { command = "ClickedShowTutorialSwitch" }),
    }, more)
end

-- The main menu: the room with the sky and the town behind its window, the buttons in a column on
-- the left, the player's name above them. The sky and the town lie behind the room, seen through
-- its window; the window's pane is in front and slides up when the player goes out.
local function mainMenu()
    local nodes = {
        sprite("SelectionTownSkyCover", 0, 0), sprite("Town", 0, 348), sprite("TownCut", 0, 348),
        sprite("Room", 0, 0), sprite("WINDOW", 252, 82), sprite("LOGO_RAYS", 464, 74, hidden),
        label("LABEL_PLAYERNAME", 60, 40),
        button("BUTTON_PLAY", 60, 150), button("BUTTON_FLASHBACK_STARTMODE", 60, 218),
        button("BUTTON_EXTRAS", 60, 354), button("BUTTON_HOWTOPLAY", 60, 422), button("BUTTON_SETTINGS", 60, 490),
        button("BUTTON_QUIT", 60, 558), button("BUTTON_CHANGENAME", 800, 30),
        -- Portal hopping opens only once every sleeper is awake (the menu hides it until then): it
        -- stands at the column's foot, so the column shows no gap while it is hidden.
        button("BUTTON_PLAYPORTALHOPPING", 60, 626, { command = "LetsPlayTransitions" }),
        button("BUTTON_HIGHSCORES", 60, 286, { command = "ShowHighScores" }),
        star("STAR1", 330, 130), star("STAR2", 560, 170), star("STAR3", 700, 120), star("STAR4", 440, 240),
    }
    return { id = "SCENE_SELECTION", class = "SceneSelection", section = "sceneselection", nodes = nodes }
end

-- The map: sixteen characters (or their bonus buttons, as tall as a portrait) in four rows on the
-- left under the mode's message, the town's roofs along the bottom; on the right a pane with the
-- selected one's portrait in its frame, the name banner, the play and mode buttons, and the
-- nesting clouds around its top. The character buttons stand on the story background and the
-- bonus buttons on the bonus one (the map collects its characters among the story background's
-- children); each mode's own portrait, message and buttons stand on its background, so the
-- cross-fade between the two modes shows the one and hides the other: the story shows the chosen
-- sleeper's portrait and name on its banner, bonus mode the chosen bonus dream's place. The
-- portrait, banner and play button stand high enough that the transition into a level, which
-- lifts them by 400, takes them off the screen; the chosen sleeper's portrait (or dream's place)
-- rides on its mode's large picture and the name on the banner, so they leave with them.
local function map()
    local function frames()
        return { sprite("BTN_FRAME_BOTTOM", 0, 0), sprite("BTN_FRAME_CENTER", 0, 0), sprite("BTN_FRAME_TOP", 0, 0) }
    end
    local story, bonus, portraits, places = {}, {}, {}, {}
    for n = 1, 16 do
        local x, y = 36 + (n - 1) % 4 * 165, 70 + math.floor((n - 1) / 4) * 154
        story[#story + 1] = node("SleeperButton", "BTN_CHAR_" .. n, x, y, {
            children = append(frames(), {
                -- each button shows its own sleeper's portrait, awake and asleep
                sprite("PORTRAIT_BTN", 0, 0, { image = "PORTRAIT_BTN_" .. n, frames = 2 }),
                -- the closed lids show only while it blinks
                sprite("CHAR_BLINK", 0, 0, hidden),
                -- a woken sleeper's ribbon, across the portrait's foot, clear of the face
                sprite("BANNER_COMPLETE", 4, 118),
            }),
        })
        -- A bonus button stands by its middle: the button hangs its "played" ribbon 46 below it,
        -- under the picture's middle. Each shows the place of its sleeper's dream.
        local centred = { anchor = "center" }
        bonus[#bonus + 1] = node("BonusButton", "BTN_BONUS_" .. n, x + 60, y + 75, {
            anchor = "center",
            children = {
                sprite("BTN_FRAME_BOTTOM", 0, 0, centred), sprite("BTN_FRAME_CENTER", 0, 0, centred),
                sprite("BTN_FRAME_TOP", 0, 0, centred),
                sprite("BONUS_BTN", 0, 0, { anchor = "center", image = "BONUS_BTN_" .. n }),
            },
        })
        portraits[#portraits + 1] = sprite(n .. "_CHAR", 0, 0, { hidden = true, frames = 2 })
        places[#places + 1] = sprite(n .. "_BONUS", 0, 0, hidden)
    end
    append(story, {
        sprite("CHAR_LG", 802, 90, { children = portraits }), label("REGULAR_MODE_MESSAGE", 36, 30, { wrap = 640 }),
        -- the name on one line in the middle of the ribbon's face, in the narrow face that fits
        -- the longest name there
        sprite("CHAR_BANNER", 722, 270, { children = {
            label("BANNER_LABEL", 140, 32, { font = "FONT_ITEM_LIST", anchor = "center", align = "center" }),
        } }),
        button("BUTTON_PLAY", 762, 338), button("BUTTON_CONTINUE", 762, 338, hidden),
        button("BUTTON_BONUS_MODE", 762, 430),
    })
    append(bonus, {
        sprite("LEVEL_LG", 802, 90, { children = places }), label("BONUS_MODE_MESSAGE", 36, 30, { wrap = 640, text = "TEXT_BONUS_MODE_MESSAGE" }),
        button("BUTTON_BONUS_PLAY", 762, 338), button("BUTTON_STORY", 762, 430),
    })
    local nodes = {
        sprite("BACKGROUND", 0, 0, { children = story }),
        sprite("BACKGROUND_ALT", 0, 0, { hidden = true, children = bonus }),
        sprite("Town", 0, 440), sprite("BACKGROUND_CHAR", 0, 0), sprite("BACKGROUND_CHAR_ALT", 0, 0, hidden),
        sprite("PLACEHOLDER", 802, 90, hidden),
        sprite("CHAR_FOCUS_FRAME", 776, 64),
        sprite("TUTORIAL_ARROW_SELECTIONSCREEN", 812, 404, hidden),
        button("BUTTON_BACK", 24, 690, { command = "ButtonBack" }),
    }
    -- The nesting clouds grow in front of the banner (story) and the character backdrop (bonus).
    local clouds = { { 668, 30 }, { 884, 44 }, { 672, 586 }, { 878, 600 } }
    for k, at in ipairs(clouds) do
        append(nodes, { sprite("NestingCloud" .. k, at[1], at[2]), sprite("Alt_NestingCloud" .. k, at[1], at[2]) })
    end
    return { id = "SCENE_MAP", class = "SceneMap", section = "scenemap", nodes = nodes }
end

-- The play scene: the level fills the screen; the HUD is a bar along the bottom (the item list in
-- the middle, the clock on the left, the power-up pies on the right) with the sleeper's portrait in
-- the top left corner and the menu in the top right. GAME_UI_BLUEPRINT stands at the origin, so
-- its children are placed on the screen.
local function playScene()
    local hud = {
        -- Bonus mode: the riddle (the three hints joined on ATTRIBUTE_1) wraps on the console, up
        -- to three lines; ATTRIBUTE_2 and 3 stay empty there. The answer's name, once found,
        -- stands over the console's middle, above it, clear of the riddle it answers. The riddle's
        -- clock (BONUS_METER, below) is a bar along the console's top that grows while the hints
        -- come.
        sprite("BONUS_CONSOLE", 330, 660, hidden),
        label("ITEM_NAME", 530, 654, { hidden = true, font = "FONT_SUBHEADER_SHER60", anchor = "bottom" }),
        sprite("LIST_PANE", 0, 660),
        -- the power-ups stand on their plate at the bar's right end, right of the item list's
        -- last column, in a soft glow
        sprite("HINT_DUST_HUD_PANE", 922, 714, { anchor = "center", alpha = 0.7 }),
        sprite("PWRUP_COVER", 922, 714, { anchor = "center" }),
        sprite("TIMER", 26, 654), label("LABEL_TIMER_MIN", 58, 696),
        label("LABEL_TIMER_Colon", 71, 696, { text = "CTEXT_TIMER_COLON" }),
        label("LABEL_TIMER_TenSec", 78, 696), label("LABEL_TIMER_OneSec", 91, 696), sprite("TIMER_HINGE", 61, 640),
        -- each pie charges as a wedge of a ring around its button, along its groove on the plate
        sprite("FIRST_PIE", 864, 714, { anchor = "center" }), sprite("SECOND_PIE", 922, 714, { anchor = "center" }),
        sprite("THIRD_PIE", 980, 714, { anchor = "center" }),
        button("BUTTON_POWERUP_1", 864, 714, { anchor = "center", scale = 0.65, enabled = false }),
        button("BUTTON_POWERUP_2", 922, 714, { anchor = "center", scale = 0.65, enabled = false }),
        button("BUTTON_POWERUP_3", 980, 714, { anchor = "center", scale = 0.65, enabled = false }),
        -- the hint button does nothing in this game: it stays out of sight
        button("BUTTON_HINT", 922, 714, hidden), button("BUTTON_MENU", 866, 8, { command = "MENU" }),
        -- the monocle's lens, left of the menu and above the places' portals, shows how many
        -- monocles the player holds in its middle; its caption says what the number counts
        node("PortalButton", "BUTTON_MONOCLE", 742, 1, { scale = 0.6 }),
        label("MONOCLE_CAPTION", 770, 58, { font = "FONT_ITEM_LIST", anchor = "top", text = "TEXT_MONOCLES_LEFT" }),
        -- power-up one's thought bubble: dots rising from its button to the bubble that shows an
        -- item's picture (they fade in; the bubble grows from 0.4)
        sprite("BUBBLE_LAST", 590, 450, {
            anchor = "center", alpha = 0, scale = 0.4,
            children = { sprite("BUBBLE_HINT", 0, 0, { anchor = "center" }) },
        }),
        -- the dial of the sleeper's progress under the portrait (a frame for each number of
        -- levels), and its needle, which turns about the middle of the dial's top edge
        sprite("LEVEL_NOTCH", 18, 158, { frames = 4 }), sprite("SLEEPER", 8, 8), sprite("DREAMING_STATES", 8, 160),
        sprite("FILL_CHAR", 68, 158, { anchor = "top" }), label("GROUPED_ITEMS", 180, 690, hidden), sprite("BONUS_METER", 350, 665, hidden),
        -- the totals beside the clock, each number right after its text (left of the console)
        label("TOTAL_ITEMS_FOUND_TEXT", 156, 684, { text = "TEXT_TOTAL_ITEMS_FOUND" }),
        label("TOTAL_ITEMS_FOUND_NUMBER", 284, 684),
        label("TOTAL_JUMPS_MADE_TEXT", 420, 684, { text = "TEXT_TOTAL_JUMPS_MADE" }),
        label("TOTAL_JUMPS_MADE_NUMBER", 568, 684),
        -- in flashback and bonus mode one plate covers the hint button and the three power-ups,
        -- and a plate of its own the sleeper's corner (the portrait, its moons and needle), which
        -- those modes leave without a sleeper
        sprite("HINT_FLASHBACK_COVER", 806, 596, { children = { sprite("HUD_CORNER_PLATE", -804, -592) } }),
        -- flashback mode names itself on the corner's plate
        sprite("MOON_COVER", 0, 180, hidden),
        label("5_SECOND_BONUS_TEXT", 420, 600, hidden),
        -- the end of a level: its words on a ribbon and a line on what to do next, on a cloud
        sprite("LEVEL_COMPLETE_CLOUD", 212, 250, hidden),
        sprite("LEVEL_COMPLETE", 252, 274, { hidden = true, children = {
            label("LEVEL_COMPLETE_TEXT", 260, 20, { font = HEADER_FONT, anchor = "top", text = "TEXT_LEVEL_COMPLETE" }),
        } }),
        sprite("CLICK_PORTAL", 332, 372, { hidden = true, children = {
            label("CLICK_PORTAL_TEXT", 180, 8, { font = "FONT_ITEM_LIST", anchor = "top", text = "TEXT_CLICK_PORTAL" }),
        } }),
        sprite("TUTORIAL_HAND_CURSOR", 0, 0, hidden), sprite("HINT_SPARKLE", 0, 0, { hidden = true, frames = 6 }),
    }
    local dots = { { 838, 646 }, { 810, 624 }, { 776, 598 }, { 738, 572 }, { 696, 544 } }
    for k = 1, 5 do
        hud[#hud + 1] = sprite("BUBBLE_" .. k, dots[k][1], dots[k][2], { anchor = "center", alpha = 0 })
    end
    -- the names of the items to find, in a narrow face so that four columns fit left of the
    -- power-ups; the game places each name by the middle of its line, four rows in the bar's face
    for k = 1, 16 do
        hud[#hud + 1] = label("LIST_ITEMS_" .. k, 0, 0, { font = "FONT_ITEM_LIST", anchor = "left" })
    end
    append(hud, {
        label("ATTRIBUTE_1", 352, 676, { wrap = 356 }), label("ATTRIBUTE_2", 352, 676), label("ATTRIBUTE_3", 352, 676),
    })
    local nodes = {
        -- the light behind the place that a zoom through a portal lays bare
        sprite("Scenegame White BG", 0, 0), sprite("iCameraFlash", 0, 0, hidden),
        sprite("INITIAL_DREAMSKIRT_BLUEPRINT", 0, 0, hidden), sprite("SHADOWY_FIGURE", 412, 180, hidden),
        sprite("WAIT_FOR_LOADING_PORTAL", 0, 0, hidden), sprite("TUTORIAL_ARROW_INGAME", 0, 0, hidden),
        sprite("MONOCLE", 0, 0, hidden), sprite("MONOCLE_MASK", 0, 0, hidden), sprite("MONOCLE_OVERLAY", 0, 0, hidden),
    }
    for k = 1, 4 do
        -- a rune is centred on its wormhole, in the place under the HUD: the words of a level's
        -- end stand over it
        nodes[#nodes + 1] = sprite("RUNE_" .. k, 0, 0, { hidden = true, anchor = "center" })
    end
    nodes[#nodes + 1] = sprite("GAME_UI_BLUEPRINT", 0, 0, { children = hud })
    -- Clouds drifting along the top of the screen over every place (the scripts start them).
    for k = 1, 3 do
        nodes[#nodes + 1] = sprite("DRIFTING_CLOUD_" .. k, 0, 0, { hidden = true, image = "CLOUD_" .. k })
    end
    return { id = "SCENE_GAME", class = "SceneGame", section = "scenegame", nodes = nodes }
end

-- The summary of a sleeper's dream on a card of its own, wider than the others: the dreamer's
-- portrait on the left, in its frame on a glow that warms as they wake; the wake-up text beside it
-- (the dialog centres it in a band 290 high from the label's top); the places of the dream in a
-- row under them, spread around the index (a panel every 128 + 32 pixels, so that the five places
-- of the longest dream stand inside the card); Resume under the row and the clouds along the
-- bottom.
local SCORING_WIDTH, SCORING_HEIGHT = 875, 720
local scoringDecoration = decoration(SCORING_HEIGHT - 104,
    { { -8, -8 }, { SCORING_WIDTH - 32, -8 }, { -8, SCORING_HEIGHT - 32 } })

local function scoring()
    local nodes = {
        button("BUTTON_RESUME", (SCORING_WIDTH - 180) / 2, 552),
        node("LabelLetters", "WAKEUP_TEXT", 220, 20, { wrap = 600 }),
        -- as wide as a panel's place on the row, its left edge where the middle panel's is
        sprite("LOCATION_INDEX", (SCORING_WIDTH - 128) / 2, 314),
    }
    for n = 1, 16 do
        -- each dreamer's own portrait, asleep until the dialog wakes it, with its own closed lids
        nodes[#nodes + 1] = sprite(n .. "_CHAR", 40, 76, {
            hidden = true, image = "SUMMARY_GLOW",
            children = {
                sprite("CHARACTER_PORTRAIT", 12, 15, { image = "CHARACTER_PORTRAIT_" .. n, frames = 2, frame = 1 }),
                sprite("CHAR_BLINK", 12, 15, { hidden = true, image = "SUMMARY_BLINK_" .. n }),
                sprite("BG_2", 0, 0),
            },
        })
    end
    return dialog("DIALOG_SCORING", "DialogScoring", nodes, {
        width = SCORING_WIDTH, height = SCORING_HEIGHT, card = "DIALOG_SCORING_PANEL", decoration = scoringDecoration,
    })
end

-- The summary's panel of each place, one under the other in the blueprint (the dialog shows the
-- one of its place): a card 150 x 222, centred on its 128-pixel place in the row, with a view of
-- the place; the time taken on a plate over the view's corner; the place's name under it; and the
-- portrait of the dreamer whose dream begins there, asleep until that dreamer wakes, in a frame
-- that turns gold (with rays and a ribbon) when the dream opens on the way.
local function unlockPanels()
    local panels = {}
    local itemFont = { font = "FONT_ITEM_LIST" }
    for n = 1, 16 do
        panels[#panels + 1] = sprite("SUMM_UNLOCK_SH_" .. n, -11, 0, {
            hidden = true,
            children = {
                sprite("UNLOCK_RAY", 0, 60, hidden),
                -- the clock's plate holds the colon, so that both leave with the time
                sprite("SUMM_UNLOCK_OV", 12, 58, {
                    children = { label("LABEL_TIMER_COLON", 35, 1, { font = "FONT_ITEM_LIST", text = "CTEXT_TIMER_COLON" }) },
                }),
                label("LABEL_TIMER_MIN", 36, 59, itemFont), label("LABEL_TIMER_TenSec", 53, 59, itemFont),
                label("LABEL_TIMER_OneSec", 64, 59, itemFont),
                label("LEVEL_NAME", 75, 88, { font = "FONT_ITEM_LIST", wrap = 132, align = "center", anchor = "top" }),
                sprite("CHAR_CEL", 44, 134, { children = { sprite("FRAME_TOP", 0, 0, { frames = 2 }),
                                                            sprite("FRAME_BOTTOM", 0, 64, { frames = 2 }) } }),
                -- the dreamer whose dream begins at this place, awake first and asleep second; the ribbon
                -- says a new dreamer's dream opened here
                sprite("CHAR_IMAGE", 48, 138, { image = "SUMM_PORTRAIT_" .. n, frames = 2, frame = 1 }),
                sprite("CHAR_BANNER_NEW", 5, 180, hidden),
            },
        })
    end
    return { id = "DREAM_UNLOCK_BLUEPRINT", class = "Sprite", section = "dialog_backgrounds", nodes = panels }
end

-- The dream skirt's four corners: the quarters of one frame around the screen.
local function skirt(id)
    return {
        id = id, class = "Sprite", section = "scenegame",
        nodes = { sprite("SKIRT_TL", 0, 0), sprite("SKIRT_TR", 512, 0), sprite("SKIRT_BL", 0, 384), sprite("SKIRT_BR", 512, 384) },
    }
end

-- The flashback mode's score screen under the night sky: on the left the list on its pane, its
-- title naming the list shown, the columns titled over the rows, the paging buttons under the
-- pane; on the right the player's best run on its pane, each number after its caption, and under
-- it the buttons. The scene writes the twelve rows from y 264 on, 31 apart: the place ending at
-- x 119, the name from 129, the items centred on 392 and the time ending at 519; the titles of the
-- items and the time stand where their words, as wide as they are, line up with those.
local function flashbackScores()
    local stats = {}
    local rows = {
        { "CTEXT_FLASHBACK_PLACES", "LABEL_FLASHBACK_TOTALSTAGESCOMPLETED" },
        { "CTEXT_FLASHBACK_ITEMS", "LABEL_FLASHBACK_TOTALITEMSFOUND" },
        { "CTEXT_FLASHBACK_TIME", "LABEL_FLASHBACK_TOTALTIMESUSED" },
        { "CTEXT_FLASHBACK_LONGEST_LIST", "LABEL_FLASHBACK_HIGHESTITEMCOUNT" },
    }
    for k, row in ipairs(rows) do
        local y = 262 + (k - 1) * 38
        append(stats, {
            label("CAPTION_" .. row[2], 624, y, { text = row[1] }),
            label(row[2], 846, y),
        })
    end
    local nodes = {
        sprite("Black bg", 0, 0),
        label("TITLE", 300, 40, { font = HEADER_FONT, text = "CTEXT_FLASHBACK_SCORES_HEADER" }),
        sprite("SCORE_LIST_PANE", 40, 150), sprite("global_local_title", 100, 166, { frames = 2 }),
        label("COLUMN_NAME", 129, 232, { text = "CTEXT_FLASHBACK_COLUMN_NAME" }),
        label("COLUMN_ITEMS", 364, 232, { text = "CTEXT_FLASHBACK_COLUMN_ITEMS" }),
        label("COLUMN_TIME", 466, 232, { text = "CTEXT_FLASHBACK_COLUMN_TIME" }),
        button("ScrollUp", 120, 684), button("ScrollDown", 320, 684),
        sprite("PLAYER_STATS", 600, 150),
        label("CAPTION_BEST_RUN", 624, 170, { font = "FONT_SUBHEADER_SHER60", text = "CTEXT_FLASHBACK_BEST_RUN" }),
        label("PLAYERNAME_CURRENT", 624, 214, { wrap = 342, font = "FONT_SUBHEADER_SHER60" }),
        button("BUTTON_LOCAL", 705, 440), button("BUTTON_GLOBAL", 705, 440),
        button("BUTTON_PLAY", 610, 520, { command = "Start Flashback Game" }),
        button("BUTTON_MAINMENU", 800, 520, { command = "CloseFlashbackHighScoresAndBackToSelection" }),
    }
    return { id = "SCENE_FLASHBACKHIGHSCORES", class = "SceneFlashbackHighScores",
             section = "sceneflashbackhighscores", nodes = append(nodes, stats) }
end

local layouts = {}

layouts.scenes = {
    -- The maker's opening picture fills the window; the splash pictures follow it on the disk.
    { id = "SCENE_SPLASH", class = "SceneSplash", section = "splash", nodes = { sprite("OPENING_ANIMATION", 0, 0) } },
    -- The loading scene: the night sky, grown wider than the window by more than the script
    -- scrolls it (200 to the left and back; a picture is at most 1024 wide), behind the town on
    -- its hill with the game's name, which fades in; the partners' logos (below) stand along the
    -- bottom.
    { id = "SCENE_LOAD", class = "SceneLoad", section = "preloading",
      nodes = { sprite("SKY", 0, 0, { scale = 1.22 }), sprite("BACKGROUND", 0, 0) } },
    mainMenu(),
    map(),
    playScene(),
    -- The story's vignettes: a page's picture fills the stage, its caption stands on a frame along
    -- the bottom, left of the continue button (the frame is 760 x 88, two lines of the caption's
    -- font); both fade with the stage.
    { id = "SCENE_VIGNETTE", class = "SceneVignette", section = "scenevignette",
      nodes = {
          sprite("VIGNETTE_STAGE", 0, 0, { children = {
              sprite("VIGNETTE_CAPTION_FRAME", 40, 662),
              label("VIGNETTE_CAPTION", 64, 674, { wrap = 712, font = "FONT_SUBHEADER_SHER60" }),
          } }),
          button("VIG_CONTINUE_BUTTON", 820, 690, { command = "ClickedVigContinueButton" }),
      } },
    flashbackScores(),
}

-- The scene changes: each one's kind and how long it takes, in milliseconds.
layouts.transitions = {
    { id = "TRANSITION_DEFAULT", class = "FadeBlackTransition", time = 600 },
    { id = "TRANSITION_ALPHA", class = "AlphaTransition", time = 800 },
    { id = "TRANSITION_MAP", class = "MapTransition", time = 1200 },
    { id = "TRANSITION_SPLASH", class = "AlphaTransition", time = 1000 },
}

layouts.dialogs = {
    question("DIALOG_QUIT", "CTEXT_QUIT_HEADER", "CTEXT_QUIT", "quitApp"),
    question("DIALOG_YESNO"),
    question("DIALOG_EXIT_STORYMODE", "CTEXT_MENU_STOP_HEADER", "CTEXT_EXIT_STORYMODE"),
    question("DIALOG_EXIT_BONUS", "CTEXT_MENU_STOP_HEADER", "CTEXT_EXIT_BONUS"),
    question("DIALOG_EXIT_DEJAVU", "CTEXT_MENU_STOP_HEADER", "CTEXT_EXIT_DEJAVU"),
    -- The settings: the two volumes, each slider after its caption, then the switches two to a
    -- row, each box before its caption (the dialog dims or hides a switch with its caption).
    dialog("DIALOG_SETTINGS", "DialogSettings", {
        header("CTEXT_SETTINGS_HEADER"),
        label("LABEL_FXVOL", 40, 96, { text = "CTEXT_SOUND_VOLUME" }),
        node("Slider", "SLIDER_FXVOL", 237, 92, { image = "SLIDER_TRACK" }),
        label("LABEL_MUSICVOL", 40, 138, { text = "CTEXT_MUSIC_VOLUME" }),
        node("Slider", "SLIDER_MUSICVOL", 237, 134, { image = "SLIDER_TRACK" }),
        node("Switch", "SWITCH_FULLSCREEN", 40, 176, { image = "SWITCH_BOX" }),
        label("LABEL_FULLSCREEN", 84, 183, { text = "CTEXT_FULLSCREEN" }),
        node("Switch", "SWITCH_SHOWTUTORIALS", 280, 176, { image = "SWITCH_BOX" }),
        label("LABEL_SHOWTUTORIALS", 324, 183, { text = "CTEXT_SHOW_TUTORIALS" }),
        node("Switch", "SWITCH_PLAY_UNTIMED", 40, 218, { image = "SWITCH_BOX" }),
        label("LABEL_PLAY_UNTIMED", 84, 225, { text = "CTEXT_PLAY_UNTIMED_NOTE" }),
        node("Switch", "SWITCH_SHARE_BEST_TIMES", 280, 218, { image = "SWITCH_BOX" }),
        label("LABEL_SHARE_BEST_TIMES", 324, 225, { text = "CTEXT_SHARE_BEST_TIMES_NOTE" }),
        twoButtons("BUTTON_OK", "BUTTON_CANCEL"),
    }),
    -- The in-game menu: help and settings side by side, the way out of the level under them and
    -- resuming at the bottom. The three ways out share their place: the play scene shows the one
    -- of its mode (the main menu's unless the story's or the bonus level's).
    dialog("DIALOG_MENU", "DialogMenu", {
        header("CTEXT_MENU_HEADER"),
        button("BUTTON_HOWTOPLAY", 76, 112), button("BUTTON_SETTINGS", 280, 112),
        button("BUTTON_MAINMENU", 178, 188), button("BUTTON_SAVE_EXIT", 178, 188, hidden),
        button("BUTTON_EXIT_LEVEL", 178, 188, hidden), oneButton("BUTTON_RESUMEGAME"),
    }),
    dialog("DIALOG_PAUSE", "DialogPause", {
        header("CTEXT_PAUSE_HEADER"), message("CTEXT_PAUSE"), oneButton("BUTTON_RESUME"),
    }, { darken = false }),
    -- The player list: the names in a column on the left (laid out by the dialog in its name
    -- slots), the buttons on the right.
    dialog("DIALOG_PLAYERSELECT", "DialogPlayerSelect", {
        header("CTEXT_PLAYERSELECT_HEADER"), button("BUTTON_ADD", 317, 90), button("BUTTON_REMOVE", 317, 154),
        button("BUTTON_OK", 317, 264),
    }, { nameList = { x = 0, y = 86, spacing = 40, centering = 40, labelX = 16, labelY = 6 } }),
    -- The name field: OK under it in the middle, Cancel below OK, since the first name a player
    -- gives has no Cancel (the dialog hides it) and OK must not stand aside then.
    dialog("DIALOG_NEWPLAYER", "DialogNameInput", {
        header("CTEXT_NEWPLAYER_HEADER"), sprite("INPUT_FIELD", 44, 134),
        node("LabelInput", "INPUT_NAME", 60, 144, { maxLength = 16, maxWidth = 410 }),
        button("BUTTON_OK", 178, 198), button("BUTTON_CANCEL", 178, 262),
    }),
    scoring(),
    tutorial("DIALOG_TUTORIAL", "TutorialClose"),
    tutorial("DIALOG_TUTORIAL_FIRSTSCENE_START", "TutorialClose_FirstScene_Start", 4),
    -- the level's end: the scene puts a swirl with the hand cursor into the card's lower left
    -- (190, 350), so its button stands on the right and its card is taller, the swirl turning
    -- between the switch and the clouds
    tutorial("DIALOG_TUTORIAL_FIRSTSCENE_END", "TutorialClose_FirstScene_End", 5, 330, {
        height = TIP_HEIGHT, card = "DIALOG_TIP_PANEL",
        decoration = decoration(TIP_HEIGHT - 104, { { -8, -8 }, { DIALOG_WIDTH - 32, -8 }, { -8, TIP_HEIGHT - 32 } }),
    }),
    tutorial("DIALOG_TUTORIAL_SECONDSCENE_HINTS", "TutorialClose_SecondScene_Hints", 7),
    tutorial("DIALOG_DEJAVU_INTRO", "TutorialClose", 1),
    tutorial("DIALOG_DEJAVU_DEADEND", "TutorialClose", 2),
    tutorial("DIALOG_MONOCLE2", "TutorialClose", 18),
    -- The map's tutorials: closing the switch-to-bonus one flies the star into bonus mode.
    tutorial("DIALOG_TUTORIAL_SELECTION_1", "CloseInitialTutorial", 3),
    tutorial("DIALOG_TUTORIAL_SWITCHTOBONUSMODE", "CloseInitialTutorial", 10),
    tutorial("DIALOG_DEJAVU_UNLOCK", "CloseInitialTutorial", 12),
    tutorial("DIALOG_TUTORIAL_GAME_OVER", "CloseEndGameTutorial", 13),
    dialog("DIALOG_SHEEP", "DialogFlashbackUnlock", {
        header("TEXT_TUTORIAL_15_HEADER"), message("TEXT_TUTORIAL_15"),
        oneButton("BUTTON_CLOSE", { command = "CloseFlashbackUnlock" }),
    }),
    -- A level whose time ran out: what happened, then the way on without the clock.
    dialog("DIALOG_REPLAY", "DialogReplay", {
        header("CTEXT_REPLAY_HEADER"), message("CTEXT_REPLAY"), node("Switch", "SWITCH_PLAY_UNTIMED", 40, 190),
        twoButtons("BUTTON_REPLAY", "BUTTON_MAP", { command = "ReplayLevel_Typical" }, { command = "GoToMapFromReplay" }),
    }),
    -- The offer to share a first flashback run's result: what sharing does, the switch that sets
    -- it, and the button that goes on (to the scores or the main menu, as the game sets it).
    dialog("DIALOG_SHAREHIGHSCORES_ONLINE", "DialogShareHS_OnLine", {
        header("CTEXT_SHARE_HEADER"), message("CTEXT_SHARE"), node("Switch", "SWITCH_SHARE_BEST_TIMES", 40, 206),
        oneButton("BUTTON_CLOSE_FLASHBACKHIGHSCORES", { command = "BlitzGoBackToMainMenu" }),
    }),
    dialog("DIALOG_MONOCLE", "DialogMonocle", {
        header("TEXT_TUTORIAL_14_HEADER"), message("TEXT_TUTORIAL_14"), oneButton("BUTTON_CLOSE", { command = "CloseMonocle" }),
    }),
    -- The credits fill the screen: their lines roll up through the mask's window, the button below
    -- it, the clouds drifting along the bottom.
    dialog("DIALOG_CREDITS", "DialogCredits", {
        sprite("Credits_Mask_1", 0, 0), button("BUTTON_MAINMENU", 422, 650, { command = "GO_TO_MAINMENU" }),
    }, {
        width = 1024, height = 768, card = "DIALOG_CREDITS_PANEL",
        decoration = decoration(690, { { 190, 90 }, { 802, 90 }, { 190, 590 } }),
    }),
    -- The help: its pages between the header and the buttons, each a little picture on the left
    -- and its words beside it.
    dialog("DIALOG_HELP", "DialogHelp", {
        header("CTEXT_HELP_HEADER"), helpPage(1), helpPage(2), helpPage(3),
        button("BUTTON_PREV", 76, 200), button("BUTTON_NEXT", 280, 200),
        oneButton("BUTTON_CLOSE", { command = "Close Help Dialog" }),
    }),
    -- The extras: the credits above the close button; the more-games button, which only some
    -- editions offer (the dialog removes it otherwise), above the credits.
    dialog("DIALOG_EXTRAS", "DialogExtras", {
        header("CTEXT_EXTRAS_HEADER"), message("CTEXT_EXTRAS"),
        button("BUTTON_MOREGAMES", 178, 146, { command = "ClickedMoreGamesButton" }),
        button("BUTTON_CREDITS", 178, 205, { command = "OPEN_CREDITS_DIALOG" }),
        oneButton("BUTTON_CLOSE", { command = "CloseDialog" }),
    }),
    -- A trophy's notice: the scripts write the trophy's words into the message.
    dialog("DIALOG_TROPHY", "DialogTrophy", {
        header("CTEXT_TROPHY_HEADER"), message(), oneButton("BUTTON_CLOSE", { command = "Close new trophy dialog" }),
    }),
}

-- The partners' logos that the loading scene adds to itself (properties/partners.xml): the maker's
-- and the developers', side by side in the bottom corners, clear of the town's name.
layouts.partners = {
    section = "preloading",
    nodes = { sprite("PARTNER_ORVANTA", 40, 660), sprite("PARTNER_FARWANDER_TEAM", 764, 660) },
}

-- Blueprints other than the locations: the dream skirt, the skirt as it first settles over the
-- location left behind, and the summary's unlock panels.
layouts.blueprints = {
    skirt("DREAMSKIRT_BLUEPRINT"),
    skirt("INITIAL_DREAMSKIRT_BLUEPRINT"),
    unlockPanels(),
}

return layouts
