#pragma once
// The files of the player store and the score tables: where they lie in the user-data folder,
// how they are read and written, and how a file that cannot be used whole is kept aside instead
// of overwritten.

#include <string>

namespace VQ2 {

class PropertyNode;
class PropertyStore;

// The user-data folder followed by the folder; the folder alone when there is no user-data
// folder. Made, with its parents, for the owner alone when it is missing.
std::string userDataFolder(const std::string& folder);

// A store for the file in the stores' mode (enciphered or plain XML); its saves are private to
// the user and replace the file whole. Its texts are read as written, not condensed: a space
// where a digit was is damage, not a number.
void prepareStore(PropertyStore& store, const std::string& path, bool encrypted);

// Loads the prepared store's file. False when there is none; a file that is there but does not
// parse is kept aside (keepAside, tag "unreadable", told to the player) and gives false too.
// When it cannot be moved aside, copyOwed (may be null) is set: no save may replace it before a
// copy is kept (saveStoredFile).
bool loadStoredFile(PropertyStore& store, bool* copyOwed = nullptr);

// Whether what the readers took from the loaded store is all it held: nothing of the file was
// left out by the XML reading, and every entry of the store is found in what the readers' data
// writes again (rewritten, the same writing into an empty node): at the same place, of the same
// kind and type, with the same text. A file of ours that fails is damaged, and a save would drop
// what could not be read.
bool readInFull(const PropertyStore& loaded, const PropertyNode& rewritten);

// The load of the prepared store left out entries it could not read: a copy of the file as it
// was is kept beside it (tag "damaged") and the player is told. False when no copy could be made.
bool keepDamagedCopy(const PropertyStore& store);

// Writes the prepared store. When a damaged copy is owed (copyOwed, may be null), it is made
// first, and without it nothing is written. A failure is told to the player.
bool saveStoredFile(PropertyStore& store, bool* copyOwed = nullptr);

// Moves the file of the prepared store to a free name beside it that carries the tag (such as
// the file's version): "<stored name>.old-<tag>", then "-2", "-3" and so on. The new name, or
// empty when the file could not be moved.
std::string keepAside(const PropertyStore& store, const std::string& tag);

// Whether the holder (a node of the loaded store, may be null) has the value "version" equal to
// the version. When it has not, the file is kept aside under the version it has ("none"
// without one) and the player is told; aside, when given, tells whether that worked.
bool hasVersion(const PropertyStore& store, const PropertyNode* holder, const std::string& version,
                bool* aside = nullptr);

} // namespace VQ2
