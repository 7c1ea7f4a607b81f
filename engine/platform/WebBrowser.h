#pragma once
// Opens a web address in the desktop's browser.

#include <functional>
#include <string>

namespace VQ2 {
namespace Platform {

// Only http and https addresses whose characters are all printable (no space, no control
// character) are opened; everything else (file:, a command line, ...) is refused.
bool isOpenableWebAddress(const std::string& url);

// Starts xdg-open with the address as its one argument, directly and without a shell, and does
// not wait for it. False when the address is refused or the program could not be started.
bool openWebAddress(const std::string& url);

// Tests put an opener of their own in place of xdg-open; an empty function restores it. The
// opener is given only addresses that passed the check.
void setWebAddressOpener(std::function<bool(const std::string&)> opener);

} // namespace Platform
} // namespace VQ2
