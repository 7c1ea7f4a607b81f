-- The buttons example's scene, built under the root node handed to buildButtons. Every click is
-- told through say(text), which the runner publishes.

local function tell(self)
    say("clicked " .. self:getName())
end

-- A button description: the example's section, and the click told unless a handler is given.
local function button(fields)
    fields.class = "Button"
    fields.section = "buttons"
    fields.onClick = fields.onClick or tell
    return fields
end

function buildButtons(root)
    -- The disc lies over the right end of "back"; its hit mask lets the clicks on its transparent
    -- corners through to "back".
    root:newChild(button { name = "back", x = 120, y = 100, image = "button-blue" })
    root:newChild(button { name = "disc", x = 230, y = 76, image = "round", hitMaskThreshold = 0.5 })

    -- A disabled button over "below": presses on it go through to "below".
    root:newChild(button { name = "below", x = 120, y = 230, image = "button-green" })
    root:newChild(button { name = "disabled", x = 200, y = 254, image = "button-orange", enabled = false })

    -- Fired by the Return key as well.
    root:newChild(button { name = "ok", x = 120, y = 360, image = "button-green", fireKey = { "#0D" } })

    -- A modal panel: while it is shown only its own buttons take input. A disabled button serves
    -- as the container: it shows its one frame and takes no clicks of its own.
    local panel = root:newChild(button {
        name = "panel", x = 420, y = 160, image = "panel", enabled = false, modal = true, visible = false,
        children = {
            button { name = "inside", x = 100, y = 50, image = "button-blue" },
            button {
                name = "close", x = 100, y = 130, image = "button-orange", fireKey = { "#1B" },
                onClick = function(self)
                    say("clicked close: the panel goes")
                    self:getParent():setVisible(false)
                end,
            },
        },
    })
    root:newChild(button {
        name = "open", x = 120, y = 440, image = "button-blue", fireKey = { "p" },
        onClick = function(self)
            say("clicked open: the panel comes")
            panel:setVisible(true)
        end,
    })
end
