/*
 * Gives tests scratch folders, whole-file reads, a log capture and a check that a reader does not
 * hang on a silent pipe. The folder, the current directory and the log callback are each taken in
 * a constructor and given back in the destructor, so a test that ends early undoes its changes
 * too.
 */
#include "support/TestSupport.h"

#include "platform/Platform.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VQ2Test {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "vq2test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the path may be kept only after
    // this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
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

bool returnsBesideAnIdlePipe(const std::string& path, const std::function<void()>& reader)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed: " + path);
    std::atomic<bool> done{false};
    std::thread thread([&] {
        reader();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the loop below lets the reader go; read later, it would be true for a stuck
    // reader too.
    const bool returned = done;
    // A writer that opens and closes the pipe ends each wait of the reader with an empty read.
    while (!done) {
        // O_NONBLOCK makes the open fail at once while no reader holds the pipe, instead of
        // blocking here; the loop then tries again.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread.join();
    return returned;
}

CurrentDirGuard::CurrentDirGuard() : m_Saved(VQ2::Platform::currentDirectory()) {}

CurrentDirGuard::~CurrentDirGuard()
{
    VQ2::Platform::setCurrentDirectory(m_Saved);
}

LogCapture::LogCapture()
{
    // The callback holds this object's address and may run on another thread, hence the lock.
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
