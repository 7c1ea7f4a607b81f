#pragma once
// The application that the targets of readers which need one share: its Lua state and the class
// registry with the engine's factories, made once per run, with a folder of its own (under
// $TMPDIR, removed at the end) as the user-data folder.

#include "app/Application.h"

#include <string>

namespace VQ2 {
class Renderer;
class ResourceManager;
} // namespace VQ2

namespace VQ2Fuzz {

class FuzzApplication : public VQ2::Application {
public:
    // Made on first use and set as the application.
    static FuzzApplication& get();

    // The managers that the manifest commands would make, given by a target.
    void installResourceManager(VQ2::ResourceManager* manager);
    void installRenderer(VQ2::Renderer* renderer);
    // The folder the run works in.
    const std::string& folder() const { return m_Folder; }

private:
    FuzzApplication();
    std::string m_Folder;
};

// Makes the folder the current one; ends the run when that fails.
void changeFolder(const std::string& folder);

// How many files a store has set aside (".old-…") in the folder.
int countSetAsideFiles(const std::string& folder);

} // namespace VQ2Fuzz
