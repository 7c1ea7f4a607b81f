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
-- __index). A class without its own forwards those its base has, and "__tostring" always (the
-- class name when no base has one). Only these: a forwarder for an event no base handles would
-- make every instance look callable, comparable, and so on.
local forwardedMetamethods = { "__tostring", "__eq", "__lt", "__le", "__concat", "__call", "__len", "__unm" }
local isForwardedMetamethod = {}
for _, event in ipairs(forwardedMetamethods) do
    isForwardedMetamethod[event] = true
end

-- Gives the class a forwarder to its base for the event, unless it has a handler of its own or
-- nothing in its bases handles the event; true when it was given one.
local function forwardMetamethod(class, base, event)
    if rawget(class, event) ~= nil or (event ~= "__tostring" and base[event] == nil) then
        return false
    end
    local name = rawget(class, "__name")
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
    return true
end

-- A metamethod given to a class after classes were derived from it reaches them too.
local function spreadMetamethod(class, event)
    for _, derived in pairs(classes) do
        if rawget(derived, "__base") == class and forwardMetamethod(derived, class, event) then
            spreadMetamethod(derived, event)
        end
    end
end

local function classMetatable(base)
    return {
        __index = base,
        __newindex = function(class, key, value)
            rawset(class, key, value)
            if value ~= nil and isForwardedMetamethod[key] then
                spreadMetamethod(class, key)
            end
        end,
    }
end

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
    setmetatable(class, classMetatable(nil))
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
        setmetatable(class, classMetatable(base))
        for _, event in ipairs(forwardedMetamethods) do
            forwardMetamethod(class, base, event)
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
