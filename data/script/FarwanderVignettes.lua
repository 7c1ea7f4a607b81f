-- The story's vignettes: each shows its pages one after the other on the vignette scene's stage,
-- a picture of its own with its caption under it, and ends by giving the player the continue
-- button ("allowUserInput"). The pages come from tables/Vignettes.lua, made from the world
-- description: vignettes[number] = { { picture, section, caption (a text key), hold (ms) }, ... }.
loadTables("Vignettes.lua")

local FADE_OUT_MS = 400
local FADE_IN_MS = 700

-- The vignette on the stage: its scene, its pages and the number of the page shown last.
local playing = nil

local function allowUserInput(scene)
    if scene and vqx and vqx.sendEvent then
        vqx.sendEvent(scene, "allowUserInput", scene)
    end
end

-- Plays the pages from the first-th on: each fades in over the one before, stands for its
-- reading time, and the last one stays and gives the player the continue button.
local function playFrom(first)
    local stage = childOf(playing.scene, "VIGNETTE_STAGE")
    if stage == nil then
        allowUserInput(playing.scene)
        return
    end
    local caption = childOf(stage, "VIGNETTE_CAPTION")
    local steps = {}
    for number = first, #playing.pages do
        local page = playing.pages[number]
        steps[#steps + 1] = { alpha = 0, duration = FADE_OUT_MS, style = "easeIn" }
        steps[#steps + 1] = {
            call = function()
                playing.shown = number
                stage:setImage(page.picture)
                if caption then
                    caption:setTextID(page.caption)
                end
            end,
        }
        steps[#steps + 1] = { alpha = 1, duration = FADE_IN_MS, style = "easeOut" }
        if number < #playing.pages then
            steps[#steps + 1] = { delay = page.hold }
        end
    end
    steps[#steps + 1] = { command = "allowUserInput", target = playing.scene }
    animate(stage, "vignette pages", steps)
end

local function playVignette(number, scene)
    local fresh = playing == nil or playing.scene ~= scene
    playing = { scene = scene, pages = vignettes[number] or {}, shown = 0 }
    local stage = childOf(scene, "VIGNETTE_STAGE")
    if stage and fresh then
        -- The stage's own picture is never seen: the first page fades in from black.
        stage.alpha = 0
    end
    playFrom(1)
end

for number in pairs(vignettes) do
    _G["doVignette_" .. number] = function(scene, button)
        playVignette(number, scene)
    end
end

-- A click during a vignette: the page shown gives way to the next one at once; on the last page
-- it stands whole, and the player may go on.
function finishAnimations()
    if playing == nil then
        return
    end
    local stage = childOf(playing.scene, "VIGNETTE_STAGE")
    if stage then
        stage:cancelAnimations()
    end
    if playing.shown < #playing.pages then
        playFrom(playing.shown + 1)
    else
        if stage then
            stage.alpha = 1
        end
        allowUserInput(playing.scene)
    end
end
