#pragma once
// The data folder of a small game for the benches that run the real application: an 800 x 600
// window on the OpenGL back-end, the game tree, the input handler and one image in one resource
// section, with the engine's scripts linked in.

#include "resources/PngWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace VQ2Bench {

inline bool writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// The image, of side x side pixels, is images/NAME.png and the resource "NAME:SECTION".
// taskManager and renderer are the attributes of those two commands.
inline bool writeOneImageGame(const std::string& folder, const std::string& gameId, const std::string& section,
                              const std::string& name, const std::vector<uint32_t>& pixels, int side,
                              const std::string& taskManager, const std::string& renderer,
                              const std::string& engineScripts)
{
    for (const char* sub : {"/properties", "/images", "/scripts"})
        mkdir((folder + sub).c_str(), 0700);
    std::error_code ignored;
    std::filesystem::create_directory_symlink(engineScripts, folder + "/engine", ignored);
    const std::string manifest = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <Vector id="commands">
    <Node name="application" gameid=")" +
                                 gameId + R"(" widescreencontent="false"/>
    <Node name="basicproperties"/>
    <Node name="gametree"/>
    <Node name="animtree"/>
    <Node name="imagemanager"/>
    <Node name="taskmanager" )" + taskManager +
                                 R"(/>
    <Node name="gamewindow" width="800" height="600" fullscreen="false"/>
    <Node name="renderer" win_opengl="true" )" +
                                 renderer + R"(/>
    <Node name="resourcemanager">
      <Vector id="files">
        <Node file="properties/resources.xml"/>
      </Vector>
      <Vector id="loadsections">
        <Node section=")" + section +
                                 R"("/>
      </Vector>
    </Node>
    <Node name="inputhandler"/>
  </Vector>
</root>
)";
    const std::string resources = R"(<?xml version="1.0" encoding="utf-8"?>
<Resources>
  <Vector id="Sections">
    <Section name=")" + section + R"(">
      <Image id=")" + name + R"(" file="images/)" +
                                  name + R"(.png"/>
    </Section>
  </Vector>
</Resources>
)";
    return VQ2::writePngFile(folder + "/images/" + name + ".png", side, side, pixels.data(), side * 4) &&
           writeTextFile(folder + "/properties/application.xml", manifest) &&
           writeTextFile(folder + "/properties/resources.xml", resources);
}

} // namespace VQ2Bench
