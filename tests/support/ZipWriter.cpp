#include "support/ZipWriter.h"

#include <zip.h>
#include <zlib.h>

namespace VQ2Test {

bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              bool stored)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& member : members) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip(zip, member.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, member.second.data(), static_cast<unsigned>(member.second.size())) ==
                       ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace VQ2Test
