-- Helpers for building modifier descriptions. Runs after core.lua.

-- A group that runs its steps at the same time.
function parallel(...)
    return { class = "ModifierGroup", ... }
end

-- A fade of a node's alpha to a value over a time in milliseconds.
function fadeTo(alpha, time)
    return { class = "ModifierAlpha", alpha = alpha, duration = time }
end

-- A pause of the given milliseconds.
function delay(time)
    return { class = "ModifierDelay", time = time }
end
