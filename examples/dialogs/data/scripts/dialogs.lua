-- The dialogs example: a dialog made from XML (DIALOG_NOTICE in properties/dialogs.xml) and one
-- made from a Lua table, both with nine-part backgrounds at sizes that are no whole number of
-- tiles, each darkening what lies behind it. The runner publishes say(text), createDialog(name),
-- showDialog(dialog) and closeDialog(dialog).

local function button(name, command, x, y, image)
    return { class = "Button", name = name, command = command, x = x, y = y, image = image, section = "dialogs" }
end

-- The dialog made from XML.
local Notice = defineClass("NoticeDialog", "Dialog")

function Notice:init()
    self:set { coverColor = { a = 0.45, r = 0, g = 0, b = 0 } }
end

function Notice:handleCommand(command, sender)
    say("notice: command " .. command .. " from " .. sender:getName())
    if command == "OpenChoice" then
        closeDialog(self)
        showDialog(newChoiceDialog())
    elseif command == "BUTTON_LATER" then
        closeDialog(self)
    end
end

-- The dialog made from a Lua table: 301 x 185 asked for, enlarged to 304 x 208; it can be dragged.
local Choice = defineClass("ChoiceDialog", "Dialog")

function Choice:handleCommand(command, sender)
    say("choice: command " .. command .. " from " .. sender:getName())
    if command == "Accept" or command == "BUTTON_NO" then
        closeDialog(self)
    end
end

function newChoiceDialog()
    local choice = theRoot:newChild {
        class = "ChoiceDialog",
        name = "choice",
        autoCenter = true,
        -- Painted through a drawing context into a render target (the XML dialog is painted
        -- pixel by pixel into a texture).
        software = false,
        coverColor = { a = 0.6, r = 0.1, g = 0.0, b = 0.15 },
        painter = {
            class = "DialogPainter",
            section = "dialogs",
            images = { "wood-tl", "wood-t", "wood-tr", "wood-l", "wood-c", "wood-r", "wood-bl", "wood-b", "wood-br" },
            centerImages = true,
            bounds = { 12, 12, 12, 12 },
        },
        minWidth = 301,
        minHeight = 185,
        components = {
            button("BUTTON_YES", "Accept", 72, 30, "button-green"),
            button("BUTTON_NO", nil, 72, 85, "button-orange"),
            -- A Lua click handler: this click never becomes a command.
            {
                class = "Button", name = "BUTTON_PING", x = 72, y = 140, image = "button-blue", section = "dialogs",
                onClick = function(self) say("choice: ping (its own click handler)") end,
            },
        },
    }
    choice.movable = true
    return choice
end

-- What lies behind the dialogs; it takes clicks only while no dialog is shown.
function buildScene(root)
    theRoot = root
    root:newChild {
        class = "Button", name = "notice again", x = 40, y = 40, image = "button-blue", section = "dialogs",
        onClick = function(self)
            say("behind: the notice again")
            showDialog(createDialog("DIALOG_NOTICE"))
        end,
    }
    root:newChild {
        class = "Button", name = "choice again", x = 40, y = 110, image = "button-green", section = "dialogs",
        onClick = function(self)
            say("behind: the choice again")
            showDialog(newChoiceDialog())
        end,
    }
    showDialog(createDialog("DIALOG_NOTICE"))
end
