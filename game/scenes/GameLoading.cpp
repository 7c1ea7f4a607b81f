#include "scenes/GameLoading.h"

#include "resources/ResourceManager.h"

bool loaderIdle(VQ2::ResourceManager& resources)
{
    if (resources.isLoadingDone())
        return true;
    if (resources.isRunning())
        return false;
    resources.waitForLoading();
    return true;
}

bool hasSection(VQ2::ResourceManager& resources, const std::string& section)
{
    return static_cast<bool>(resources.findSection(section));
}

bool sectionLoaded(VQ2::ResourceManager& resources, const std::string& section)
{
    if (!hasSection(resources, section))
        return false;
    if (!resources.startLoading(section, true))
        return true;
    if (resources.isRunning())
        return false;
    resources.waitForLoading();
    return !resources.startLoading(section, true);
}
