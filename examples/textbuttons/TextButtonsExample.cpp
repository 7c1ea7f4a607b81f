// Runs the scene of data/scripts/textbuttons.lua: a title whose letters wave one after another,
// text buttons whose captions change colour under the pointer and while pressed (one without its
// box, one disabled), tooltips that show after a second, and links: one opens a local address in
// the desktop's browser, the others (a file and a command) are refused. What happens is logged.
//
//   build/examples/textbuttons/textbuttons-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data and fonts).

#include "textbuttons/TextButtonsScript.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new TextButtonsExample::TextButtonsApplication(
            dataDir, "scripts/textbuttons.lua", "buildScene",
            "text buttons example: hover and press the buttons, rest the pointer on one for its "
            "tooltip, click the links; close the window to end");
    });
}
