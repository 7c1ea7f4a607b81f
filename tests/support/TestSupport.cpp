#include "support/TestSupport.h"

#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace VQ2Test {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "vq2test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(m_Path, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const
{
    fs::path full = fs::path(m_Path) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string TempDir::mkdir(const std::string& relative) const
{
    fs::path full = fs::path(m_Path) / relative;
    fs::create_directories(full);
    return full.string();
}

std::string readFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CurrentDirGuard::CurrentDirGuard() : m_Saved(VQ2::Platform::currentDirectory()) {}

CurrentDirGuard::~CurrentDirGuard()
{
    VQ2::Platform::setCurrentDirectory(m_Saved);
}

} // namespace VQ2Test
