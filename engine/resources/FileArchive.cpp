/*
 * Reads whole data files into memory, from disk or from a zip archive, and deciphers them when the
 * mode says so. For an archive, the first lookup opens it through a custom minizip stream and
 * indexes its directory; later lookups jump straight to a member, which is then opened, read and
 * closed. The object keeps one current member, so those steps must run in that order, and
 * readMember holds the lock across them. A failed read or a bad checksum closes the archive, and
 * the next lookup opens it anew.
 */
#include "resources/FileArchive.h"

#include "app/Application.h"
#include "core/Decipher.h"
#include "core/Files.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace VQ2 {

// Replaces the whole mode when a caller passes kModeDefault; 0 has neither the zip nor the cipher
// bit.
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

constexpr uint64_t kZip64Marker = 0xFFFFFFFFu;
constexpr uint16_t kZip64ExtraId = 0x0001;

// The last byte is the highest: 34 12 (hex) gives 0x1234. A count above 8 would push bytes out of
// the value.
uint64_t littleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Debian's minizip 1.1 compares the 32-bit size fields with (unsigned long)-1, which on a 64-bit
// system is not 0xFFFFFFFF: it never takes a member's sizes from the zip64 extra field, and leaves
// the marker in their place. The field holds, in this order, each size whose 32-bit field is the
// marker. True when a size was taken from it.
bool takeZip64Sizes(const unsigned char* extra, size_t length, unz_file_info64& info)
{
    // The extra field is a run of records, each with a two-byte id, a two-byte size and then that
    // many bytes.
    for (size_t at = 0; at + 4 <= length;) {
        const uint64_t id = littleEndian(extra + at, 2);
        const size_t size = static_cast<size_t>(littleEndian(extra + at + 2, 2));
        at += 4;
        // A record that claims to reach past the end stops the walk. Here at is at most length, so
        // the subtraction cannot wrap.
        if (size > length - at)
            return false;
        if (id == kZip64ExtraId) {
            size_t field = at;
            bool taken = false;
            // The order matters, as the record holds only the marked sizes. When just the
            // compressed size is marked, its value is the first eight bytes.
            for (ZPOS64_T* value : {&info.uncompressed_size, &info.compressed_size}) {
                if (*value != kZip64Marker)
                    continue;
                // A record too short for the next size leaves the marker in place.
                if (field + 8 > at + size)
                    break;
                *value = littleEndian(extra + field, 8);
                field += 8;
                taken = true;
            }
            return taken;
        }
        at += size;
    }
    return false;
}

// The archive file as minizip reads it, opened as every data file is: a named pipe or a device in
// its place is refused rather than waited on. minizip seeks before nearly every field it reads, and
// a damaged entry can make it read thousands of fields past the end: a seek here only moves the
// position, reads are served from a block kept in memory, and a read past the end asks nothing of
// the system.
struct ArchiveStream {
    std::FILE* file = nullptr;
    // Taken once at opening; reads stop here.
    uint64_t size = 0;
    uint64_t position = 0;
    // The bytes from blockStart, blockLength of them.
    std::unique_ptr<unsigned char[]> block;
    uint64_t blockStart = 0;
    size_t blockLength = 0;
    // Set by a failed read and never cleared; archiveStreamError reports it to minizip.
    bool failed = false;
};

constexpr size_t kArchiveBlockSize = 16 * 1024;

// Up to size bytes of the file from the position; fewer only at its end or on an error.
size_t readAt(ArchiveStream& stream, uint64_t position, unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // pread takes its own offset, so the FILE's position plays no part. It may give fewer
        // bytes than asked, hence the loop.
        const ssize_t got =
            ::pread(::fileno(stream.file), out + done, size - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file and is no error; only a negative result marks the stream
        // as failed.
        if (got <= 0) {
            stream.failed = stream.failed || got < 0;
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

voidpf openArchiveStream(voidpf, const void* path, int mode)
{
    // A mode that asks for writing is refused.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    std::FILE* file = openFile(static_cast<const char*>(path), "rb");
    struct stat info;
    if (!file || ::fstat(::fileno(file), &info) != 0) {
        if (file)
            std::fclose(file);
        return nullptr;
    }
    // minizip holds this pointer from now on and hands it to each callback; closeArchiveStream
    // deletes it.
    auto* stream = new ArchiveStream;
    stream->file = file;
    stream->block.reset(new unsigned char[kArchiveBlockSize]);
    stream->size = static_cast<uint64_t>(info.st_size);
    return stream;
}

uLong readArchiveStream(voidpf, voidpf opaque, void* buffer, uLong size)
{
    ArchiveStream& stream = *static_cast<ArchiveStream*>(opaque);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uLong done = 0;
    // With an empty block, a read of 4 bytes at position 100 first loads up to 16384 bytes from
    // there, goes round again and copies 4 of them.
    while (done < size && stream.position < stream.size) {
        const uint64_t blockEnd = stream.blockStart + stream.blockLength;
        if (stream.position < stream.blockStart || stream.position >= blockEnd) {
            if (size - done >= kArchiveBlockSize) {
                // A long read goes straight to the caller's buffer.
                const size_t got = readAt(stream, stream.position, out + done, size - done);
                done += got;
                stream.position += got;
                break;
            }
            // The new block starts at the position itself, without alignment, so the next pass
            // finds at least one byte to copy.
            stream.blockStart = stream.position;
            stream.blockLength = readAt(stream, stream.position, stream.block.get(), kArchiveBlockSize);
            if (stream.blockLength == 0)
                break;
            continue;
        }
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, blockEnd - stream.position));
        std::memcpy(out + done, stream.block.get() + (stream.position - stream.blockStart), count);
        done += count;
        stream.position += count;
    }
    return done;
}

// Reports that no bytes were written.
uLong writeArchiveStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T tellArchiveStream(voidpf, voidpf opaque)
{
    return static_cast<ArchiveStream*>(opaque)->position;
}

// As fseeko: a position past the end is allowed, one before the start is not.
long seekArchiveStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    ArchiveStream& stream = *static_cast<ArchiveStream*>(opaque);
    int64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = static_cast<int64_t>(stream.position);
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = static_cast<int64_t>(stream.size);
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    int64_t target = 0;
    // The offset counts as signed, so a wrapped negative one moves backwards. A sum that overflows
    // or falls before the start leaves the position as it was.
    if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &target) || target < 0)
        return -1;
    stream.position = static_cast<uint64_t>(target);
    return 0;
}

int closeArchiveStream(voidpf, voidpf opaque)
{
    ArchiveStream* stream = static_cast<ArchiveStream*>(opaque);
    const int result = std::fclose(stream->file);
    delete stream;
    return result;
}

int archiveStreamError(voidpf, voidpf opaque)
{
    return static_cast<ArchiveStream*>(opaque)->failed ? 1 : 0;
}

zlib_filefunc64_def& regularFileFunctions()
{
    // The order is that of the fields in zlib_filefunc64_def. The last is the opaque pointer
    // passed first to each callback, which none of them uses.
    static zlib_filefunc64_def functions = {
        openArchiveStream, readArchiveStream,  writeArchiveStream, tellArchiveStream,
        seekArchiveStream, closeArchiveStream, archiveStreamError, nullptr};
    return functions;
}
} // namespace

// Opens nothing yet; the first lookup does. An empty path picks up "data.dat" when that exists.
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

// Any other text, the empty one included, means plain files.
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
    // Closing also drops the index and the current member, so the next lookup opens the new path.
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
    m_Zip = m_ArchivePath.empty() ? nullptr : unzOpen2_64(m_ArchivePath.c_str(), &regularFileFunctions());
    m_ArchiveOpen = true;
    struct stat info;
    // Stays 0 when the size is unknown, and sizesPlausible then skips its comparison with the
    // archive.
    m_ArchiveSize = m_Zip && ::stat(m_ArchivePath.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    buildIndex();
}

// Walks the directory once and notes where each member's entry is, so that a lookup need not scan
// it again.
void FileArchive::buildIndex()
{
    m_Index.clear();
    if (!m_Zip)
        return;
    unzFile zip = zipOf(m_Zip);
    // An error ends the walk just as the last member does; what was indexed until then stays
    // usable.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[kMaxNameLength + 1] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // minizip cuts a longer name to the buffer, so it could match wrongly. The limit also
        // keeps the string built below inside the buffer.
        if (info.size_filename >= kMaxNameLength)
            continue;
        unz64_file_pos position{};
        if (unzGetFilePos64(zip, &position) != UNZ_OK)
            continue;
        // emplace leaves an existing key alone: after "A.txt", a later "a.txt" is not entered.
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
    // Unlike a failed open, which keeps this flag set, a close lets the next lookup try again.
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

// Does not open the archive itself: goToFirstFile or a lookup must come first.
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
    // The index holds no names of this length, so the search can be spared.
    if (!m_Zip || normal.size() >= kMaxNameLength)
        return false;
    // Compared without regard to the case of ASCII letters; the first member of a name in
    // directory order is the one found.
    const auto found = m_Index.find(foldCase(normal));
    if (found == m_Index.end())
        return false;
    // Both numbers are needed: the offset finds the directory entry, and the file number keeps
    // minizip's count right for a later goToNextFile.
    unz64_file_pos position{found->second.directoryOffset, found->second.fileNumber};
    if (unzGoToFilePos64(zipOf(m_Zip), &position) != UNZ_OK)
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
    // This can close the whole archive when the previous member's checksum is wrong, so the handle
    // is tested only afterwards.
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
    unz_file_info64 info{};
    char name[255] = {};
    // The length of an extra field is a 16-bit number, so this holds the largest one.
    m_Extra.resize(0xFFFF);
    if (unzGetCurrentFileInfo64(zipOf(m_Zip), &info, name, sizeof(name), m_Extra.data(), m_Extra.size(), nullptr, 0) !=
        UNZ_OK)
        return;
    // Works on info before it is copied below, so m_CurrentFile gets the real sizes. The flag
    // sends readMember down its own path for such members.
    m_SizesFromZip64 = takeZip64Sizes(m_Extra.data(), std::min<size_t>(info.size_file_extra, m_Extra.size()), info);
    m_CurrentFile.version = static_cast<uint32_t>(info.version);
    m_CurrentFile.versionNeeded = static_cast<uint32_t>(info.version_needed);
    m_CurrentFile.flags = static_cast<uint32_t>(info.flag);
    m_CurrentFile.compressionMethod = static_cast<uint32_t>(info.compression_method);
    m_CurrentFile.dosDate = static_cast<uint32_t>(info.dosDate);
    m_CurrentFile.crc = static_cast<uint32_t>(info.crc);
    m_CurrentFile.compressedSize = info.compressed_size;
    m_CurrentFile.uncompressedSize = info.uncompressed_size;
    m_CurrentFile.internalAttributes = static_cast<uint32_t>(info.internal_fa);
    m_CurrentFile.externalAttributes = static_cast<uint32_t>(info.external_fa);
    // minizip writes no terminator when a name fills the buffer: one of 255 bytes ends only where
    // strnlen stops.
    m_CurrentFile.name.assign(name, strnlen(name, sizeof(name)));
}

bool FileArchive::closeCurrentFile()
{
    if (!m_FileOpen)
        return true;
    m_FileOpen = false;
    // minizip compares the checksum here, once a member was read to its end, so a close can fail
    // after reads that all succeeded.
    if (m_Zip && unzCloseCurrentFile(zipOf(m_Zip)) != UNZ_OK) {
        closeArchive();
        return false;
    }
    return true;
}

// Gives 0 also when nothing could be read, so the value alone does not show the end.
int FileArchive::readByte()
{
    unsigned char byte = 0;
    read(&byte, 1);
    return byte;
}

// Gives the number of bytes read, 0 at the member's end, or a negative minizip code. After a
// negative one the member must be located and opened again.
int FileArchive::read(void* buffer, uint32_t length)
{
    if (!m_Zip || !m_FileOpen)
        return UNZ_PARAMERROR;
    const int result = unzReadCurrentFile(zipOf(m_Zip), buffer, length);
    if (result < 0)
        closeArchive();
    return result;
}

bool FileArchive::sizesPlausible() const
{
    const FileInfo& info = m_CurrentFile;
    if (m_ArchiveSize > 0 && info.compressedSize > m_ArchiveSize)
        return false;
    if (info.compressionMethod == 0)
        return info.uncompressedSize == info.compressedSize;
    // Deflate expands at most about 1032 to 1. For 10 packed bytes, 11351 passes (11351 / 1032 is
    // 10) and 11352 does not.
    return info.uncompressedSize / 1032 <= info.compressedSize;
}

int FileArchive::readAll(MemoryBuffer& buffer)
{
    const uint64_t size = m_CurrentFile.uncompressedSize;
    // Tested before the allocation, so a damaged directory entry cannot ask for a huge buffer. The
    // upper limit is what allocate's signed 32-bit size can hold.
    if (size > 0x7FFFFFFFu || !sizesPlausible())
        return UNZ_BADZIPFILE;
    buffer.allocate(static_cast<int32_t>(size));
    if (size == 0)
        return 0;
    return read(buffer.data, static_cast<uint32_t>(size));
}

bool FileArchive::isEndOfFile() const
{
    return m_Zip && unzeof(zipOf(m_Zip)) == 1;
}

bool FileArchive::readMember(const std::string& name, MemoryBuffer& buffer)
{
    // Held from lookup to close, because the current member is shared state that another thread's
    // lookup would move.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!locateFile(name) || !openCurrentFile())
        return false;
    if (m_SizesFromZip64) {
        // minizip reads such a member with the marker as its compressed size: past its end.
        const bool read = readZip64Member(buffer);
        closeCurrentFile();
        return read;
    }
    const int read = readAll(buffer);
    // A short read is a failure too, though the buffer may hold some bytes by then.
    const bool whole = read >= 0 && static_cast<uint64_t>(read) == m_CurrentFile.uncompressedSize;
    // A member whose checksum does not match is damaged: not data.
    const bool checked = closeCurrentFile();
    return whole && checked;
}

bool FileArchive::readZip64Member(MemoryBuffer& buffer)
{
    const FileInfo& info = m_CurrentFile;
    // The member must be open: minizip learns where the packed bytes start when it opens it.
    const uint64_t at = unzGetCurrentFileZStreamPos64(zipOf(m_Zip));
    // The start is compared first, so that the subtraction cannot wrap. In an archive of 1000
    // bytes, data at 900 with a packed size of 200 is refused, as only 100 bytes are left.
    if (info.uncompressedSize > 0x7FFFFFFFu || !sizesPlausible() || at > m_ArchiveSize ||
        info.compressedSize > m_ArchiveSize - at ||
        (info.compressionMethod != 0 && info.compressionMethod != Z_DEFLATED))
        return false;
    // A file handle of its own leaves the stream minizip reads from untouched.
    std::FILE* file = openFile(m_ArchivePath, "rb");
    if (!file)
        return false;
    std::string packed(static_cast<size_t>(info.compressedSize), '\0');
    const bool readPacked = ::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 &&
                            std::fread(&packed[0], 1, packed.size(), file) == packed.size();
    std::fclose(file);
    if (!readPacked)
        return false;
    buffer.allocate(static_cast<int32_t>(info.uncompressedSize));
    if (info.compressionMethod == 0) {
        std::copy(packed.begin(), packed.end(), buffer.data);
    } else {
        z_stream stream{};
        // Negative window bits mean raw deflate data: zip members carry no zlib header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        Bytef none = 0; // zlib wants somewhere to write also when nothing is to be written
        stream.next_in = reinterpret_cast<Bytef*>(&packed[0]);
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = buffer.data ? buffer.data : &none;
        stream.avail_out = static_cast<uInt>(buffer.size);
        // All the input and all the output room are there, so one call must reach the end of the
        // stream. Any other result, or a different length, means damaged data.
        const int result = inflate(&stream, Z_FINISH);
        const uLong produced = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != info.uncompressedSize)
            return false;
    }
    // minizip did not unpack this member, so its checksum is compared here.
    return crc32(0, buffer.data, static_cast<uInt>(buffer.size)) == info.crc;
}

namespace {

bool readDiskFile(const std::string& name, MemoryBuffer& buffer)
{
    std::FILE* file = openFile(name, "rb");
    if (!file)
        return false;
    struct stat info;
    // An empty file counts as a failure, as does one whose size does not fit a signed 32-bit
    // number.
    const bool sized = ::fstat(::fileno(file), &info) == 0 && info.st_size > 0 && info.st_size <= 0x7FFFFFFF;
    if (sized)
        buffer.allocate(static_cast<int32_t>(info.st_size));
    const bool read = sized && std::fread(buffer.data, 1, buffer.size, file) == static_cast<size_t>(buffer.size);
    std::fclose(file);
    return read;
}

} // namespace

bool FileArchive::readFile(const std::string& name, MemoryBuffer& buffer, int mode)
{
    // Without an application there is no archive: zip reads then fail, while disk reads still
    // work.
    const Application* application = getApplication();
    return readFile(name, buffer, mode, application ? application->getFileArchive() : nullptr);
}

bool FileArchive::readFile(const std::string& name, MemoryBuffer& buffer, int mode, FileArchive* archive)
{
    const std::string normal = normalizePath(name);
    const std::string stored = getEncryptedFileName(normal, mode);
    // The default replaces the caller's mode entirely; other bits passed along with kModeDefault
    // are dropped.
    if (mode & kModeDefault)
        mode = s_DefaultMode;
    bool ok;
    if (mode & kModeZip)
        ok = archive && archive->readMember(stored, buffer);
    else
        ok = readDiskFile(stored, buffer);
    // Works in place on the finished buffer, alike for disk files and archive members, and is left
    // out when the read failed.
    if (ok && (mode & kModeEnciphered))
        cipherBuffer(buffer.data, buffer.size);
    return ok;
}

} // namespace VQ2
