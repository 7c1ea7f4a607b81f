#pragma once

namespace VQ2 {
namespace SoftDevice {

// Calls of the device layer that tests can make fail, to drive the error paths of the
// renderer and the hardware check.
enum class Fault {
    LoadLibrary,    // the device library cannot be loaded
    CreateFunction, // its creation function is missing
    CreateObject,   // the creation function gives no object
    CreateDevice,   // no device can be made
    Clear,          // Clear fails
    CreateTextureDefault,
    CreateTextureManaged,
    CreateTextureSystemMem,
    GetSurfaceLevel,
    LockRect, // texture and surface locks
    UnlockRect,
    UpdateTexture,
    GetRenderTargetData,
    Count
};

// The injected failures: process-wide, thread-safe. Production code only asks; tests arm them.
class Faults {
public:
    // The next `count` calls after the first `skip` ones fail; a negative count fails every
    // call from then on.
    static void inject(Fault fault, int count = 1, int skip = 0);
    // Disarms every fault.
    static void clear();
    // Whether this call of the operation fails (uses up one armed failure).
    static bool take(Fault fault);
};

} // namespace SoftDevice
} // namespace VQ2
