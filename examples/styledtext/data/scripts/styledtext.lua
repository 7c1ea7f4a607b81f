-- The styled-text example's help page, built under the root node handed to buildHelpPage. The
-- page is one styled label: each entry of `page` below is one stretch of its text, and the
-- stretches are joined without anything between them, so every line break is a [br] tag.

local heading = "[font=heading,help][color=#FFE8B040]"
local headingEnd = "[/color][/font][br]"
local name = "[color=#FF7FD0FF]"
local nameEnd = "[/color]"

local page = {
    heading, "Travellers' Guide", headingEnd,
    -- The compass floats at the right edge; the lines beside it end before it.
    "[image=compass,help,right,multi]",
    "Welcome to the help pages of ", name, "Farwander", nameEnd, ". The islands of the Amber Sea ",
    "hide hundreds of lost things: keys to forgotten doors, charts of currents nobody sails any more, ",
    "and the odd gem that a careless merchant dropped on the quay. Each scene shows a list of what ",
    "is still missing. Look closely, take your time, and click on an object once you have found it; ",
    "clicking wildly all over the picture will make your hand tremble for a few seconds. When you ",
    "are stuck, the compass points to one of the remaining objects, but it needs a while to turn ",
    "again before it can help you a second time.[br][br]",

    heading, "Controls", headingEnd,
    "[tabs=0,34,230]",
    "[tab=1][image=star,help,inline,single][tab=2]Click[tab=3]pick up an object, open a door or press a button[br]",
    "[tab=1][image=key,help,inline,single][tab=2]Hint[tab=3]the compass turns towards an object[br]",
    "[tab=1][image=gem,help,inline,single][tab=2]Bonus[tab=3]", name, "gems", nameEnd,
    " collected on the way buy extra hints[br]",
    "[tab=2]Esc[tab=3]pause the game and open the menu[br][br]",

    heading, "Tips", headingEnd,
    "Scenes come back in other seasons, with different objects hidden in them. A ",
    "[image=gem,help,inline,single] gem shines a little brighter than everything around it, and ",
    "the wind moves the leaves that may cover one.[br]",
    -- A line takes the alignment that holds where it ends; images stay where they were placed,
    -- so the centred line has none.
    "[alignh=center][color=#FFB8C8A0]Good luck on your travels![/color][br][/alignh]",
}

function buildHelpPage(root)
    root:newChild {
        class = "LabelStyle", name = "help", x = 40, y = 20, width = 720, height = 10,
        font = "body", section = "help", wrapStyle = "wordwrap",
        text = table.concat(page),
    }
    -- A player's name goes through vqx.escapeMarkup: its brackets are shown, not obeyed, and
    -- the colour tag after it still works.
    local player = "[color=#FFFF0000]Mallory[br]\\"
    root:newChild {
        class = "LabelStyle", name = "footer", x = 40, y = 560, width = 720, height = 10,
        font = "body", section = "help",
        text = "Signed in as " .. vqx.escapeMarkup(player) .. "[color=#FF9FB0C0] (not you? change player)[/color]",
    }
    say("help page: " .. #table.concat(page) .. " characters of markup")
end
