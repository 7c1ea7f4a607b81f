-- The play scene's presentation: count-downs, wormholes, covers, the shadowy figure, the sheep
-- and the end of a run. The scene calls these with its nodes; a missing node is skipped.

-- forbiddenEnvironments and PortalCoverSpecs (made by the data generator).
loadTables("Portals.lua")

-- Deja vu: "Ready", "Set", "Go!" pop up in turn, then the list is revealed with a flash.
function countDownToFlash(scene, ready, set, go)
    -- Each word grows to its full size and shrinks as it fades: at full size it just clears the
    -- row of the totals above it.
    local function pop(label, wait)
        if label == nil then
            return
        end
        label.alpha = 0
        label.scale = 0.6
        label:setVisible(true)
        animate(label, "count down", {
            { delay = wait },
            { alpha = 1, scale = 1.0, duration = 250, style = "easeOut" },
            { alpha = 0, scale = 0.8, duration = 450, style = "easeIn" },
        })
    end
    pop(ready, 0)
    pop(set, 700)
    pop(go, 1400)
    sendAfter(scene, "activateFlash", 2100, "count down")
end

-- A completed start level: the nightmare's layer fades away, then the scene shows that the
-- level is complete and goes on after the portal delay.
function REVEAL_TERROR(oldRoot, scene)
    animate(oldRoot, "reveal terror", {
        { alpha = 0, duration = 1500, style = "easeIn" },
        { visible = false },
    })
    animate(scene, "reveal", {
        { delay = 1500 },
        { revealComplete = true },
    })
end

-- After the dream skirt: the shadowy figure crosses the screen, then the sleeper wakes.
function shadowSequence(root, figure, skirt)
    local scene = playScene()
    if figure then
        figure.alpha = 0
        figure:setVisible(true)
        animate(figure, "shadowy figure", {
            { alpha = 0.85, duration = 800 },
            { dx = 260, duration = 1800, style = "easeInOut" },
            { alpha = 0, duration = 800 },
        })
    end
    if skirt then
        animate(skirt, "shadow skirt", { { delay = 2600 }, { alpha = 0, duration = 800 } })
    end
    sendAfter(scene, "commandWakeup", 3400, "shadow sequence")
end

-- The last reverse jump of a deja vu run: a burst, then the run's results.
function doEndReversePortalingPyro(scene)
    sendAfter(scene, "showFlashBackModeHighScoreDialog", 1500, "end of reverse portaling")
end

-- The figure leaps through a wormhole at (x, y).
function jumpShadowyFigureThroughSpecificWormhole(figure, effectOrX, xOrY, yOrSkirt, skirt)
    local x, y = effectOrX, xOrY
    if type(effectOrX) ~= "number" then
        x, y = xOrY, yOrSkirt
    end
    if figure == nil or type(x) ~= "number" or type(y) ~= "number" then
        return
    end
    figure:setVisible(true)
    animate(figure, "shadow jump", {
        { x = x, y = y, duration = 900, style = "easeIn" },
        { scale = 0.1, alpha = 0, duration = 500 },
        { visible = false },
    })
end

function fadeOutChaseSequenceText(background, text)
    for _, node in ipairs({ background, text }) do
        animate(node, "chase text", { { delay = 2000 }, { alpha = 0, duration = 800 } })
    end
end

function showPlusFiveSecondsText(text)
    if text == nil then
        return
    end
    text.alpha = 1
    text:setVisible(true)
    animate(text, "plus five", {
        { dy = -40, duration = 900, style = "easeOut" },
        { alpha = 0, duration = 400 },
        { visible = false },
    })
end

-- The chosen portal's cover dissolves; the day after tomorrow and the cover's own frames follow.
function dissolvePortalCover(cover)
    animate(cover, "dissolve cover", { { alpha = 0, duration = 1200, style = "easeIn" } })
end

function theDayAfterTomorrow(cover)
    animate(cover, "day after", { { scale = 1.05, duration = 600, style = "easeOut" } })
end

function animateCover(cover)
    animate(cover, "animate cover", { { alpha = 0.6, duration = 300 }, { alpha = 1, duration = 300 } })
end

-- Wormholes not taken fade away with their runes; the one taken stretches open.
function fadeWormhole(effect, rune)
    for _, node in ipairs({ effect, rune }) do
        animate(node, "fade wormhole", { { alpha = 0, duration = 800 } })
    end
end

function fadeWormholeMarker(rune)
    animate(rune, "fade marker", { { alpha = 0, duration = 600 } })
end

function stretchWormhole(effect, scene, first)
    animate(effect, "stretch wormhole", { { scale = 2.5, duration = 1400, style = "easeIn" } })
end

-- The sheep peeks in; when caught it bursts at (x, y).
function fadeInSheep(sheep)
    if sheep == nil then
        return
    end
    sheep.alpha = 0
    sheep:setVisible(true)
    animate(sheep, "sheep", { { delay = 4000 }, { alpha = 1, duration = 1500 } })
end

function animateExplodingSheep(x, y)
    local scene = playScene()
    if scene == nil or type(x) ~= "number" or type(y) ~= "number" then
        return
    end
    local burst = scene:newChild({
        class = "ParticleEffect", name = "SHEEP_BURST", library = "PARTICLE_SHEEP_BURST", section = "scenegame",
        x = x, y = y, removeWhenFinished = true, play = true,
    })
    -- Over the place, under the HUD.
    local hud = childOf(scene, "GAME_UI_BLUEPRINT")
    if burst and hud then
        burst:moveBehind(hud)
    end
end

function showTutorialArrowPointingAtStartButton(scene)
    local arrow = childOf(scene, "TUTORIAL_ARROW_INGAME")
    animateTutorialArrow(arrow)
end

-- The dream skirt of the reverse zoom shows above everything while the run rewinds.
function showDreamSkirtAboveAllReverseZoom(effect)
    if effect then
        effect:setVisible(true)
    end
end

function hideDreamSkirtParticleEffectReverseZoom(effect)
    animate(effect, "hide skirt", { { alpha = 0, duration = 600 }, { visible = false } })
end
