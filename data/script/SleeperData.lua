-- The sleepers and the shadowy figure's remarks (tables made by the data generator):
-- sleepers[n] = { name, internalName, description, wakeup, startLevel, levels };
-- shadow_appear[n] = { charactersCompleted, text }, name, description, wakeup and text being
-- keys of the text table.
loadTables("Sleepers.lua")
