#pragma once

// Output of the data-making tools that is written beside its target and renamed over it once
// whole, so that a run that fails leaves no half file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ToolFiles {

// A new file of the tool's own at the path: one left there by a run that died is removed first,
// and whatever stands at the name after that (a link planted there) makes the open fail rather
// than be written through. Null when it cannot be made. Not inlined: a caller that sets a jump
// point (libpng's error handling) would otherwise hold this function's locals across it.
[[gnu::noinline]] inline std::FILE* openTemporary(const std::string& path)
{
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file)
        ::close(fd);
    return file;
}

// Writes the bytes to the path followed by the suffix and renames that over the path; false,
// with nothing left behind, when either fails.
inline bool replaceWhole(const std::string& path, const std::string& suffix, const void* data, size_t size)
{
    const std::string temporary = path + suffix;
    std::FILE* out = openTemporary(temporary);
    bool ok = out && std::fwrite(data, 1, size, out) == size;
    if (out && std::fclose(out) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace ToolFiles
