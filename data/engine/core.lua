-- The class system shared by native classes and script classes.
--
-- A class is a table that serves as the metatable of its instances (the peers of native
-- objects, or plain script objects). Reads on an instance find the instance's own fields,
-- then the methods of the class and its bases, then the getters of "__getters"; writes go
-- to the setters of "__setters" when one is bound for the key, else into the instance.
-- This file may run more than once: classes made earlier are kept.

vqx = vqx or {}
classes = classes or {}
cppClasses = cppClasses or {}

-- Metamethods an instance needs straight in its class (Lua does not look them up through
-- __index); a class without its own forwards to its base.
local forwardedMetamethods = { "__tostring", "__eq", "__lt", "__le", "__concat", "__call", "__len", "__unm" }

local function findAccessor(class, tableName, key)
    local current = class
    while current do
        local accessors = rawget(current, tableName)
        if accessors then
            local accessor = rawget(accessors, key)
            if accessor then
                return accessor
            end
        end
        current = rawget(current, "__base")
    end
    return nil
end

local function newClass(name)
    local class = classes[name]
    if class then
        return class
    end
    class = { __name = name }
    class.__index = function(object, key)
        local value = class[key]
        if value ~= nil then
            return value
        end
        local getter = findAccessor(class, "__getters", key)
        if getter then
            return getter(object)
        end
        return nil
    end
    class.__newindex = function(object, key, value)
        local setter = findAccessor(class, "__setters", key)
        if setter then
            setter(object, value)
        else
            rawset(object, key, value)
        end
    end
    classes[name] = class
    return class
end

-- The class table of that name, or nil.
function getClass(name)
    return classes[name]
end

-- Makes (or keeps) the class and marks it as a native class.
function createCppClass(name)
    newClass(name)
    cppClasses[name] = true
end

-- The class of that name set up to inherit from the base class when one is given.
function setupMetatable(name, baseName)
    local class = newClass(name)
    if baseName ~= nil and baseName ~= "" then
        local base = newClass(baseName)
        rawset(class, "__base", base)
        setmetatable(class, { __index = base })
        for _, event in ipairs(forwardedMetamethods) do
            if rawget(class, event) == nil then
                rawset(class, event, function(...)
                    local handler = base[event]
                    if handler then
                        return handler(...)
                    end
                    if event == "__tostring" then
                        return name
                    end
                    return nil
                end)
            end
        end
    end
    return class
end

-- The nearest native class among the class and its ancestors; "" when there is none.
function getTopMostCppClassName(name)
    local class = classes[name]
    while class do
        local className = rawget(class, "__name")
        if cppClasses[className] then
            return className
        end
        class = rawget(class, "__base")
    end
    return ""
end

-- A script class, optionally derived from a native or script class:
--   local Door = defineClass("Door", "Button")
--   function Door:init(description) ... end
function defineClass(name, baseName)
    local class = setupMetatable(name, baseName)
    return class
end

-- The base class of a class (for calling overridden methods), or nil.
function getBaseClass(name)
    local class = classes[name]
    return class and rawget(class, "__base") or nil
end

-- Whether an object's class is, or derives from, the named class.
function isInstanceOf(object, name)
    local class = getmetatable(object)
    while class do
        if rawget(class, "__name") == name then
            return true
        end
        class = rawget(class, "__base")
    end
    return false
end
