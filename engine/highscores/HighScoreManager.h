#pragma once

namespace VQ2 {

// Local high-score tables and online requests.
class HighScoreManager {
public:
    virtual ~HighScoreManager() = default;
};

} // namespace VQ2
