-- The front end: the first scene, the loading sky, the map's buttons and tutorial arrow, and the
-- main menu's decorations.

-- The game's first call: the splash scene, registered under its own name so that the loading
-- scene can drop it.
function gotoSplashScene()
    vqx.startLoading("splash")
    local scene = vqx.createScene("SCENE_SPLASH")
    if scene then
        vqx.gotoScene(scene)
    end
end

-- The loading screen's sky drifts to the left and back, for as long as the scene lives.
function startSkyScrolling(sky, background)
    -- Steadily, from the first moment: the wait shows that the game is at work.
    local function scroll()
        animate(sky, "sky", {
            { dx = -200, duration = 8000 },
            { dx = 200, duration = 8000 },
            { call = scroll },
        })
    end
    scroll()
    if background then
        background.alpha = 0
        animate(background, "background", { { alpha = 1, duration = 1500 } })
    end
end

-- A sleeper woke: the button swells and settles.
function completeSleeper(button)
    animate(button, "complete sleeper", {
        { scale = 1.25, duration = 400, style = "easeOut" },
        { scale = 1.0, duration = 600, style = "easeIn" },
    })
end

-- A bonus dream was finished: the button celebrates, then tells itself it is done.
function completeBonus(button)
    animate(button, "complete bonus", {
        { scale = 1.3, duration = 400, style = "easeOut" },
        { scale = 1.0, duration = 600, style = "easeIn" },
        { command = "buttonComplete", target = button },
    })
end

-- The tutorial arrow bobs towards what it points at until it is hidden. Given a place, it
-- stands there and fades in.
function animateTutorialArrow(arrow, x, y)
    if arrow == nil then
        return
    end
    arrow:setVisible(true)
    if x and y then
        arrow.x = x
        arrow.y = y
        animate(arrow, "tutorial arrow fade", { { alpha = 1, duration = 300 } })
    end
    local function bob()
        animate(arrow, "tutorial arrow", {
            { dy = 18, duration = 450, style = "easeInOut" },
            { dy = -18, duration = 450, style = "easeInOut" },
            { call = bob },
        })
    end
    bob()
end

function hideTutorialArrow(arrow)
    if arrow == nil then
        return
    end
    arrow:cancelAnimations()
    arrow:setVisible(false)
end

-- The bonus-mode button pulses while bonus dreams wait to be played.
function doBonusButtonBurst(map, button)
    animate(button, "bonus burst", {
        { scale = 1.15, duration = 350, style = "easeOut" },
        { scale = 1.0, duration = 350, style = "easeIn" },
        { delay = 2500 },
        { command = "startBonusButtonTwinkling", target = map },
    })
end

function stopBonusButtonBursting(button)
    if button then
        button:cancelAnimations()
        button.scale = 1.0
    end
end

-- The main menu: the deja vu button glints, the logo's rays turn, the town swaps its skyline.
function sparkleDejaVuButton(menu)
    local button = childOf(menu, "BUTTON_FLASHBACK_STARTMODE")
    local function glint()
        animate(button, "deja vu glint", {
            { scale = 1.08, duration = 500, style = "easeInOut" },
            { scale = 1.0, duration = 500, style = "easeInOut" },
            { delay = 3000 },
            { call = glint },
        })
    end
    glint()
end

function startLogoRays(rays)
    animate(rays, "logo rays", { { rotation = "clockwise", duration = 30000 } })
end

function swapTown(town, townCut)
    if townCut then
        townCut.alpha = 1
        animate(townCut, "town", { { delay = 1000 }, { alpha = 0, duration = 2000 } })
    end
    if town then
        town.alpha = 0
        animate(town, "town", { { delay = 1000 }, { alpha = 1, duration = 2000 } })
    end
end
