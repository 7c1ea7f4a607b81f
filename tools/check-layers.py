#!/usr/bin/env python3
"""Fails when a file of engine/ or game/ includes a header of a higher layer, when a game file
lies outside the game's layers, or when an include could name a header of both engine/ and game/.

The layers, bottom up, and the few includes allowed to reach up are kept here, in one place.
Run: python3 tools/check-layers.py [repository root]   (CTest runs it as LayerCheck).
"""
import os
import re
import sys

# Bottom up: a folder may include its own headers and those of the folders before it. The engine's
# folders are named as its includes name them; the game's carry "game/", since its "app" is not the
# engine's.
LAYERS = [
    "core",        # text, arrays, pointers, object model, property trees, files, threads, log, messages
    "platform",    # the only code that talks to SDL and the system
    "script",      # Lua state, values, bindings, class registry
    "geometry",    # colours, points, rectangles, quads, matrices
    "render",      # drawing context, renderer back-ends, images, fonts
    "resources",   # resource manager, archive, image loading, sound
    "scene",       # nodes, sprites, modifiers
    "gui",         # widgets, dialogs, scenes
    "highscores",  # players, local and online high scores
    "app",         # the application object, manifest commands, managers, frame tasks
    "game/profile",    # the player profile and its stored form, the flashback score entry, the game settings
    "game/dialogs",    # the game's dialog base and its dialogs
    "game/scenes",     # the scene base, the front-end scenes, the map, the objects placed in levels
    "game/scenegame",  # the play scene
    "game/app",        # the game's application, its class table, the test driver, main
]

# (including folder, included header): why it may reach up. "*" stands for any folder.
ALLOWED = {
    ("*", "app/Application.h"):
        "the managers are reached through the global application pointer",
    ("*", "app/GameWindow.h"):
        "the window's handle, size and state, reached through the application (the SDL window in "
        "platform implements it)",
    ("gui", "app/DataManager.h"):
        "dialogs and scenes are made from the data manager's painter blueprints and dialog and scene "
        "descriptions, reached through the application",
    ("gui", "app/FrameTasks.h"):
        "the cross-fade transition draws the two scenes it joins with the render task's own walk",
    ("*", "app/TaskManager.h"):
        "the frame clock of the task manager, reached through the application",
    ("core", "platform/Platform.h"):
        "the clock, sleeping, folders and the non-interactive switch; the header includes nothing of ours",
    ("core", "platform/AssertDialog.h"):
        "the assertion dialog box; the header includes nothing of ours",
    ("core", "platform/Clipboard.h"):
        "the desktop clipboard; the header includes nothing of ours",
    ("core", "platform/MousePosition.h"):
        "the pointer on the desktop; the header includes nothing of ours",
    ("core", "platform/WarningMessage.h"):
        "the warning box; the header includes nothing of ours",
    ("core", "platform/Keyboard.h"):
        "the keyboard state behind the key codes; the header includes nothing of ours",
    ("core", "resources/FileArchive.h"):
        "files and property files are read through the data archive the application holds",
    ("render", "resources/ImageManager.h"):
        "the Direct3D back-end registers the image data it makes with the image manager it is given "
        "and has it give up the device's objects on a reset; the header includes only core",
    ("script", "scene/GameNode.h"):
        "the class registry makes nodes by name and GUI methods target nodes",
    ("resources", "scene/GameNode.h"):
        "resource kinds are registry classes, whose factories answer with nodes",
    ("resources", "scene/ModifierSound.h"):
        "the sound manager plugs its sound lookup into the animation's sound step",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z]+)/([^"]+)"')


def layer_of(path_parts):
    """Layer of a file given its path below the root; "" for a game file outside the game's layers,
    None when the check does not cover the file."""
    if path_parts[0] == "game":
        folder = "game/" + path_parts[1] if len(path_parts) > 2 else ""
        return folder if folder in LAYERS else ""
    if path_parts[0] == "engine" and len(path_parts) > 2 and path_parts[1] in LAYERS:
        return path_parts[1]
    return None


def target_of(root, folder, header):
    """Layer of an included header, as the include path (engine/ and game/) finds it; None for a
    header of neither; a list of both layers when both have it."""
    found = [layer for layer, top in ((folder, "engine"), ("game/" + folder, "game"))
             if layer in LAYERS and os.path.isfile(os.path.join(root, top, folder, header))]
    if not found:
        return folder if folder in LAYERS else None
    return found[0] if len(found) == 1 else found


def check(root):
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                own = layer_of(rel.split(os.sep))
                if own is None:
                    continue
                if not own:
                    faults.append(f"{rel}: the folder is none of the game's layers")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1) + "/" + m.group(2)
                        target = target_of(root, m.group(1), m.group(2))
                        if target is None:
                            continue
                        if isinstance(target, list):
                            faults.append(f"{rel}:{number}: {header} names a header of both {' and '.join(target)}")
                            continue
                        if rank[target] <= rank[own]:
                            continue
                        if (own, header) in ALLOWED or ("*", header) in ALLOWED:
                            continue
                        faults.append(f"{rel}:{number}: {own} includes {header} of the higher layer {target}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s); layers bottom up: {', '.join(LAYERS)}")
        return 1
    print("Layers hold: every include runs downward or is allowed in tools/check-layers.py")
    return 0


if __name__ == "__main__":
    sys.exit(main())
