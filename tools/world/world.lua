-- The world of Farwander, described once: the generator (tools/data-generator) makes the game's
-- data files from this table and its neighbours texts.lua (the interface's texts) and layouts.lua
-- (the screens), and the picture, font, effect and sound makers take their names and recipes from
-- the files it writes (docs/game-data.md). Every text here is the game's own.
--
-- Colours are 0xRRGGBB. Positions are those of the 1024 x 768 screen; the item list takes the
-- strip below y = 660, so nothing to find is placed there.

local world = {}

world.title = "Farwander"

-- Pictures of the item pool: the item's own shape, which the picture maker knows and no other
-- name shares, its main colour and an accent, and whether it flies (then it may be found in the air
-- as well as resting on something).
local function pic(shape, colour, accent, flies)
    return { shape = shape, colour = colour, accent = accent, flies = flies }
end

-- The item pool. Each item: its key (also the node and image name), its name and plural, the
-- picture recipe, and three riddles for bonus mode, from the vaguest to the plainest. A bonus
-- dream shows the three on one line, each after a comma: they are phrases without a full stop,
-- the second and third starting in lower case. A name stands in a column of the item list, whose
-- last column leaves about 120 pixels of the list's narrow face before the power-ups' frame: no
-- wider than "Pocket watch" (the terrors' and keepsakes' names too).
world.items = {
    { key = "ACORN", name = "Acorn", plural = "Acorns", picture = pic("acorn", 0x8B5A2B, 0x5C3A1A),
      hints = { "A small cap keeps it warm", "squirrels bury it for winter", "an oak begins as one of these" } },
    { key = "ANCHOR", name = "Anchor", plural = "Anchors", picture = pic("anchor", 0x5A6470, 0x2E3440),
      hints = { "Heavy, and happy to stay put", "sailors drop it overboard on purpose", "it keeps a ship from drifting" } },
    { key = "APPLE", name = "Apple", plural = "Apples", picture = pic("apple", 0xC8302C, 0x3C8C2E),
      hints = { "Crisp, round and sometimes sour", "it fell on a thinker's head, they say", "one a day keeps the doctor away" } },
    { key = "BELL", name = "Bell", plural = "Bells", picture = pic("bell", 0xD4A537, 0x8A6A1E),
      hints = { "It has a tongue but never speaks", "swing it and everyone hears", "it rings from a tower at noon" } },
    { key = "BOOT", name = "Boot", plural = "Boots", picture = pic("boot", 0x6B4226, 0x2B1B10),
      hints = { "It keeps a heel out of puddles", "laced up to the ankle or higher", "one of a pair worn on the feet" } },
    { key = "BOTTLE", name = "Bottle", plural = "Bottles", picture = pic("bottle", 0x3E8E5E, 0xCFE8D8),
      hints = { "A neck but no head", "messages sometimes travel in one", "glass made to hold a drink" } },
    { key = "BRUSH", name = "Paintbrush", plural = "Paintbrushes", picture = pic("paintbrush", 0xB5651D, 0x1E3F8C),
      hints = { "Its tip is soft and often wet", "painters dip it before every stroke", "bristles on a handle, for colour" } },
    { key = "BUCKET", name = "Bucket", plural = "Buckets", picture = pic("bucket", 0x2E7DBE, 0xD8DDE2),
      hints = { "It carries what a hand cannot", "wells fill it and children build with it", "a pail with a handle on top" } },
    { key = "BUTTERFLY", name = "Butterfly", plural = "Butterflies", picture = pic("butterfly", 0xE58A2E, 0x2B2B2B, true),
      hints = { "It was once a hungry crawler", "two painted sails on a tiny body", "it flutters from flower to flower" } },
    { key = "CANDLE", name = "Candle", plural = "Candles", picture = pic("candle", 0xF2E6C8, 0xF29B1D),
      hints = { "It shrinks the longer it works", "wax around a wick", "light it on a birthday cake" } },
    { key = "CHEESE", name = "Cheese", plural = "Cheeses", picture = pic("cheese", 0xF2C84B, 0xD19A22),
      hints = { "Mice dream of it", "some kinds are full of holes", "made from milk and left to ripen" } },
    { key = "COMPASS", name = "Compass", plural = "Compasses", picture = pic("compass", 0x4A7A66, 0xB02020),
      hints = { "It always knows one way home", "a needle that never sews", "it points to the north" } },
    { key = "CROWN", name = "Crown", plural = "Crowns", picture = pic("crown", 0xE3B53B, 0xC02050),
      hints = { "Heavy is the head that wears it", "gold points around a ring", "a queen wears it to rule" } },
    { key = "CUP", name = "Teacup", plural = "Teacups", picture = pic("teacup", 0xF0F0F0, 0x4A7EC2),
      hints = { "It has one ear and a saucer", "raise it with a little finger out", "pour tea into it" } },
    { key = "DICE", name = "Die", plural = "Dice", picture = pic("die", 0xFAFAFA, 0x202020),
      hints = { "Six faces and no smile", "throw it and hope for luck", "spots from one to six" } },
    { key = "DRUM", name = "Drum", plural = "Drums", picture = pic("drum", 0xB03A2E, 0xE8D8B0),
      hints = { "Beat it and it never complains", "a skin stretched tight over a frame", "marching bands keep time with it" } },
    { key = "FEATHER", name = "Feather", plural = "Feathers", picture = pic("feather", 0xE8E8F0, 0x8899AA, true),
      hints = { "Light enough to float on a sigh", "birds shed it and quills are made of it", "a soft plume from a wing" } },
    { key = "FISH", name = "Fish", plural = "Fish", picture = pic("fish", 0xE07B39, 0xF5D0A0),
      hints = { "It never closes its eyes", "scales, fins and a tail", "it swims and breathes water" } },
    { key = "FLOWER", name = "Daisy", plural = "Daisies", picture = pic("daisy", 0xE04F8C, 0xF2D23C),
      hints = { "Bees pay it a visit", "petals around a golden heart", "it blooms in a garden bed" } },
    { key = "FORK", name = "Fork", plural = "Forks", picture = pic("fork", 0xC8CCD0, 0x808890),
      hints = { "Four prongs at the table", "it spears what the knife has cut", "eat your supper with it" } },
    { key = "GLOBE", name = "Globe", plural = "Globes", picture = pic("globe", 0x3B7DD8, 0x5DAA4A),
      hints = { "The whole world on a stand", "spin it to choose a journey", "a round map of the earth" } },
    { key = "GLOVE", name = "Glove", plural = "Gloves", picture = pic("glove", 0x8C2E5A, 0x5A1E3A),
      hints = { "Five fingers and no bones", "it keeps a hand warm in frost", "worn on the hand, in pairs" } },
    { key = "GUITAR", name = "Guitar", plural = "Guitars", picture = pic("guitar", 0xC68642, 0x3A2410),
      hints = { "A hollow body with a long neck", "strum its six strings", "play a song on it by the fire" } },
    { key = "HAMMER", name = "Hammer", plural = "Hammers", picture = pic("hammer", 0x707880, 0x8B5A2B),
      hints = { "It hits the nail on the head", "a heavy head on a wooden handle", "builders swing it all day" } },
    { key = "HAT", name = "Top hat", plural = "Top hats", picture = pic("top hat", 0x202028, 0xA02030),
      hints = { "Tall, black and very proper", "magicians pull rabbits from it", "a gentleman tips it in greeting" } },
    { key = "HORSESHOE", name = "Horseshoe", plural = "Horseshoes", picture = pic("horseshoe", 0x8A8F96, 0x4A4F56),
      hints = { "Hung above a door for luck", "nailed to a hoof", "a U of iron for a horse" } },
    { key = "HOURGLASS", name = "Hourglass", plural = "Hourglasses", picture = pic("hourglass", 0xD8C089, 0x7A5A2A),
      hints = { "Its sand only falls one way", "turn it over to start again", "it measures time with grains" } },
    { key = "KETTLE", name = "Kettle", plural = "Kettles", picture = pic("kettle", 0xC8703A, 0x3A2418),
      hints = { "It whistles when it is ready", "a spout, a lid and a handle", "boil water for tea in it" } },
    { key = "KEY", name = "Key", plural = "Keys", picture = pic("key", 0xD4AF37, 0x8A6F17),
      hints = { "It opens what it fits", "teeth on one end, a ring on the other", "turn it in a lock" } },
    { key = "KITE", name = "Kite", plural = "Kites", picture = pic("kite", 0xE53935, 0x1E88E5, true),
      hints = { "It dances on a string", "the wind lifts it over the hill", "fly it on a breezy day" } },
    { key = "LADDER", name = "Ladder", plural = "Ladders", picture = pic("ladder", 0xA0522D, 0x6B3A1E),
      hints = { "Climb it one step at a time", "two rails and many rungs", "lean it against a wall to go up" } },
    { key = "LAMP", name = "Oil lamp", plural = "Oil lamps", picture = pic("oil lamp", 0xC9A227, 0xF5E6A0),
      hints = { "Rub it and who knows what appears", "a flame behind glass", "it lit houses before electricity" } },
    { key = "LEAF", name = "Leaf", plural = "Leaves", picture = pic("maple leaf", 0x4C9A2A, 0x2E5E1A, true),
      hints = { "Green in spring, gold in autumn", "it falls and crunches underfoot", "it grows on a branch" } },
    { key = "LOCKET", name = "Locket", plural = "Lockets", picture = pic("locket", 0xD4AF37, 0x8A1E2E),
      hints = { "A small secret on a chain", "open it to see a dear face", "a pendant that holds a picture" } },
    { key = "MAGNIFIER", name = "Magnifier", plural = "Magnifiers", picture = pic("magnifier", 0x6B4226, 0xBFE0F0),
      hints = { "It makes the small look big", "detectives carry one", "a lens on a handle" } },
    { key = "MASK", name = "Mask", plural = "Masks", picture = pic("mask", 0xF2F2F2, 0x202020),
      hints = { "A face that hides a face", "worn at balls and on stage", "eye holes and a ribbon" } },
    { key = "MITTEN", name = "Mitten", plural = "Mittens", picture = pic("mitten", 0xD93A3A, 0xF0F0F0),
      hints = { "A thumb and one big room", "knitted for snowy days", "a glove without fingers" } },
    { key = "MOON", name = "Moon", plural = "Moons", picture = pic("crescent moon", 0xF4F1C8, 0xC8C49A, true),
      hints = { "It borrows its light", "it changes shape every night", "it hangs in the night sky" } },
    { key = "MUSHROOM", name = "Mushroom", plural = "Mushrooms", picture = pic("mushroom", 0xC0392B, 0xF5F5F5),
      hints = { "An umbrella for a beetle", "it springs up after rain", "a cap on a stalk in the woods" } },
    { key = "NEEDLE", name = "Needle", plural = "Needles", picture = pic("needle", 0xC0C4C8, 0xC8302C),
      hints = { "It has one eye and sees nothing", "thread goes where it leads", "sew with it" } },
    { key = "PEAR", name = "Pear", plural = "Pears", picture = pic("pear", 0xC8D44A, 0x7A5A1A),
      hints = { "Round at the bottom, narrow at the top", "a fruit shaped like a bell", "it grows on a tree beside apples" } },
    { key = "PENCIL", name = "Pencil", plural = "Pencils", picture = pic("pencil", 0xF2C230, 0xF2A0A0),
      hints = { "It writes and forgives with its other end", "sharpen it when it goes dull", "wood around a grey lead" } },
    { key = "PIPE", name = "Pipe", plural = "Pipes", picture = pic("pipe", 0x6B3A1E, 0x2B1B10),
      hints = { "A bowl that holds no soup", "grandfathers puff on one", "smoke curls out of it" } },
    { key = "QUILL", name = "Quill pen", plural = "Quill pens", picture = pic("quill", 0x8A5A3A, 0x2A3A8A),
      hints = { "It wrote letters long ago", "dip its nib in the inkpot", "a feather pen" } },
    { key = "RIBBON", name = "Ribbon", plural = "Ribbons", picture = pic("ribbon bow", 0xD81B60, 0x880E4F),
      hints = { "Tie it and a gift is ready", "silk in a bow", "it decorates hair and presents" } },
    { key = "RING", name = "Ring", plural = "Rings", picture = pic("ring", 0xE3B53B, 0x80D0F0),
      hints = { "A circle that fits a finger", "given with a promise", "a band of gold worn on the hand" } },
    { key = "ROSE", name = "Rose", plural = "Roses", picture = pic("rose", 0xC2185B, 0x2E7D32),
      hints = { "Sweet, but guarded by thorns", "given in red to say I love you", "a garden flower with petals in layers" } },
    { key = "SCISSORS", name = "Scissors", plural = "Scissors", picture = pic("scissors", 0xB0B8C0, 0xD32F2F),
      hints = { "Two blades that work as a team", "snip, snip", "cut paper with them" } },
    { key = "SHELL", name = "Seashell", plural = "Seashells", picture = pic("scallop", 0xF5D5C0, 0xD08A70),
      hints = { "Hold it to your ear to hear the sea", "a house left behind on the beach", "found on the sand at low tide" } },
    { key = "SPOON", name = "Spoon", plural = "Spoons", picture = pic("spoon", 0xC8CCD0, 0x70767C),
      hints = { "A little bowl on a handle", "it stirs and it scoops", "eat soup with it" } },
    { key = "STAR", name = "Star", plural = "Stars", picture = pic("star", 0xF7D23E, 0xE0A010, true),
      hints = { "Make a wish when you see it fall", "five points and it shines", "it twinkles in the night sky" } },
    { key = "TEAPOT", name = "Teapot", plural = "Teapots", picture = pic("teapot", 0x4A7EC2, 0xF0F0F0),
      hints = { "Short and stout, with a handle and a spout", "tea brews inside it", "pour from it into cups" } },
    { key = "TRUMPET", name = "Trumpet", plural = "Trumpets", picture = pic("trumpet", 0xE0B030, 0x8A6A10),
      hints = { "Brass that loves to be loud", "three valves and a bell", "blow it to play a fanfare" } },
    { key = "UMBRELLA", name = "Umbrella", plural = "Umbrellas", picture = pic("umbrella", 0x3050A8, 0x8A6A1E),
      hints = { "It opens only when the sky weeps", "a roof you carry", "keep dry under it in the rain" } },
    { key = "VASE", name = "Vase", plural = "Vases", picture = pic("vase", 0x5C6BC0, 0xE8EAF6),
      hints = { "It holds a bouquet and never smells it", "careful, it breaks", "put cut flowers in it" } },
    { key = "WATCH", name = "Pocket watch", plural = "Pocket watches", picture = pic("pocket watch", 0xD4AF37, 0xF5F5F5),
      hints = { "It ticks inside a waistcoat", "hands that never wave", "a small clock on a chain" } },
    { key = "WHEEL", name = "Wheel", plural = "Wheels", picture = pic("wheel", 0x8A4A26, 0xC08850),
      hints = { "Round and always on the move", "spokes meet at its hub", "a cart rolls on it" } },
    { key = "YARN", name = "Ball of yarn", plural = "Balls of yarn", picture = pic("yarn", 0x8E24AA, 0xCE93D8),
      hints = { "Kittens love to chase it", "wool wound round and round", "knit a scarf from it" } },
}

-- The things each sleeper fears in its nightmare: they appear only on its start level.
world.terrors = {
    { key = "TERROR_CLAW", name = "Claw", plural = "Claws", picture = pic("claw", 0x3A2A4A, 0xB04040) },
    { key = "TERROR_EYE", name = "Staring eye", plural = "Staring eyes", picture = pic("eye", 0xF0E0E0, 0x602080, true) },
    { key = "TERROR_SHADOW", name = "Shadow hand", plural = "Shadow hands", picture = pic("shadow hand", 0x1A1A24, 0x404058) },
    { key = "TERROR_SPIDER", name = "Spider", plural = "Spiders", picture = pic("spider", 0x202020, 0xC02020) },
    { key = "TERROR_STORM", name = "Storm cloud", plural = "Storm clouds", picture = pic("storm cloud", 0x3A4254, 0xF0E040, true) },
    { key = "TERROR_TEETH", name = "Sharp teeth", plural = "Sharp teeth", picture = pic("teeth", 0xF5F5E0, 0xB02030) },
    { key = "TERROR_THORN", name = "Thorn", plural = "Thorns", picture = pic("thorn", 0x2E4A2E, 0x603020) },
    { key = "TERROR_WOLF", name = "Wolf", plural = "Wolves", picture = pic("wolf", 0x505860, 0xE0E040) },
}

-- Keepsakes: what a sleeper holds dear; found on its start level, first in the list.
world.keepsakes = {
    { key = "KEEPSAKE_BEAR", name = "Teddy bear", plural = "Teddy bears", picture = pic("teddy bear", 0xB07840, 0x603010) },
    { key = "KEEPSAKE_LETTER", name = "Old letter", plural = "Old letters", picture = pic("letter", 0xF0E6C8, 0xA03030) },
    { key = "KEEPSAKE_MEDAL", name = "Medal", plural = "Medals", picture = pic("medal", 0xE3B53B, 0x1E4FA0) },
    { key = "KEEPSAKE_PHOTO", name = "Photograph", plural = "Photographs", picture = pic("photograph", 0xC09040, 0x8A6A48) },
    { key = "KEEPSAKE_SCARF", name = "Striped scarf", plural = "Striped scarves", picture = pic("scarf", 0x2E7D32, 0xF0F0F0) },
    { key = "KEEPSAKE_SHOE", name = "Dancing shoe", plural = "Dancing shoes", picture = pic("dancing shoe", 0xC02050, 0xF0C0D0) },
    { key = "KEEPSAKE_TOP", name = "Spinning top", plural = "Spinning tops", picture = pic("spinning top", 0x1E88E5, 0xF2C230) },
    { key = "KEEPSAKE_WHISTLE", name = "Tin whistle", plural = "Tin whistles", picture = pic("tin whistle", 0xB0B8C0, 0x404850) },
}

-- How large a thing usually is beside the usual item, where it is not about that size: a level
-- places it so among its props (a ring smaller than the teacup beside it, a ladder a little larger),
-- give or take a fifth. The largest stand little above the rest: one that towers over its
-- neighbours is seen at a glance, whatever hides it.
local usualSizes = {
    ACORN = 0.85, ANCHOR = 1.05, APPLE = 0.9, BUCKET = 1.04, BUTTERFLY = 0.85, COMPASS = 0.85, CUP = 0.9,
    DICE = 0.85, DRUM = 1.04, FORK = 0.9, GLOBE = 1.0, GUITAR = 1.05, KEY = 0.85, KITE = 1.02, LADDER = 1.05,
    LEAF = 0.9, LOCKET = 0.85, MUSHROOM = 0.9, PEAR = 0.9, RING = 0.8, SHELL = 0.85, SPOON = 0.9, HAT = 0.85, MOON = 0.9, STAR = 0.92,
    TRUMPET = 1.04, UMBRELLA = 1.0, WATCH = 0.85, WHEEL = 1.02,
    TERROR_WOLF = 1.05, TERROR_STORM = 1.0, TERROR_EYE = 0.9,
    KEEPSAKE_BEAR = 1.04, KEEPSAKE_SCARF = 1.04, KEEPSAKE_MEDAL = 0.85, KEEPSAKE_TOP = 0.9,
}
-- The items a player tells from the things about them by one part alone, which every look-alike
-- lacks: the top hat's tall straight crown (a bowler's is a low dome), the key's bow and bit, the
-- teacup's handle (a bowl has none), the spoon's bowl (a knife has none), the quill's plume (else
-- it is an ink bottle), the umbrella's hooked handle, the ribbon's loops, the storm cloud's bolt
-- and rain (a mist puff has neither), the spider's legs, the teeth's points, the locket's ring and heart (a coin has neither),
-- the moon's two horns and the hollow between them (its round back alone reads as a biscuit), the
-- acorn's scaly cap with its stalk over the smooth nut (a pine cone is scaly all over), the bell's
-- flared lip with its clapper and the handle on its top (a thimble's sides run straight down) and
-- the boot's tall shaft above the heel (a shoe is low), the seashell's ribbed fan with its wavy
-- edge (a clam or a pebble is smooth), the compass's face with its rose and needle (a medal's or a
-- coin's face has neither), the fork's tines on their neck (a knife has none), the spinning
-- top's spindle, banded shoulder and point (else it is an egg or a ball), the vase's narrow neck
-- and flared lip (a jug or a jar is wide-mouthed) and the apple's stalk and leaf over its dimpled
-- top (a plum or a cherry has no leaf, a lemon no dimple), and the striped scarf's long curl (a
-- sock is short and straight). That part always stays
-- in sight: the level hides such an item on its other parts and by the crowd about it, never
-- across what tells it, and lays it on a ground not of its own colour.
local shown = {
    HAT = true, KEY = true, CUP = true, SPOON = true, QUILL = true, UMBRELLA = true, RIBBON = true,
    TERROR_STORM = true, TERROR_SPIDER = true, TERROR_TEETH = true, LOCKET = true,
    MOON = true, ACORN = true, BELL = true, BOOT = true, SHELL = true, COMPASS = true, FORK = true,
    KEEPSAKE_TOP = true, VASE = true, APPLE = true, KEEPSAKE_SCARF = true,
}
-- The items told by their gleam: the gold of a medal, a crown, a bell, a locket, a ring, a
-- trumpet, a pocket watch or an oil lamp, and a glass bottle. By night such an item keeps its own
-- hue and the shine on it where the dark about it would grey it into its neighbours' colours.
local shines = {
    KEEPSAKE_MEDAL = true, CROWN = true, BELL = true, LOCKET = true, RING = true, TRUMPET = true,
    WATCH = true, LAMP = true, BOTTLE = true,
}
for _, pool in ipairs({ world.items, world.terrors, world.keepsakes }) do
    for _, item in ipairs(pool) do
        item.picture.size = usualSizes[item.key]
        item.picture.shown = shown[item.key]
        item.picture.shines = shines[item.key]
    end
end

-- The places' own things at the items' scale, by shape: what stands on their shelves and lies on
-- their floors, drawn as the items are. A thing takes one of its colours (at random) with its
-- accent, and is about its size beside the usual item. A place names its things below; it may name
-- the shape of an item of the pool as well, which it then shows in that item's colours, as long as
-- none of its own items (nor its sleeper's terrors and keepsakes) has that shape: a thing is never
-- one of the names its list may show.
local function thing(colours, accent, size)
    return { colours = colours, accent = accent, size = size or 1.0 }
end
world.things = {
    lemon = thing({ 0xE8D040, 0xF0C838 }, 0x4C8A2A, 0.8),
    plum = thing({ 0x6A2A6A, 0x8A3A5A }, 0x4C8A2A, 0.75),
    cherries = thing({ 0xB0182A, 0xD03040 }, 0x4C8A2A, 0.8),
    grapes = thing({ 0x5A3A8A, 0x8AB040 }, 0x4C8A2A, 0.95),
    loaf = thing({ 0xC88A4A, 0xB07030 }, 0xF0D8A8, 1.1),
    cookie = thing({ 0xC8904A }, 0x4A2A12, 0.8),
    donut = thing({ 0xE8A0C0, 0x7A4A2A, 0xF0E0A0 }, 0xC88A4A, 0.85),
    sweet = thing({ 0xE84A7F, 0x5FC8B8, 0xF2D23C, 0x8A4AD8 }, 0xF8F0F0, 0.7),
    ["cake slice"] = thing({ 0xF0E0C0, 0xF8D0E0 }, 0xE05080, 0.9),
    egg = thing({ 0xF0E8D8, 0xD8B890 }, 0xB09070, 0.65),
    drumstick = thing({ 0xB8702A }, 0xF0E8D0, 0.9),
    carrot = thing({ 0xE8802A }, 0x3E8A2E, 0.85),
    mug = thing({ 0xC84A3A, 0xD8A040, 0xE8A8B8, 0x4A8A5A }, 0xF0E8D8, 0.85),
    bowl = thing({ 0xE8E0D0, 0x5A7AB8, 0xB8603A }, 0x3A5A9A, 0.95),
    jug = thing({ 0xD8C8A8, 0x7A9A6A, 0xA06A8A }, 0x3A5A9A, 1.0),
    plate = thing({ 0xF0EEE8, 0xE8D8B8 }, 0x3A6AA8, 1.0),
    jar = thing({ 0xC0CCD8, 0xD8C890 }, 0xC03A3A, 0.85),
    goblet = thing({ 0xD4AF37, 0xB8BCC4 }, 0xC02040, 0.9),
    ["wine glass"] = thing({ 0xD8E8F0 }, 0x8A1A3A, 0.85),
    flowerpot = thing({ 0xC8703A, 0xB86A4A }, 0x3E8A2E, 0.95),
    basket = thing({ 0xC8A060, 0xB08848 }, 0x8A6030, 1.05),
    ["tin can"] = thing({ 0xB0B8C0, 0xC8A050 }, 0xC03A3A, 0.8),
    ["oil can"] = thing({ 0x3A6A3A, 0xA03A2A }, 0xC8A040, 0.9),
    book = thing({ 0x8A2A2A, 0x2A5A4A, 0x2A3A7A, 0xA07A30, 0x5A2A5A }, 0xD4AF37, 0.85),
    scroll = thing({ 0xF0E0B8, 0xE8D4A8 }, 0xA03030, 0.9),
    inkpot = thing({ 0x2A2A4A, 0x3A2A1A }, 0x202020, 0.7),
    spectacles = thing({ 0x303030, 0xA04A3A }, 0xE8D0A0, 0.85),
    padlock = thing({ 0xC8A040, 0x9AA0A8 }, 0x8A8F96, 0.75),
    ["coin stack"] = thing({ 0xE3B53B, 0xB8BCC4 }, 0x8A6A17, 0.75),
    gem = thing({ 0x3AA0D8, 0xD02050, 0x30A060, 0x9A40C8 }, 0xFFFFFF, 0.6),
    spool = thing({ 0xC8A060 }, 0xC03A3A, 0.65),
    button = thing({ 0xC84A3A, 0x3A6AA8, 0xE8D8A8, 0x2A2A2A }, 0x000000, 0.55),
    ruler = thing({ 0xE8C060, 0xD8B880 }, 0x202020, 1.0),
    eraser = thing({ 0xE890A0, 0xF0E0D0 }, 0x3A6AA8, 0.6),
    fan = thing({ 0xE05080, 0x3A6AA8, 0xF0E0A0 }, 0x6A3A1A, 1.0),
    tambourine = thing({ 0xC89050 }, 0xD4AF37, 0.9),
    ticket = thing({ 0xE8D090, 0xF0B8C0 }, 0xA03030, 0.8),
    cushion = thing({ 0xC04060, 0x2A7A8A, 0xD4AF37, 0x6A1B4D }, 0xD4AF37, 1.0),
    shoe = thing({ 0xE8DCC8, 0x5A7AA8 }, 0x3A2A1A, 0.9),
    sock = thing({ 0xC84A3A, 0x3A6AA8, 0x4A8A5A, 0xE8D8B8 }, 0xF0F0F0, 0.85),
    ["bowler hat"] = thing({ 0x7A5232, 0x8A8A86 }, 0x3A2A1A, 0.95),
    cap = thing({ 0x3A6AA8, 0xC84A3A, 0x4A8A5A }, 0x2A2A2A, 0.9),
    handbag = thing({ 0xA03A4A, 0x6A3A1A, 0x2A5A4A }, 0xD4AF37, 0.95),
    ["pine cone"] = thing({ 0x8A5A2A }, 0x4A2A12, 1.1),
    snail = thing({ 0xC8A070, 0xB0704A }, 0x8A9A6A, 0.75),
    beetle = thing({ 0x2A6A4A, 0x3A3A8A, 0x8A3A1A }, 0x1A1A1A, 0.65),
    pebble = thing({ 0x8A8A88, 0xA89880, 0x6A7078 }, 0xC8C4BC, 0.8),
    crab = thing({ 0xD8503A, 0xC86A2A }, 0x101010, 0.85),
    oyster = thing({ 0xB8B0A0, 0x9A9088 }, 0xF8F4F0, 0.8),
    snowball = thing({ 0xF0F4FA }, 0xB0C0D8, 0.7),
    ["log slice"] = thing({ 0xD8B080 }, 0x7A4A26, 0.95),
    wrench = thing({ 0x909AA4, 0xA8704A }, 0x404850, 1.0),
    screwdriver = thing({ 0xD84030, 0xE8C030, 0x3A6AA8 }, 0xB8C0C8, 0.95),
    nut = thing({ 0x9AA0A8, 0xB08D57 }, 0x5A6068, 0.6),
    bolt = thing({ 0x8A9098, 0xA08050 }, 0x4A5058, 0.75),
    spring = thing({ 0xA0A8B0, 0xB08D57 }, 0x505860, 0.8),
    cog = thing({ 0xB08D57, 0x8A9098, 0xA0602A }, 0x5A4A2A, 0.85),
    pliers = thing({ 0x909AA4 }, 0xC03A3A, 0.95),
    brick = thing({ 0xB0503A, 0xA06040 }, 0x8A8070, 0.95),
    knife = thing({ 0xC8CCD0 }, 0x6A3A1A, 0.9),
    ladle = thing({ 0xB8BCC4, 0xC88A4A }, 0x6A3A1A, 1.0),
    thimble = thing({ 0xB8BCC4, 0xA8B0BC }, 0x808890, 0.55),
}

-- Look-alikes: for an item, the things it may be taken for at a glance and is not (other fruit
-- beside the pear, other hats by the top hat). A look-alike shares the item's shape or its colour,
-- never both, and lacks its telling part: so the things of an item's shape wear other colours (a
-- shoe is cream or blue and low beside the brown boot, a jug green or mauve and open-mouthed beside
-- the blue teapot, a mug never the teacup's white, spectacles never the magnifier's gold and pale
-- lens, a jar never the bottle's green). A place that has some of them lays the item among them.
-- A place that lists the feather as well as the quill holds no ink bottles: a feather lying by one
-- reads as a quill.
world.kin = {
    APPLE = { "cherries", "plum", "lemon" }, PEAR = { "lemon", "plum" }, CHEESE = { "cake slice", "loaf" },
    CUP = { "mug", "bowl" }, TEAPOT = { "jug" }, KETTLE = { "jug", "oil can" }, SPOON = { "knife" },
    FORK = { "knife" }, BOTTLE = { "jar", "oil can" }, CROWN = { "goblet", "gem" }, KEY = { "padlock", "screwdriver" },
    RING = { "button", "coin stack", "donut" }, HAT = { "bowler hat", "cap" }, BOOT = { "shoe", "sock" },
    GLOVE = { "sock" }, MITTEN = { "sock" }, YARN = { "spool" }, NEEDLE = { "spool", "thimble" },
    SCISSORS = { "pliers" }, HAMMER = { "wrench" }, WHEEL = { "cog" }, LOCKET = { "coin stack", "gem" },
    WATCH = { "coin stack" }, COMPASS = { "coin stack", "button" }, SHELL = { "snail", "pebble" },
    ACORN = { "pine cone" }, MAGNIFIER = { "spectacles" }, PENCIL = { "ruler" }, MASK = { "fan" },
    DRUM = { "tambourine" }, VASE = { "jug", "jar" }, BUCKET = { "basket", "tin can" }, BUTTERFLY = { "beetle" },
    DICE = { "eraser" }, BELL = { "thimble" }, QUILL = { "inkpot" }, FISH = { "drumstick" }, GLOBE = { "bowl" },
    MOON = { "lemon" }, MUSHROOM = { "egg" },
}

-- Things that are an item itself, drawn another way (a ladle is a spoon, a scroll an old letter,
-- an oyster a seashell): they would answer to the item's name, so no place that may list the item
-- holds them.
world.same = { SPOON = { "ladle" }, KEEPSAKE_LETTER = { "scroll" }, SHELL = { "oyster" } }

-- The sixteen locations, in the game's fixed order, and how each looks. Its setting lies behind
-- everything ("sky", "wall", "cave" or "water"); its palette holds six colours: the sky or far
-- wall, the ground, the light, and three colours of its things, from which the picture maker mixes
-- its darks and lights; the motif is the pattern of its surfaces; the horizon is where the ground
-- begins; the light shines from one point, on the screen or above it. Its depth layers (front to
-- back have rising depth) hold the props that belong to the place: the back's along the horizon
-- or on the far wall, the middle's on the ground, where most items rest and hide, and the front's
-- before everything, partly over what lies behind. Then the eighteen items of the pool placed in
-- it. Portals and covers follow from the order: every location opens onto the next four (wrapping
-- round to the first).
--
-- The generator finds each item a place of its own among the props. An item may be given one
-- instead: in place of its key, { "KEY", at = { x, y } } stands it centred on that point of the
-- screen, in both forms of the location (a sleeper's terrors and keepsakes likewise, on its start
-- level).
local function layers(back, middle, front)
    return {
        { name = "BACK", depth = 0, props = back },
        { name = "MIDDLE", depth = 60, props = middle },
        { name = "FRONT", depth = 120, props = front },
    }
end

world.locations = {
    { name = "Candy", title = "The Candy Works", setting = "sky", motif = "striped", horizon = 330,
      palette = { 0xF8C8DC, 0xD89A5A, 0xFFF0F5, 0xE84A7F, 0x5FC8B8, 0xF2D23C }, light = { x = 170, y = 90 },
      layers = layers({ "candy hills", "sweet factory" },
                      { "candy jar", "cupcake", "gumdrops", "toffee vat", "candy jar" },
                      { "lollipop", "candy cane", "lollipop" }),
      items = { "APPLE", "BELL", "CANDLE", "CHEESE", "CUP", "DICE", "FLOWER", "FORK", "KEY", "KITE", "PEAR", "RIBBON", "SPOON", "STAR", "TEAPOT", "YARN", "RING", "MOON" },
      things = { "sweet", "cookie", "donut", "cake slice", "cherries", "lemon", "plum", "mug", "jar", "bowl", "knife", "padlock", "spool", "button", "eraser", "mushroom" } },
    { name = "Snow", title = "The Snowfield", setting = "sky", motif = "flakes", horizon = 320,
      palette = { 0xB8D4F0, 0xEEF3FA, 0xFFF0D0, 0x2F5E48, 0x8A5A3A, 0xC83A3A }, light = { x = 830, y = 80 },
      layers = layers({ "peaks", "far pines" },
                      { "pine", "snowman", "sled", "drift", "log pile" },
                      { "pine branch", "snowbank", "icicle fence" }),
      items = { "BOOT", "MITTEN", "GLOVE", "KETTLE", "LAMP", "STAR", "MOON", "FEATHER", "BELL", "HAT", "LADDER", "BUCKET", "ACORN", "YARN", "CUP", "WATCH", "SCISSORS", "KEY" },
      things = { "pine cone", "snowball", "log slice", "mug", "sock", "bowler hat", "cap", "shoe", "spool", "padlock", "jar", "basket", "pebble", "bowl", "jug", "oil can", "pliers", "thimble" } },
    { name = "Cottage", title = "The Cottage", setting = "sky", motif = "timber", horizon = 340,
      palette = { 0xBFE0F0, 0x7FA845, 0xFFF0C8, 0xD8B070, 0x8B4513, 0xE05050 }, light = { x = 200, y = 80 },
      layers = layers({ "hills", "cottage" },
                      { "well", "haybale", "wheelbarrow", "bench", "flower bed" },
                      { "bush", "garden gate", "sunflower" }),
      items = { "TEAPOT", "KETTLE", "CANDLE", "LADDER", "BUCKET", "APPLE", "PEAR", "YARN", "NEEDLE", "SCISSORS", "SPOON", "FORK", "CUP", "FLOWER", "ACORN", "MUSHROOM", "BOOT", "LAMP" },
      things = { "flowerpot", "basket", "loaf", "egg", "jar", "jug", "mug", "bowl", "plate", "lemon", "plum", "cherries", "spool", "thimble", "knife", "carrot", "shoe", "sock", "pine cone", "pliers" } },
    { name = "Bugs", title = "The Beetle Garden", setting = "sky", motif = "leaves", horizon = 340,
      palette = { 0xE0F0C0, 0x5E8A32, 0xFFF8C8, 0x3E6B24, 0x9A6A3A, 0xE07AA0 }, light = { x = 500, y = 40 },
      layers = layers({ "giant grass", "giant flower", "giant flower" },
                      { "log", "pebble", "fern", "clover", "pebble" },
                      { "big fern", "grass blades", "sunflower" }),
      items = { "BUTTERFLY", "LEAF", "MUSHROOM", "ACORN", "FLOWER", "ROSE", "FEATHER", "SHELL", "BUCKET", "MAGNIFIER", "PEAR", "APPLE", "KITE", "STAR", "RIBBON", "WHEEL", "BOOT", "HAT" },
      things = { "snail", "beetle", "pebble", "pine cone", "cherries", "plum", "lemon", "flowerpot", "egg", "log slice", "carrot", "spectacles", "cap", "bowler hat", "sock", "shoe", "basket", "tin can", "cog", "jar" } },
    { name = "Aquatic", title = "The Sunken Reef", setting = "water", motif = "waves", horizon = 330,
      palette = { 0x1E6FA8, 0xE6D3A3, 0xA8F0F0, 0xE0704A, 0x2E8A5A, 0x8A7AA0 }, light = { x = 480, y = -40 },
      layers = layers({ "light rays", "reef" },
                      { "coral", "rock", "amphora", "shipwreck", "coral" },
                      { "kelp", "front coral", "kelp" }),
      items = { "FISH", "SHELL", "ANCHOR", "BOTTLE", "COMPASS", "KEY", "RING", "CROWN", "BELL", "LAMP", "WHEEL", "BOOT", "HAT", "STAR", "BUCKET", "GLOBE", "LOCKET", "WATCH" },
      things = { "crab", "plate", "pebble", "coin stack", "gem", "goblet", "jar", "padlock", "shoe", "tin can", "bowl", "jug", "snail", "spectacles", "cap", "bowler hat", "cog", "button", "oil can", "basket", "teacup" } },
    { name = "Treasure", title = "The Treasure Hold", setting = "cave", motif = "coins", horizon = 340,
      palette = { 0x4A3626, 0x8A6A40, 0xFFD890, 0xE3B53B, 0x7A4A2A, 0xA02030 }, light = { x = 840, y = 200 },
      layers = layers({ "cave arches", "stalactites", "torch", "torch" },
                      { "chest", "coin heap", "barrel", "sack", "chest" },
                      { "stalagmite", "gold heap", "stalagmite" }),
      items = { "CROWN", "RING", "LOCKET", "KEY", "COMPASS", "ANCHOR", "BOTTLE", "LAMP", "HOURGLASS", "VASE", "BELL", "DICE", "WATCH", "GLOBE", "TRUMPET", "MASK", "CANDLE", "SHELL" },
      things = { "coin stack", "gem", "goblet", "padlock", "jug", "plate", "bowl", "jar", "spectacles", "book", "wine glass", "button", "thimble", "handbag", "fan", "tambourine", "teapot", "teacup" } },
    { name = "Junk", title = "The Junkyard", setting = "sky", motif = "rust", horizon = 330,
      palette = { 0xD8C8A8, 0x7A6A54, 0xFFE0B0, 0xC86A2A, 0x4A7A9A, 0x8A8A4A }, light = { x = 860, y = 90 },
      layers = layers({ "scrap heap", "crane" },
                      { "car wreck", "tyres", "crate", "oil drum", "scrap pile" },
                      { "tyre stack", "big crate", "tyre stack", "big crate", "tyre stack" }),
      items = { "WHEEL", "HAMMER", "KETTLE", "BOOT", "BOTTLE", "BUCKET", "HORSESHOE", "LADDER", "PIPE", "UMBRELLA", "GLOVE", "SPOON", "FORK", "KEY", "LAMP", "DRUM", "GUITAR", "GLOBE" },
      things = { "wrench", "screwdriver", "nut", "bolt", "spring", "cog", "pliers", "tin can", "oil can", "brick", "shoe", "sock", "padlock", "jar", "mug", "knife", "tambourine", "cap", "scissors", "anchor" } },
    { name = "Clock", title = "The Clock Tower", setting = "wall", motif = "gears", horizon = 360,
      palette = { 0x3A4A5E, 0x6A4A30, 0xF0D8A0, 0xB08D57, 0x5A3A22, 0x3A8A8A }, light = { x = 512, y = 120 },
      layers = layers({ "clock face", "window", "wall shelf" },
                      { "cogs", "workbench", "beam", "cogs", "crate" },
                      { "pendulum", "big cog", "big crate", "big crate", "front books" }),
      items = { "WATCH", "HOURGLASS", "BELL", "KEY", "COMPASS", "LADDER", "HAMMER", "LAMP", "CANDLE", "MOON", "STAR", "WHEEL", "QUILL", "GLOBE", "MAGNIFIER", "HAT", "PIPE", "NEEDLE" },
      things = { "cog", "spring", "nut", "bolt", "screwdriver", "pliers", "wrench", "oil can", "spectacles", "inkpot", "book", "padlock", "mug", "tin can", "jar", "coin stack", "button", "thimble", "bowler hat", "scissors", "spool", "ruler" } },
    { name = "Lost", title = "The Lost and Found", setting = "wall", motif = "boxes", horizon = 350,
      palette = { 0x6A5A7A, 0xC8B89A, 0xFFF0D0, 0xB08A5A, 0x8A3A3A, 0x3A6A8A }, light = { x = 300, y = 60 },
      layers = layers({ "tall shelves", "tall shelves", "wall shelf" },
                      { "boxes", "suitcase", "coat rack", "boxes", "crate" },
                      { "big crate", "counter", "front books", "front books", "big crate" }),
      items = { "UMBRELLA", "GLOVE", "MITTEN", "HAT", "BOOT", "LOCKET", "RING", "KEY", "WATCH", "MASK", "RIBBON", "PIPE", "BOTTLE", "DICE", "YARN", "MAGNIFIER", "COMPASS", "FEATHER" },
      things = { "sock", "cap", "bowler hat", "handbag", "book", "spectacles", "padlock", "spool", "button", "mug", "gem", "coin stack", "fan", "ticket", "cushion", "teacup", "pencil", "thimble" } },
    { name = "Main", title = "Main Street", setting = "sky", motif = "bricks", horizon = 350,
      palette = { 0x87CEEB, 0xA0A0A8, 0xFFF0C0, 0xC8583A, 0x3A7A5A, 0xF5DEB3 }, light = { x = 160, y = 70 },
      layers = layers({ "rooftops" },
                      { "shop front", "bench", "mailbox", "shop front", "barrel" },
                      { "lamp post", "flower box", "lamp post", "bush", "flower box" }),
      items = { "UMBRELLA", "HAT", "BELL", "LAMP", "BOTTLE", "FLOWER", "ROSE", "APPLE", "PEAR", "KITE", "WHEEL", "HORSESHOE", "CUP", "TEAPOT", "WATCH", "GLOVE", "BOOT", "TRUMPET" },
      things = { "flowerpot", "basket", "loaf", "lemon", "plum", "cherries", "brick", "cap", "bowler hat", "shoe", "sock", "book", "handbag", "jug", "mug", "ticket", "coin stack", "egg", "carrot" } },
    { name = "Stage", title = "The Old Theatre", setting = "wall", motif = "curtains", horizon = 380,
      palette = { 0x4A1420, 0x8A5A30, 0xFFE8B0, 0xC9A227, 0x2A4A7A, 0x5A8A3A }, light = { x = 512, y = -60 },
      layers = layers({ "painted moon", "flat tree", "flat house" },
                      { "throne", "chest", "flat tree", "barrel" },
                      { "curtain", "curtain", "footlights" }),
      items = { "MASK", "CROWN", "ROSE", "TRUMPET", "DRUM", "GUITAR", "HAT", "RIBBON", "FEATHER", "CANDLE", "LAMP", "STAR", "MOON", "BELL", "GLOVE", "LADDER", "HAMMER", "SCISSORS" },
      things = { "fan", "tambourine", "goblet", "book", "gem", "handbag", "bowler hat", "cap", "wine glass", "spool", "ticket", "jug", "cushion", "coin stack", "wrench", "button", "sock" } },
    { name = "School", title = "The Schoolroom", setting = "wall", motif = "chalk", horizon = 350,
      palette = { 0xF0E6C8, 0xA07A4A, 0xFFFFF0, 0x2E4A2E, 0x8A5A2A, 0xB03A2E }, light = { x = 880, y = 100 },
      layers = layers({ "blackboard", "window", "world map" },
                      { "desk", "bookshelf", "desk", "desk" },
                      { "front chair", "front desk" }),
      items = { "PENCIL", "GLOBE", "APPLE", "BELL", "BRUSH", "SCISSORS", "MAGNIFIER", "QUILL", "COMPASS", "DICE", "KITE", "HOURGLASS", "STAR", "LEAF", "SHELL", "BUTTERFLY", "BUCKET", "CUP" },
      things = { "book", "ruler", "eraser", "inkpot", "spectacles", "lemon", "plum", "mug", "jar", "flowerpot", "pebble", "snail", "beetle", "cap", "button", "spool", "tin can", "pine cone" } },
    { name = "Library", title = "The Library", setting = "wall", motif = "books", horizon = 360,
      palette = { 0x5A3A22, 0x7A2A2A, 0xFFE0A0, 0xE8D8B0, 0x2A5A4A, 0xA08030 }, light = { x = 200, y = 160 },
      layers = layers({ "bookcase", "bookcase", "bookcase", "bookcase" },
                      { "reading table", "armchair", "book pile", "reading table" },
                      { "armchair back", "front books", "front chair", "front books", "big plant" }),
      items = { "QUILL", "CANDLE", "LAMP", "MAGNIFIER", "GLOBE", "HOURGLASS", "KEY", "PIPE", "WATCH", "LADDER", "PENCIL", "FEATHER", "LEAF", "COMPASS", "CUP", "TEAPOT", "MASK", "LOCKET" },
      things = { "book", "spectacles", "mug", "jug", "padlock", "coin stack", "bowl", "plate", "ruler", "eraser", "jar", "spool", "button", "cushion", "goblet", "bowler hat" } },
    { name = "Penthouse", title = "The Penthouse", setting = "wall", motif = "skyline", horizon = 360,
      palette = { 0x2A2A44, 0xD8D4CC, 0xF2C230, 0xE8E4DC, 0x2A7A8A, 0xC04060 }, light = { x = 700, y = 120 },
      layers = layers({ "city window", "city window" },
                      { "sofa", "side table", "floor lamp", "potted plant", "piano" },
                      { "big plant", "sofa back" }),
      items = { "VASE", "ROSE", "RING", "LOCKET", "WATCH", "CUP", "TEAPOT", "BOTTLE", "GUITAR", "HAT", "GLOVE", "UMBRELLA", "MOON", "STAR", "KEY", "DICE", "MASK", "FLOWER" },
      things = { "wine glass", "goblet", "cushion", "book", "handbag", "bowler hat", "fan", "jug", "bowl", "plate", "gem", "coin stack", "spectacles", "mug", "lemon", "cherries", "flowerpot", "shoe", "button" } },
    { name = "Ballroom", title = "The Ballroom", setting = "wall", motif = "chandeliers", horizon = 350,
      palette = { 0xF0DDE8, 0xB07840, 0xFFF0D0, 0xC9A227, 0x6A1B4D, 0x8AB0D8 }, light = { x = 512, y = 40 },
      layers = layers({ "balcony", "chandelier", "chandelier" },
                      { "column", "chairs", "cake table", "dancers", "chairs" },
                      { "curtain", "front column", "palm" }),
      items = { "MASK", "ROSE", "RIBBON", "CROWN", "RING", "LOCKET", "GLOVE", "FEATHER", "TRUMPET", "DRUM", "VASE", "CANDLE", "BELL", "HAT", "CUP", "WATCH", "FLOWER", "STAR" },
      things = { "fan", "wine glass", "goblet", "cake slice", "cherries", "handbag", "gem", "tambourine", "cushion", "bowler hat", "plate", "jug", "cookie", "spool", "button", "sweet", "coin stack" } },
    { name = "Feast", title = "The Great Feast", setting = "wall", motif = "banners", horizon = 350,
      palette = { 0x7A3A2A, 0x6A5A48, 0xFFE0A0, 0xF5DEB3, 0xD4AF37, 0x3A5A2A }, light = { x = 300, y = 150 },
      layers = layers({ "banner", "window", "banner", "torch" },
                      { "long table", "barrel", "bench", "long table" },
                      { "front chair", "platter" }),
      items = { "APPLE", "PEAR", "CHEESE", "CUP", "TEAPOT", "KETTLE", "SPOON", "FORK", "BOTTLE", "CANDLE", "BELL", "CROWN", "MUSHROOM", "FISH", "ACORN", "VASE", "DRUM", "TRUMPET" },
      things = { "loaf", "drumstick", "grapes", "lemon", "plum", "cherries", "egg", "carrot", "plate", "bowl", "jug", "goblet", "mug", "knife", "cake slice", "cookie", "jar", "basket" } },
}

-- The sixteen sleepers. The story's levels follow from them: a sleeper's story begins on its start
-- level (played in the location's alternate form, with its terrors and keepsakes) and runs through
-- the next locations of the table, one level each, `levels` in all; together 65 levels. Each has
-- looks of their own for their portraits: skin, hair and shirt colours and a hair style ("short",
-- "long", "bun", "bald" or "curls"); no two shirts are nearly one colour.
world.sleepers = {
    { internalName = "miller", name = "Mabel the Miller", startLevel = "Candy", levels = 4,
      terrors = { "TERROR_STORM", "TERROR_TEETH" }, keepsakes = { "KEEPSAKE_LETTER", "KEEPSAKE_WHISTLE" },
      description = "She grinds flour by day and dreams of sweets that chase her.",
      wakeup = "Mabel wakes with sugar on her lips and laughs at the toffee that had grown teeth.",
      looks = { skin = 0xF6D5BC, hair = 0xA8482A, shirt = 0xF0A0C0, hairStyle = "long" } },
    { internalName = "skater", name = "Olaf the Skater", startLevel = "Snow", levels = 4,
      terrors = { "TERROR_WOLF", "TERROR_STORM" }, keepsakes = { "KEEPSAKE_SCARF", "KEEPSAKE_TOP" },
      description = "A skater who fears the ice will crack beneath him.",
      wakeup = "Olaf wakes warm under his quilt; the ice held after all.",
      looks = { skin = 0xF1CDB4, hair = 0xE8D070, shirt = 0x2F5FC0, hairStyle = "short" } },
    { internalName = "grandma", name = "Granny Wren", startLevel = "Cottage", levels = 5,
      terrors = { "TERROR_SHADOW", "TERROR_THORN" }, keepsakes = { "KEEPSAKE_PHOTO", "KEEPSAKE_LETTER" },
      description = "She fell asleep knitting and cannot find her way home.",
      wakeup = "Granny Wren wakes by the fire with her knitting in her lap and a smile on her face.",
      looks = { skin = 0xE9C2A4, hair = 0xD8D8DC, shirt = 0x8A3A8A, hairStyle = "bun" } },
    { internalName = "beekeeper", name = "Basil the Beekeeper", startLevel = "Bugs", levels = 4,
      terrors = { "TERROR_SPIDER", "TERROR_CLAW" }, keepsakes = { "KEEPSAKE_MEDAL", "KEEPSAKE_WHISTLE" },
      description = "He dreams that his bees have forgotten him.",
      wakeup = "Basil wakes to the hum of his hives, and every bee is at home.",
      looks = { skin = 0xB8845C, hair = 0x5A3A20, shirt = 0xF2C230, hairStyle = "bald" } },
    { internalName = "diver", name = "Coral the Diver", startLevel = "Aquatic", levels = 4,
      terrors = { "TERROR_EYE", "TERROR_CLAW" }, keepsakes = { "KEEPSAKE_MEDAL", "KEEPSAKE_PHOTO" },
      description = "A diver sinking through a sea without a bottom.",
      wakeup = "Coral wakes and takes the deepest breath of her life.",
      looks = { skin = 0x8D5A3B, hair = 0x1A1A1A, shirt = 0x1FA8A0, hairStyle = "long" } },
    { internalName = "pirate", name = "Captain Pike", startLevel = "Treasure", levels = 4,
      terrors = { "TERROR_TEETH", "TERROR_EYE" }, keepsakes = { "KEEPSAKE_LETTER", "KEEPSAKE_MEDAL" },
      description = "An old captain guarding gold that turns to sand.",
      wakeup = "Captain Pike wakes in his hammock and decides that friends are worth more than gold.",
      looks = { skin = 0xD9A07A, hair = 0x8A8A90, shirt = 0x1E2A6A, hairStyle = "short" } },
    { internalName = "tinker", name = "Tobias the Tinker", startLevel = "Junk", levels = 4,
      terrors = { "TERROR_CLAW", "TERROR_SHADOW" }, keepsakes = { "KEEPSAKE_TOP", "KEEPSAKE_WHISTLE" },
      description = "He mends everything except his own bad dreams.",
      wakeup = "Tobias wakes with an idea for a machine that makes good dreams.",
      looks = { skin = 0xC89068, hair = 0x6A3A1A, shirt = 0x7A4A2A, hairStyle = "curls" } },
    { internalName = "watchmaker", name = "Hedda the Watchmaker", startLevel = "Clock", levels = 4,
      terrors = { "TERROR_EYE", "TERROR_STORM" }, keepsakes = { "KEEPSAKE_PHOTO", "KEEPSAKE_TOP" },
      description = "Every clock she owns has begun to run backwards.",
      wakeup = "Hedda wakes to a hundred clocks ticking forwards, right on time.",
      looks = { skin = 0xF0C8A8, hair = 0x2B1B10, shirt = 0x3A8A4A, hairStyle = "bun" } },
    { internalName = "wanderer", name = "Little Pim", startLevel = "Lost", levels = 4,
      terrors = { "TERROR_SHADOW", "TERROR_WOLF" }, keepsakes = { "KEEPSAKE_BEAR", "KEEPSAKE_SHOE" },
      description = "A child who let go of a hand in a crowd.",
      wakeup = "Pim wakes and runs to the next room, where everyone is waiting.",
      looks = { skin = 0xFAD8C0, hair = 0xF0D890, shirt = 0xE8402A, hairStyle = "curls" } },
    { internalName = "postman", name = "Percy the Postman", startLevel = "Main", levels = 4,
      terrors = { "TERROR_WOLF", "TERROR_TEETH" }, keepsakes = { "KEEPSAKE_LETTER", "KEEPSAKE_SCARF" },
      description = "He carries a letter whose address keeps changing.",
      wakeup = "Percy wakes and finds the letter was addressed to him all along.",
      looks = { skin = 0xA8704A, hair = 0x3A2A1A, shirt = 0x80B0E0, hairStyle = "short" } },
    { internalName = "actress", name = "Dame Vera", startLevel = "Stage", levels = 4,
      terrors = { "TERROR_EYE", "TERROR_SHADOW" }, keepsakes = { "KEEPSAKE_SHOE", "KEEPSAKE_MEDAL" },
      description = "On stage, and every line she knew has gone.",
      wakeup = "Dame Vera wakes and recites her part from the first word to the last.",
      looks = { skin = 0xF2CCB0, hair = 0x8A1A2A, shirt = 0xC8408A, hairStyle = "long" } },
    { internalName = "teacher", name = "Master Quill", startLevel = "School", levels = 4,
      terrors = { "TERROR_STORM", "TERROR_SPIDER" }, keepsakes = { "KEEPSAKE_WHISTLE", "KEEPSAKE_PHOTO" },
      description = "A teacher whose pupils have all turned into ink blots.",
      wakeup = "Master Quill wakes, and for once is glad to hear the school bell.",
      looks = { skin = 0xE4B898, hair = 0xE0E0E0, shirt = 0x2A2A2A, hairStyle = "bald" } },
    { internalName = "librarian", name = "Miss Folio", startLevel = "Library", levels = 4,
      terrors = { "TERROR_SPIDER", "TERROR_THORN" }, keepsakes = { "KEEPSAKE_LETTER", "KEEPSAKE_BEAR" },
      description = "The pages of every book in her care are blank.",
      wakeup = "Miss Folio wakes with a book on her chest, full of words again.",
      looks = { skin = 0xF8DCC8, hair = 0x7A4A2A, shirt = 0x8A9A2A, hairStyle = "bun" } },
    { internalName = "banker", name = "Mr Gilt", startLevel = "Penthouse", levels = 4,
      terrors = { "TERROR_TEETH", "TERROR_STORM" }, keepsakes = { "KEEPSAKE_TOP", "KEEPSAKE_PHOTO" },
      description = "High above the city, and the lift only goes up.",
      wakeup = "Mr Gilt wakes and takes the stairs down to have breakfast with his neighbours.",
      looks = { skin = 0xC8956C, hair = 0x1A1A1A, shirt = 0xEEEEEE, hairStyle = "short" } },
    { internalName = "dancer", name = "Rosalind", startLevel = "Ballroom", levels = 4,
      terrors = { "TERROR_THORN", "TERROR_WOLF" }, keepsakes = { "KEEPSAKE_SHOE", "KEEPSAKE_SCARF" },
      description = "A dancer whose music never stops.",
      wakeup = "Rosalind wakes and, at last, sits down.",
      looks = { skin = 0xEEC0A0, hair = 0xD89A40, shirt = 0xC080E8, hairStyle = "long" } },
    { internalName = "cook", name = "Chef Bramble", startLevel = "Feast", levels = 4,
      terrors = { "TERROR_CLAW", "TERROR_SPIDER" }, keepsakes = { "KEEPSAKE_BEAR", "KEEPSAKE_SCARF" },
      description = "A cook with a table that no guest will sit at.",
      wakeup = "Chef Bramble wakes to the smell of bread, and friends knocking at the door.",
      looks = { skin = 0x9A6446, hair = 0x4A2A1A, shirt = 0xF07A1A, hairStyle = "curls" } },
}

-- Places that a sleeper's story never offers as a portal: each keeps two locations out of the
-- dreamer's levels.
world.forbiddenEnvironments = {
    { dreamer = "Candy", forbidden1 = "Junk", forbidden2 = "Clock" },
    { dreamer = "Snow", forbidden1 = "Aquatic" },
    { dreamer = "Aquatic", forbidden1 = "Snow", forbidden2 = "Feast" },
    { dreamer = "Stage", forbidden1 = "School" },
    { dreamer = "Feast", forbidden1 = "Bugs", forbidden2 = "Junk" },
}

-- The shadowy figure's remarks, by the number of sleepers that will have been woken.
world.shadowAppear = {
    { charactersCompleted = 4, text = "Someone else walks these dreams. You felt it too, didn't you?" },
    { charactersCompleted = 8, text = "The shadow was nearer tonight. It seems to follow the portals you open." },
    { charactersCompleted = 12, text = "The shadow did not run this time. It waited, as if it wanted to be found." },
}

-- The story's vignettes, under the numbers the game plays them by: 1 to 3 open the story when a
-- player first presses Play, 12 closes it after the chase at the end of the last dream. A vignette
-- shows its pages one after the other; a page is a picture of its own that fills the screen and a
-- caption of one or two short sentences under it. A click moves on to the next page.
--
-- For the picture maker, each page names its picture and says what it shows:
--   picture   the picture's name, unique; it is drawn into the section "vignette_<number>"
--   place     the location the picture is set in (by name); absent: the town of Farwander as the
--             main menu's window shows it
--   night     true when it is night there (the location's night form)
--   sleepers  the sleepers in the picture, by internalName, as their portraits show them
--   shadow    true when the shadowy figure is in the picture
--   depicts   what the picture shows, in words
-- and caption is what the page says (the generator makes it the text key TEXT_VIGNETTE_<n>_<page>).
world.vignettes = {
    { number = 1, pages = {
        { picture = "VIGNETTE_1_1", night = true,
          depicts = "The town at dusk: roofs and chimneys under the first stars, lamps lit along the street, windows going dark one by one.",
          caption = "Night falls on the little town of Farwander, and one by one its windows go dark." },
        { picture = "VIGNETTE_1_2", night = true, sleepers = { "miller", "skater", "grandma", "beekeeper" },
          depicts = "A row of bedroom windows seen from the street at night; behind each a sleeper tosses under a quilt, a dark swirl over every head.",
          caption = "Sixteen neighbours drift off to sleep tonight, and every one of them slips into a bad dream." },
        { picture = "VIGNETTE_1_3", night = true,
          depicts = "The main menu's room by night, its window open onto the town; pale ribbons of dream rise from the chimneys over the roofs.",
          caption = "From your window you watch their dreams rise over the roofs like pale smoke." },
    } },
    { number = 2, pages = {
        { picture = "VIGNETTE_2_1", place = "Candy", sleepers = { "miller" },
          depicts = "The Candy Works: striped sugar hills and toffee vats; Mabel in her flour-dusted apron runs from toffee that has grown grinning teeth.",
          caption = "Mabel the Miller dreams that the sweets of the Candy Works have grown teeth and chase her." },
        { picture = "VIGNETTE_2_2", place = "Snow", night = true, sleepers = { "skater" },
          depicts = "The Snowfield at night: Olaf skates across a frozen pond, cracks spreading from his blades, wolf eyes glinting between the pines.",
          caption = "Her dream runs into Olaf's, where the ice of the Snowfield creaks under his skates." },
        { picture = "VIGNETTE_2_3", place = "Cottage", sleepers = { "grandma" },
          depicts = "The Cottage's garden gate on a winding path; Granny Wren with her knitting in her arms, the yarn trailing off into thorny hedges.",
          caption = "From there it wanders on to Granny Wren, who fell asleep knitting and cannot find her way home." },
        { picture = "VIGNETTE_2_4", night = true,
          depicts = "Sixteen dream bubbles in a ring over the sleeping town, each holding a small scene of its place, joined one to the next by threads of light.",
          caption = "Each dream opens into the next, all sixteen in a ring, and no dreamer can find the way out." },
    } },
    { number = 3, pages = {
        { picture = "VIGNETTE_3_1", night = true,
          depicts = "The room's window seen from inside: a glowing swirl turns in the pane, and through it shines the Cottage garden under its lamps.",
          caption = "Then a swirl of light opens in your window: a portal into Granny Wren's dream." },
        { picture = "VIGNETTE_3_2", place = "Cottage", night = true, sleepers = { "grandma" },
          depicts = "Granny Wren's dream by night: her old photograph and letter glow softly in the cottage garden, thorns and a shadow hand lurk in the hedges.",
          caption = "In every dream, find what the dreamer holds dear and face what they fear, and the dream lets them go." },
        { picture = "VIGNETTE_3_3", place = "Cottage", night = true, shadow = true,
          depicts = "The portal seen from the dream's side: a hand reaches through the swirl, and at its rim, barely seen, stands a tall shadowy figure.",
          caption = "Step through, dream walker. But behind you, something else slips through the portal too." },
    } },
    { number = 12, pages = {
        { picture = "VIGNETTE_12_1", place = "Feast", night = true, shadow = true,
          depicts = "The last portal at the edge of the Great Feast's hall; the shadowy figure has stopped, turned round and holds out an open hand, dawn light behind it.",
          caption = "At the end of the last dream the shadow stops and turns: it only wanted someone to lead it home." },
        { picture = "VIGNETTE_12_2", sleepers = { "miller", "skater", "grandma", "beekeeper" },
          depicts = "Four bedrooms at sunrise: Mabel laughing, Olaf stretching under his quilt, Granny Wren smiling by the fire, bees flying home to Basil's hives.",
          caption = "Mabel laughs, Olaf stretches, Granny Wren smiles by her fire and Basil's bees come home." },
        { picture = "VIGNETTE_12_3", sleepers = { "diver", "pirate", "tinker", "watchmaker" },
          depicts = "Four bedrooms at sunrise: Coral taking a deep breath, Captain Pike in his hammock, Tobias at his workbench, Hedda among ticking clocks.",
          caption = "Coral breathes deep, Captain Pike calls his crew, Tobias starts a machine and Hedda's clocks run on." },
        { picture = "VIGNETTE_12_4", sleepers = { "wanderer", "postman", "actress", "teacher" },
          depicts = "Four bedrooms at sunrise: Pim running through a door to a waiting family, Percy reading a letter, Dame Vera reciting, Master Quill ringing a bell.",
          caption = "Pim runs to the others, Percy reads his letter, Dame Vera knows her lines and Master Quill rings the bell." },
        { picture = "VIGNETTE_12_5", sleepers = { "librarian", "banker", "dancer", "cook" },
          depicts = "Four bedrooms at sunrise: Miss Folio with a book full of words, Mr Gilt on the stairs, Rosalind sitting down at last, friends at Chef Bramble's door.",
          caption = "Miss Folio's books are full, Mr Gilt takes the stairs, Rosalind rests and Chef Bramble has guests." },
        { picture = "VIGNETTE_12_6",
          depicts = "The town of Farwander in the morning sun, every window open, neighbours waving from them to one another.",
          caption = "The sun rises over Farwander. Sixteen neighbours wake, each remembering a stranger in their dream." },
    } },
}

-- The credits, one line a page; "Player name" stands for the current player.
world.credits = {
    { text = "Farwander", font = "FONT_DLGHDR_SHERIDANCAP" },
    { text = "Made by the Farwander team", font = "FONT_SUBHEADER_SHER60" },
    { text = "Every picture, tune and word made here", font = "FONT_TEXT_LARGE_Silent30" },
    { text = "Thank you for playing,", font = "FONT_TEXT_LARGE_Silent30" },
    { text = "Player name", font = "FONT_SUBHEADER_SHER60" },
}

-- Power-up tuning: how long each pie takes to fill, in milliseconds of play, on a normal level and
-- on a sleeper's start level, and the part of a pie that one caught sheep adds.
world.powerups = {
    time = { 90000, 120000, 150000 },
    terrorTime = { 60000, 80000, 100000 },
    fill = { 0.12, 0.1, 0.08 },
}

return world
