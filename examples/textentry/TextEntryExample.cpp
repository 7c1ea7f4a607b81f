// Runs the sign-in form of data/scripts/textentry.lua: a name field (any letter of its font,
// typed or pasted; Ctrl+C, Ctrl+X and Ctrl+V use the desktop's clipboard), a password field that
// shows only bullets, and Return, Escape and Tab reported. What happens is logged.
//
//   build/examples/textentry/textentry-example [DATA_FOLDER]
// The data folder defaults to the one the build made (the example's data, drawn images and fonts).

#include "common/ScriptedExample.h"

int main(int argc, char** argv)
{
    return Examples::runExample(argc, argv, VQ2_EXAMPLE_DATA, [](const std::string& dataDir) {
        return new Examples::ScriptedExample(dataDir, "scripts/textentry.lua", "buildScene",
                                             "text entry example: click a field and type; Return signs in, "
                                             "Tab moves on; close the window to end");
    });
}
