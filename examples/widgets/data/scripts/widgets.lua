-- The widgets example: a settings dialog made from XML (DIALOG_SETTINGS in
-- properties/dialogs.xml) with radio switches, a music switch and a volume slider with arrows; its
-- script adds a scroll panel of fifty rows made from a Lua table, whose scrollbar (a slider of a
-- table, so without arrows) and the mouse wheel over it move the rows. The runner publishes
-- say(text), createDialog(name), showDialog(dialog) and closeDialog(dialog).

local Settings = defineClass("SettingsDialog", "Dialog")

-- The rows of the list: alternating shades, each with its text.
local function rows(count)
    local list = {}
    for i = 1, count do
        list[i] = {
            class = "Sprite", name = "row " .. i, image = "row", section = "widgets", y = (i - 1) * 28,
            currentFrame = (i - 1) % 2,
            children = { { class = "Label", font = "body", section = "fonts", x = 12, y = 5, text = "Item " .. i } },
        }
    end
    return list
end

function Settings:init()
    self:set { coverColor = { a = 0.5, r = 0, g = 0, b = 0 } }
    local list = self:newChild {
        class = "ScrollPanel", name = "list", x = 300, y = 64, width = 240, height = 336,
        components = rows(50),
        scrollbarVertical = {
            class = "Slider", vertical = true, image = "scroll-track", section = "widgets",
            button = { class = "Button", image = "scroll-thumb", section = "widgets", anchorPoint = "center" },
        },
    }
    self:addComponent(list, true)
    self:getChild("VOLUME").value = 0.7
end

function Settings:checked(names)
    for _, name in ipairs(names) do
        if self:getChild(name).checked then
            return name
        end
    end
    return "none"
end

function Settings:handleCommand(command, sender)
    if command == "EASY" or command == "NORMAL" or command == "HARD" then
        say("difficulty " .. command)
    elseif command == "MUSIC" then
        say("music " .. (sender.checked and "on" or "off"))
    elseif command == "VOLUME" then
        -- Told while it is dragged: only a new whole percentage is worth a line.
        local percent = math.floor(sender.value * 100 + 0.5)
        if percent ~= self.percent then
            self.percent = percent
            self:getChild("volume label").text = "Volume " .. percent .. " %"
            say("volume " .. percent .. " %")
        end
    elseif command == "BUTTON_OK" then
        say("settings: " .. self:checked { "EASY", "NORMAL", "HARD" } .. ", music "
            .. (self:getChild("MUSIC").checked and "on" or "off") .. ", volume " .. self.percent .. " %")
        closeDialog(self)
    end
end

-- What lies behind the dialog; it takes clicks only while no dialog is shown.
function buildScene(root)
    root:newChild {
        class = "Button", name = "settings again", x = 40, y = 40, image = "button-blue", section = "widgets",
        children = {
            { class = "Label", font = "body", section = "fonts", x = 80, y = 14, anchorPoint = "top", text = "Settings" },
        },
        onClick = function(self)
            say("behind: the settings again")
            showDialog(createDialog("DIALOG_SETTINGS"))
        end,
    }
    showDialog(createDialog("DIALOG_SETTINGS"))
end
