/*
 * Makes zip archives for tests in two ways. writeZip leaves the format to minizip and writes to
 * disk, while zip64Bytes lays out each record itself in memory, with put for the numbers and
 * rawDeflate for the content. There the local entries go straight to the result and the directory
 * entries gather in a second string, which is appended after the last member.
 */
#include "support/ZipWriter.h"

#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace VQ2Test {

bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members, bool stored)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& member : members) {
        zip_fileinfo info{};
        // After the first failure the && chain skips the remaining calls, but the loop still runs
        // out and the archive is still closed.
        ok = ok && zipOpenNewFileInZip(zip, member.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok =
            ok && zipWriteInFileInZip(zip, member.second.data(), static_cast<unsigned>(member.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first in the condition so that it runs, and releases the handle, even when a
    // member failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

namespace {

// Appends the lowest bytes of the value, least significant first: 0x04034b50 in 4 bytes becomes 50
// 4b 03 04. At most 8 bytes can be asked for, the width of the value.
void put(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
}

std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
    // what a zip member holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Room for the worst case, so that one call with Z_FINISH can write everything; the string is
    // cut to the written length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string zip64Bytes(const std::vector<std::pair<std::string, std::string>>& members, bool stored)
{
    const uint64_t marker = 0xFFFFFFFFu;
    const int method = stored ? 0 : Z_DEFLATED;
    std::string out;
    std::string directory;
    for (const auto& member : members) {
        const std::string data = stored ? member.second : rawDeflate(member.second);
        // The checksum is of the content before compression, in both methods.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(member.second.data()), static_cast<uInt>(member.second.size())));
        std::string extra;
        // The zip64 extra field: its id, the 16 bytes that follow, then the full size before the
        // compressed one.
        put(extra, 0x0001, 2);
        put(extra, 16, 2);
        put(extra, member.second.size(), 8);
        put(extra, data.size(), 8);
        // Taken before the local header is appended, so the directory entry points to that
        // header's first byte.
        const uint64_t offset = out.size();
        put(out, 0x04034b50, 4);
        put(out, 45, 2); // version needed: zip64
        put(out, 0, 2);  // flags
        put(out, static_cast<uint64_t>(method), 2);
        put(out, 0, 4); // time and date
        put(out, crc, 4);
        put(out, marker, 4);
        put(out, marker, 4);
        put(out, member.first.size(), 2);
        put(out, extra.size(), 2);
        out += member.first + extra + data;

        put(directory, 0x02014b50, 4);
        put(directory, 0x031E, 2); // made by: Unix, 3.0
        put(directory, 45, 2);
        put(directory, 0, 2);
        put(directory, static_cast<uint64_t>(method), 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, marker, 4);
        put(directory, marker, 4);
        put(directory, member.first.size(), 2);
        put(directory, extra.size(), 2);
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        put(directory, 0, 4); // external attributes
        put(directory, offset, 4);
        directory += member.first + extra;
    }
    const uint64_t directoryOffset = out.size();
    out += directory;
    const uint64_t endOffset = out.size();
    put(out, 0x06064b50, 4); // zip64 end of central directory
    // The length of the rest of this record: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    put(out, 44, 8);
    put(out, 0x031E, 2);
    put(out, 45, 2);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, members.size(), 8);
    put(out, members.size(), 8);
    put(out, directory.size(), 8);
    put(out, directoryOffset, 8);
    put(out, 0x07064b50, 4); // its locator
    put(out, 0, 4);
    put(out, endOffset, 8);
    put(out, 1, 4);
    put(out, 0x06054b50, 4); // end of central directory, pointing to the zip64 records
    // Counts, size and offset all filled with ones send the reader to the zip64 record.
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, marker, 4);
    put(out, marker, 4);
    put(out, 0, 2);
    return out;
}

} // namespace VQ2Test
