#pragma once

#include "core/Log.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace VQ2Test {

// A fresh, empty temporary folder for one test; removed with its content when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_Path; }
    // Writes a file below the folder (making its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const;
    // Makes a folder below the folder and returns its full path.
    std::string mkdir(const std::string& relative) const;

private:
    std::string m_Path;
};

// The whole content of a file; empty when it cannot be read.
std::string readFileText(const std::string& path);

// Makes a named pipe at the path (its folder must exist) that nobody writes to, runs the reader
// on a thread and tells whether it came back by itself within a few seconds. A reader that waits
// on the pipe is then let go, by writers that come and go, so the test ends either way.
bool returnsBesideAnIdlePipe(const std::string& path, const std::function<void()>& reader);

// Restores the process's current directory when it goes.
class CurrentDirGuard {
public:
    CurrentDirGuard();
    ~CurrentDirGuard();

private:
    std::string m_Saved;
};

// Captures the log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether a line holds the text.
    bool contains(const std::string& text) const;

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
    VQ2::LogCallback m_Previous;
};

} // namespace VQ2Test
