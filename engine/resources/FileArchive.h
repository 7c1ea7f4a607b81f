#pragma once

namespace VQ2 {

// The data archive: plain files, a zip archive, enciphered files.
class FileArchive {
public:
    virtual ~FileArchive() = default;
};

} // namespace VQ2
