#pragma once
// Paths and the file system: existence, folders, the program's and the user's folders, safe
// file names and the normalisation of data-file paths. Paths are UTF-8 with "/" separators.
// Nothing here shows a message: every failure is reported by the result.

#include <cstdio>
#include <string>

namespace VQ2 {

// A file of that path can be opened for reading; a folder does not count.
bool fileExists(const std::string& path);
// Makes the folder and its parents, new ones with the permission bits given; failures (such as
// an existing folder) are ignored.
void createDirectories(const std::string& path, int mode = 0755);
// Deletes the folder with everything below it. Symbolic links are removed, never followed.
// True when every entry and the folder itself are gone.
bool deleteDirectoryTree(const std::string& path);

std::string getCurrentDirectory();
std::string getExecutablePath();
// The executable's path up to its last separator.
std::string getExecutableDir();

// $XDG_DATA_HOME (or ~/.local/share) followed by the maker's games folder; created on demand.
std::string getSharedDataRoot();
// The user-data folder: the shared root and the sanitised game id; created on demand.
std::string getSavedDataDir();
// The temporary folder "_temp" inside the user-data folder; created on demand.
std::string getTempDir();

// Files stay private to the user who wrote them: nothing is shared with everyone. Kept as a
// hook for the writers that call it; always true.
bool grantEveryoneAccess(const std::string& path);

// The name under which a file of that archive mode is stored: followed by ".!" when the mode
// (with "default" resolved) is enciphered.
std::string getEncryptedFileName(const std::string& name, int mode);

// A name made safe as a file name: reserved device names, leading dots and blanks, control and
// non-ASCII characters, a trailing dot and * + # : ? [ ] | < > / \ " become "#<hex code>".
std::string sanitizeFileName(const std::string& name);

// Backslashes become "/", runs of "/" become one, and "./" path elements are removed.
std::string normalizePath(const std::string& path);
// normalizePath without a leading "/".
std::string normalizeRelativePath(const std::string& path);
// The part of the path before its last separator (found in the normalised path); empty without one.
std::string getDirectoryPart(const std::string& path);
// The extension in lower case; the path itself when it has no "."; empty when it ends in ".".
std::string getExtensionLower(const std::string& path);

// Opens a file with a standard mode string ("rb", "wb"); null on failure. A mode that only reads
// opens regular files alone: a named pipe, a device or a folder is refused at once.
FILE* openFile(const std::string& path, const char* mode);

extern const char* const kMakerFolder; // "Orvanta/Games"
extern const char* const kTempFolder;  // "_temp"

} // namespace VQ2
