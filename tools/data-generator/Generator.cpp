#include "Generator.h"

#include "GameNames.h"
#include "ScenePlan.h"
#include "TemporaryFile.h"
#include "Xml.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace FarwanderData {

namespace {

const char* const kGeneratedNote = "Made by tools/data-generator from tools/world/world.lua: do not edit";
const char* const kLabelFont = "FONT_TEXT_LARGE_Silent30";
// The blinking caret of the text entries.
const char* const kInputCaret = "INPUT_CARET";

std::string number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string luaString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string imageFile(const std::string& section, const std::string& name)
{
    return "images/" + section + "/" + name + ".png";
}

// Resources by section, each listed once.
class Resources {
public:
    // frames: how many frames an image holds, one under the other (written when above 1).
    void add(const std::string& type, const std::string& name, const std::string& section, int frames = 1)
    {
        if (m_Seen.insert(section + "\n" + name).second) {
            m_Sections[section].push_back({type, name, section});
            if (frames > 1)
                m_Frames[section + "\n" + name] = frames;
        }
    }
    // A hit mask read from the alpha of another picture of the section.
    void addMaskOf(const std::string& name, const std::string& section, const std::string& picture)
    {
        add("Mask", name, section);
        m_MaskPictures[section + "\n" + name] = picture;
    }
    void addSection(const std::string& section) { m_Sections[section]; }

    XmlElement build(std::vector<std::string> order, const SoundCatalogue& sounds) const
    {
        for (const auto& soundSection : sounds)
            if (std::find(order.begin(), order.end(), soundSection.first) == order.end())
                order.push_back(soundSection.first);
        XmlElement root("Resources");
        XmlElement& sections = root.vector("Sections");
        for (const std::string& name : order) {
            XmlElement& section = sections.add("Section").attr("name", name);
            auto made = sounds.find(name);
            std::set<std::string> listed;
            auto found = m_Sections.find(name);
            for (const ResourceSpec& resource :
                 found == m_Sections.end() ? std::vector<ResourceSpec>() : found->second) {
                listed.insert(resource.name);
                if (made != sounds.end()) {
                    auto sound = made->second.find(resource.name);
                    // The interface's own sound names play the game's sounds of those uses.
                    static const std::map<std::string, std::string> aliases = {
                        {"click", "SOUND_CLICK"}, {"disabled", "SOUND_DISABLED"}, {"SOUND_SLIDER_2", "SOUND_SLIDER_1"}};
                    auto alias = aliases.find(resource.name);
                    if (sound == made->second.end() && alias != aliases.end())
                        sound = made->second.find(alias->second);
                    if (sound != made->second.end()) {
                        section.add(sound->second.type).attr("id", resource.name).attr("file", sound->second.file);
                        continue;
                    }
                }
                XmlElement& entry = section.add(resource.type).attr("id", resource.name);
                if (resource.type == "Mask") {
                    auto picture = m_MaskPictures.find(name + "\n" + resource.name);
                    entry.attr("alphamask",
                               imageFile(name, picture == m_MaskPictures.end() ? resource.name : picture->second));
                } else if (resource.type == "Image") {
                    entry.attr("file", imageFile(name, resource.name));
                    auto frames = m_Frames.find(name + "\n" + resource.name);
                    if (frames != m_Frames.end())
                        entry.attr("framecount", frames->second);
                } else if (resource.type == "Font")
                    entry.attr("file", "fonts/" + resource.name + ".xml");
                else if (resource.type == "Sound")
                    entry.attr("file", "sounds/" + name + "/" + resource.name + ".ogg");
                else if (resource.type == "Stream")
                    entry.attr("file", "music/" + resource.name + ".ogg");
                else if (resource.type == "Particle")
                    entry.attr("file", "effects/" + resource.name + ".pyro");
            }
            if (made != sounds.end())
                for (const auto& sound : made->second)
                    if (!listed.count(sound.first))
                        section.add(sound.second.type).attr("id", sound.first).attr("file", sound.second.file);
        }
        return root;
    }

private:
    std::map<std::string, std::vector<ResourceSpec>> m_Sections;
    std::set<std::string> m_Seen;
    std::map<std::string, int> m_Frames;
    std::map<std::string, std::string> m_MaskPictures;
};

// Frames of a node's picture by its kind: buttons show normal, hover, pressed and disabled; a
// switch the button's four unchecked, then the four checked. Other pictures have one unless the
// layout says otherwise.
int framesOf(const ScreenNode& node)
{
    if (node.frames > 0)
        return node.frames;
    if (node.kind == "Button" || node.kind == "SleeperButton" || node.kind == "BonusButton" ||
        node.kind == "PortalButton")
        return 4;
    if (node.kind == "Switch")
        return 8;
    return 1;
}

bool isLabel(const std::string& kind)
{
    return kind == "Label" || kind == "LabelLetters" || kind == "LabelInput";
}

// A number as the data files write it: "0.4", "1.25".
std::string decimal(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Writes a node of a scene, dialog or blueprint; its picture is in the screen's section.
void writeNode(XmlElement& parent, const ScreenNode& node, const std::string& section, Resources& resources)
{
    XmlElement& element = parent.add(node.kind).attr("name", node.name);
    element.attr("x", node.x).attr("y", node.y);
    if (node.hidden)
        element.attr("visible", "false");
    if (!node.anchor.empty())
        element.attr("anchorpoint", node.anchor);
    if (node.alpha != 1.0)
        element.attr("alpha", decimal(node.alpha));
    if (node.scale != 1.0)
        element.attr("scale", decimal(node.scale));
    const std::string font = node.font.empty() ? kLabelFont : node.font;
    // A font of the screens' own (the code names the others) is listed where it is used.
    if (isLabel(node.kind) && !node.font.empty())
        resources.add("Font", node.font, "default");
    if (node.kind == "LabelInput") {
        // The typed text shows in the field's label, the caret blinks where the next letter goes.
        element.attr("section", section).attr("cursorimage", kInputCaret).attr("cursory", 8).attr("durationon", 530);
        resources.add("Image", kInputCaret, section);
        if (node.maxLength > 0)
            element.attr("maxlength", node.maxLength);
        if (node.maxWidth > 0)
            element.attr("maxwidth", node.maxWidth);
        element.add("Label")
            .attr("id", "label")
            .attr("font", font)
            .attr("section", "default")
            .attr("x", 0)
            .attr("y", 0);
    } else if (isLabel(node.kind)) {
        element.attr("font", font).attr("section", "default");
        if (node.wrap > 0)
            element.attr("width", node.wrap).attr("wrapstyle", "wordwrap");
        if (!node.align.empty())
            element.attr("alignh", node.align);
        if (!node.text.empty())
            element.attr("textid", node.text);
    } else {
        const std::string& image = node.image.empty() ? node.name : node.image;
        element.attr("image", image).attr("section", section);
        resources.add("Image", image, section, framesOf(node));
        if (node.frame > 0)
            element.attr("currentframe", node.frame);
    }
    if (!node.enabled)
        element.attr("enabled", "false");
    if (!node.command.empty())
        element.attr("command", node.command);
    if (node.kind == "Slider") {
        // The knob the player drags.
        element.add("Button")
            .attr("id", "button")
            .attr("image", "SLIDER_KNOB")
            .attr("section", section)
            .attr("anchorpoint", "center");
        resources.add("Image", "SLIDER_KNOB", section);
    }
    if (!node.children.empty()) {
        XmlElement& children = element.vector("children");
        for (const ScreenNode& child : node.children)
            writeNode(children, child, section, resources);
    }
}

void writeNodes(XmlElement& element, const Screen& screen, Resources& resources, const char* listName)
{
    if (screen.nodes.empty())
        return;
    XmlElement& list = element.vector(listName);
    for (const ScreenNode& node : screen.nodes)
        writeNode(list, node, screen.section, resources);
}

// A scene or blueprint under its id and section, with its nodes.
void writeScreen(XmlElement& index, const Screen& screen, Resources& resources, const char* listName)
{
    XmlElement& element = index.add(screen.kind).attr("id", screen.id);
    if (!screen.section.empty())
        element.attr("section", screen.section);
    writeNodes(element, screen, resources, listName);
}

std::string destination(const World& world, size_t from, int step)
{
    return world.locations[(from + static_cast<size_t>(step)) % world.locations.size()].name;
}

// An item of the location where the plan puts it. Its hit mask is its filled outline with a few
// pixels round it, less what lies deep under what stands before it.
void addItem(XmlElement& list, const PlannedItem& item, const std::string& section, Resources& resources)
{
    XmlElement& element = list.add("FindableItem").attr("name", item.name).attr("findableItemType", item.type);
    element.attr("image", item.image).attr("section", section);
    element.attr("x", item.x).attr("y", item.y).attr("width", item.side).attr("height", item.side);
    element.attr("nameID", itemNameKey(item.image));
    // A plural name makes a start level list its items as one counted group.
    if (item.type == "grouped")
        element.attr("pluralID", itemPluralKey(item.image));
    if (!item.data1.empty())
        element.attr("data1", item.data1);
    element.attr("hitmask", hitMaskName(item.image));
    resources.add("Image", item.image, section);
    resources.add("Mask", hitMaskName(item.image), section);
}

// One location blueprint: its layers back to front, the portals with their covers on the deeper
// layers, and the items to find, all where the location's plan puts them.
void writeLocation(XmlElement& blueprints, const World& world, const ItemOutlines& outlines, size_t index,
                   bool alternate, Resources& resources)
{
    const Location& location = world.locations[index];
    const ScenePlan plan = planLocation(world, index, alternate, outlines);
    const std::string id = location.name + (alternate ? "ALT" : "");
    const std::string section = "scenegame_" + id;
    XmlElement& root = blueprints.add("Sprite").attr("id", id).attr("name", id).attr("x", 0).attr("y", 0);
    XmlElement& layers = root.vector("children");
    std::vector<XmlElement*> deepLayers;
    for (const Layer& layer : location.layers) {
        const std::string image = location.name + "_" + layer.name;
        XmlElement& element = layers.add("Parallax").attr("name", image).attr("image", image).attr("section", section);
        element.attr("x", 0).attr("y", 0).attr("width", 1024).attr("height", 768).attr("data1", layer.depth);
        // A layer fills the screen edge to edge: it grows about the portal in a zoom rather than
        // slide aside, which would bare its straight edge.
        element.attr("slide", "false");
        resources.add("Image", image, section);
        if (layer.depth > 0)
            deepLayers.push_back(&element.vector("children"));
    }
    if (deepLayers.empty())
        return;
    // Portals alternate between the deeper layers; each cover lies right over its portal.
    for (int k = 0; k < kPortalsPerLocation; ++k) {
        XmlElement& layer = *deepLayers[static_cast<size_t>(k) % deepLayers.size()];
        const std::string to = destination(world, index, k + 1);
        const Box& slot = plan.portals[k];
        const std::string portalImage = "PORTAL_" + std::to_string(k + 1);
        layer.add("Portal")
            .attr("name", "PORTAL_" + to)
            .attr("data1", to)
            .attr("image", portalImage)
            .attr("section", section)
            .attr("x", slot.x)
            .attr("y", slot.y)
            .attr("width", slot.w)
            .attr("height", slot.h);
        const std::string coverImage = "COVER_" + std::to_string(k + 1);
        layer.add("FindableItem")
            .attr("name", "COVER_" + to)
            .attr("findableItemType", "cover")
            .attr("image", coverImage)
            .attr("section", section)
            .attr("x", slot.x)
            .attr("y", slot.y)
            .attr("width", slot.w)
            .attr("height", slot.h);
        resources.add("Image", portalImage, section);
        resources.add("Image", coverImage, section);
    }
    XmlElement& items = *deepLayers.front();
    for (const PlannedItem& item : plan.items)
        addItem(items, item, section, resources);
    // Over the items, what of their layer stands before each: the layer's own pixels over the
    // item's, so that it lies behind the props nearer than it. Its hit mask is its own picture, so
    // that a hint's sparkle is shown on what is seen of the item.
    for (const PlannedItem& item : plan.items) {
        if (!item.behind)
            continue;
        const std::string near = nearName(item.image);
        items.add("Sprite")
            .attr("name", near)
            .attr("image", near)
            .attr("section", section)
            .attr("x", item.x)
            .attr("y", item.y)
            .attr("width", item.side)
            .attr("height", item.side)
            .attr("hitmask", nearMaskName(item.image));
        resources.add("Image", near, section);
        resources.addMaskOf(nearMaskName(item.image), section, near);
    }
    // Sheep that may peek in: the game lets in one of them as the level starts.
    for (const Box& at : plan.sheep) {
        XmlElement& sheep = items.add("FindableItem").attr("name", "SHEEP").attr("findableItemType", "sheep");
        sheep.attr("image", "SHEEP")
            .attr("section", "scenegame")
            .attr("x", at.x)
            .attr("y", at.y)
            .attr("width", at.w)
            .attr("height", at.h);
        resources.add("Image", "SHEEP", "scenegame");
    }
    if (location.name == "Stage") {
        // The theatre opens its curtains when the level starts.
        XmlElement& front = *deepLayers.back();
        for (const char* curtain : {"37leftcurtain", "38rightcurtain"}) {
            front.add("Sprite")
                .attr("name", curtain)
                .attr("image", curtain)
                .attr("section", section)
                .attr("x", curtain[1] == '7' ? 0 : 512)
                .attr("y", 0)
                .attr("width", 512)
                .attr("height", 660);
            resources.add("Image", curtain, section);
        }
    }
}

std::string manifest()
{
    XmlElement root("root");
    XmlElement& commands = root.vector("commands");
    commands.add("Node").attr("name", "application").attr("gameid", "Farwander").attr("widescreencontent", "false");
    commands.add("Node").attr("name", "checkinstance");
    commands.add("Node").attr("name", "basicproperties");
    commands.add("Node").attr("name", "gametree");
    commands.add("Node").attr("name", "animtree");
    commands.add("Node").attr("name", "imagemanager");
    commands.add("Node").attr("name", "random");
    commands.add("Node").attr("name", "taskmanager").attr("max_fps", 60);
    XmlElement& data = commands.add("Node").attr("name", "datamanager");
    for (const char* file : {"properties/strings.xml", "properties/constants.xml", "properties/scenes.xml",
                             "properties/dialogs.xml", "properties/blueprints.xml", "properties/locations.xml"})
        data.vector("files").add("Node").attr("file", file);
    commands.add("Node").attr("name", "gamewindow").attr("width", 1024).attr("height", 768).attr("fullscreen", "false");
    commands.add("Node").attr("name", "settingsmanager");
    commands.add("Node").attr("name", "renderer").attr("win_opengl", "true");
    XmlElement& resources = commands.add("Node").attr("name", "resourcemanager");
    resources.vector("files").add("Node").attr("file", "properties/resources.xml");
    for (const char* section : {"default", "music"})
        resources.vector("preloadsections").add("Node").attr("section", section);
    commands.add("Node").attr("name", "soundmanager");
    commands.add("Node").attr("name", "particlemanager");
    commands.add("Node").attr("name", "inputhandler");
    commands.add("Node").attr("name", "scenemanager");
    commands.add("Node").attr("name", "highscoremanager");
    commands.add("Node").attr("name", "cheatmanager").attr("playsound", "false");
    commands.add("Node").attr("name", "loadLua");
    // After the game scripts: each stored player is made with one sleeper record per entry of
    // their table `sleepers`, and its stored sleepers are kept in those records.
    commands.add("Node").attr("name", "playermanager");
    commands.add("Node").attr("name", "createscenes");
    commands.add("Node").attr("name", "log");
    commands.add("Node").attr("name", "debugmenu").attr("onlyeditor", "true");
    return xmlDocument(root, std::string(kGeneratedNote) + ". The manifest: its commands build the game in order");
}

// The text key of a vignette page's caption, and the section of a vignette's pictures.
std::string captionKey(int vignette, size_t page)
{
    return "TEXT_VIGNETTE_" + std::to_string(vignette) + "_" + std::to_string(page + 1);
}

std::string vignetteSection(int vignette)
{
    return "vignette_" + std::to_string(vignette);
}

// How long a page stands before the next: time to read its caption, at a child's pace.
int readingMs(const std::string& caption)
{
    const int ms = 1500 + 45 * static_cast<int>(caption.size());
    return (ms + 50) / 100 * 100;
}

// The pages of each vignette for the scripts, by the vignette's number: each page's picture with
// its section, its caption's text key and how long it stands. The pictures join their sections.
std::string vignetteTable(const World& world, Resources& resources)
{
    std::ostringstream out;
    out << "-- " << kGeneratedNote << ".\n-- The story's vignettes by number: their pages in order.\n\nvignettes = {\n";
    for (const Vignette& vignette : world.vignettes) {
        const std::string section = vignetteSection(vignette.number);
        out << "    [" << vignette.number << "] = {\n";
        for (size_t p = 0; p < vignette.pages.size(); ++p) {
            const VignettePage& page = vignette.pages[p];
            resources.add("Image", page.picture, section);
            out << "        { picture = " << luaString(page.picture) << ", section = " << luaString(section)
                << ", caption = " << luaString(captionKey(vignette.number, p)) << ", hold = " << readingMs(page.caption)
                << " },\n";
        }
        out << "    },\n";
    }
    out << "}\n";
    return out.str();
}

std::string textTable(const World& world)
{
    XmlElement root("root");
    auto put = [&root](const std::string& key, const std::string& text) {
        root.add("String").attr("id", key).text(text);
    };
    for (const Text& text : world.texts)
        put(text.key, text.text);
    for (size_t i = 0; i < world.locations.size(); ++i)
        put("LOCATION_NAME_" + std::to_string(i + 1), world.locations[i].title);
    for (const std::vector<Item>* pool : {&world.items, &world.terrors, &world.keepsakes})
        for (const Item& item : *pool) {
            put(itemNameKey(item.key), item.name);
            put(itemPluralKey(item.key), item.plural);
        }
    for (size_t i = 0; i < world.sleepers.size(); ++i) {
        const std::string prefix = "SLEEPER_" + std::to_string(i + 1);
        put(prefix + "_NAME", world.sleepers[i].name);
        put(prefix + "_DESCRIPTION", world.sleepers[i].description);
        put(prefix + "_WAKEUP", world.sleepers[i].wakeup);
    }
    for (const ShadowAppear& entry : world.shadowAppear)
        put("SHADOW_APPEAR_" + std::to_string(entry.charactersCompleted), entry.text);
    for (size_t i = 0; i < world.credits.size(); ++i) {
        put("TEXT_CREDITS" + std::to_string(i), world.credits[i].text);
        put("TEXT_CREDITS" + std::to_string(i) + "_FONT", world.credits[i].font);
    }
    for (const Vignette& vignette : world.vignettes)
        for (size_t p = 0; p < vignette.pages.size(); ++p)
            put(captionKey(vignette.number, p), vignette.pages[p].caption);
    return xmlDocument(root, std::string(kGeneratedNote) + ". The text table");
}

std::string constants(const World& world)
{
    XmlElement root("root");
    for (int n = 1; n <= 3; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        root.add("Float").attr("id", "POWERUP_TIME_" + std::to_string(n)).text(number(world.powerupTime.at(i)));
        root.add("Float")
            .attr("id", "POWERUP_TERROR_TIME_" + std::to_string(n))
            .text(number(world.powerupTerrorTime.at(i)));
        root.add("Float").attr("id", "POWERUP_FILL_" + std::to_string(n)).text(number(world.powerupFill.at(i)));
    }
    root.add("Integer").attr("id", "NUMBER_CREDITS").text(std::to_string(world.credits.size()));
    return xmlDocument(root, std::string(kGeneratedNote) + ". Tuning values of the play scene and the credits");
}

std::string scenes(const World& world, Resources& resources)
{
    XmlElement root("root");
    XmlElement& index = root.add("Node").attr("id", "scenes");
    for (const Screen& scene : world.layouts.scenes)
        writeScreen(index, scene, resources, "components");
    for (const Screen& transition : world.layouts.transitions)
        index.add(transition.kind).attr("id", transition.id).attr("time", transition.time);
    return xmlDocument(root, std::string(kGeneratedNote) + ". The scenes and the transitions between them");
}

} // namespace

std::string itemNameKey(const std::string& itemKey)
{
    return "ITEM_" + itemKey;
}

std::string itemPluralKey(const std::string& itemKey)
{
    return "ITEM_" + itemKey + "_PLURAL";
}

std::map<std::string, std::string> generateFiles(const World& world, const ItemOutlines& outlines,
                                                 const SoundCatalogue& sounds)
{
    std::map<std::string, std::string> files;
    Resources resources;
    files["properties/application.xml"] = manifest();
    files["properties/strings.xml"] = textTable(world);
    files["properties/constants.xml"] = constants(world);
    files["properties/scenes.xml"] = scenes(world, resources);

    {
        XmlElement root("root");
        XmlElement& index = root.add("Node").attr("id", "dialogs");
        for (const Screen& dialog : world.layouts.dialogs) {
            XmlElement& element = index.add(dialog.kind).attr("id", dialog.id).attr("section", dialog.section);
            // The card the dialog's parts stand on.
            element.attr("autocenter", "true").attr("width", dialog.width).attr("height", dialog.height);
            element.attr("image", dialog.card);
            resources.add("Image", dialog.card, dialog.section);
            if (dialog.darken)
                element.attr("dodarkenbackground", "true");
            writeNodes(element, dialog, resources, "components");
            if (const std::optional<NameList>& names = dialog.nameList) {
                XmlElement& slot = element.add("Button")
                                       .attr("id", "namebutton")
                                       .attr("name", "NAME_SLOT")
                                       .attr("image", "NAME_SLOT")
                                       .attr("section", dialog.section)
                                       .attr("x", names->x)
                                       .attr("y", names->y);
                slot.add("Float").attr("id", "spacing").text(std::to_string(names->spacing));
                slot.add("Float").attr("id", "namecentering").text(std::to_string(names->centering));
                element.add("Label")
                    .attr("id", "namelabel")
                    .attr("name", "NAME_LABEL")
                    .attr("font", kLabelFont)
                    .attr("section", "default")
                    .attr("x", names->labelX)
                    .attr("y", names->labelY);
                resources.add("Image", "NAME_SLOT", dialog.section, 4);
            }
        }
        files["properties/dialogs.xml"] = xmlDocument(root, std::string(kGeneratedNote) + ". The game's dialogs");
    }
    {
        XmlElement root("root");
        XmlElement& index = root.add("Node").attr("id", "blueprints");
        for (const Screen& blueprint : world.layouts.blueprints)
            writeScreen(index, blueprint, resources, "children");
        files["properties/blueprints.xml"] =
            xmlDocument(root, std::string(kGeneratedNote) + ". Blueprints of the play scene and the scoring dialog");
    }
    {
        XmlElement root("root");
        XmlElement& index = root.add("Node").attr("id", "blueprints");
        for (size_t i = 0; i < world.locations.size(); ++i)
            writeLocation(index, world, outlines, i, false, resources);
        for (size_t i = 0; i < world.locations.size(); ++i)
            writeLocation(index, world, outlines, i, true, resources);
        files["properties/locations.xml"] = xmlDocument(
            root, std::string(kGeneratedNote) + ". The locations in their normal and alternate forms");
    }
    if (!world.layouts.partners.empty()) {
        // The loading scene adds the partners' logos from this file to itself.
        XmlElement root("root");
        XmlElement& list = root.vector("partners");
        for (const ScreenNode& logo : world.layouts.partners)
            writeNode(list, logo, world.layouts.partnersSection, resources);
        files["properties/partners.xml"] =
            xmlDocument(root, std::string(kGeneratedNote) + ". The partners' logos on the loading scene");
    }
    files["tables/Vignettes.lua"] = vignetteTable(world, resources);
    for (const ResourceSpec& resource : namedResources())
        resources.add(resource.type, resource.name, resource.section);
    std::vector<std::string> order = fixedSections();
    for (const Vignette& vignette : world.vignettes)
        if (std::find(order.begin(), order.end(), vignetteSection(vignette.number)) == order.end())
            order.push_back(vignetteSection(vignette.number));
    for (const Location& location : world.locations)
        for (const std::string& section : sectionsOfLocation(location.name))
            order.push_back(section);
    files["properties/resources.xml"] =
        xmlDocument(resources.build(order, sounds), std::string(kGeneratedNote) + ". The resource sections");

    // The script tables.
    std::ostringstream sleepers;
    sleepers << "-- " << kGeneratedNote << ".\n-- The sleepers in the order of the map, and the shadow's remarks.\n\n";
    sleepers << "sleepers = {\n";
    for (size_t i = 0; i < world.sleepers.size(); ++i) {
        const Sleeper& s = world.sleepers[i];
        const std::string prefix = "SLEEPER_" + std::to_string(i + 1);
        sleepers << "    { name = " << luaString(prefix + "_NAME") << ", internalName = " << luaString(s.internalName)
                 << ", description = " << luaString(prefix + "_DESCRIPTION")
                 << ", wakeup = " << luaString(prefix + "_WAKEUP") << ", startLevel = " << luaString(s.startLevel)
                 << ", levels = " << s.levels << " },\n";
    }
    sleepers << "}\n\nshadow_appear = {\n";
    for (const ShadowAppear& entry : world.shadowAppear)
        sleepers << "    { charactersCompleted = " << entry.charactersCompleted
                 << ", text = " << luaString("SHADOW_APPEAR_" + std::to_string(entry.charactersCompleted)) << " },\n";
    sleepers << "}\n";
    files["tables/Sleepers.lua"] = sleepers.str();

    std::ostringstream portals;
    portals << "-- " << kGeneratedNote
            << ".\n-- Places a dreamer's story never offers, and where the wormhole of each\n"
            << "-- story level's way on stands (one entry a level, 0 to " << kStoryLevels - 1 << ").\n\n";
    portals << "forbiddenEnvironments = {\n";
    for (const Forbidden& entry : world.forbidden) {
        portals << "    { dreamer = " << luaString(entry.dreamer);
        if (!entry.forbidden1.empty())
            portals << ", forbidden1 = " << luaString(entry.forbidden1);
        if (!entry.forbidden2.empty())
            portals << ", forbidden2 = " << luaString(entry.forbidden2);
        portals << " },\n";
    }
    portals << "}\n\nPortalCoverSpecs = {\n";
    int level = 0;
    for (const Sleeper& sleeper : world.sleepers) {
        const int start = world.locationIndex(sleeper.startLevel);
        for (int step = 0; step < sleeper.levels && start >= 0; ++step, ++level) {
            const size_t from = (static_cast<size_t>(start) + static_cast<size_t>(step)) % world.locations.size();
            const Location& here = world.locations[from];
            const std::string to = destination(world, from, 1);
            const Box slot = planScene(world, from, step == 0).portals[0];
            portals << "    [" << level << "] = { location = " << luaString(here.name + "To" + to)
                    << ", x = " << slot.x + slot.w / 2 << ", y = " << slot.y + slot.h / 2 << ", width = " << slot.w
                    << ", height = " << slot.h << ", moveInFrontOf = " << luaString("PORTAL_" + to) << " },\n";
        }
    }
    portals << "}\n";
    files["tables/Portals.lua"] = portals.str();

    std::ostringstream hints;
    hints << "-- " << kGeneratedNote << ".\n-- The riddles of the bonus dreams, per location.\n";
    for (const Location& location : world.locations) {
        hints << "\nProgressiveHints_" << location.name << " = {\n";
        for (const std::string& key : location.items) {
            const Item* item = world.findItem(key);
            if (!item || item->hints.size() < 3)
                continue;
            hints << "    { image_singular_name = " << luaString(item->name)
                  << ",\n      hint1 = " << luaString(item->hints[0])
                  << ",\n      hint2 = " << luaString(item->hints[1])
                  << ",\n      hint3 = " << luaString(item->hints[2]) << " },\n";
        }
        hints << "}\n";
    }
    files["tables/ProgressiveHints.lua"] = hints.str();
    return files;
}

bool writeFiles(const std::map<std::string, std::string>& files, const std::string& folder, std::string& error)
{
    for (const auto& entry : files) {
        const std::string path = folder + "/" + entry.first;
        // Make the folders on the way.
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const std::string dir = path.substr(0, slash);
            if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
                error = "cannot make " + dir + ": " + std::strerror(errno);
                return false;
            }
        }
        {
            std::ifstream old(path, std::ios::binary);
            if (old) {
                std::ostringstream content;
                content << old.rdbuf();
                if (content.str() == entry.second)
                    continue;
            }
        }
        if (!ToolFiles::replaceWhole(path, ".new", entry.second.data(), entry.second.size())) {
            error = "cannot replace " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace FarwanderData
