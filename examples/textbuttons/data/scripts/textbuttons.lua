-- The text buttons example: a title shown letter by letter (each letter a node of its own, waved
-- by the runner), three text buttons whose captions take the colour of their state, tooltips on
-- the buttons and the links, and three links: a local web address that opens in the desktop's
-- browser, and a file and a command that are refused. The runner publishes say(text),
-- startTooltips(description), bindLink(button) and waveLetters(label).

-- Tooltips are keys of the text table (properties/strings.xml).
local function textButton(root, name, x, y, caption, tooltip, keys)
    local description = {
        class = "ButtonText", name = name, x = x, y = y, width = 180, height = 44,
        textColor = { r = 0.95, g = 0.95, b = 0.95 }, highlightColor = { r = 1, g = 0.85, b = 0.3 },
        pressedColor = { r = 1, g = 0.5, b = 0.1 }, disabledColor = { r = 0.45, g = 0.45, b = 0.5 },
        label = { class = "Label", font = "caption", section = "fonts", text = caption },
        tooltip = tooltip,
    }
    for key, value in pairs(keys or {}) do
        description[key] = value
    end
    return root:newChild(description)
end

local function link(root, name, y, url, caption, tooltip)
    local button = root:newChild {
        class = "ButtonURL", name = name, x = 430, y = y, width = 300, height = 28, url = url,
        tooltip = tooltip,
        children = { { class = "Label", font = "small", section = "fonts", x = 8, y = 6, text = caption,
                       color0 = { r = 0.55, g = 0.8, b = 1 } } },
    }
    bindLink(button)
    return button
end

function buildScene(root)
    root:newChild { class = "Sprite", image = "panel", section = "widgets", x = 40, y = 150 }
    root:newChild { class = "Sprite", image = "panel", section = "widgets", x = 400, y = 150 }
    local title = root:newChild {
        class = "LabelLetters", name = "title", font = "title", section = "fonts", x = 400, y = 40,
        anchorPoint = "top", text = "Farwander",
    }
    waveLetters(title)

    local play = textButton(root, "play", 130, 190, "Play", "TIP_PLAY")
    local options = textButton(root, "options", 130, 250, "Options", "TIP_OPTIONS", { drawBox = false })
    local locked = textButton(root, "locked", 130, 310, "Locked", "TIP_LOCKED", { enabled = false })
    for _, button in ipairs { play, options, locked } do
        function button:onClick()
            say("clicked " .. self.caption)
        end
    end

    link(root, "local link", 200, "http://127.0.0.1:8080/", "The local help page", "TIP_LOCAL_LINK")
    link(root, "file link", 250, "file:///etc/passwd", "A file (refused)", "TIP_FILE_LINK")
    link(root, "command link", 300, "xterm -e sh", "A command (refused)", "TIP_COMMAND_LINK")

    startTooltips {
        class = "Tooltip", showDelay = 1000, removeDelay = 8000,
        renderer = { class = "ToolTipLabel", font = "small", section = "fonts", maxWidth = 220,
                     backgroundColor = { r = 1, g = 0.97, b = 0.82 }, borderColor = { r = 0.3, g = 0.25, b = 0.1 } },
    }
end
