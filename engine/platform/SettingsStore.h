#pragma once
// A small settings store in text files, standing in for a system registry. A key path such as
// "Software\Maker\Games\Id" names one file: below the first folder of $XDG_CONFIG_DIRS
// (default /etc/xdg) for the machine-wide values, below $XDG_CONFIG_HOME (default ~/.config)
// for the user's. Values are texts, kept in the order they were written.

#include <string>
#include <utility>
#include <vector>

namespace VQ2 {
namespace Platform {

using SettingsValues = std::vector<std::pair<std::string, std::string>>;

enum class SettingsScope { Machine, User };

// The file that holds a key path's values in a scope; empty when the scope has no folder.
std::string settingsFilePath(SettingsScope scope, const std::string& keyPath);

// The values of a key path; empty when the file is missing or unreadable.
SettingsValues readSettings(SettingsScope scope, const std::string& keyPath);

// The file's text and its values: one "name=value" line each, with "\\", "\n", "\r" and "\=" escaped;
// lines starting with "#" and lines without "=" or without a name are skipped.
// Lines end in "\n" or "\r\n".
SettingsValues parseSettings(const std::string& text);
std::string formatSettings(const SettingsValues& values);

// Replaces the user's values of a key path. The file is written beside the old one and renamed
// over it, so a crash never leaves half a file. 0 on success, else an errno value.
int writeSettings(const std::string& keyPath, const SettingsValues& values);

} // namespace Platform
} // namespace VQ2
