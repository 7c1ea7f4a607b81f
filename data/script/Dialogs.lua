-- What the game's dialogs ask of the scripts: scene switches, the drifting clouds and twinkling
-- stars of every dialog, the scrolling credits and the help pages.

-- Switch to a scene made anew, with its sections queued and the default transition.
local function switchTo(sceneName, sections)
    for _, section in ipairs(sections) do
        vqx.startLoading(section)
    end
    local scene = vqx.createScene(sceneName)
    vqx.setTransition("TRANSITION_DEFAULT")
    if scene then
        vqx.gotoScene(scene)
    end
    return scene
end

-- YES of the leave questions and the replay dialog's way back: to the map.
function gotoMapScene(sender, target)
    return switchTo("SCENE_MAP", { "scenemap", "shared_selection_map" })
end

-- YES of the deja vu leave question: to the main menu.
function gotoMainScene(sender, target)
    return switchTo("SCENE_SELECTION", { "shared_selection_map", "sceneselection" })
end

-- One twinkle: the shimmer flares and fades, the star swells a little.
function twinkleDialogStar(star, shimmer)
    if shimmer then
        shimmer.alpha = 0
        animate(shimmer, "twinkle", {
            { alpha = 1, duration = 300, style = "easeOut" },
            { alpha = 0, duration = 700, style = "easeIn" },
        })
    end
    animate(star, "twinkle star", {
        { scale = 1.3, duration = 300, style = "easeOut" },
        { scale = 1.0, duration = 700, style = "easeIn" },
    })
end

-- The clouds drift to the right, each row at its own pace; the dialog moves a cloud that has
-- left on the right back to the left end of its row.
local cloudSpeeds = { 18, 12, 8 } -- units per second of rows 1, 2 and 3

local function drift(cloud, width, row)
    if cloud == nil then
        return
    end
    local speed = cloudSpeeds[row] or 10
    -- Far past any row: the dialog puts the cloud back at its row's left end long before.
    local distance = 100000
    -- A cloud put back drifts on from there: the drift that carried it off the right edge ends, or
    -- the two would carry it at twice the pace, and on every lap more.
    cloud:cancelAnimations()
    animate(cloud, "cloud drift", {
        { dx = distance, duration = math.floor(distance / speed * 1000) },
    })
end

function floatDialogClouds(cloud1, cloud2, cloud3, width, index)
    drift(cloud1, width, 1)
    drift(cloud2, width, 2)
    drift(cloud3, width, 3)
end

function floatCloud(cloud, width, row)
    drift(cloud, width, row)
end

-- The credits roll upwards from y to the end position over the given time.
function scrollCredits(label, x, y, endY, duration)
    if label == nil then
        return
    end
    animate(label, "credits", { { x = x, y = endY, duration = duration } })
end

function stopScrolling(label)
    if label then
        label:cancelAnimations()
    end
end

-- A help page fades from one alpha to another.
function fadeThing(node, fromAlpha, toAlpha)
    if node == nil then
        return
    end
    node.alpha = fromAlpha
    animate(node, "fade", { { alpha = toAlpha, duration = 400 } })
end

-- The help's title dips while the page changes.
function fadeAndReappearTitle(title)
    animate(title, "title", {
        { alpha = 0, duration = 200 },
        { alpha = 1, duration = 300 },
    })
end

-- Trophies won and not shown yet, oldest first, each with the scene it was won in and the text
-- key of its words. Their notices ("DIALOG_TROPHY") show one at a time: closing one shows the next.
trophiesToShow = trophiesToShow or {}
local trophyNoticeOpen = false

-- A trophy is won: its notice shows at once, or after the notices before it.
function gainTrophy(scene, textKey)
    table.insert(trophiesToShow, { scene = scene, text = textKey })
    if not trophyNoticeOpen then
        checkForMoreGottenButNotSeenTrophies()
    end
end

-- A trophy's notice has closed: the next trophy won and not shown yet gets its notice, in the
-- scene it was won in while that scene lives.
function checkForMoreGottenButNotSeenTrophies()
    trophyNoticeOpen = false
    while #trophiesToShow > 0 do
        local trophy = table.remove(trophiesToShow, 1)
        local notice = not isDeleted(trophy.scene) and trophy.scene:createDialog("DIALOG_TROPHY")
        if notice then
            local words = childOf(notice, "MESSAGE")
            if words then
                words.textID = trophy.text
            end
            trophy.scene:openDialog(notice)
            trophyNoticeOpen = true
            return
        end
    end
end
