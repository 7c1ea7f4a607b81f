-- The scenes example: three scenes, each made anew from the data's description whenever it is
-- visited, switched plainly, by a cross-fade, or through black while the next scene's section
-- loads. The runner publishes say(text), quit() and closeDialog(dialog), and calls createScenes
-- once the scene manager exists; the manifest then makes SCENE_DAWN pending.

local following = { SCENE_DAWN = "SCENE_DAY", SCENE_DAY = "SCENE_NIGHT", SCENE_NIGHT = "SCENE_DAWN" }
local sections = { SCENE_DAWN = "dawn", SCENE_DAY = "day", SCENE_NIGHT = "night" }

-- The scenes of properties/scenes.xml. The native QuitAskingScene asks before the window closes,
-- puts away a scene left by a plain switch, and leaves the scene manager when it is put away.
local ExampleScene = defineClass("ExampleScene", "QuitAskingScene")

function ExampleScene:onActivate()
    say(self:getName() .. " is active")
end

-- The commands of the three buttons that every scene makes.
function ExampleScene:handleCommand(command)
    local target = following[self:getName()]
    if command == "Fade" then
        vqx.setTransition("TRANSITION_FADE")
    elseif command == "Black" then
        -- The transition waits on black until the queued section is loaded.
        vqx.startLoading(sections[target])
        vqx.setTransition("TRANSITION_BLACK")
    end
    say(self:getName() .. ": " .. command .. " to " .. target)
    vqx.gotoScene(vqx.createScene(target))
end

-- The question asked when the window is closed.
local QuitDialog = defineClass("QuitDialog", "Dialog")

function QuitDialog:init()
    self:set { coverColor = { a = 0.5, r = 0, g = 0, b = 0 } }
end

function QuitDialog:handleCommand(command)
    say("quit dialog: " .. command)
    if command == "Quit" then
        quit()
    else
        closeDialog(self)
    end
end

function createScenes()
    vqx.createScene("SCENE_DAWN")
end
