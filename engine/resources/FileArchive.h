#pragma once

#include "resources/MemoryBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace VQ2 {

// The data archive: a zip file relative to the data folder, opened at the first lookup and kept
// open between reads. readFile() is the one way data files are read whole, from the data folder
// or the archive, plain or enciphered, chosen by an archive mode.
class FileArchive {
public:
    // Archive mode bits.
    static constexpr int kModeFile = 0;       // plain file in the data folder ("file")
    static constexpr int kModeDefault = 1;    // use the application's default mode
    static constexpr int kModeZip = 2;        // member of the application's zip archive ("zip")
    static constexpr int kModeEnciphered = 4; // stored as name + ".!", deciphered after reading

    // The application's default mode: the mode of the archive the application holds, else 0.
    static int s_DefaultMode;

    // Record of the current zip member; the sizes of a zip64 archive may need 64 bits.
    struct FileInfo {
        uint32_t version = 0, versionNeeded = 0, flags = 0, compressionMethod = 0, dosDate = 0, crc = 0;
        uint64_t compressedSize = 0, uncompressedSize = 0;
        uint32_t internalAttributes = 0, externalAttributes = 0;
        std::string name;
    };

    // An archive for a zip path and mode. An empty path with a "data.dat" in the data folder
    // takes that file and adds the zip bit to the mode.
    FileArchive(const std::string& path, int mode);
    virtual ~FileArchive();

    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    // "file", "zip", "encryptfile", "encryptzip" -> 0, 2, 4, 6; anything else -> 0.
    static int modeFromText(const std::string& text);

    int getMode() const { return m_Mode; }
    virtual void setArchivePath(const std::string& path);
    virtual std::string getArchivePath() const;
    virtual void openArchive();
    virtual void closeArchive();
    virtual bool goToFirstFile();
    virtual bool goToNextFile();
    // Finds a member by name: the name is normalised and compared without regard to the case of
    // ASCII letters; names of 256 bytes or more are never found.
    virtual bool locateFile(const std::string& name);
    virtual bool locateAndOpenFile(const std::string& name);
    virtual bool openCurrentFile();
    virtual void readCurrentFileInfo();
    // Closes the current member; false when its checksum did not match (the archive is closed).
    virtual bool closeCurrentFile();
    virtual const FileInfo& getCurrentFileInfo() const { return m_CurrentFile; }
    virtual int readByte();
    // Reads from the current member; the bytes read, or a negative error.
    virtual int read(void* buffer, uint32_t length);
    // The whole current member into the buffer; the bytes read, or a negative error. A size
    // the member's compressed bytes cannot hold is refused before anything is allocated.
    virtual int readAll(MemoryBuffer& buffer);
    virtual bool isEndOfFile() const;
    virtual bool isArchiveOpen() const { return m_ArchiveOpen; }
    virtual bool isCurrentFileOpen() const { return m_FileOpen; }

    // Reads a data file whole. Mode 1 takes the application's default; bit 2 reads the member of
    // the application's archive, otherwise the file in the data folder (the current directory);
    // bit 4 reads name + ".!" and deciphers it. True when the buffer holds the whole file.
    static bool readFile(const std::string& name, MemoryBuffer& buffer, int mode);
    // The same with an explicit archive (null: zip modes fail).
    static bool readFile(const std::string& name, MemoryBuffer& buffer, int mode, FileArchive* archive);

private:
    bool readMember(const std::string& name, MemoryBuffer& buffer);
    // Reads the open member whose sizes came from its zip64 field straight from the archive file.
    bool readZip64Member(MemoryBuffer& buffer);
    // Lists every member once, when the zip is opened, so that a lookup is not a walk through the
    // whole directory.
    void buildIndex();

    // Whether the current member's sizes can be true: stored bytes are as many as compressed
    // ones, deflate packs at most 1032 to 1, and the compressed bytes lie within the archive.
    bool sizesPlausible() const;

    // Where a member's directory entry lies: minizip's own file position record.
    struct MemberPosition {
        uint64_t directoryOffset;
        uint64_t fileNumber;
    };

    void* m_Zip = nullptr;
    std::string m_ArchivePath;
    int m_Mode = 0;
    bool m_ArchiveOpen = false;
    bool m_FileOpen = false;
    FileInfo m_CurrentFile;
    // The current member's sizes came from its zip64 field, which minizip does not read: it then
    // checks no checksum either.
    bool m_SizesFromZip64 = false;
    uint64_t m_ArchiveSize = 0;
    std::vector<unsigned char> m_Extra;
    // Member names with the letters A to Z made lower case; the first member of a name wins.
    std::unordered_map<std::string, MemberPosition> m_Index;
    // One current member per archive: a lookup and its read never interleave with another.
    std::recursive_mutex m_Mutex;
};

} // namespace VQ2
