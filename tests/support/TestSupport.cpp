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

LogCapture::LogCapture()
{
    m_Previous = VQ2::setLogCallback([this](const std::string& text) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(text);
    });
}

LogCapture::~LogCapture()
{
    VQ2::setLogCallback(m_Previous);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
}

bool LogCapture::contains(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& line : m_Lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace VQ2Test
