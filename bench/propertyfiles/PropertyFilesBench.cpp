// Loads a 1 MB property file with the property store and with the XML library's own file load,
// and prints the median times and their ratio (target: at most 1.5). Then looks members up in a
// zip of 10,000 members and prints the time per lookup and per whole read.
#include "core/PropertyStore.h"
#include "resources/FileArchive.h"
#include "support/ZipWriter.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRounds = 15;
const int kMembers = 10000;

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Data-file-like content: scenes of sprites with attributes, typed values and lists.
std::string makePropertyFile(size_t targetSize)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<root>\n";
    int scene = 0;
    while (xml.size() < targetSize) {
        xml += "  <Scene id=\"scene" + std::to_string(scene) + "\" music=\"music/theme.ogg\" fade=\"0.5\">\n";
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::to_string(i);
            xml += "    <Sprite id=\"item" + n + "\" x=\"" + std::to_string(i * 37 % 1024) + "\" y=\"" +
                   std::to_string(i * 91 % 768) + "\" image=\"images/items/item" + n + ".png\" setup=\"findable\">\n";
            xml += "      <Integer id=\"layer\">" + n + "</Integer>\n";
            xml += "      <Float id=\"scale\">1.25</Float>\n";
            xml += "      <String id=\"tooltip\">A found object of the hidden kind</String>\n";
            xml +=
                "      <Vector id=\"frames\"><Integer>1</Integer><Integer>2</Integer><Integer>3</Integer></Vector>\n";
            xml += "    </Sprite>\n";
        }
        xml += "  </Scene>\n";
        ++scene;
    }
    xml += "</root>\n";
    return xml;
}

} // namespace

int main()
{
    char folder[] = "/tmp/vq2bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        std::perror("temporary folder");
        return 1;
    }

    const std::string xml = makePropertyFile(1 << 20);
    std::ofstream("big.xml", std::ios::binary) << xml;

    // Load time only: what each side built is freed after the clock stops.
    std::vector<double> store, library;
    for (int round = 0; round < kRounds; ++round) {
        auto document = std::make_unique<TiXmlDocument>();
        library.push_back(millisecondsOf([&] {
            if (!document->LoadFile("big.xml", TIXML_ENCODING_UTF8))
                std::abort();
        }));
        document.reset();
        auto properties = std::make_unique<VQ2::PropertyStore>();
        store.push_back(millisecondsOf([&] {
            if (!properties->loadFile("big.xml", 0))
                std::abort();
        }));
    }
    const double storeMs = median(store), libraryMs = median(library);
    std::printf("property file of %zu bytes: store %.2f ms, library parse %.2f ms, ratio %.2f (target <= 1.5)\n",
                xml.size(), storeMs, libraryMs, storeMs / libraryMs);

    std::vector<std::pair<std::string, std::string>> members;
    members.reserve(kMembers);
    for (int i = 0; i < kMembers; ++i)
        members.emplace_back("Data/Images/Folder" + std::to_string(i % 100) + "/Item" + std::to_string(i) + ".png",
                             "member " + std::to_string(i));
    if (!VQ2Test::writeZip("big.zip", members)) {
        std::fprintf(stderr, "cannot write the zip\n");
        return 1;
    }
    VQ2::FileArchive archive("big.zip", VQ2::FileArchive::kModeZip);
    // Names spread over the directory, in another letter case than stored.
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        const int k = (i * 7919) % kMembers;
        names.push_back("data/images/folder" + std::to_string(k % 100) + "/ITEM" + std::to_string(k) + ".PNG");
    }
    archive.locateFile(names[0]); // opens the zip and reads its directory
    std::vector<double> lookup, read;
    for (int round = 0; round < 5; ++round) {
        lookup.push_back(millisecondsOf([&] {
                             for (const std::string& name : names)
                                 if (!archive.locateFile(name))
                                     std::abort();
                         }) /
                         double(names.size()));
        read.push_back(millisecondsOf([&] {
                           VQ2::MemoryBuffer buffer;
                           for (const std::string& name : names)
                               if (!VQ2::FileArchive::readFile(name, buffer, VQ2::FileArchive::kModeZip, &archive))
                                   std::abort();
                       }) /
                       double(names.size()));
    }
    std::printf("zip of %d members: lookup %.3f ms, lookup and read %.3f ms (median per member)\n", kMembers,
                median(lookup), median(read));

    std::remove("big.xml");
    std::remove("big.zip");
    chdir("/");
    rmdir(folder);
    return 0;
}
