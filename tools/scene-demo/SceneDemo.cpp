// Opens a 400 x 300 window and draws a small game tree through the render task:
//   - left, a panel scrolled so that one inner panel lies half outside it and another wholly
//     outside (below it); rows of the inner panels show only where both panels overlap, and
//     nothing shows below the outer panel;
//   - right top, three overlapping squares whose red one brings itself to the front in its own
//     tick; the line printed at the end counts each square's ticks (all equal);
//   - right bottom, a sprite with four corner colours, resized after they were set.
// Esc or closing the window ends it; in non-interactive mode it draws a few frames and ends. An
// optional argument names a PPM file for the last frame.

#include "app/FrameTasks.h"
#include "app/GameWindow.h"
#include "platform/GLContext.h"
#include "platform/Platform.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/opengl/RendererOpenGL.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"

#include <GL/glew.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace VQ2;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class DemoWindow : public GameWindow {
public:
    DemoWindow()
    {
        setGameSize(kWidth, kHeight);
        m_Native = Platform::createGLWindow("scene demo", kWidth, kHeight, true);
    }
    ~DemoWindow() override { Platform::destroyGLWindow(m_Native); }
    void* nativeWindow() const override { return m_Native; }

private:
    void* m_Native = nullptr;
};

// A sprite that counts its ticks; the restless one moves itself to the front of its siblings
// (the end of its parent's list) in every tick.
class TickingSprite : public Sprite {
public:
    TickingSprite(float x, float y, std::shared_ptr<Image> image, bool restless)
        : Sprite(x, y, std::move(image)), m_Restless(restless)
    {
    }
    void tick(int) override
    {
        ++ticks;
        if (m_Restless && getParent())
            GameNode::addChild(this, getParent());
    }
    int ticks = 0;

private:
    bool m_Restless;
};

// An opaque white 4 x 4 image that sprites tint.
std::shared_ptr<Image> makeWhite(Renderer& renderer)
{
    std::shared_ptr<Image> image = renderer.createImage("white", 4, 4, true);
    ImageData& data = *image->getFirstFrame()->imageData;
    if (data.lock(kLockWrite)) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                *data.getPixel(x, y) = 0xFFFFFFFFu;
        data.unlock();
    }
    data.hasAlpha = false;
    return image;
}

// A tinted rectangle as a sprite of the white image, linked as the parent's last child.
Sprite* box(GameNode* parent, const std::shared_ptr<Image>& white, float x, float y, float w, float h, uint32_t rgb)
{
    auto* s = new Sprite(x, y, white);
    s->setSize(w, h);
    s->setColor32(0xFF000000u | rgb);
    GameNode::addChild(s, parent);
    return s;
}

// A panel of the given size that clips its subtree to itself, with a content node scrolled by
// (0, -scroll) that holds rows of alternating colours.
GameNode* panel(GameNode* parent, const std::shared_ptr<Image>& white, float x, float y, float w, float h,
                uint32_t rgb, float scroll)
{
    Sprite* frame = box(parent, white, x, y, w, h, rgb);
    frame->setClipRect(x, y, w, h);
    auto* content = new GameNode("content");
    content->setLocation(0.0f, -scroll);
    GameNode::addChild(content, frame);
    return content;
}

// Rows that clip themselves, as labels do.
void rows(GameNode* content, const std::shared_ptr<Image>& white, float x, float w, int count)
{
    for (int i = 0; i < count; ++i) {
        const float y = 4.0f + 24.0f * i;
        box(content, white, x, y, w, 20.0f, i % 2 ? 0xE0C040u : 0x40C0E0u)->setClipRect(x, y, w, 20.0f);
    }
}

void buildScene(GameTree& tree, const std::shared_ptr<Image>& white, std::vector<TickingSprite*>& squares)
{
    box(&tree, white, 0, 0, kWidth, kHeight, 0x202830u); // the background

    // Nested scroll areas: the outer panel's content is scrolled by 150, so the first inner
    // panel lies half above the outer panel and the second wholly below it.
    GameNode* outer = panel(&tree, white, 20, 20, 160, 200, 0x505868u, 150.0f);
    GameNode* halfOut = panel(outer, white, 10, 100, 140, 140, 0x707888u, 30.0f);
    rows(halfOut, white, 10, 120, 8);
    GameNode* allOut = panel(outer, white, 10, 360, 140, 60, 0x906060u, 0.0f);
    rows(allOut, white, 10, 120, 3);
    rows(outer, white, 10, 140, 20); // the outer panel's own rows, behind nothing
    // The outer rows were added last: move the inner panels in front of them.
    GameNode::addChild(halfOut->getParent(), outer);
    GameNode::addChild(allOut->getParent(), outer);

    // Three overlapping squares; the red one, first in the list, brings itself to the front.
    const uint32_t colours[3] = {0xE04040u, 0x40E040u, 0x4040E0u};
    for (int i = 0; i < 3; ++i) {
        auto* s = new TickingSprite(220.0f + 30.0f * i, 30.0f + 20.0f * i, white, i == 0);
        s->setSize(70.0f, 70.0f);
        s->setColor32(0xFF000000u | colours[i]);
        GameNode::addChild(s, &tree);
        squares.push_back(s);
    }

    // Corner colours set first, then resized: the gradient stays.
    auto* tinted = new Sprite(220.0f, 180.0f, white);
    const uint32_t corners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) {
        Color color;
        color.setARGB(corners[i]);
        tinted->getQuad()->setCornerColor(i, color);
    }
    tinted->setSize(160.0f, 90.0f);
    GameNode::addChild(tinted, &tree);
}

// The back buffer as a binary PPM, top row first.
void saveScreenshot(const char* path)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int y = kHeight - 1; y >= 0; --y)
        std::fwrite(&rgb[static_cast<size_t>(y) * kWidth * 3], 1, static_cast<size_t>(kWidth) * 3, file);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    const char* screenshot = argc > 1 ? argv[1] : nullptr;
    DemoWindow window;
    if (!window.nativeWindow()) {
        std::fprintf(stderr, "scene-demo: no display\n");
        return 1;
    }
    RendererOpenGL renderer(nullptr, &window);
    const int error = renderer.createDevice();
    if (error != 0) {
        std::fprintf(stderr, "scene-demo: %s [%d].\n", Renderer::errorText(error).c_str(), error);
        return 1;
    }
    SmartPtr<GameTree> tree(new GameTree());
    std::vector<TickingSprite*> squares;
    buildScene(*tree, makeWhite(renderer), squares);
    TaskTickUpdate ticks(nullptr, tree);

    const bool interactive = !Platform::isNonInteractive();
    for (int frame = 0; interactive || frame < 3; ++frame) {
        if (Platform::pollQuitRequest())
            break;
        ticks.run(16);
        Graphics& g = *renderer.getWindowGraphics();
        g.begin();
        TaskRender::drawNode(g, tree.get());
        if (g.end()) {
            if (screenshot)
                saveScreenshot(screenshot);
            renderer.present();
        }
        Platform::sleepMilliseconds(16);
    }
    std::printf("ticks of the red, green and blue squares: %d %d %d\n", squares[0]->ticks, squares[1]->ticks,
                squares[2]->ticks);
    return 0;
}
