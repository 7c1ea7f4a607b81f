/*
 * Keeps one atomic flag per virtual-key code, written by setVirtualKeyDown and releaseAllKeys and
 * read by isVirtualKeyDown.
 */
#include "platform/Keyboard.h"

#include <atomic>

namespace VQ2 {
namespace Platform {

namespace {
// Relaxed access is enough because each flag stands alone and guards no other data.
std::atomic<bool> g_Down[256];

bool held(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < 256 && g_Down[virtualKey].load(std::memory_order_relaxed);
}
} // namespace

bool isVirtualKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case 0x10:
        return held(0x10) || held(0xA0) || held(0xA1);
    case 0x11:
        return held(0x11) || held(0xA2) || held(0xA3);
    case 0x12:
        return held(0x12) || held(0xA4) || held(0xA5);
    default:
        return held(virtualKey);
    }
}

void setVirtualKeyDown(int virtualKey, bool down)
{
    // Codes outside the table are ignored here and read as not held.
    if (virtualKey >= 0 && virtualKey < 256)
        g_Down[virtualKey].store(down, std::memory_order_relaxed);
}

void releaseAllKeys()
{
    for (auto& key : g_Down)
        key.store(false, std::memory_order_relaxed);
}

} // namespace Platform
} // namespace VQ2
