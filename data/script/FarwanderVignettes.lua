-- The story's vignettes: short scenes on the vignette scene's stage. Each one plays its pictures
-- and ends by giving the player the continue button ("allowUserInput").

loadTables("Vignettes.lua")

-- How long each page of a vignette shows before the next fades in over it.
local PAGE_MS = 1600
-- Where the pages stand on the stage.
local PAGE_X, PAGE_Y = 152, 70

-- The pages of the vignette on show, taken away when the next one begins.
local shownPages = {}

-- Lays the vignette's pictures on the stage, each fading in over the one before; answers how long
-- they take.
local function showPages(stage, number)
    for _, page in ipairs(shownPages) do
        page:removeFromParent()
    end
    shownPages = {}
    local pictures = vignettePictures and vignettePictures[number] or {}
    for i, picture in ipairs(pictures) do
        local page = stage:newChild({ class = "Sprite", name = picture, image = picture .. ":scenevignette",
                                      x = PAGE_X, y = PAGE_Y })
        if page then
            shownPages[#shownPages + 1] = page
            page.alpha = 0
            animateTracked(page, "vignette page " .. i, {
                { delay = (i - 1) * PAGE_MS },
                { alpha = 1, duration = 600, style = "easeInOut" },
            })
        end
    end
    return #pictures * PAGE_MS
end

local function vignette(scene, button, name, lines, number)
    local stage = childOf(scene, "VIGNETTE_STAGE")
    local steps = {}
    for _, line in ipairs(lines) do
        steps[#steps + 1] = { alpha = line.alpha, duration = line.duration, style = "easeInOut" }
    end
    local pagesMs = 0
    if stage then
        stage.alpha = 0
        animateTracked(stage, name, steps)
        pagesMs = showPages(stage, number)
    end
    -- The button comes back whatever the stage does.
    local total = 0
    for _, line in ipairs(lines) do
        total = total + line.duration
    end
    total = math.max(total, pagesMs)
    animateTracked(scene, name .. " end", {
        { delay = total },
        { command = "allowUserInput", target = scene },
    })
end

-- 1: the town falls asleep.
function doVignette_1(scene, button)
    vignette(scene, button, "vignette 1", { { alpha = 1, duration = 800 } }, 1)
end

-- 2: dreams drift out of the windows.
function doVignette_2(scene, button)
    vignette(scene, button, "vignette 2", { { alpha = 1, duration = 800 } }, 2)
end

-- 3: the wanderer steps through the first portal.
function doVignette_3(scene, button)
    vignette(scene, button, "vignette 3", { { alpha = 1, duration = 800 } }, 3)
end

-- 12: everyone wakes; the end of the story.
function doVignette_12(scene, button)
    vignette(scene, button, "vignette 12", { { alpha = 1, duration = 1500 } }, 12)
end

-- A click during a vignette: every running step ends at once, and the player may go on.
function finishAnimations()
    for _, node in ipairs(runningAnimations) do
        node:cancelAnimations()
        node.alpha = 1
    end
    runningAnimations = {}
    local scene = vqx.getScene and vqx.getScene("SCENE_VIGNETTE")
    if scene then
        vqx.sendEvent(scene, "allowUserInput", scene)
    end
end
