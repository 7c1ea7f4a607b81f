/*
 * Walks the resource file of a data folder from its Vector elements through their Sections to the
 * single entries, and sends each entry, by the name of its element, to a check that loads the
 * named file with the engine's own classes. Each check adds its complaints to one shared list, so
 * a bad file does not keep the later ones from being looked at. Only a resource file that cannot
 * be read ends the run early. The splash picture is looked at last, under its fixed name, and the
 * list is then returned in the order in which the faults were found.
 */
#include "MediaCheck.h"

#include "core/Files.h"
#include "render/Image.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroFile.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/FileArchive.h"
#include "resources/ImageLoader.h"
#include "resources/Mask.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceImage.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace FarwanderData {

namespace {

// TinyXML answers null for an absent attribute. Turned into an empty text here, a missing
// attribute and an empty one look the same to the callers.
std::string attr(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// Tries to open the file for reading, so a file that is there but cannot be opened counts as
// missing too.
bool exists(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return static_cast<bool>(file);
}

// One object serves one run: the fault list is not emptied at the start of run(), so a second call
// would answer the first faults again.
class MediaChecker {
public:
    // The engine reads its files relative to the current folder, as the game runs in its data
    // folder: the folder is named that way.
    explicit MediaChecker(const std::string& folder)
        : m_Folder(std::filesystem::relative(std::filesystem::absolute(folder)).generic_string())
    {
        // File names are joined on as folder, slash, name. An empty folder would turn them into
        // paths from the root of the file system.
        if (m_Folder.empty())
            m_Folder = ".";
    }

    std::vector<std::string> run()
    {
        TiXmlDocument document;
        const std::string resources = m_Folder + "/properties/resources.xml";
        // Without this document there are no entries to walk, so this fault is answered alone and
        // the splash picture is not looked at either.
        if (!document.LoadFile(resources) || !document.RootElement())
            return {"the file properties/resources.xml is missing or does not parse"};
        // Only entries inside a Section inside a Vector are visited; an element placed anywhere
        // else in the document is passed over.
        for (const TiXmlElement* vector = document.RootElement()->FirstChildElement("Vector"); vector;
             vector = vector->NextSiblingElement("Vector"))
            for (const TiXmlElement* section = vector->FirstChildElement("Section"); section;
                 section = section->NextSiblingElement("Section"))
                for (const TiXmlElement* entry = section->FirstChildElement(); entry;
                     entry = entry->NextSiblingElement())
                    checkEntry(attr(section, "name"), entry);
        // A png is decoded as an image of one frame, while a jpg only has to exist. Where both are
        // there, the png is the one checked.
        if (!exists(m_Folder + "/splash/splash1.png") && !exists(m_Folder + "/splash/splash1.jpg"))
            fault("the splash scene finds no picture splash/splash1");
        else if (exists(m_Folder + "/splash/splash1.png"))
            checkImage("splash", "splash1", "splash/splash1.png", 1);
        return m_Faults;
    }

private:
    void fault(const std::string& text) { m_Faults.push_back(text); }

    void checkEntry(const std::string& section, const TiXmlElement* entry)
    {
        const std::string type = entry->ValueStr();
        const std::string id = attr(entry, "id");
        // A mask names its picture in another attribute than the other types do.
        const std::string file = attr(entry, type == "Mask" ? "alphamask" : "file");
        const std::string where = section + "/" + id;
        // Both early returns keep an entry to a single fault: the loaders below would only
        // complain again about the same absent file.
        if (file.empty()) {
            fault(where + ": the " + type + " names no file");
            return;
        }
        if (!exists(m_Folder + "/" + file)) {
            fault(where + ": the file " + file + " is missing");
            return;
        }
        // An entry of any other type has passed once its file exists; its content is not read.
        if (type == "Image") {
            int frames = 1;
            // The query leaves the variable as it was when the attribute is absent or not a
            // number, so such an image counts as one frame.
            entry->QueryIntAttribute("framecount", &frames);
            checkImage(section, id, file, frames);
        } else if (type == "Mask") {
            checkMask(where, file);
        } else if (type == "Font") {
            checkFont(where, file);
        } else if (type == "Particle") {
            checkParticles(where, file);
        }
    }

    std::shared_ptr<VQ2::ResourceImage> loadImage(const std::string& path, const std::string& mask, int frames,
                                                  int padding)
    {
        // The outcome is not judged here: the image is returned even after a failed load, and the
        // callers ask it for its error and its picture.
        auto image = std::make_shared<VQ2::ResourceImage>(&m_Renderer, path, mask, frames, padding);
        image->setArchiveMode(VQ2::FileArchive::kModeFile);
        image->load(nullptr);
        return image;
    }

    void checkImage(const std::string& section, const std::string& id, const std::string& file, int frames)
    {
        const std::string where = section + "/" + id;
        std::shared_ptr<VQ2::ResourceImage> image = loadImage(m_Folder + "/" + file, "", std::max(1, frames), 2);
        // The order of the tests matters. The first one makes sure there is a picture, which the
        // last one asks for its frames. The height test comes between them: a picture 100 high cut
        // into 3 frames leaves a rest of 1 and is a fault. If the size cannot be read, that test
        // is passed over and the frame count decides.
        if (image->getError() != VQ2::ResourceObject::kErrorNone || !image->getImage())
            fault(where + ": the picture " + file + " does not load (error " + std::to_string(image->getError()) + ")");
        else if (int w = 0, h = 0; VQ2::ImageLoader(m_Folder + "/" + file).getSize(w, h) && h % std::max(1, frames) != 0)
            fault(where + ": the picture " + file + " is " + std::to_string(h) + " high, which does not split into " +
                  std::to_string(frames) + " frames");
        else if (image->getImage()->getFrameCount() != std::max(1, frames))
            fault(where + ": the picture " + file + " holds " + std::to_string(image->getImage()->getFrameCount()) +
                  " frames, not " + std::to_string(frames));
    }

    void checkMask(const std::string& where, const std::string& file)
    {
        VQ2::Mask mask;
        mask.setFile(m_Folder + "/" + file);
        mask.setKind(VQ2::Mask::kAlphaMask);
        mask.setArchiveMode(VQ2::FileArchive::kModeFile);
        mask.load(nullptr);
        // The data is asked for besides the error, so a load that reports no error but leaves no
        // mask is a fault as well.
        if (mask.getError() != VQ2::ResourceObject::kErrorNone || !mask.getMaskData())
            fault(where + ": the hit mask " + file + " does not load (error " + std::to_string(mask.getError()) + ")");
    }

    void checkFont(const std::string& where, const std::string& file)
    {
        std::ifstream in(m_Folder + "/" + file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        const std::string folder = VQ2::getDirectoryPart(m_Folder + "/" + file);
        // Handed to the font reader as its way to get layer pictures. Names in a definition are
        // taken from the definition's own folder, and an empty name stays empty, since joining it
        // would name the folder itself.
        auto load = [&](const std::string& picture, const std::string& mask, int32_t& error) {
            auto path = [&folder](const std::string& name) { return name.empty() ? name : folder + "/" + name; };
            auto image = loadImage(path(picture), path(mask), 1, 0);
            error = image->getError();
            return error == VQ2::ResourceObject::kErrorNone ? image->getImage() : std::shared_ptr<VQ2::Image>();
        };
        int32_t error = VQ2::ResourceObject::kErrorNone;
        std::string problem;
        auto font = VQ2::ResourceFont::readDefinition(bytes.data(), bytes.size(), load, error, problem);
        // A definition that does not build is told by its problem text. One that builds can still
        // carry the error of a layer picture, which is told apart by its number.
        if (!font)
            fault(where + ": the font " + file + " does not build: " + problem);
        else if (error != VQ2::ResourceObject::kErrorNone)
            fault(where + ": a layer picture of the font " + file + " does not load (error " + std::to_string(error) +
                  ")");
    }

    void checkParticles(const std::string& where, const std::string& file)
    {
        // A library that cannot be read throws. Caught here, the exception becomes one fault line
        // and the walk goes on to the next entry.
        try {
            std::unique_ptr<PyroParticles::PyroFile> library =
                PyroParticles::PyroFile::load(m_Folder + "/" + file, nullptr);
            if (!library || library->getEmitterCount() < 1)
                fault(where + ": the particle library " + file + " holds no emitter");
        } catch (const std::exception& error) {
            fault(where + ": the particle library " + file + " does not read: " + error.what());
        }
    }

    std::string m_Folder;
    std::vector<std::string> m_Faults;
    // Lent by its address to every image that is loaded, so it has to live as long as the checks
    // run.
    VQ2::RecordingRenderer m_Renderer;
};

} // namespace

std::vector<std::string> checkMedia(const std::string& dataFolder)
{
    return MediaChecker(dataFolder).run();
}

} // namespace FarwanderData
