-- The story's vignettes: short scenes on the vignette scene's stage. Each one plays its pictures
-- and ends by giving the player the continue button ("allowUserInput").

local function vignette(scene, button, name, lines)
    local stage = childOf(scene, "VIGNETTE_STAGE")
    local steps = {}
    for _, line in ipairs(lines) do
        steps[#steps + 1] = { alpha = line.alpha, duration = line.duration, style = "easeInOut" }
    end
    if stage then
        stage.alpha = 0
        animateTracked(stage, name, steps)
    end
    -- The button comes back whatever the stage does.
    local total = 0
    for _, line in ipairs(lines) do
        total = total + line.duration
    end
    animateTracked(scene, name .. " end", {
        { delay = total },
        { command = "allowUserInput", target = scene },
    })
end

-- 1: the town falls asleep.
function doVignette_1(scene, button)
    vignette(scene, button, "vignette 1", { { alpha = 1, duration = 2000 }, { alpha = 1, duration = 2500 } })
end

-- 2: dreams drift out of the windows.
function doVignette_2(scene, button)
    vignette(scene, button, "vignette 2", { { alpha = 1, duration = 1500 }, { alpha = 0.6, duration = 2500 } })
end

-- 3: the wanderer steps through the first portal.
function doVignette_3(scene, button)
    vignette(scene, button, "vignette 3", { { alpha = 1, duration = 1500 }, { alpha = 0, duration = 2000 } })
end

-- 12: everyone wakes; the end of the story.
function doVignette_12(scene, button)
    vignette(scene, button, "vignette 12", { { alpha = 1, duration = 3000 }, { alpha = 1, duration = 4000 } })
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
