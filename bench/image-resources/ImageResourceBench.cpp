// Loads image resources through the resource manager's loader thread, without a display (the
// recording renderer's image data are plain memory, as OpenGL's are until first drawn), and
// prints: the decodes of one 1024 x 1024 sheet shared by 16 resources (must be 1), and the load
// time per resource for shared sheets, for resources with a file each, and for padded frames.
#include "ImageFixtures.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VQ2;

namespace {

// The parts cut in main rely on this size: four parts of 256 fill one side exactly, and x / 4
// reaches 1023 / 4 = 255, the largest value a colour byte of the sheet can hold.
const int kSide = 1024;
// Also the number of cells in the 4 x 4 grid of parts. A seventeenth resource would get y = 16 / 4
// * 256 = 1024, which is past the sheet's last row.
const int kResources = 16;

std::vector<uint32_t> makeSheet()
{
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // In each 256 x 256 part the top left 200 x 200 pixels are opaque and the rest takes
            // its alpha from the column, so a part holds opaque, half transparent and empty
            // pixels. At x = 10, y = 220 the alpha is 10; at x = 0, y = 220 it is 0.
            const uint32_t alpha = (x % 256 < 200 && y % 256 < 200) ? 255u : uint32_t(x % 256);
            pixels[size_t(y) * kSide + size_t(x)] = alpha << 24 | uint32_t(x / 4) << 16 | uint32_t(y / 4) << 8 | 0x40u;
        }
    return pixels;
}

// Ends the program if the file can't be opened or is written short, so no load is timed on a
// missing or cut-off file. Names are relative and land in the temporary folder that main has made
// current.
void writeFile(const std::string& name, const std::string& bytes)
{
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// The figures of one section load. The time is the wall time of the whole section divided by its
// resources, not a time measured for each of them.
struct Result {
    int decodes;
    double msPerResource;
    int failed;
};

// A section of the resources, queued and waited for; the figures of that load.
Result loadSection(Renderer& renderer, const std::vector<std::shared_ptr<ResourceImage>>& resources)
{
    // A manager for each call keeps the two measurements apart, as both use the section name
    // "bench" and the resource names r0, r1 and so on.
    ResourceManager manager;
    auto section = std::make_shared<ResourceSection>();
    section->setName("bench");
    for (size_t i = 0; i < resources.size(); ++i)
        section->addResource("r" + std::to_string(i), resources[i]);
    manager.addSection(section);
    // The count belongs to the class and runs on through the program, so one load's decodes are
    // the difference between two readings. This one must come before the loading starts.
    const int before = ResourceImage::decodeCount();
    // Started after the section is built and added, so that setup stays out of the time.
    const auto start = std::chrono::steady_clock::now();
    // The name must be the one given to the section above.
    manager.startLoading("bench", true);
    // The errors and the decode count below are final only once this returns, because the loading
    // runs on another thread.
    manager.waitForLoading();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    int failed = 0;
    for (const auto& resource : resources)
        failed += resource->getError() != ResourceObject::kErrorNone;
    (void)renderer;
    // The list must not be empty, since its size is the divisor.
    return Result{ResourceImage::decodeCount() - before, ms / double(resources.size()), failed};
}

} // namespace

// The exit code is 0 only if the shared sheet was decoded once and no resource failed; slow times
// don't change it.
int main()
{
    // A writable array, because mkdtemp puts the real name in place of the six X characters.
    char folder[] = "/tmp/vq2-bench-images-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // Encoded once and written under every name, so the shared and the separate loads decode the
    // same bytes.
    const std::string sheet = ImageFixtures::writeRgbaPng(kSide, kSide, makeSheet());
    writeFile("sheet.png", sheet);
    for (int i = 0; i < kResources; ++i)
        writeFile("own" + std::to_string(i) + ".png", sheet);

    RecordingRenderer renderer;
    renderer.alwaysPad = true;

    // 16 resources cut from one sheet: 256 x 256 parts of it, 2 x 2 frames each, padded.
    // 256 x 256 parts, 2 x 2 frames each, padded.
    std::vector<std::shared_ptr<ResourceImage>> shared;
    // Resource 6, for example, gets x = 6 % 4 * 256 = 512 and y = 6 / 4 * 256 = 256.
    for (int i = 0; i < kResources; ++i) {
        PropertyNode node("part", "Image");
        const std::pair<const char*, std::string> keys[] = {{"file", "sheet.png"},
                                                            {"x", std::to_string(i % 4 * 256)},
                                                            {"y", std::to_string(i / 4 * 256)},
                                                            {"width", "256"},
                                                            {"height", "256"},
                                                            {"columncount", "2"},
                                                            {"framecount", "4"},
                                                            {"padding", "true"}};
        for (const auto& key : keys)
            node.addValue(new PropertyValue(key.first, key.second));
        auto resource = std::make_shared<ResourceImage>(&renderer);
        resource->readProperties(&node);
        shared.push_back(resource);
    }
    const Result sharedResult = loadSection(renderer, shared);

    std::vector<std::shared_ptr<ResourceImage>> own;
    for (int i = 0; i < kResources; ++i)
        own.push_back(std::make_shared<ResourceImage>(&renderer, "own" + std::to_string(i) + ".png", "", 1, 0));
    const Result ownResult = loadSection(renderer, own);

    std::printf("image resources: %d resources of one %dx%d sheet\n", kResources, kSide, kSide);
    std::printf("  decodes of the shared sheet:        %d (must be 1)\n", sharedResult.decodes);
    std::printf("  load time per resource, shared:     %.2f ms (2 x 2 padded frames each)\n",
                sharedResult.msPerResource);
    // The decode count of the separate files is only printed; the exit code does not depend on it.
    std::printf("  load time per resource, own file:   %.2f ms (decode included, %d decodes)\n",
                ownResult.msPerResource, ownResult.decodes);
    std::printf("  failed loads:                       %d\n", sharedResult.failed + ownResult.failed);
    std::string command = std::string("rm -rf ") + folder;
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder);
    return sharedResult.decodes == 1 && sharedResult.failed + ownResult.failed == 0 ? 0 : 1;
}
