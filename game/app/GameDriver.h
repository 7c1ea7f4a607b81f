#pragma once
// The hand a test puts on a running game: once per drawn frame the game gives its driver a view
// of the scene tree, and the driver acts only as a player would, through mouse and key events put
// into the window's event queue. Combined with VQ2_FIXED_FRAME_MS and VQ2_RANDOM_SEED, a driven
// run plays the same way every time.

#include "app/GameWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VQ2 {
class Application;
class GameNode;
class Scene;
} // namespace VQ2

// A picture of the window as the back buffer holds it: rows of 32-bit pixels, top row first.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// What a driver sees of one node.
struct NodeView {
    std::string name;
    std::string kind;     // the native class, without the engine's namespace ("Button", "SceneFarwander")
    bool visible = false; // the node and all its parents are visible and none is removed
    float x = 0, y = 0, width = 0, height = 0; // screen bounds in game coordinates
    std::string text;                          // a label's or a text entry's text, empty for other nodes
    float alpha = 1.0f;                        // the node's own opacity (a struck list name fades)
};

class GameView {
public:
    explicit GameView(VQ2::Application& application);

    // The scene manager's current scene (a playing transition's target); null before the first.
    VQ2::Scene* currentScene() const;
    std::string currentSceneName() const;
    // The names of the current scene's open dialogs, oldest first.
    std::vector<std::string> openDialogs() const;
    // The first node of that name below the current scene, else anywhere in the game tree; null
    // when there is none (removed nodes are skipped).
    VQ2::GameNode* find(const std::string& name) const;
    NodeView describe(VQ2::GameNode* node) const;
    // The node and everything below it, in drawing order.
    std::vector<NodeView> describeTree(VQ2::GameNode* node) const;
    // The text of the label of that name; empty when there is none.
    std::string labelText(const std::string& name) const;

    // A game point in window pixels under the window's present scaling.
    VQ2::WindowPoint toWindow(float gameX, float gameY) const;
    // Input, delivered at the next frame. False when the event could not be queued.
    bool moveMouse(float gameX, float gameY);
    bool mouseButton(float gameX, float gameY, bool down, bool right = false);
    // Move, press and release at a game point.
    bool click(float gameX, float gameY);
    // A click in the middle of the node's screen bounds; false when there is no such node.
    bool clickNode(const std::string& name);
    // A key by its SDL name ("Return", "Escape", "F11", "A"), pressed and released.
    bool pressKey(const std::string& keyName);
    // A key pressed or released alone (a modifier held over another key).
    bool key(const std::string& keyName, bool down);
    // A key pressed and released while another is held ("Left Ctrl" and "P").
    bool pressKeyWith(const std::string& heldKeyName, const std::string& keyName);
    bool typeText(const std::string& utf8);
    // The window's close box.
    bool closeWindow();

    // Draws the scene tree once more into the back buffer (without showing it) and writes that
    // to a PNG file; false when there is nothing to read back or the file cannot be written.
    bool screenshot(const std::string& path);
    // Draws the scene tree once more, without the nodes left out (and all below them), and reads
    // the back buffer; false when there is nothing to read back.
    bool capture(ScreenPicture& picture, const std::vector<VQ2::GameNode*>& leftOut = {});
    // The same, drawn over the window filled with a ground colour (0xAARRGGBB) first: where no
    // picture of the scene tree covers the window, the ground shows.
    bool captureOver(ScreenPicture& picture, uint32_t ground, const std::vector<VQ2::GameNode*>& leftOut = {});

    VQ2::Application& application() const { return m_Application; }

private:
    uint32_t windowId() const;
    bool draw(ScreenPicture& picture, const std::vector<VQ2::GameNode*>& leftOut, const uint32_t* ground);

    VQ2::Application& m_Application;
};

class GameDriver {
public:
    virtual ~GameDriver() = default;
    // One frame (numbered from 1), after the frame was drawn. False ends the run: the main loop
    // stops and the game shuts down as usual.
    virtual bool onFrame(GameView& view, int frame) = 0;
    // Whether the frame of that number is drawn into the window. A driver that only reads the
    // scene tree may leave most frames undrawn (the game runs the same; a screenshot draws its
    // own picture); every frame is drawn by default.
    virtual bool drawsFrame(int frame) const
    {
        (void)frame;
        return true;
    }
};
