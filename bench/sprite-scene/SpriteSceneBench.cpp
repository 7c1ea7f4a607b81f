// Loads the sprites example's sheets as image resources on the recording renderer (no display
// needed: its image data are plain memory, as OpenGL's are until first drawn) and prints:
//   - the load time per resource (decode, padding, mask, frames), averaged over many loads;
//   - for 500 animated sprites (a quarter per sheet; a sheet of separate frames switches
//     textures between neighbours showing different frames, which splits batches) spread over those sheets, drawn by
//     the render task for 120 frames: texture memory of the distinct textures, draw calls and quads per frame, and the
//     engine's CPU time per frame (animation tick plus drawing into the batches).
// Sprites are added sheet by sheet, so one sheet's sprites lie next to each other in the tree.

#include "app/FrameTasks.h"
#include "core/PropertyStore.h"
#include "core/PropertyTree.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

struct Sheet {
    const char* name;
    const char* file;
    const char* mask;
    int frames;
    bool padding;
    bool separate;
};

const Sheet kSheets[] = {
    {"coin", "images/coin.png", "", 4, true, false},
    {"coin (no padding)", "images/coin.png", "", 4, false, false},
    {"gem (separate frames)", "images/gem.png", "", 3, true, true},
    {"star (mask)", "images/star.png", "images/star-mask.png", 1, false, false},
};

std::shared_ptr<ResourceImage> makeResource(Renderer& renderer, const Sheet& sheet)
{
    auto resource = std::make_shared<ResourceImage>(&renderer, sheet.file, sheet.mask, sheet.frames, sheet.padding);
    if (sheet.separate) {
        // Separate frames are a key of the data files only.
        PropertyStore store;
        store.parse(std::string("<R><Image id='i' file='") + sheet.file + "' columncount='" +
                    std::to_string(sheet.frames) + "' separateframes='true' padding='" +
                    (sheet.padding ? "true" : "false") + "'/></R>");
        resource = std::make_shared<ResourceImage>(&renderer);
        resource->readProperties(store.getNode("i").get());
    }
    return resource;
}

double elapsedMs(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    if (chdir(VQ2_EXAMPLE_DATA) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", VQ2_EXAMPLE_DATA);
        return 1;
    }
    RecordingRenderer renderer;
    if (renderer.createDevice() != 0) {
        std::fprintf(stderr, "no recording device\n");
        return 1;
    }

    std::printf("image load time per resource (mean of 200 loads):\n");
    std::vector<std::shared_ptr<Image>> images;
    for (const Sheet& sheet : kSheets) {
        const int loads = 200;
        std::shared_ptr<Image> image;
        double total = 0.0;
        for (int i = 0; i < loads; ++i) {
            // A manager of its own each time, so no decoded file is shared between loads.
            ResourceManager manager;
            std::shared_ptr<ResourceImage> resource = makeResource(renderer, sheet);
            const Clock::time_point start = Clock::now();
            resource->load(&manager);
            total += elapsedMs(start);
            image = resource->getImage();
        }
        const double ms = total / loads;
        if (!image) {
            std::fprintf(stderr, "%s did not load\n", sheet.name);
            return 1;
        }
        std::printf("  %-24s %7.3f ms  (%d frames)\n", sheet.name, ms, image->getFrameCount());
        images.push_back(image);
    }

    const int kSprites = 500, kFrames = 120;
    SmartPtr<GameTree> tree(new GameTree());
    auto anim = std::make_shared<AnimTree>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 736.0f);
    for (int i = 0; i < kSprites; ++i) {
        const std::shared_ptr<Image>& image = images[size_t(i * int(images.size()) / kSprites)];
        auto* sprite = new Sprite(place(random), place(random) * 0.75f, image);
        GameNode::addChild(sprite, tree.get());
        if (image->getFrameCount() > 1) {
            sprite->startFrameAnimation(40 + i % 60, i % 2);
            anim->add(sprite->getFrameAnimation());
        }
    }
    std::set<const ImageData*> textures;
    long long textureBytes = 0;
    for (const std::shared_ptr<Image>& image : images)
        for (const auto& frame : image->frames)
            if (frame && frame->imageData && textures.insert(frame->imageData.get()).second)
                textureBytes += 4LL * frame->imageData->getTextureWidth() * frame->imageData->getTextureHeight();

    TaskRender render(tree, &renderer);
    renderer.clearRecords();
    size_t quads = 0;
    const Clock::time_point start = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        anim->frameStep(16);
        render.run(16);
    }
    const double ms = elapsedMs(start) / kFrames;
    for (const auto& draw : renderer.draws)
        quads += draw.vertices.size() / 4;
    std::printf("%d sprites from %zu sheets, %d frames:\n", kSprites, images.size(), kFrames);
    std::printf("  textures              %zu, %.1f KiB of texture memory\n", textures.size(), textureBytes / 1024.0);
    std::printf("  draw calls per frame  %.1f\n", double(renderer.draws.size()) / kFrames);
    std::printf("  quads per frame       %.1f\n", double(quads) / kFrames);
    std::printf("  engine CPU per frame  %.3f ms (tick and batching, no driver)\n", ms);
    tree.reset();
    return 0;
}
