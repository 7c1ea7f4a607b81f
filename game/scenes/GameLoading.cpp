/*
 * Answers, without blocking while the loader thread runs, whether sections are loaded, and spreads
 * the upload of their pictures over several frames. A caller asks sectionLoaded until it is true,
 * then calls sendSectionPictures with a fresh budget per frame until that is true as well. The
 * budget is passed by reference through every helper, so all pictures of one call draw on the same
 * amount. Dialog pictures take the same path once makeDialogPicturesSection has gathered them into
 * a section of their own.
 */
#include "scenes/GameLoading.h"

#include "app/DataManager.h"
#include "core/PropertyNode.h"
#include "core/PropertyVector.h"

#include "render/BitmapFont.h"
#include "render/FontLayer.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "render/particles/ParticleDevice.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/particles/ParticleLibrary.h"
#include "resources/particles/ParticleManager.h"
#include "resources/particles/ResourceParticle.h"

#include <algorithm>
#include <vector>

namespace {

// Sends the image's frames while the budget lasts; true once all are on the device.
bool sendImage(VQ2::Renderer& renderer, const VQ2::Image* image, uint64_t& budget)
{
    // A missing image counts as sent; otherwise the caller would wait for it forever.
    if (!image)
        return true;
    // One refused frame makes the result false, but the loop still offers the remaining frames.
    bool done = true;
    for (const VQ2::Image::FramePtr& frame : image->frames) {
        if (frame && frame->imageData && !renderer.prepareTexture(*frame->imageData, budget))
            done = false;
    }
    return done;
}

// The pictures a resource draws with: an image resource's images and a font's own picture and its
// layers' pages. A particle effect's shapes are packed into its device's shared atlases: the
// device is noted once, for its atlases to be sent after the section's other pictures.
bool sendResourcePictures(VQ2::Renderer& renderer, VQ2::ResourceObject& resource, uint64_t& budget,
                          std::vector<VQ2::ParticleDevice*>& particleDevices)
{
    // In the lines below the send stands before "&& done" on purpose: the other way round, one
    // unfinished picture would short-circuit the rest.
    bool done = true;
    if (auto* images = dynamic_cast<VQ2::ResourceImage*>(&resource)) {
        for (const auto& image : images->getImages())
            done = sendImage(renderer, image.second.get(), budget) && done;
    } else if (auto* fontResource = dynamic_cast<VQ2::ResourceFont*>(&resource)) {
        if (const std::shared_ptr<VQ2::BitmapFont>& font = fontResource->getFont()) {
            done = sendImage(renderer, font->getImage().get(), budget) && done;
            for (int i = 0; i < font->getLayerCount(); ++i) {
                if (const std::shared_ptr<VQ2::FontLayer>& layer = font->getLayer(i))
                    done = sendImage(renderer, layer->image.get(), budget) && done;
            }
        }
    } else if (auto* particles = dynamic_cast<VQ2::ResourceParticle*>(&resource)) {
        const std::shared_ptr<VQ2::ParticleLibrary>& library = particles->getLibrary();
        // A library, manager or device that is absent leaves nothing to note, and done stays true.
        VQ2::ParticleManager* manager = library ? library->getManager() : nullptr;
        VQ2::ParticleDevice* device = manager ? manager->getDevice().get() : nullptr;
        // Several effects can share one device, so a linear search keeps it from being listed
        // twice.
        if (device && std::find(particleDevices.begin(), particleDevices.end(), device) == particleDevices.end())
            particleDevices.push_back(device);
    }
    return done;
}

// The resources of the images a node of a blueprint and the nodes within it name with a section,
// filed by section and name; no deeper than the data manager lets blueprints nest.
void addNamedPictures(VQ2::ResourceManager& resources, const VQ2::AbstractProperty& entry,
                      VQ2::ResourceSection& pictures, int depth = 0)
{
    // Vector elements and child nodes each add one level, the blueprint itself being level 0. The
    // limit also stops runaway recursion.
    if (depth > VQ2::DataManager::kMaxBlueprintNesting)
        return;
    if (entry.isVector()) {
        for (const VQ2::PropertyPtr& element : static_cast<const VQ2::PropertyVector&>(entry).elements())
            if (element)
                addNamedPictures(resources, *element, pictures, depth + 1);
        return;
    }
    if (!entry.isNode())
        return;
    const auto& node = static_cast<const VQ2::PropertyNode&>(entry);
    const std::string section = node.getString("section");
    for (const char* key : {"image", "background"}) {
        const std::string name = node.getString(key);
        // Both names are needed: a node that gives an image without a section is passed over,
        // though its children are still visited.
        const std::shared_ptr<VQ2::ResourceSection> holder =
            name.empty() || section.empty() ? nullptr : resources.findSection(section);
        // The section is part of the key, so "a/card" and "b/card" stay two entries although both
        // resources are called "card".
        if (std::shared_ptr<VQ2::ResourceObject> resource = holder ? holder->getResource(name) : nullptr)
            pictures.addResource(section + "/" + name, resource);
    }
    for (const VQ2::PropertyPtr& child : node.children())
        if (child)
            addNamedPictures(resources, *child, pictures, depth + 1);
}

} // namespace

std::string dialogPicturesSection(const std::string& dialog)
{
    return dialog + "_pictures";
}

std::shared_ptr<VQ2::ResourceSection> makeDialogPicturesSection(VQ2::ResourceManager& resources,
                                                                const VQ2::DataManager& data, const std::string& dialog)
{
    const std::string name = dialogPicturesSection(dialog);
    // The section is found by its derived name on later calls, so the blueprint is walked once and
    // no duplicate is added.
    if (std::shared_ptr<VQ2::ResourceSection> made = resources.findSection(name))
        return made;
    const std::shared_ptr<VQ2::PropertyNode> blueprint = data.getDialogs().getNode(dialog);
    if (!blueprint)
        return nullptr;
    auto pictures = std::make_shared<VQ2::ResourceSection>();
    pictures->setName(name);
    addNamedPictures(resources, *blueprint, *pictures);
    // Added only after it is filled, so the manager receives a complete section.
    resources.addSection(pictures);
    return pictures;
}

bool loaderIdle(VQ2::ResourceManager& resources)
{
    if (resources.isLoadingDone())
        return true;
    // While the thread works the answer is just "not yet", and the caller asks again later. With
    // no thread nobody else would empty the queue, so it is worked off here.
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
    // Checked first so that an unknown name is never queued.
    if (!hasSection(resources, section))
        return false;
    // A false result from startLoading is taken to mean that nothing had to be queued, which is
    // the loaded case.
    if (!resources.startLoading(section, true))
        return true;
    if (resources.isRunning())
        return false;
    resources.waitForLoading();
    // Asked again after the wait, so the answer reflects what the load achieved and not merely
    // that it ended.
    return !resources.startLoading(section, true);
}

bool sendSectionPictures(VQ2::ResourceManager& resources, VQ2::Renderer& renderer, const std::string& name,
                         uint64_t& budget)
{
    const std::shared_ptr<VQ2::ResourceSection> section = resources.findSection(name);
    // An on-demand section is skipped too. True here means there is nothing to wait for, not that
    // the pictures are on the device.
    if (!section || section->isOnDemand() || !section->isLoaded())
        return true;
    bool done = true;
    // Lives for one call, so an effect device shared by two sections is visited once for each of
    // them.
    std::vector<VQ2::ParticleDevice*> particleDevices;
    for (const auto& item : section->items()) {
        // The items supply only the names; the resource itself is looked up through the manager,
        // and a name that yields nothing is skipped.
        const std::shared_ptr<VQ2::ResourceObject> resource = resources.findResource(item.first, name);
        if (resource)
            done = sendResourcePictures(renderer, *resource, budget, particleDevices) && done;
    }
    // The atlases come last and get whatever budget the section's own pictures have left.
    for (VQ2::ParticleDevice* device : particleDevices) {
        for (const std::shared_ptr<VQ2::Image>& atlas : device->getAtlases())
            done = sendImage(renderer, atlas.get(), budget) && done;
    }
    return done;
}
