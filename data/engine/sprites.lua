-- Helpers for the Lua faces of nodes and sprites. Runs after core.lua.

-- Whether the native object behind a peer has been destroyed.
function isDeleted(object)
    return type(object) ~= "table" or object.__cpp == "<deleted>" or rawget(object, "__cpp") == nil
end

-- Assigns each named field of a description table to an object, through its setters where
-- it has them; "class", "setup" and "init" describe the object rather than set it.
local describing = { class = true, setup = true, init = true }
function applyProperties(object, description)
    if type(description) ~= "table" then
        return object
    end
    for key, value in pairs(description) do
        if type(key) == "string" and not describing[key] then
            object[key] = value
        end
    end
    return object
end

-- A description table of the given class, for the registry's creation from tables.
function describe(className, fields)
    local description = {}
    for key, value in pairs(fields or {}) do
        description[key] = value
    end
    description.class = className
    return description
end
