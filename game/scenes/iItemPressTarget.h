#pragma once

class FindableItem;

// The scene that a press on findable items is reported to: the play scene implements it. Every
// item under the pointer reports itself, topmost first, before the scene hears the press itself
// and decides what the click meant.
class iItemPressTarget {
public:
    virtual ~iItemPressTarget() = default;
    // Whether presses on items count now: the scene is not paused and takes clicks.
    virtual bool acceptsItemPresses() const = 0;
    // Appends the item to the scene's list of pressed items.
    virtual void addPressedItem(FindableItem* item) = 0;
};
