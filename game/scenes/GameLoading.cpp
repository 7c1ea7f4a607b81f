#include "scenes/GameLoading.h"

#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"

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

bool sendSectionPictures(VQ2::ResourceManager& resources, VQ2::Renderer& renderer, const std::string& name,
                         uint64_t& budget)
{
    const std::shared_ptr<VQ2::ResourceSection> section = resources.findSection(name);
    if (!section || section->isOnDemand() || !section->isLoaded())
        return true;
    bool done = true;
    for (const auto& item : section->items()) {
        auto resource = std::dynamic_pointer_cast<VQ2::ResourceImage>(resources.findResource(item.first, name));
        if (!resource)
            continue;
        for (const auto& image : resource->getImages()) {
            if (!image.second)
                continue;
            for (const VQ2::Image::FramePtr& frame : image.second->frames) {
                if (frame && frame->imageData && !renderer.prepareTexture(*frame->imageData, budget))
                    done = false;
            }
        }
    }
    return done;
}
