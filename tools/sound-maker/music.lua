-- The sound maker's inputs: the seed of the whole set, the front end's pieces and, for every
-- location in the game's order (its number is its place here), its key, tempo and seed. The
-- maker reads `locations` from whatever table this file returns, so the same fields can come
-- from the world description instead (see docs/sounds.md).
return {
  seed = 1214,
  pieces = {
    { key = "MUSIC_MAINMENULOOP",     tonic = "D",  tempo = 84,  seed = 11 },
    { key = "MUSIC_SCORINGDLG_LOOP",  tonic = "G",  tempo = 108, seed = 12 },
    { key = "MUSIC_ENDVIGNETTE_LOOP", tonic = "Eb", tempo = 76,  seed = 13 },
  },
  locations = {
    { name = "Candy",     tonic = "F",  tempo = 120, seed = 101 },
    { name = "Snow",      tonic = "E",  tempo = 92,  seed = 102 },
    { name = "Cottage",   tonic = "G",  tempo = 100, seed = 103 },
    { name = "Bugs",      tonic = "A",  tempo = 126, seed = 104 },
    { name = "Aquatic",   tonic = "Eb", tempo = 84,  seed = 105 },
    { name = "Treasure",  tonic = "D",  tempo = 110, seed = 106 },
    { name = "Junk",      tonic = "Bb", tempo = 116, seed = 107 },
    { name = "Clock",     tonic = "C",  tempo = 108, seed = 108 },
    { name = "Lost",      tonic = "C#", tempo = 78,  seed = 109 },
    { name = "Main",      tonic = "Ab", tempo = 104, seed = 110 },
    { name = "Stage",     tonic = "B",  tempo = 124, seed = 111 },
    { name = "School",    tonic = "F#", tempo = 96,  seed = 112 },
    { name = "Library",   tonic = "D",  tempo = 88,  seed = 113 },
    { name = "Penthouse", tonic = "Bb", tempo = 112, seed = 114 },
    { name = "Ballroom",  tonic = "G",  tempo = 132, seed = 115 },
    { name = "Feast",     tonic = "C",  tempo = 122, seed = 116 },
  },
}
