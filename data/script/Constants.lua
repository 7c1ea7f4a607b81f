-- Values and helpers shared by the game's scripts; the game runs this file first.

-- How long a game dialog takes to fade in or out, in milliseconds.
DIALOG_FADE_TIME = 250

-- The data folder's files are found from the current folder, which is the data folder while the
-- game runs; a checker running elsewhere sets DATA_DIR first.
function dataPath(file)
    return (DATA_DIR or "") .. file
end

-- Runs a file of generated tables (tables/*.lua) of the data folder.
function loadTables(file)
    dofile(dataPath("tables/" .. file))
end

-- Plays the steps on the node one after the other, under the name; a missing node does nothing.
-- Each step is an animation description of the engine: alpha, scale, x, y, dx, dy, rotation,
-- visible, delay, call, command (with target), style and duration.
function animate(node, name, steps)
    if node == nil then
        return
    end
    node:beginAnimation(name)
    for i, step in ipairs(steps) do
        node:addSequentialAnimation(i, step)
    end
end

-- Sends a string event to the target node after a pause, as a step of the target's own
-- animation.
function sendAfter(target, command, delayMs, name)
    if target == nil then
        return
    end
    animate(target, name or ("send " .. command), {
        { delay = delayMs },
        { command = command, target = target },
    })
end

-- A child of a node by name, nil when there is none.
function childOf(node, name)
    if node == nil or node.getChild == nil then
        return nil
    end
    return node:getChild(name)
end

-- The play scene, or nil when it does not exist.
function playScene()
    if vqx and vqx.getScene then
        return vqx.getScene("SCENE_GAME")
    end
    return nil
end
