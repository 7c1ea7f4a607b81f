#pragma once

namespace VQ2 {

// Index of the dialogs, scenes, blueprints and setups of the data files.
class DataManager {
public:
    virtual ~DataManager() = default;
};

} // namespace VQ2
