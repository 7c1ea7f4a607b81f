#include "resources/FileArchive.h"

#include "app/Application.h"
#include "core/Decipher.h"
#include "core/Files.h"

#include <unzip.h>

#include <cstring>
#include <fstream>

namespace VQ2 {

int FileArchive::s_DefaultMode = 0;

namespace {
unzFile zipOf(void* handle)
{
    return static_cast<unzFile>(handle);
}

// Only ASCII letters fold: other bytes of a UTF-8 name compare as they are.
std::string foldCase(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Names this long are never looked up.
constexpr size_t kMaxNameLength = 256;
} // namespace

FileArchive::FileArchive(const std::string& path, int mode) : m_ArchivePath(path), m_Mode(mode)
{
    if (m_ArchivePath.empty() && fileExists("data.dat")) {
        m_ArchivePath = "data.dat";
        m_Mode |= kModeZip;
    }
}

FileArchive::~FileArchive()
{
    closeArchive();
}

int FileArchive::modeFromText(const std::string& text)
{
    if (text == "zip")
        return kModeZip;
    if (text == "encryptfile")
        return kModeEnciphered;
    if (text == "encryptzip")
        return kModeZip | kModeEnciphered;
    return kModeFile;
}

void FileArchive::setArchivePath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    closeArchive();
    m_ArchivePath = path;
}

std::string FileArchive::getArchivePath() const
{
    return m_ArchivePath;
}

void FileArchive::openArchive()
{
    if (m_ArchiveOpen)
        return;
    // A failed open stays "open" without a handle: later lookups fail without retrying.
    m_Zip = m_ArchivePath.empty() ? nullptr : unzOpen(m_ArchivePath.c_str());
    m_ArchiveOpen = true;
    buildIndex();
}

void FileArchive::buildIndex()
{
    m_Index.clear();
    if (!m_Zip)
        return;
    unzFile zip = zipOf(m_Zip);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info info{};
        char name[kMaxNameLength + 1] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        if (info.size_filename >= kMaxNameLength)
            continue;
        unz_file_pos position{};
        if (unzGetFilePos(zip, &position) != UNZ_OK)
            continue;
        m_Index.emplace(foldCase(std::string(name, info.size_filename)),
                        MemberPosition{position.pos_in_zip_directory, position.num_of_file});
    }
    unzGoToFirstFile(zip);
}

void FileArchive::closeArchive()
{
    if (!m_ArchiveOpen)
        return;
    if (m_Zip)
        unzClose(zipOf(m_Zip));
    m_Zip = nullptr;
    m_ArchiveOpen = false;
    m_FileOpen = false;
    m_Index.clear();
}

bool FileArchive::goToFirstFile()
{
    openArchive();
    if (!m_Zip || unzGoToFirstFile(zipOf(m_Zip)) != UNZ_OK)
        return false;
    readCurrentFileInfo();
    return true;
}

bool FileArchive::goToNextFile()
{
    if (!m_Zip || unzGoToNextFile(zipOf(m_Zip)) != UNZ_OK)
        return false;
    readCurrentFileInfo();
    return true;
}

bool FileArchive::locateFile(const std::string& name)
{
    const std::string normal = normalizePath(name);
    openArchive();
    if (!m_Zip || normal.size() >= kMaxNameLength)
        return false;
    // Compared without regard to the case of ASCII letters; the first member of a name in
    // directory order is the one found.
    const auto found = m_Index.find(foldCase(normal));
    if (found == m_Index.end())
        return false;
    unz_file_pos position{found->second.directoryOffset, found->second.fileNumber};
    if (unzGoToFilePos(zipOf(m_Zip), &position) != UNZ_OK)
        return false;
    readCurrentFileInfo();
    return true;
}

bool FileArchive::locateAndOpenFile(const std::string& name)
{
    return locateFile(name) && openCurrentFile();
}

bool FileArchive::openCurrentFile()
{
    closeCurrentFile();
    if (!m_Zip)
        return false;
    const bool ok = unzOpenCurrentFile(zipOf(m_Zip)) == UNZ_OK;
    if (!ok)
        closeArchive();
    m_FileOpen = ok;
    return ok;
}

void FileArchive::readCurrentFileInfo()
{
    if (!m_Zip)
        return;
    unz_file_info info{};
    char name[255] = {};
    if (unzGetCurrentFileInfo(zipOf(m_Zip), &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return;
    m_CurrentFile.version = static_cast<uint32_t>(info.version);
    m_CurrentFile.versionNeeded = static_cast<uint32_t>(info.version_needed);
    m_CurrentFile.flags = static_cast<uint32_t>(info.flag);
    m_CurrentFile.compressionMethod = static_cast<uint32_t>(info.compression_method);
    m_CurrentFile.dosDate = static_cast<uint32_t>(info.dosDate);
    m_CurrentFile.crc = static_cast<uint32_t>(info.crc);
    m_CurrentFile.compressedSize = static_cast<uint32_t>(info.compressed_size);
    m_CurrentFile.uncompressedSize = static_cast<uint32_t>(info.uncompressed_size);
    m_CurrentFile.internalAttributes = static_cast<uint32_t>(info.internal_fa);
    m_CurrentFile.externalAttributes = static_cast<uint32_t>(info.external_fa);
    m_CurrentFile.name.assign(name, strnlen(name, sizeof(name)));
}

bool FileArchive::closeCurrentFile()
{
    if (!m_FileOpen)
        return true;
    m_FileOpen = false;
    if (m_Zip && unzCloseCurrentFile(zipOf(m_Zip)) != UNZ_OK) {
        closeArchive();
        return false;
    }
    return true;
}

int FileArchive::readByte()
{
    unsigned char byte = 0;
    read(&byte, 1);
    return byte;
}

int FileArchive::read(void* buffer, uint32_t length)
{
    if (!m_Zip || !m_FileOpen)
        return UNZ_PARAMERROR;
    const int result = unzReadCurrentFile(zipOf(m_Zip), buffer, length);
    if (result < 0)
        closeArchive();
    return result;
}

int FileArchive::readAll(MemoryBuffer& buffer)
{
    const uint32_t size = m_CurrentFile.uncompressedSize;
    if (size > 0x7FFFFFFFu)
        return UNZ_PARAMERROR;
    buffer.allocate(static_cast<int32_t>(size));
    if (size == 0)
        return 0;
    return read(buffer.data, size);
}

bool FileArchive::isEndOfFile() const
{
    return m_Zip && unzeof(zipOf(m_Zip)) == 1;
}

bool FileArchive::readMember(const std::string& name, MemoryBuffer& buffer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!locateFile(name) || !openCurrentFile())
        return false;
    const int read = readAll(buffer);
    const bool whole = read >= 0 && static_cast<uint32_t>(read) == m_CurrentFile.uncompressedSize;
    // A member whose checksum does not match is damaged: not data.
    const bool checked = closeCurrentFile();
    return whole && checked;
}

namespace {

bool readDiskFile(const std::string& name, MemoryBuffer& buffer)
{
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > 0x7FFFFFFF)
        return false;
    file.seekg(0);
    buffer.allocate(static_cast<int32_t>(size));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(buffer.data), size));
}

} // namespace

bool FileArchive::readFile(const std::string& name, MemoryBuffer& buffer, int mode)
{
    const Application* application = getApplication();
    return readFile(name, buffer, mode, application ? application->getFileArchive() : nullptr);
}

bool FileArchive::readFile(const std::string& name, MemoryBuffer& buffer, int mode, FileArchive* archive)
{
    const std::string normal = normalizePath(name);
    const std::string stored = getEncryptedFileName(normal, mode);
    if (mode & kModeDefault)
        mode = s_DefaultMode;
    bool ok;
    if (mode & kModeZip)
        ok = archive && archive->readMember(stored, buffer);
    else
        ok = readDiskFile(stored, buffer);
    if (ok && (mode & kModeEnciphered))
        cipherBuffer(buffer.data, buffer.size);
    return ok;
}

} // namespace VQ2
