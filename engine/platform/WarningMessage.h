#pragma once

#include <string>

namespace VQ2 {

// A warning box with an OK button, kept in front; returns 0 once closed. In non-interactive mode
// it writes "<caption>: <text>" to standard error and returns at once.
int showWarningMessage(const std::string& text, const std::string& caption);

} // namespace VQ2
