/*
 * Turns the sound catalogue's XML into a map from section name to entry key to type and file,
 * walking the Section elements inside the root's Sections vectors.
 */
#include "Generator.h"

#include <tinyxml.h>

namespace FarwanderData {

SoundCatalogue readSoundCatalogue(const std::string& path)
{
    SoundCatalogue sounds;
    TiXmlDocument document;
    // A document that cannot be loaded gives an empty catalogue and no message.
    if (!document.LoadFile(path.c_str()))
        return sounds;
    TiXmlElement* root = document.RootElement();
    for (TiXmlElement* vector = root ? root->FirstChildElement("Vector") : nullptr; vector;
         vector = vector->NextSiblingElement("Vector")) {
        const char* id = vector->Attribute("id");
        if (!id || std::string(id) != "Sections")
            continue;
        for (TiXmlElement* section = vector->FirstChildElement("Section"); section;
             section = section->NextSiblingElement("Section")) {
            const char* name = section->Attribute("name");
            if (!name)
                continue;
            for (TiXmlElement* entry = section->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
                const std::string type = entry->Value();
                const char* key = entry->Attribute("id");
                const char* file = entry->Attribute("file");
                // Entries of another type, or without an id or a file, are passed over silently.
                // When a section holds a key twice, the later entry replaces the earlier.
                if ((type == "Sound" || type == "Stream") && key && file)
                    sounds[name][key] = {type, file};
            }
        }
    }
    return sounds;
}

} // namespace FarwanderData
