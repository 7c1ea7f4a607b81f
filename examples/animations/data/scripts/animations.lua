-- The animations example: sprites made and animated only through the Lua faces of nodes and
-- sprites. Each animation is a sequence of descriptions; the ones that repeat end with a call
-- step that begins them again.

local stage = gameTree:newChild({ class = "GameNode", name = "stage" })

-- A sprite of the example's sheets, centred on its position.
local function sprite(name, image, x, y)
    local s = stage:newChild({ class = "Sprite", name = name, image = image .. ":sprites", x = x, y = y })
    s.anchor = "center"
    return s
end

-- Fades out and in again, easing each way.
local ghost = sprite("ghost", "gem", 110, 110)
ghost.scale = 2
ghost.alpha = 0
local function pulse()
    ghost:beginAnimation("pulse")
    ghost:addSequentialAnimation(1, { alpha = 1, duration = 600, style = "easeOut" })
    ghost:addSequentialAnimation(2, { alpha = 0.15, duration = 600, style = "easeIn" })
    ghost:addSequentialAnimation(3, { call = pulse })
end
pulse()

-- Tints red, then blue, then back to white, keeping its alpha.
local tinted = sprite("tinted", "gem", 290, 110)
tinted.scale = 2
tinted.frame = 1
local function tint()
    tinted:beginAnimation("tint")
    tinted:addSequentialAnimation(1, { color = { r = 1, g = 0.3, b = 0.3 }, duration = 700 })
    tinted:addSequentialAnimation(2, { color = { r = 0.3, g = 0.5, b = 1 }, duration = 700 })
    tinted:addSequentialAnimation(3, { color = { r = 1, g = 1, b = 1 }, duration = 700 })
    tinted:addSequentialAnimation(4, { call = tint })
end
tint()

-- Grows while it leans over, then shrinks back by a factor and straightens up.
local grower = sprite("grower", "star", 470, 110)
local function grow()
    grower:beginAnimation("grow")
    grower:beginSimultaneousAnimation()
    grower:addSequentialAnimation(1, { scale = 1.8, duration = 600, style = "easeInOut" })
    grower:addSequentialAnimation(2, { skewX = 0.5, duration = 600 })
    grower:endSimultaneousAnimation()
    grower:beginSimultaneousAnimation()
    grower:addSequentialAnimation(3, { rScale = 1 / 1.8, duration = 600, style = "easeInOut" })
    grower:addSequentialAnimation(4, { skew = 0, duration = 600 })
    grower:endSimultaneousAnimation()
    grower:addSequentialAnimation(5, { delay = 300 })
    grower:addSequentialAnimation(6, { call = grow })
end
grow()

-- Spins without end, one turn in 1.5 s; its neighbour blinks without end.
local spinner = sprite("spinner", "star", 650, 110)
spinner:beginAnimation("spin")
spinner:addSequentialAnimation(1, { rotation = "clockwise", duration = 1500 })
local blinker = sprite("blinker", "star", 650, 290)
blinker.scale = 0.8
blinker:beginAnimation("blink")
blinker:addSequentialAnimation(1, { blink = { startAlpha = 1, endAlpha = 0.1, fadeIn = 250, fadeOut = 250, fadedIn = 150 } })

-- Follows a rounded closed path round and round, showing its frames back and forth.
local rover = sprite("rover", "coin", 200, 300)
rover:beginAnimation("rove")
rover:addSequentialAnimation(1, {
    path = { { 110, 240 }, { 290, 240 }, { 290, 360 }, { 110, 360 } },
    closed = true,
    pathLoops = 0,
    duration = 3000,
})
rover:addSequentialAnimation(2, { startFrame = 0, endFrame = 3, type = "pingpong", loop = "forever", frameTime = 90 })

-- Walks across while it turns and plays its frames, hops, and walks back.
local walker = sprite("walker", "coin", 120, 500)
local function walk()
    walker:beginAnimation("walk")
    walker:beginSimultaneousAnimation()
    walker:addSequentialAnimation(1, { x = 680, duration = 2000, style = "easeInOut" })
    walker:addSequentialAnimation(2, { startFrame = 0, endFrame = 3, loops = 5, frameTime = 100 })
    walker:addSequentialAnimation(3, { rotation = 360, duration = 2000, style = "easeInOut" })
    walker:endSimultaneousAnimation()
    walker:addSequentialAnimation(4, { dy = -80, duration = 300, style = "easeOut" })
    walker:addSequentialAnimation(5, { dy = 80, duration = 300, style = "easeIn" })
    walker:beginSimultaneousAnimation()
    walker:addSequentialAnimation(6, { x = 120, duration = 2000, style = "easeInOut" })
    walker:addSequentialAnimation(7, { dRotation = -360, duration = 2000, style = "easeInOut" })
    walker:endSimultaneousAnimation()
    walker:addSequentialAnimation(8, { call = walk })
end
walk()

-- Leaves a star behind now and then; each star fades away and is removed.
local dropper = sprite("dropper", "gem", 470, 300)
dropper.scale = 1.5
local drops = 0
local function drop()
    drops = drops + 1
    local star = sprite("star " .. drops, "star", 400 + (drops % 5) * 35, 380)
    star.scale = 0.5
    star:beginAnimation("drop " .. drops)
    star:addSequentialAnimation(1, { alpha = 0, dy = 60, duration = 1500, style = "easeIn" })
    star:addSequentialAnimation(2, { remove = true })
    dropper:beginAnimation("dropper")
    dropper:addSequentialAnimation(1, { visible = "flip", delay = 400 })
    dropper:addSequentialAnimation(2, { visible = "flip", delay = 400 })
    dropper:addSequentialAnimation(3, { call = drop })
end
drop()
