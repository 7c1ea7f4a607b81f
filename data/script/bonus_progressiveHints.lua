-- The riddles of the bonus dreams: ProgressiveHints_<location> lists, per item of the location,
-- its displayed name and three hints from the vaguest to the plainest (made by the data
-- generator).
loadTables("ProgressiveHints.lua")
