/*
 * Turns the Lua layouts table into plain structs by walking it depth first. The reader works on
 * the table at the top of the Lua stack, so each nested table has to be on top while its fields
 * are read and gone again before its parent's next field. Four lists of screens share one routine,
 * and nodes at every depth share another. A text path is passed down with the reads to say where
 * in the table each one happens.
 */
#include "Layouts.h"

#include "LuaReader.h"

namespace FarwanderData {

namespace {

ScreenNode readNode(TableReader& in, const std::string& where)
{
    ScreenNode node;
    node.kind = in.text("kind", where);
    node.name = in.text("name", where);
    // The path grows with each level: a node B under A in screen S is read as "S/A/B".
    const std::string here = where + "/" + node.name;
    node.x = static_cast<int>(in.number("x", here));
    node.y = static_cast<int>(in.number("y", here));
    node.hidden = in.flag("hidden", here);
    node.command = in.text("command", here, true);
    node.text = in.text("text", here, true);
    node.font = in.text("font", here, true);
    node.image = in.text("image", here, true);
    node.wrap = static_cast<int>(in.number("wrap", here, 0));
    node.frames = static_cast<int>(in.number("frames", here, 0));
    node.maxLength = static_cast<int>(in.number("maxLength", here, 0));
    node.anchor = in.text("anchor", here, true);
    node.alpha = in.number("alpha", here, 1.0);
    node.scale = in.number("scale", here, 1.0);
    node.maxWidth = static_cast<int>(in.number("maxWidth", here, 0));
    node.align = in.text("align", here, true);
    node.frame = static_cast<int>(in.number("frame", here, 0));
    // An absent field means enabled, so its presence is tested before the flag is read.
    node.enabled = !in.has("enabled") || in.flag("enabled", here);
    in.optionalSequence("children", here, [&](int) { node.children.push_back(readNode(in, here)); });
    return node;
}

void readScreens(TableReader& in, const char* field, std::vector<Screen>& screens)
{
    in.sequence(field, field, [&](int i) {
        Screen screen;
        // The id is not known yet, so this read is located by the entry's index; later ones use
        // the id.
        screen.id = in.text("id", std::string(field) + " " + std::to_string(i));
        const std::string where = std::string(field) + " " + screen.id;
        screen.kind = in.text("class", where);
        screen.section = in.text("section", where, true);
        in.optionalSequence("nodes", where, [&](int) { screen.nodes.push_back(readNode(in, screen.id)); });
        screen.width = static_cast<int>(in.number("width", where, 0));
        screen.height = static_cast<int>(in.number("height", where, 0));
        screen.card = in.text("card", where, true);
        screen.darken = in.flag("darken", where);
        screen.time = static_cast<int>(in.number("time", where, 0));
        // Pushes the nested table, or nil when there is none; either way one value, which the pop
        // below removes outside the condition.
        lua_getfield(in.state(), -1, "nameList");
        if (in.isTable()) {
            NameList list;
            list.x = static_cast<int>(in.number("x", where + " nameList"));
            list.y = static_cast<int>(in.number("y", where + " nameList"));
            list.spacing = static_cast<int>(in.number("spacing", where + " nameList"));
            list.centering = static_cast<int>(in.number("centering", where + " nameList"));
            list.labelX = static_cast<int>(in.number("labelX", where + " nameList"));
            list.labelY = static_cast<int>(in.number("labelY", where + " nameList"));
            screen.nameList = list;
        }
        lua_pop(in.state(), 1);
        screens.push_back(std::move(screen));
    });
}

} // namespace

void readLayouts(TableReader& in, Layouts& layouts)
{
    readScreens(in, "scenes", layouts.scenes);
    readScreens(in, "transitions", layouts.transitions);
    readScreens(in, "dialogs", layouts.dialogs);
    readScreens(in, "blueprints", layouts.blueprints);
    // This lookup at -1 relies on the four reads above leaving the layouts table on top. Without a
    // partners table, both partner fields keep their contents.
    lua_getfield(in.state(), -1, "partners");
    if (in.isTable()) {
        layouts.partnersSection = in.text("section", "partners");
        in.optionalSequence("nodes", "partners", [&](int) { layouts.partners.push_back(readNode(in, "partners")); });
    }
    lua_pop(in.state(), 1);
}

} // namespace FarwanderData
