// Shows the help page that data/scripts/styledtext.lua builds: one styled label with headings in
// a second font, coloured words, icons inside the lines, a compass the paragraphs flow around,
// tab columns, and a last line with a player's name that is shown as typed, tags and all.
//
//   build/examples/styledtext/styledtext-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data, fonts and images).

#include "common/ScriptedExample.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new Examples::ScriptedExample(dataDir, "scripts/styledtext.lua", "buildHelpPage",
                                             "styledtext example: close the window to end");
    });
}
