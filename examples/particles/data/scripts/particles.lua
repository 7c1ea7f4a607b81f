-- The particles example: effects of the library "effects" (effects/demo.pyro, written at build
-- time by tools/pyro-writer from the example's effects.txt), made and started from this script.

local stage = gameTree:newChild({ class = "GameNode", name = "stage" })

-- A backdrop over the whole window, drawn first: every frame starts from it, so that moving
-- effects leave no trail and bursts do not pile up.
local backdrop = stage:newChild({ class = "Sprite", name = "backdrop", image = "backdrop:particles" })
backdrop.scale = 4

local function effect(name, emitter, x, y, fields)
    local description = {
        class = "ParticleEffect", name = name, library = "effects", section = "particles",
        emitter = emitter, x = x, y = y,
    }
    for key, value in pairs(fields or {}) do
        description[key] = value
    end
    return stage:newChild(description)
end

-- A carrier that roves round a closed path and turns as it goes, with a gem centred on it. The
-- runner makes the glow follow the carrier: the glow stays on the gem and turns with it.
local mover = stage:newChild({ class = "Sprite", name = "mover", x = 150, y = 150 })
local gem = mover:newChild({ class = "Sprite", name = "gem", image = "gem:particles" })
gem.anchor = "center"
gem.scale = 1.5
mover:beginAnimation("rove")
mover:beginSimultaneousAnimation()
mover:addSequentialAnimation(1, {
    path = { { 150, 150 }, { 650, 150 }, { 650, 320 }, { 150, 320 } },
    closed = true,
    pathLoops = 0,
    duration = 6000,
})
mover:addSequentialAnimation(2, { rotation = "clockwise", duration = 3000 })
mover:endSimultaneousAnimation()
effect("glow", "glow", 0, 0, { play = true })

-- A burst now and then along the bottom: each ends by itself and leaves the tree.
local timer = stage:newChild({ class = "Sprite", name = "timer" })
local bursts = 0
local function burst()
    bursts = bursts + 1
    effect("burst " .. bursts, "burst", 130 + (bursts % 4) * 180, 470, { play = true })
    timer:beginAnimation("bursts")
    timer:addSequentialAnimation(1, { delay = 1400 })
    timer:addSequentialAnimation(2, { call = burst })
end
burst()

-- A fountain that waits two seconds, then is started from here, pre-warmed so that it starts
-- in full flow. It stays in the tree when stopped.
local fountain = effect("fountain", "fountain", 400, 590, { removeWhenFinished = false })
fountain:beginAnimation("wait")
fountain:addSequentialAnimation(1, { delay = 2000 })
fountain:addSequentialAnimation(2, {
    call = function()
        fountain:play()
        fountain:addInitialTime(1500)
        say("the fountain started")
    end,
})
