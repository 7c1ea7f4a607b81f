// Loads a 1 MB property file with the property store and with the XML library's own file load, in
// turn, and prints the best times of both and their ratio, timed in the thread's CPU time; then
// the same for the game's own data files (locations.xml, resources.xml, dialogs.xml of the data
// folder the build writes), read as the data manager reads them, keeping their white space, by
// both sides (target: the store within 1.0x of the library's parse). Each side runs in child processes of its own, so
// that neither works on the heap the other left behind: once loading the file on a fresh heap, as the game does at its
// start, and once loading it again and again in one process. Then the heap that a store holds for
// the game's biggest property files, beside the library's document of the same file. Then member
// lookup in a zip of 10,000 members.
#include "ThreadClock.h"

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
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kRounds = 25;
const int kRepeats = 10;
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

// Runs the work in a child process and gives the number it measured; a negative one when the
// child failed.
double inChild(const std::function<double()>& work)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const double figure = work();
        const bool written = write(ends[1], &figure, sizeof figure) == sizeof figure;
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    double figure = -1;
    if (child < 0 || read(ends[0], &figure, sizeof figure) != sizeof figure)
        figure = -1;
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return figure;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Milliseconds of CPU time that the load took; with condense false white space is kept, as the
// data manager reads its files.
double libraryLoadMs(const char* name, bool condense = true)
{
    TiXmlBase::SetCondenseWhiteSpace(condense);
    TiXmlDocument document;
    const double start = VQ2Bench::threadCpuNs();
    if (!document.LoadFile(name, TIXML_ENCODING_UTF8))
        std::abort();
    return (VQ2Bench::threadCpuNs() - start) / 1e6;
}

double storeLoadMs(const char* name, bool condense = true)
{
    VQ2::PropertyStore store;
    store.setCondenseWhiteSpace(condense);
    const double start = VQ2Bench::threadCpuNs();
    if (!store.loadFile(name, 0))
        std::abort();
    return (VQ2Bench::threadCpuNs() - start) / 1e6;
}

// The game's own files, each loaded on a fresh heap by both sides in turn: the best, the median
// and the worst round of each, and the ratio of the best and of the medians.
void reportGameFileLoads(const std::string& folder, const std::vector<std::string>& names)
{
    std::printf("the game's data files, load on a fresh heap keeping white space, %d rounds, thread CPU time "
                "(target: store within 1.0x of the library's parse)\n",
                kRounds);
    for (const std::string& name : names) {
        const std::string path = folder + name;
        if (access(path.c_str(), R_OK) != 0) {
            std::printf("  %-16s not found in %s\n", name.c_str(), folder.c_str());
            continue;
        }
        std::vector<double> store, library;
        for (int round = 0; round < kRounds; ++round) {
            library.push_back(inChild([&] { return libraryLoadMs(path.c_str(), false); }));
            store.push_back(inChild([&] { return storeLoadMs(path.c_str(), false); }));
        }
        std::sort(store.begin(), store.end());
        std::sort(library.begin(), library.end());
        std::printf("  %-16s store %6.2f / %6.2f / %6.2f ms, library %6.2f / %6.2f / %6.2f ms (best / median / "
                    "worst), ratio of best %.2f, of medians %.2f\n",
                    name.c_str(), store.front(), median(store), store.back(), library.front(), median(library),
                    library.back(), store.front() / library.front(), median(store) / median(library));
    }
}

// The best of repeated loads in one process.
double bestOfRepeats(double (*load)(const char*, bool), const char* name)
{
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i)
        best = std::min(best, load(name, true));
    return best;
}

// The heap bytes that the loaded file holds; the data files are read as the data manager reads
// them, keeping their white space.
double libraryHeap(const std::string& name)
{
    const size_t before = heapInUse();
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    if (!document.LoadFile(name.c_str(), TIXML_ENCODING_UTF8))
        return -1;
    return double(heapInUse() - before);
}

double storeHeap(const std::string& name)
{
    const size_t before = heapInUse();
    VQ2::PropertyStore store;
    store.setCondenseWhiteSpace(false);
    if (!store.loadFile(name, 0))
        return -1;
    return double(heapInUse() - before);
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

void reportHeaps(const std::string& folder, const std::vector<std::string>& names)
{
    std::printf("heap held after loading (store / library document):\n");
    for (const std::string& name : names) {
        const std::string path = folder + name;
        const double store = inChild([&] { return storeHeap(path); });
        const double library = inChild([&] { return libraryHeap(path); });
        if (store < 0 || library < 0) {
            std::printf("  %-44s not found\n", path.c_str());
            continue;
        }
        std::printf("  %-44s %8.0f KB / %8.0f KB  %.2fx\n", path.c_str(), store / 1024, library / 1024,
                    store / library);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string gameData = argc > 1 ? argv[1] : FARWANDER_DATA_DIR;
    char folder[] = "/tmp/vq2bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        std::perror("temporary folder");
        return 1;
    }

    size_t fileSize = 0;
    {
        const std::string xml = makePropertyFile(1 << 20);
        fileSize = xml.size();
        std::ofstream("big.xml", std::ios::binary) << xml;
    }

    // Load time only: what each side built is freed after the clock stops.
    double store = 1e300, library = 1e300, storeAgain = 1e300, libraryAgain = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        library = std::min(library, inChild([] { return libraryLoadMs("big.xml"); }));
        store = std::min(store, inChild([] { return storeLoadMs("big.xml"); }));
        if (round % 5 == 0) {
            libraryAgain = std::min(libraryAgain, inChild([] { return bestOfRepeats(libraryLoadMs, "big.xml"); }));
            storeAgain = std::min(storeAgain, inChild([] { return bestOfRepeats(storeLoadMs, "big.xml"); }));
        }
    }
    std::printf("synthetic property file of %zu bytes, best load in thread CPU time (target: store within 1.0x of "
                "the library's parse)\n",
                fileSize);
    std::printf("  on a fresh heap:         store %6.2f ms, library parse %6.2f ms, ratio %.2f\n", store, library,
                store / library);
    std::printf("  loaded again and again:  store %6.2f ms, library parse %6.2f ms, ratio %.2f\n", storeAgain,
                libraryAgain, storeAgain / libraryAgain);

    reportGameFileLoads(gameData + "/properties/", {"locations.xml", "resources.xml", "dialogs.xml"});

    reportHeaps("", {"big.xml"});
    reportHeaps(gameData + "/properties/",
                {"locations.xml", "resources.xml", "dialogs.xml", "scenes.xml", "blueprints.xml"});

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
