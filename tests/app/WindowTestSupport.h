#pragma once
// Shared by the window, input and cheat tests: a sender journal and a window without a system window.

#include "app/GameWindow.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/iMessageListener.h"

#include <vector>

namespace VQ2Test {

// Keeps a copy of every message the sender delivers.
class MessageRecorder : public VQ2::iMessageListener {
public:
    explicit MessageRecorder(VQ2::MessageSender& sender) { sender.addListener(this); }
    void onMessage(const VQ2::Message& message) override { messages.push_back(message); }
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (const VQ2::Message& message : messages)
            result.push_back(message.id);
        return result;
    }
    std::vector<VQ2::Message> messages;
};

// A game window whose mouse position, cursor and full-screen switch are scripted.
class FakeWindow : public VQ2::GameWindow {
public:
    explicit FakeWindow(VQ2::MessageSender* sender, int width = 800, int height = 600) : GameWindow(sender)
    {
        setGameSize(width, height);
        setScreenSize(1280, 1024);
    }
    VQ2::WindowPoint mouse{10, 10};
    bool switchWorks = true;
    std::vector<int> shownCursors;

protected:
    VQ2::WindowPoint clientMousePosition() const override { return mouse; }
    void showSystemCursor(int shape) override { shownCursors.push_back(shape); }
    bool switchSystemFullscreen(bool) override { return switchWorks; }
};

} // namespace VQ2Test
