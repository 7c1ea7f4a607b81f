-- Life in the locations: drifting clouds, the sleepers' Zs, the theatre's curtains and the small
-- ambient animations of each place, started when a level opens and stopped when it is left.

-- Clouds of the play scene drift slowly along the top of the screen, each at its own pace (pixels
-- a second), over every place and under the HUD; one that has left on the right comes back in on
-- the left. They peek in from above, clear of the things to find.
local cloudPaces = { 7, 10, 14 }

local function driftCloud(cloud, pace)
    local distance = 1040 - cloud.x
    animate(cloud, "drifting cloud", {
        { x = 1040, duration = math.floor(math.max(distance, 0) / pace * 1000) },
        { x = -170 },
        { call = function() driftCloud(cloud, pace) end },
    })
end

function startClouds(scene)
    local hud = childOf(scene, "GAME_UI_BLUEPRINT")
    if hud == nil then
        return
    end
    for k, pace in ipairs(cloudPaces) do
        local cloud = childOf(scene, "DRIFTING_CLOUD_" .. k)
        if cloud then
            -- The first of the HUD's pieces: the place is always under it, the HUD over it.
            local first = hud:firstChild()
            if first and first ~= cloud then
                cloud:moveBehind(first)
            end
            cloud:cancelAnimations()
            cloud.x = 40 + (k - 1) * 330
            cloud.y = -30 + k * 4
            cloud.alpha = 0.55
            cloud:setVisible(true)
            driftCloud(cloud, pace)
        end
    end
end

-- The sleeper's Zs rise and fade, again and again.
function animateDreamerZs(scene, dreamingStates, state)
    if dreamingStates == nil then
        return
    end
    local function rise()
        animate(dreamingStates, "dreamer Zs", {
            { alpha = 1, dy = -12, duration = 1200, style = "easeOut" },
            { alpha = 0.3, dy = 12, duration = 1200, style = "easeIn" },
            { call = rise },
        })
    end
    rise()
end

-- The theatre's curtains part to both sides.
function openStageCurtains(left, right)
    animate(left, "curtain", { { dx = -460, duration = 2500, style = "easeInOut" } })
    animate(right, "curtain", { { dx = 460, duration = 2500, style = "easeInOut" } })
end

-- Ambient animations per location, keyed by the upper-case name; each runs on the location
-- root published by the play scene as gLocation.
ambientRunning = ambientRunning or {}

function animateAmbient(location)
    if location == nil then
        return
    end
    ambientRunning[location] = true
    if gLocation == nil then
        return
    end
    local function breathe()
        if not ambientRunning[location] then
            return
        end
        animate(gLocation, "ambient " .. location, {
            { delay = 6000 },
            { call = breathe },
        })
    end
    breathe()
end

function stopAmbient(location)
    if location ~= nil then
        ambientRunning[location] = nil
    end
end

-- The garden's dragonflies settle down.
function stopBugs()
    ambientRunning["BUGS"] = nil
end

-- The monocle hums while it is in use: its hum sounds again every second until it is put away.
local monocleHumming = false

local function humMonocle(scene)
    if not monocleHumming or scene == nil then
        return
    end
    animate(scene, "monocle hum", {
        { play = "SOUND_MONOCLE_INUSE:scenegame" },
        { delay = 1000 },
        { call = function() humMonocle(scene) end },
    })
end

function loopMonocleInUseSound()
    stopMonocleInUseSound()
    monocleHumming = true
    humMonocle(playScene())
end

function stopMonocleInUseSound()
    monocleHumming = false
    -- Only one hum is under way at a time: the next is asked for as the last one ends.
    if vqx.cancelAnimation then
        vqx.cancelAnimation("monocle hum")
    end
end
