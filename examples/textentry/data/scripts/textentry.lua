-- The text entry example: a sign-in form with a name field and a password field on a panel, and
-- a button that signs in. The fields take what their font can show (Latin, Greek and Cyrillic
-- letters); Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V use the desktop's clipboard, a double
-- click selects a word. Return in a field reports the field and moves on, Tab moves on, Escape
-- leaves it. The password field shows one bullet per character and copies nothing. Return with
-- no field focused presses the button. The runner publishes say(text).

-- What a field shows is its label's text; the password's label shows bullets only.
local function shown(field)
    return field:getChild("text").text
end

local function makeField(root, name, y, keys)
    local description = {
        class = "LabelInput", name = name, x = 260, y = y, image = "field", section = "widgets",
        cursorImage = "caret",
        label = { class = "Label", name = "text", font = "body", section = "fonts", x = 10, y = 7 },
        maxWidth = 296, topOffset = 1, bottomOffset = 1,
        selectionColor = { r = 0.35, g = 0.55, b = 0.95 }, borderColor = { r = 0.6, g = 0.75, b = 1 },
    }
    for key, value in pairs(keys) do
        description[key] = value
    end
    return root:newChild(description)
end

function buildScene(root)
    root:newChild { class = "Sprite", image = "panel", section = "widgets", x = 220, y = 150 }
    root:newChild { class = "Label", font = "heading", section = "fonts", x = 260, y = 170, text = "Sign in" }
    root:newChild { class = "Label", font = "body", section = "fonts", x = 260, y = 212, text = "Name" }
    root:newChild { class = "Label", font = "body", section = "fonts", x = 260, y = 272, text = "Password" }

    -- Beneath the fields in the tree, so that a focused field takes Return first.
    local button = root:newChild {
        class = "Button", name = "sign in", x = 320, y = 340, image = "button-green", section = "widgets",
        fireKey = { "#0D" }, -- Return
        children = {
            { class = "Label", font = "body", section = "fonts", x = 80, y = 14, anchorPoint = "top", text = "Sign in" },
        },
    }
    local name = makeField(root, "name", 232, { maxLength = 24, focused = true })
    local password = makeField(root, "password", 292, { password = true, maxLength = 16 })

    function name:textChanged()
        say("name: " .. shown(self))
    end
    function password:textChanged()
        -- Only what the field shows: bullets.
        say("password: " .. shown(self))
    end
    function name:onReturn()
        say("Return in the name field: " .. shown(self))
        password:set { focused = true }
    end
    function name:onTab()
        password:set { focused = true }
    end
    function password:onReturn()
        say("Return in the password field")
    end
    function password:onTab()
        name:set { focused = true }
    end
    for _, field in ipairs { name, password } do
        function field:onEscape()
            say("Escape: " .. self.name .. " left")
        end
    end

    function button:onClick()
        say("signed in as " .. shown(name))
    end
end
