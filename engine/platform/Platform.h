#pragma once
// The thin layer between the engine and the operating system: time, sleeping, folders,
// SDL start-up and the non-interactive switch. Only this folder talks to SDL and POSIX directly.

#include <cstdint>
#include <string>

namespace VQ2 {
namespace Platform {

// Monotonic milliseconds since an arbitrary start. 64-bit, so it never wraps in practice.
uint64_t milliseconds();

// A seed for the runtime's random generator that differs from run to run (the system's entropy
// source, mixed with the wall clock and the process id).
unsigned randomSeed();

// Sleeps the calling thread for the given number of milliseconds (0 yields).
void sleepMilliseconds(uint32_t ms);

// Folder of the running executable, without a trailing separator (from /proc/self/exe).
std::string executableDir();

// Current working directory of the process, and changing it; false when the folder cannot be entered.
std::string currentDirectory();
bool setCurrentDirectory(const std::string& path);

// True when no user can answer a dialog: the environment variable VQ2_NONINTERACTIVE is set to
// anything but "" or "0", or there is no display to show a window on. Message boxes and dialogs
// then print to stderr and return at once.
bool isNonInteractive();

// Keeps the graphics driver modules now loaded (the OpenGL libraries and the driver they chose)
// loaded until the process exits. A driver unloaded early leaves its allocations unnamed, so a
// leak checker can no longer tell them from ours. Called once a window or GL context exists.
void keepGraphicsDriversLoaded();
// Whether a loaded module's file name is one of the graphics driver's.
bool isGraphicsDriverModule(const std::string& path);

// From now on the allocator gives memory back to the system: blocks of a picture's size or more
// (pixels, decoded files, the driver's textures) as soon as they are freed, rather than keep them
// for reuse in its heaps, where a level's pictures would leave holes that stay resident; and the
// free pages of its heaps whenever trimFreeMemory is called. For a program's start, before its
// threads run.
void returnMemoryToSystem();
// Gives the allocator's free pages back to the system, once returnMemoryToSystem was called.
// Takes the allocator's locks in turn: for a thread that does not draw frames.
void trimFreeMemory();
// Notes a block freed outside loads (a picture's pixels once its texture holds them): one small
// enough to stay in the allocator's heaps waits there for the next trimFreeMemory.
void noteFreedMemory(size_t bytes);
// The bytes noted since the last trimFreeMemory.
size_t freedMemorySinceTrim();
// Keeps the memory a frame's drawing frees at the top of the allocator's heaps for the next frame
// instead of giving it back to the system after every frame. Set by the OpenGL context.
void keepFrameMemory();

// Reference-counted SDL start-up of subsystems (SDL_INIT_* flags); false when SDL refused.
bool initSDL(uint32_t subsystems);
void quitSDL(uint32_t subsystems);

enum class MessageBoxKind { Information, Warning, Error };

// Shows a modal message box with an OK button; in non-interactive mode writes
// "<caption>: <text>" to stderr instead and returns at once. Where the desktop's own box cannot
// be shown, the engine shows the message in a window of its own (platform/MessageWindow.h), and
// without any window writes it to stderr.
void showMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind = MessageBoxKind::Warning);
// For tests: whether the desktop's own box is tried first (it is unless a test says otherwise).
void setDesktopMessageBoxUsed(bool used);

} // namespace Platform
} // namespace VQ2
