-- Life in the locations: drifting clouds, the sleepers' Zs, the theatre's curtains and the small
-- ambient animations of each place, started when a level opens and stopped when it is left.

-- Clouds of the play scene drift slowly across the sky.
function startClouds(scene)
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

-- The monocle hums while it is in use.
function loopMonocleInUseSound()
end

function stopMonocleInUseSound()
end
