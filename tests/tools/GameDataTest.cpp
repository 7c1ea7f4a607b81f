#include "DataCheck.h"
#include "GameNames.h"
#include "Generator.h"
#include "Items.h"
#include "PixelFigures.h"
#include "ScenePlan.h"
#include "World.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace FarwanderData;

namespace {

using Files = std::map<std::string, std::string>;

// A load that fails is reported only in the test that first calls this; later tests get the same
// half-filled world without a word. The first failure of a run is therefore the one to read.
const World& world()
{
    static const World loaded = [] {
        World w;
        std::string error;
        EXPECT_TRUE(loadWorld(VQ2_WORLD_FILE, w, error)) << error;
        return w;
    }();
    return loaded;
}

// The game's data as generated from the world, made once: a generation takes seconds.
const Files& generatedData()
{
    // A reference to the shared map: whoever wants to change a file must copy the map first, as
    // completeData does.
    static const Files files = generateFiles(world(), FarwanderArt::itemOutlines());
    return files;
}

// The generated files together with the game's eight scripts, as data-check reads them.
Files completeData()
{
    Files files = generatedData();
    for (const std::string& script : scriptFiles())
        files[script] = VQ2Test::readFileText(std::string(VQ2_SOURCE_DIR) + "/data/" + script);
    return files;
}

// Puts the files in a folder of their own and checks that folder. The folder is gone on return, so
// the faults must be complete in their text.
std::vector<std::string> checkFiles(const Files& files)
{
    VQ2Test::TempDir dir;
    std::string error;
    EXPECT_TRUE(writeFiles(files, dir.path(), error)) << error;
    return checkData(dir.path());
}

// No faults give an empty string, so a comparison with "" passes on clean data and prints the
// whole list otherwise.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Replaces the first occurrence of a text after a marker; fails the test when either is absent.
void replaceAfter(std::string& text, const std::string& marker, const std::string& from, const std::string& to)
{
    // An empty marker is found at position 0 and so means the whole text. A failed assertion
    // leaves only this helper: the caller goes on unless it asks for fatal failures, as the test
    // of broken data does.
    const size_t start = text.find(marker);
    ASSERT_NE(start, std::string::npos) << marker;
    const size_t at = text.find(from, start);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Cuts the text from the first occurrence of begin after the marker up to and including end.
void cutAfter(std::string& text, const std::string& marker, const std::string& begin, const std::string& end)
{
    const size_t start = text.find(marker);
    ASSERT_NE(start, std::string::npos) << marker;
    const size_t from = text.find(begin, start);
    ASSERT_NE(from, std::string::npos) << begin;
    const size_t to = text.find(end, from);
    ASSERT_NE(to, std::string::npos) << end;
    // The length runs from the start of begin to the end of end, so both go as well.
    text.erase(from, to + end.size() - from);
}

TEST(GameDataTest, TheWorldIsSoundAndItsDataPassesTheCheck)
{
    // The description is checked before the files made from it, so a fault in the world shows
    // first under its own name.
    EXPECT_EQ(joined(checkWorld(world())), "");
    EXPECT_EQ(joined(checkFiles(completeData())), "");
}

TEST(GameDataTest, TheSameWorldGivesTheSameBytesAndAnUnchangedFileIsNotRewritten)
{
    const Files& first = generatedData();
    // Compares file names and contents of a second generation with the shared one, so anything
    // that varies between two calls shows.
    EXPECT_EQ(generateFiles(world(), FarwanderArt::itemOutlines()), first);

    VQ2Test::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeFiles(first, dir.path(), error)) << error;
    // A file that is unchanged is left alone: a read-only copy would refuse a rewrite.
    const std::string manifest = dir.path() + "/properties/application.xml";
    EXPECT_EQ(VQ2Test::readFileText(manifest), first.at("properties/application.xml"));
    ASSERT_TRUE(writeFiles(first, dir.path(), error)) << error;
    EXPECT_EQ(VQ2Test::readFileText(manifest), first.at("properties/application.xml"));
}

// Plans each location in its day and its alternate form. The trace names the place and the item,
// since the same checks run for all of them.
TEST(GameDataTest, EveryLocationPlacesItsItemsInThePlayFieldApartAndOffTheHudAndThePortals)
{
    for (size_t location = 0; location < world().locations.size(); ++location)
        for (bool alternate : {false, true}) {
            const ScenePlan plan = planLocation(world(), location, alternate, FarwanderArt::itemOutlines());
            SCOPED_TRACE(world().locations[location].name + (alternate ? "ALT" : ""));
            // As many items planned as requested: one that found no room must not be dropped
            // silently.
            EXPECT_EQ(plan.items.size(), itemRequests(world(), location, alternate).size());
            std::vector<Box> cores;
            for (const PlannedItem& item : plan.items) {
                SCOPED_TRACE(item.name);
                const Box box{double(item.x), double(item.y), double(item.side), double(item.side)};
                EXPECT_GE(box.x, 0);
                EXPECT_GE(box.y, 0);
                EXPECT_LE(box.right(), 1024);
                EXPECT_LE(box.bottom(), kHudTop);
                // The middle of the picture, where the item is solid.
                const Box core{box.x + box.w * 0.3, box.y + box.h * 0.3, box.w * 0.4, box.h * 0.4};
                // Only the middle 40 percent of each side counts: an item 100 wide at x 0 is
                // checked from 30 to 70. The edges of two pictures may thus overlap.
                for (const Box& hud : hudAreas())
                    EXPECT_FALSE(core.intersects(hud));
                for (const Box& portal : plan.portals)
                    EXPECT_FALSE(core.intersects(portal));
                // Compares with the items handled before this one, which covers each pair once;
                // the item joins the list only afterwards, or it would meet itself.
                for (const Box& other : cores)
                    EXPECT_FALSE(core.intersects(other));
                cores.push_back(core);
                // Hidden at most by about half where the props surely hide it; the data check
                // measures the drawn pictures.
                EXPECT_LE(item.cover, 0.55);
            }
        }
}

// Looks at the clutter round the items: that there is enough of it, that it cannot be mistaken for
// an item, and that it hides an item partly but never its telling part.
TEST(GameDataTest, EveryPlaceIsCrowdedWithThingsOfItsOwnAndEachItemLiesAmongThem)
{
    for (size_t location = 0; location < world().locations.size(); ++location)
        for (bool alternate : {false, true}) {
            SCOPED_TRACE(world().locations[location].name + (alternate ? "ALT" : ""));
            // The shapes of this place's own items; a thing drawn in one of them would look like a
            // right answer that cannot be clicked.
            const std::vector<std::string> listed = world().shapesOfItems(location);
            const ScenePlan plan = planLocation(world(), location, alternate, FarwanderArt::itemOutlines());
            // Many things at the items' scale, none of them one of the names the list may show.
            EXPECT_GT(plan.things.size(), 60u);
            for (const PlannedThing& thing : plan.things) {
                EXPECT_EQ(std::count(listed.begin(), listed.end(), thing.shape), 0) << thing.shape;
                EXPECT_GE(thing.size, 30);
                EXPECT_LE(thing.size, 100);
            }
            // Each item with things of its size round it, and something of the place before it;
            // one told from its look-alikes by a part alone (a top hat by its crown, a key by its
            // bow and bit) with that part in sight.
            for (const PlannedItem& item : plan.items) {
                SCOPED_TRACE(item.name);
                EXPECT_GT(item.near, kMinThingsNear);
                // Above zero: an item that nothing covers would stand out from the rest.
                EXPECT_GT(item.cover, 0.0);
                // Not each planned item need be found by its picture, nor have a part that tells
                // it from its look-alikes, so both are asked before the stricter limit applies.
                const Item* known = world().findItem(item.image);
                if (known && known->picture.shown) {
                    EXPECT_LE(item.tellingCover, 0.1);
                }
            }
            // Two places where a sheep may peek in, in either form: the game lets in one of them.
            EXPECT_EQ(plan.sheep.size(), 2u);
            // The night is dark but for its moon and lamps; the day is light.
            if (alternate) {
                EXPECT_LT(plan.ambient, 0.6);
                // Asserted because the next line takes the last lamp, which an empty list does not
                // have. It ends the whole test, not just this location.
                ASSERT_GE(plan.lamps.size(), 2u);
                // Measured at the lamp itself: a lamp that is listed but adds no light would fail
                // here.
                EXPECT_GT(lightAt(plan, plan.lamps.back().x, plan.lamps.back().y), plan.ambient + 0.3);
            } else {
                EXPECT_GT(plan.ambient, 0.85);
            }
        }
}

// Each case puts one fault into a fresh copy of the world and looks for the sentence that names
// it. The edits rely on the order of the locations: 0 is Candy, 1 is Snow and 4 is Aquatic, as the
// expected texts show.
TEST(GameDataTest, AThingThatIsOneOfItsPlacesItemsOrUnknownOrTheItemDrawnAnotherWayIsNamed)
{
    const struct {
        const char* name;
        std::function<void(World&)> edit;
        const char* fault;
    } cases[] = {
        {"a thing of an item's shape", [](World& w) { w.locations[0].things.push_back("teacup"); },
         "Candy has a thing of the shape \"teacup\", which one of its items has"},
        {"a thing of a keepsake's shape on its sleeper's place",
         [](World& w) { w.locations[0].things.push_back("letter"); }, "Candy has a thing of the shape \"letter\""},
        {"a thing no recipe draws", [](World& w) { w.locations[1].things.push_back("unicorn"); },
         "Snow has the unknown thing \"unicorn\""},
        {"a look-alike of an unknown item", [](World& w) { w.kin["UNICORN"] = {"lemon"}; },
         "the unknown item UNICORN has look-alikes"},
        {"a look-alike that is no thing", [](World& w) { w.kin["PEAR"] = {"quince"}; },
         "the look-alike \"quince\" of PEAR is no thing"},
        {"a thing without colours", [](World& w) { w.things["lemon"].colours.clear(); },
         "the thing \"lemon\" has no colour"},
        {"a thing that is a listed item drawn another way", [](World& w) { w.locations[0].things.push_back("ladle"); },
         "Candy has a thing \"ladle\", which is SPOON drawn another way"},
        {"a thing that is a keepsake drawn another way, anywhere",
         [](World& w) { w.locations[4].things.push_back("scroll"); },
         "Aquatic has a thing \"scroll\", which is KEEPSAKE_LETTER drawn another way"},
        {"a look-alike that is the item itself", [](World& w) { w.kin["SPOON"].push_back("ladle"); },
         "the look-alike \"ladle\" of SPOON is SPOON itself"},
    };
    // The unchanged world must have no faults, or one found below might not come from the edit.
    EXPECT_EQ(joined(checkWorld(world())), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World edited = world();
        c.edit(edited);
        // Only a part of the list has to match, since one edit may cause further faults.
        EXPECT_NE(joined(checkWorld(edited)).find(c.fault), std::string::npos) << joined(checkWorld(edited));
    }
}

TEST(GameDataTest, TheStoryHasSixtyFiveLevelsAndEverySleeperItsOwnStartLevel)
{
    int levels = 0;
    // A set, so a start level shared by two sleepers makes it smaller than the list of locations.
    std::set<std::string> starts;
    for (const Sleeper& sleeper : world().sleepers) {
        levels += sleeper.levels;
        starts.insert(sleeper.startLevel);
    }
    EXPECT_EQ(levels, kStoryLevels);
    EXPECT_EQ(starts.size(), locationNames().size());
    // One cover spec per story level, indexed from 0.
    const std::string portals = generatedData().at("tables/Portals.lua");
    // Sixty-five levels counted from 0 end at 64. The search runs over the whole file, so an entry
    // 65 written the same way in another table there would fail the second check.
    EXPECT_NE(portals.find("[64] = {"), std::string::npos);
    EXPECT_EQ(portals.find("[65] = {"), std::string::npos);
}

TEST(GameDataTest, EveryDialogTextWrapsWithinItsDialog)
{
    // A header or message without a wrap width runs past the dialog's edge on a long text.
    TiXmlDocument document;
    document.Parse(generatedData().at("properties/dialogs.xml").c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    // The dialogs are the children of the first Node under the root.
    const TiXmlElement* index = document.RootElement() ? document.RootElement()->FirstChildElement("Node") : nullptr;
    ASSERT_NE(index, nullptr);
    int checked = 0;
    for (const TiXmlElement* dialog = index->FirstChildElement(); dialog; dialog = dialog->NextSiblingElement()) {
        // The query leaves the number alone when the attribute is absent, so a dialog without a
        // width counts as 0 wide and its labels fail the fit below.
        int dialogWidth = 0;
        dialog->QueryIntAttribute("width", &dialogWidth);
        const TiXmlElement* list = dialog->FirstChildElement("Vector");
        // A dialog without a Vector gives no label to look at and is passed over.
        for (const TiXmlElement* label = list ? list->FirstChildElement("Label") : nullptr; label;
             label = label->NextSiblingElement("Label")) {
            const std::string name = label->Attribute("name") ? label->Attribute("name") : "";
            // Other labels may go without a wrap width; only headers and messages are held to it.
            if (name != "HEADER" && name != "MESSAGE")
                continue;
            SCOPED_TRACE(std::string(dialog->Attribute("id")) + "/" + name);
            int x = 0, width = 0;
            label->QueryIntAttribute("x", &x);
            label->QueryIntAttribute("width", &width);
            EXPECT_STREQ(label->Attribute("wrapstyle"), "wordwrap");
            EXPECT_GT(width, 0);
            // The label's right edge against the dialog's: at x 40 with width 400 it needs a
            // dialog at least 440 wide.
            EXPECT_LE(x + width, dialogWidth);
            ++checked;
        }
    }
    // Without this the test would pass on a file in which no label has one of the two names.
    EXPECT_GT(checked, 0);
}

// The centre of every findable item of the places, by "blueprint/item".
std::map<std::string, std::pair<int, int>> itemCentres(const Files& files)
{
    TiXmlDocument document;
    // A text that cannot be parsed leaves no root and gives an empty map, which the callers notice
    // when an item is not where they look.
    document.Parse(files.at("properties/locations.xml").c_str());
    std::map<std::string, std::pair<int, int>> centres;
    // Goes down the tree with the name of the blueprint it is in. It is a std::function because a
    // lambda cannot call itself by name.
    std::function<void(const TiXmlElement*, const std::string&)> walk = [&](const TiXmlElement* element,
                                                                            const std::string& blueprint) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (child->ValueStr() == "FindableItem") {
                int x = 0, y = 0, w = 0, h = 0;
                child->QueryIntAttribute("x", &x);
                child->QueryIntAttribute("y", &y);
                child->QueryIntAttribute("width", &w);
                child->QueryIntAttribute("height", &h);
                // Halves are whole numbers: a width of 41 adds 20. A name that comes twice in one
                // blueprint keeps its last centre.
                centres[blueprint + "/" + child->Attribute("name")] = {x + w / 2, y + h / 2};
            }
            // Only a Sprite with an id opens a new blueprint; below any other element the items
            // still belong to the one outside.
            const bool place = child->ValueStr() == "Sprite" && child->Attribute("id");
            walk(child, place ? child->Attribute("id") : blueprint);
        }
    };
    if (document.RootElement())
        walk(document.RootElement(), "");
    return centres;
}

// The world description's folder, copied with a change to one of its files.
std::string describedWorld(const VQ2Test::TempDir& dir, const std::string& file, const std::string& from,
                           const std::string& to)
{
    // The folder with its final slash. A path without a slash gives an empty folder: rfind's npos
    // plus 1 is 0.
    const std::string source = std::string(VQ2_WORLD_FILE).substr(0, std::string(VQ2_WORLD_FILE).rfind('/') + 1);
    for (const char* name : {"world.lua", "texts.lua", "layouts.lua"}) {
        std::string text = VQ2Test::readFileText(source + name);
        if (name == file) {
            const size_t at = text.find(from);
            // Expected and then tested again, since ASSERT cannot be used in a function that
            // returns a value, and a replace at npos would throw.
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        // All three files are written, changed or not, because loading world.lua also reads the
        // two beside it.
        dir.write(name, text);
    }
    return dir.path() + "/world.lua";
}

// Each case changes one spot of the description and expects the load to fail with words that lead
// to it. The texts to replace must stand in the description exactly as here, so rewording it there
// means changing them here.
TEST(GameDataTest, AFaultInTheDescriptionIsNamedWithWhereItIs)
{
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"texts.lua", "{ \"GAME_TITLE\", \"Farwander\" }", "{ \"GAME_TITLE\" }", "texts.lua entry 1: entry 2"},
        {"texts.lua", "return {", "return 42 or {", "texts.lua does not return a table"},
        {"layouts.lua", "sprite(\"OPENING_ANIMATION\", 0, 0)", "sprite(\"OPENING_ANIMATION\", \"left\", 0)",
         "SCENE_SPLASH/OPENING_ANIMATION: the field \"x\" is not a number"},
        {"layouts.lua", "hidden = { hidden = true }", "hidden = { hidden = 1 }", "\"hidden\" is not true or false"},
        {"layouts.lua", "return layouts", "return layouts.nothing()", "layouts.lua"},
        {"world.lua", "\"CHEESE\", \"CUP\"", "\"CHEESE\", { \"CUP\", at = { 10 } }", "(CUP): \"at\" is not { x, y }"},
        {"world.lua", "\"CHEESE\", \"CUP\"", "\"CHEESE\", { at = { 1, 2 } }", "items entry 5: entry 1 is not a text"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that no earlier change is left in the files.
        VQ2Test::TempDir dir;
        World broken;
        std::string error;
        EXPECT_FALSE(loadWorld(describedWorld(dir, c.file, c.from, c.to), broken, error)) << c.to;
        // Only a part is compared: the whole error can hold more, such as a path or Lua's own
        // words.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.to << " gave: " << error;
    }
}

TEST(GameDataTest, AnItemGivenAPlaceStandsCentredThereInBothFormsAndOnlyOnThePlayField)
{
    VQ2Test::TempDir dir;
    // The cup's place is changed while copying; the letter's is then changed in the copy, which is
    // written back over itself before the load.
    const std::string path =
        describedWorld(dir, "world.lua", "\"CHEESE\", \"CUP\"", "\"CHEESE\", { \"CUP\", at = { 500, 300 } }");
    std::string text = VQ2Test::readFileText(path);
    // Mabel's letter, on her start level Candy.
    replaceAfter(text, "internalName = \"miller\"", "\"KEEPSAKE_LETTER\"",
                 "{ \"KEEPSAKE_LETTER\", at = { 200, 180 } }");
    dir.write("world.lua", text);
    World placed;
    std::string error;
    ASSERT_TRUE(loadWorld(path, placed, error)) << error;
    // Given places must not count as faults by themselves.
    EXPECT_EQ(joined(checkWorld(placed)), "");

    std::map<std::string, std::pair<int, int>> centres =
        itemCentres(generateFiles(placed, FarwanderArt::itemOutlines()));
    // A lookup with brackets gives (0, 0) for an item that is not there, so a lost item fails here
    // too.
    EXPECT_EQ(centres["Candy/CUP"], std::make_pair(500, 300));
    EXPECT_EQ(centres["CandyALT/CUP"], std::make_pair(500, 300));
    EXPECT_EQ(centres["CandyALT/KEEPSAKE_LETTER"], std::make_pair(200, 180));
    // The other locations keep the places the generator gives them; in Candy the other items make
    // room for the ones placed.
    const std::map<std::string, std::pair<int, int>> plain = itemCentres(generatedData());
    // Outside Candy each centre must be exactly as in the unchanged world: placing an item in one
    // location must not shift the others. Inside Candy the rest may move but must keep clear of
    // the cup.
    for (const auto& centre : centres) {
        if (centre.first.compare(0, 6, "Candy/") != 0 && centre.first.compare(0, 9, "CandyALT/") != 0) {
            EXPECT_EQ(centre.second, plain.at(centre.first)) << centre.first;
        } else if (centre.first.find("COVER_") == std::string::npos && centre.first != "Candy/CUP" &&
                   centre.first != "CandyALT/CUP" && centre.first != "CandyALT/KEEPSAKE_LETTER") {
            // Tells the two forms apart by the sixth character: "Candy/" has its slash there,
            // "CandyALT/" has an A. Each item is measured against the cup of its own form.
            const std::pair<int, int> cup = centre.first[5] == '/' ? centres["Candy/CUP"] : centres["CandyALT/CUP"];
            EXPECT_GT(std::hypot(centre.second.first - cup.first, centre.second.second - cup.second), 20)
                << centre.first;
        }
    }

    // One pixel past the left edge, one past the right edge at 1024, and one point below the
    // field.
    for (const Position& off : {Position{-1, 300}, Position{1025, 300}, Position{500, 660}}) {
        World wrong = placed;
        // Changes the loaded world directly, without going through the files; the first location
        // is Candy, which the expected text names.
        wrong.locations.front().positions["CUP"] = off;
        EXPECT_NE(joined(checkWorld(wrong))
                      .find("Candy places CUP at (" + std::to_string(off.x) + ", " + std::to_string(off.y) +
                            "), off the play field"),
                  std::string::npos);
    }
}

// Breaks one page or number at a time. The faults count pages from 1 while the lists count from 0,
// so pages[5] is page 6; the fourth vignette in the list bears the number 12.
TEST(GameDataTest, AVignettePageTheGameCannotShowIsNamed)
{
    const struct {
        std::function<void(std::vector<Vignette>&)> breakIt;
        const char* expected;
    } cases[] = {
        {[](std::vector<Vignette>& v) { v[0].pages[1].picture = v[0].pages[0].picture; },
         "vignette 1 page 2 shows the picture VIGNETTE_1_1 of an earlier page"},
        {[](std::vector<Vignette>& v) { v[1].number = 13; }, "vignette 13 is not numbered from 1 to 12"},
        {[](std::vector<Vignette>& v) { v[1].number = 1; }, "vignette 1 is described twice"},
        {[](std::vector<Vignette>& v) { v[2].pages[0].place = "Moon"; },
         "vignette 3 page 1 is set in the unknown location Moon"},
        {[](std::vector<Vignette>& v) { v[3].pages[1].sleepers.push_back("ghost"); },
         "vignette 12 page 2 shows the unknown sleeper ghost"},
        {[](std::vector<Vignette>& v) { v[3].pages[5].caption.clear(); }, "vignette 12 page 6 has no caption"},
    };
    for (const auto& c : cases) {
        World broken = world();
        // The edits index up to the fourth vignette, so the count is asserted before they run.
        ASSERT_EQ(broken.vignettes.size(), 4u);
        c.breakIt(broken.vignettes);
        const std::string faults = joined(checkWorld(broken));
        EXPECT_NE(faults.find(c.expected), std::string::npos) << c.expected << ", but:\n" << faults;
    }
}

TEST(GameDataTest, AChangedLayoutReachesTheScreensItDescribes)
{
    // A caption added to the vignette scene and a header moved in the quit dialog.
    World edited = world();
    // Points into the copy's own list of scenes, so no scene may be added to that list while it is
    // in use.
    Screen* vignette = nullptr;
    for (Screen& scene : edited.layouts.scenes)
        if (scene.id == "SCENE_VIGNETTE")
            vignette = &scene;
    // Stops here when the scene is gone, before the pointer is used.
    ASSERT_NE(vignette, nullptr);
    ScreenNode caption;
    caption.kind = "Label";
    caption.name = "CAPTION";
    caption.x = 70;
    caption.y = 650;
    caption.hidden = true;
    caption.wrap = 600;
    caption.text = "GAME_TITLE";
    vignette->nodes.push_back(caption);
    // Relies on the order of the layouts: the first dialog is the quit dialog and its first node
    // the header, which is how they are looked up below.
    edited.layouts.dialogs.front().nodes.front().y = 44;

    TiXmlDocument scenes, dialogs;
    const Files files = generateFiles(edited, FarwanderArt::itemOutlines());
    scenes.Parse(files.at("properties/scenes.xml").c_str());
    dialogs.Parse(files.at("properties/dialogs.xml").c_str());
    // Finds the first element with the name anywhere below the element with the container's id.
    // The same name may occur in other scenes or dialogs, hence the container. The result points
    // into the document, which must outlive it.
    auto find = [](const TiXmlDocument& document, const std::string& container, const std::string& name) {
        const TiXmlElement* found = nullptr;
        std::function<void(const TiXmlElement*, bool)> walk = [&](const TiXmlElement* element, bool inside) {
            for (const TiXmlElement* child = element->FirstChildElement(); child && !found;
                 child = child->NextSiblingElement()) {
                // Once inside the container, all deeper elements count as inside too.
                const bool here = inside || (child->Attribute("id") && container == child->Attribute("id"));
                if (here && child->Attribute("name") && name == child->Attribute("name"))
                    found = child;
                walk(child, here);
            }
        };
        walk(document.RootElement(), false);
        return found;
    };
    const TiXmlElement* label = find(scenes, "SCENE_VIGNETTE", "CAPTION");
    ASSERT_NE(label, nullptr);
    // hidden turns into visible="false", and the wrap width into a width with a wrap style.
    // Section and font were not set above, so they show what the generator fills in by itself.
    const std::pair<const char*, const char*> expected[] = {{"x", "70"},
                                                            {"y", "650"},
                                                            {"visible", "false"},
                                                            {"width", "600"},
                                                            {"wrapstyle", "wordwrap"},
                                                            {"textid", "GAME_TITLE"},
                                                            {"section", "default"},
                                                            {"font", "FONT_TEXT_LARGE_Silent30"}};
    for (const auto& attribute : expected)
        EXPECT_STREQ(label->Attribute(attribute.first), attribute.second) << attribute.first;
    const TiXmlElement* header = find(dialogs, "DIALOG_QUIT", "HEADER");
    ASSERT_NE(header, nullptr);
    // The moved header takes its new place and still has a dialog header's font.
    EXPECT_STREQ(header->Attribute("y"), "44");
    EXPECT_STREQ(header->Attribute("font"), "FONT_DLGHDR_SHERIDANCAP");
}

// One way to spoil the complete data, and the words by which the check must report it.
struct BrokenCase {
    // Becomes the test's name, so it must differ from the others in more than punctuation and
    // spaces, which all turn into underscores.
    const char* what;
    // Works on a copy of all the files, so it may change several of them.
    std::function<void(Files&)> breakIt;
    const char* expected; // a part of the fault that names it
};

class BrokenDataTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDataTest, NamesTheFault)
{
    // Generated files and scripts together, so that the spoiled spot is the only thing wrong.
    Files files = completeData();
    GetParam().breakIt(files);
    // A text the edit did not find has already failed the test inside the helper. Going on would
    // check unspoiled data and add a misleading second failure.
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string faults = joined(checkFiles(files));
    EXPECT_NE(faults.find(GetParam().expected), std::string::npos) << "faults:\n" << faults;
}

// The edits work on the text of the generated files, so they depend on its exact form, such as the
// order of attributes. A marker like the Sprite with the id Candy includes the closing quote, so
// that it does not stop at CandyALT. Where a marker is empty the first match in the file is taken.
const BrokenCase kBrokenCases[] = {
    {"a section removed",
     [](Files& f) {
         // Starts from the list of sections, so that an earlier mention of the name is not cut
         // instead.
         cutAfter(f["properties/resources.xml"], "<Vector id=\"Sections\">", "<Section name=\"scenegame_Snow\">",
                  "</Section>");
     },
     "the section \"scenegame_Snow\" is missing"},
    {"a portal on a layer of depth 0",
     [](Files& f) {
         // The layer's depth is its data1, and the first one of 60 after Candy's opening tag is
         // the one the portal hangs on.
         replaceAfter(f["properties/locations.xml"], "<Sprite id=\"Candy\"", "data1=\"60\"", "data1=\"0\"");
     },
     "Candy: the portal \"PORTAL_Snow\" is not on a Parallax layer of depth above 0"},
    {"a portal without its cover",
     [](Files& f) {
         // The cover stays in place but changes its type, so the portal has an item beside it that
         // is no cover.
         replaceAfter(f["properties/locations.xml"], "<Sprite id=\"Snow\"", "findableItemType=\"cover\"",
                      "findableItemType=\"ambient\"");
     },
     "Snow: the portal \"PORTAL_Cottage\" has no cover beside it"},
    {"a vignette page's picture missing",
     [](Files& f) { cutAfter(f["properties/resources.xml"], "", "<Image id=\"VIGNETTE_2_3\"", "/>"); },
     "vignettes[2] page 3: the picture \"VIGNETTE_2_3\" is not in the section \"vignette_2\""},
    {"a vignette caption missing",
     [](Files& f) { cutAfter(f["properties/strings.xml"], "", "<String id=\"TEXT_VIGNETTE_12_4\"", "</String>"); },
     "vignettes[12] page 4: the text key \"TEXT_VIGNETTE_12_4\" is missing"},
    {"a script function missing",
     [](Files& f) {
         // Renamed and not cut, so the script still loads and only the name is lacking.
         replaceAfter(f["script/FarwanderGame.lua"], "", "function countDownToFlash(", "function countDown(");
     },
     "the script function countDownToFlash is not defined"},
    {"a scripted location transition",
     [](Files& f) { f["script/FarwanderAmbients.lua"] += "\nfunction TRANSITION_Candy_Snow() end\n"; },
     "the script defines TRANSITION_Candy_Snow"},
    {"a script that fails", [](Files& f) { f["script/Map.lua"] += "\nerror('broken on purpose')\n"; },
     "the script script/Map.lua fails"},
    {"a location with 15 items",
     [](Files& f) {
         // Taking these three out leaves 15 normal items, one below the least number allowed.
         for (const char* key : {"GLOVE", "MITTEN", "HAT"})
             cutAfter(f["properties/locations.xml"], "<Sprite id=\"Lost\"",
                      std::string("<FindableItem name=\"") + key + "\"", "/>");
     },
     "Lost: 15 normal items, at least 16 needed"},
    {"an item over the item list",
     [](Files& f) { replaceAfter(f["properties/locations.xml"], "<FindableItem name=\"APPLE\"", "y=\"", "y=\"6"); },
     "reaches into the item list's strip"},
    {"a location without a portal to one of the next four",
     [](Files& f) {
         // The portal itself stays and leads elsewhere, so it is the missing destination that is
         // reported, not a missing portal.
         replaceAfter(f["properties/locations.xml"], "<Sprite id=\"Feast\"", "data1=\"Cottage\"", "data1=\"Main\"");
     },
     "Feast has no portal to Cottage"},
    {"an alternate form without terrors",
     [](Files& f) {
         std::string& text = f["properties/locations.xml"];
         // Each pass changes the first terror that is left, since the one before no longer
         // matches. Two passes are needed to leave the form without any; another number of terrors
         // in this place would need another count here.
         for (int i = 0; i < 2; ++i)
             replaceAfter(text, "<Sprite id=\"ClockALT\"", "findableItemType=\"terror\"",
                          "findableItemType=\"normal\"");
     },
     "ClockALT has no terror item"},
    {"a map tutorial that does not close with CloseInitialTutorial",
     [](Files& f) {
         // The button stays and still closes a tutorial, but with the command of the later ones.
         replaceAfter(f["properties/dialogs.xml"], "id=\"DIALOG_TUTORIAL_SELECTION_1\"",
                      "command=\"CloseInitialTutorial\"", "command=\"TutorialClose\"");
     },
     "DIALOG_TUTORIAL_SELECTION_1: the button \"BUTTON_TUTORIAL\" sends \"TutorialClose\""},
    {"a dialog node missing",
     [](Files& f) {
         replaceAfter(f["properties/dialogs.xml"], "id=\"DIALOG_MENU\"", "name=\"BUTTON_RESUMEGAME\"",
                      "name=\"BUTTON_GO_ON\"");
     },
     "DIALOG_MENU has no node \"BUTTON_RESUMEGAME\""},
    {"a scene missing",
     [](Files& f) { replaceAfter(f["properties/scenes.xml"], "", "id=\"SCENE_VIGNETTE\"", "id=\"SCENE_STORY\""); },
     "scenes: \"SCENE_VIGNETTE\" is missing"},
    {"a text key missing",
     [](Files& f) { cutAfter(f["properties/strings.xml"], "", "<String id=\"ITEM_KITE\"", "</String>"); },
     "the text key \"ITEM_KITE\" is missing"},
    {"a constant missing",
     [](Files& f) { cutAfter(f["properties/constants.xml"], "", "<Float id=\"POWERUP_FILL_2\"", "</Float>"); },
     "the constant POWERUP_FILL_2 is missing"},
    {"a cover spec missing", [](Files& f) { cutAfter(f["tables/Portals.lua"], "PortalCoverSpecs", "[10] =", "},\n"); },
     "entry 10 of PortalCoverSpecs is missing"},
    {"too few progressive hints",
     [](Files& f) {
         std::string& hints = f["tables/ProgressiveHints.lua"];
         const size_t start = hints.find("ProgressiveHints_Junk = {");
         // Leaves only this edit; the test then sees the fatal failure and stops.
         ASSERT_NE(start, std::string::npos);
         const size_t end = hints.find("\n}\n", start);
         // Replaces all up to, but not including, the line break before the closing brace, so the
         // table stays valid Lua with a single hint in it.
         hints.replace(start, end - start,
                       "ProgressiveHints_Junk = {\n    { image_singular_name = \"Wheel\", "
                       "hint1 = \"a\", hint2 = \"b\", hint3 = \"c\" },");
     },
     "Junk: 1 progressive hints match its items, at least 6 needed"},
    {"forbidden places that cut the portal graph",
     [](Files& f) {
         // Must come before the edit below, which puts a new row with forbidden1 = "Aquatic" at
         // the head of the table: in the other order this search would find that row and change it
         // instead.
         replaceAfter(f["tables/Portals.lua"], "forbiddenEnvironments", "forbidden1 = \"Aquatic\"",
                      "forbidden1 = \"Cottage\", forbidden2 = \"Bugs\"");
         // Snow's story without Cottage and Bugs, and Aquatic by a second entry: Candy, whose
         // portals lead to those four, has no way on.
         replaceAfter(f["tables/Portals.lua"], "forbiddenEnvironments = {", "\n",
                      "\n    { dreamer = \"Snow\", forbidden1 = \"Aquatic\" },\n");
     },
     "without Snow and its forbidden places the portals do not join every location"},
    {"the player store made before the game scripts",
     [](Files& f) {
         // Moves the node: it is taken out first and then put in ahead of the high score manager,
         // so the manifest still makes one player store, only too early.
         std::string& manifest = f["properties/application.xml"];
         const std::string store = "<Node name=\"playermanager\"/>";
         const size_t at = manifest.find(store);
         ASSERT_NE(at, std::string::npos);
         manifest.erase(at, store.size());
         replaceAfter(manifest, "", "<Node name=\"highscoremanager\"/>", store + "<Node name=\"highscoremanager\"/>");
     },
     "the manifest makes the player store before the game scripts run"},
};

// Runs the test once for each case, under a name made from its description.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenDataTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here: "a
                             // scene missing" becomes a_scene_missing. The cast is needed because
                             // isalnum is undefined for negative characters.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The scripts run in a plain Lua state on stand-in nodes: each records the animation steps it is
// given and the string events that reach it. A step that sends a command delivers it at once.
const char* const kStandIns = R"lua(
events = {}
steps = {}
local Node = {}
Node.__index = Node
function standIn(name)
    return setmetatable({ name = name, visible = true, alpha = 1 }, Node)
end
function Node:beginAnimation(name) end
function Node:addSequentialAnimation(index, step)
    steps[#steps + 1] = { node = self.name, step = step }
    if step.command then
        local target = step.target or self
        events[#events + 1] = target.name .. ":" .. step.command
    end
end
function Node:cancelAnimations() end
function Node:setVisible(flag) self.visible = flag end
function Node:getChild(name) return standIn(name) end
shown = {}
function Node:setImage(name) shown[#shown + 1] = name end
function Node:setTextID(key) shown[#shown + 1] = key end
created = {}
gamescene = standIn("SCENE_GAME")
vignettescene = standIn("SCENE_VIGNETTE")
vqx = {
    startLoading = function(section) return true end,
    createScene = function(name) created[#created + 1] = name; return standIn(name) end,
    setTransition = function(name) events[#events + 1] = "transition:" .. name end,
    gotoScene = function(scene) events[#events + 1] = "goto:" .. scene.name end,
    getScene = function(name)
        if name == "SCENE_GAME" then return gamescene end
        if name == "SCENE_VIGNETTE" then return vignettescene end
    end,
    sendEvent = function(target, command, sender) events[#events + 1] = target.name .. ":" .. command end,
}
)lua";

class ScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts read their tables from the data folder the build generated.
        ASSERT_EQ(luaL_dostring(m_Lua.get(), kStandIns), 0) << lua_tostring(m_Lua.get(), -1);
        // The two literals are joined by the compiler, so the macro must expand to a string
        // literal. The folder must be set before the scripts below are loaded.
        lua_pushstring(m_Lua.get(), VQ2_GAME_DATA_FOLDER "/");
        lua_setglobal(m_Lua.get(), "DATA_DIR");
        for (const std::string& script : scriptFiles()) {
            const std::string path = std::string(VQ2_SOURCE_DIR) + "/data/" + script;
            // Loaded in the order of scriptFiles(); the first script that fails stops the setup
            // with Lua's message.
            ASSERT_EQ(luaL_dofile(m_Lua.get(), path.c_str()), 0) << lua_tostring(m_Lua.get(), -1);
        }
    }

    // Runs a call and answers the events that arrived, one "target:command" a line.
    std::string eventsOf(const std::string& call)
    {
        // Starts both records afresh, so only what this call does is seen. Other globals stay,
        // which lets one call store a node that a later call uses.
        const std::string chunk = "events = {}; steps = {}; " + call;
        // A failing call answers a text that begins with "error: " in place of the events; the
        // test with missing nodes looks for just that.
        if (luaL_dostring(m_Lua.get(), chunk.c_str()) != 0)
            return std::string("error: ") + lua_tostring(m_Lua.get(), -1);
        luaL_dostring(m_Lua.get(), "return table.concat(events, '\\n')");
        // Copied before the pop, after which Lua may free the string.
        std::string out = lua_tostring(m_Lua.get(), -1);
        lua_pop(m_Lua.get(), 1);
        return out;
    }

    // Answers any Lua value as text, so a number 2 compares as "2" and a boolean as "true". An
    // expression that fails gives Lua's message instead, which then fails the comparison.
    std::string value(const std::string& expression)
    {
        luaL_dostring(m_Lua.get(), ("return tostring(" + expression + ")").c_str());
        std::string out = lua_tostring(m_Lua.get(), -1);
        lua_pop(m_Lua.get(), 1);
        return out;
    }

    std::unique_ptr<lua_State, void (*)(lua_State*)> m_Lua{[] {
                                                               lua_State* L = luaL_newstate();
                                                               luaL_openlibs(L);
                                                               return L;
                                                           }(),
                                                           lua_close};
};

TEST_F(ScriptEventTest, EachEventSendingFunctionDeliversItsEvent)
{
    const struct {
        const char* call;
        const char* event;
    } cases[] = {
        {"doVignette_1(standIn('vig'), standIn('button'))", "vig:allowUserInput"},
        {"doVignette_2(standIn('vig'), standIn('button'))", "vig:allowUserInput"},
        {"doVignette_3(standIn('vig'), standIn('button'))", "vig:allowUserInput"},
        {"doVignette_12(standIn('vig'), standIn('button'))", "vig:allowUserInput"},
        {"countDownToFlash(standIn('scene'), standIn('ready'), standIn('set'), standIn('go'))", "scene:activateFlash"},
        {"shadowSequence(standIn('root'), standIn('figure'), standIn('skirt'))", "SCENE_GAME:commandWakeup"},
        {"doEndReversePortalingPyro(standIn('scene'))", "scene:showFlashBackModeHighScoreDialog"},
        {"completeBonus(standIn('BTN_BONUS_4'))", "BTN_BONUS_4:buttonComplete"},
        {"gotoSplashScene()", "goto:SCENE_SPLASH"},
        {"gotoMapScene(standIn('BUTTON_YES'), standIn('scene'))", "transition:TRANSITION_DEFAULT\ngoto:SCENE_MAP"},
        {"gotoMainScene(standIn('BUTTON_YES'), standIn('scene'))",
         "transition:TRANSITION_DEFAULT\ngoto:SCENE_SELECTION"},
    };
    // The second call only serves the failure message, and runs only then.
    for (const auto& c : cases)
        EXPECT_NE(eventsOf(c.call).find(c.event), std::string::npos) << c.call << " gave\n" << eventsOf(c.call);
}

TEST_F(ScriptEventTest, AVignetteShowsItsPagesInOrderAndAClickMovesOnToTheNext)
{
    // Runs the page steps recorded so far (their calls show the pages), up to the given number of
    // pages; answers what was shown, picture and caption by turns.
    const char* const runPages = R"lua(
        function runPages(count)
            shown = {}
            local pages = 0
            for _, s in ipairs(steps) do
                if s.step.call and (count == nil or pages < count) then
                    s.step.call()
                    pages = pages + 1
                end
            end
            return table.concat(shown, " ")
        end
        function holds()
            local n = 0
            for _, s in ipairs(steps) do if s.step.delay then n = n + 1 end end
            return n
        end)lua";
    // Defined in the test's own state, after the scripts, and kept for all the steps below.
    ASSERT_EQ(luaL_dostring(m_Lua.get(), runPages), 0);

    // The whole vignette plays its pages one after the other, each standing a while but the
    // last, which gives the player the continue button.
    EXPECT_EQ(eventsOf("vig = standIn('SCENE_VIGNETTE'); doVignette_3(vig, standIn('button'))"),
              "SCENE_VIGNETTE:allowUserInput");
    EXPECT_EQ(value("runPages()"),
              "VIGNETTE_3_1 TEXT_VIGNETTE_3_1 VIGNETTE_3_2 TEXT_VIGNETTE_3_2 VIGNETTE_3_3 TEXT_VIGNETTE_3_3");
    // Three pages but two delays, because the last page does not wait.
    EXPECT_EQ(value("holds()"), "2");

    // A click while the first page stands: the second comes at once, and the rest after it.
    eventsOf("doVignette_3(vig, standIn('button'))");
    // Makes only the first page's call, which leaves the vignette as it is when the player clicks
    // during that page.
    EXPECT_EQ(value("runPages(1)"), "VIGNETTE_3_1 TEXT_VIGNETTE_3_1");
    // eventsOf clears the recorded steps first, so the next line sees only the pages that the
    // click has queued anew, without the first.
    eventsOf("finishAnimations()");
    EXPECT_EQ(value("runPages()"), "VIGNETTE_3_2 TEXT_VIGNETTE_3_2 VIGNETTE_3_3 TEXT_VIGNETTE_3_3");

    // A click on the last page leaves it standing and lets the player on.
    EXPECT_EQ(eventsOf("finishAnimations()"), "SCENE_VIGNETTE:allowUserInput");
    // No page step is left after the last click, so nothing is shown again.
    EXPECT_EQ(value("runPages()"), "");
}

TEST_F(ScriptEventTest, TheTerrorRevealEndsInTheScenesRevealStepAndTheArrowHides)
{
    eventsOf("REVEAL_TERROR(standIn('root'), standIn('scene'))");
    // Wrapped in a function that is called at once, since value takes an expression and not a
    // loop. The step must belong to the scene's node, not the root's.
    EXPECT_EQ(value("(function() for _, s in ipairs(steps) do if s.node == 'scene' and s.step.revealComplete "
                    "then return true end end return false end)()"),
              "true");
    // The arrow is stored in a global so that its state can be read after the call; its animation
    // is started first, as hiding must also work while it runs.
    eventsOf("arrow = standIn('arrow'); animateTutorialArrow(arrow); hideTutorialArrow(arrow)");
    EXPECT_EQ(value("arrow.visible"), "false");
}

TEST_F(ScriptEventTest, EveryFunctionTheGameCallsToleratesMissingNodes)
{
    // The game hands nil for a node its data lacks: no function may fail on that.
    for (const std::string& name : scriptFunctions()) {
        // The three changes of scene are left out here; the test of events calls them in its own
        // way.
        if (name == "gotoSplashScene" || name == "gotoMapScene" || name == "gotoMainScene")
            continue;
        // Five nils stand in for up to five nodes. Searching backwards from position 0 matches
        // only at the very start, so an event with "error" later in its name does not count as a
        // failure.
        EXPECT_EQ(eventsOf(name + "(nil, nil, nil, nil, nil)").rfind("error", 0), std::string::npos)
            << name << ": " << eventsOf(name + "(nil, nil, nil, nil, nil)");
    }
}

} // namespace
