#pragma once

#include "render/softdevice/D3DTypes.h"

#include <functional>
#include <string>

namespace VQ2 {
namespace SoftDevice {
class IDirect3D9;
class IDirect3DDevice9;
} // namespace SoftDevice
} // namespace VQ2

// The start-up probe of the display driver and the Direct3D 9 device: a real display driver,
// the device library, an adapter whose device renders into 32-bit 1024 x 1024 textures, and such
// textures made, locked, uploaded and drawn. The first failure is shown in one message box with
// a short tag (ND, DX, HS and WD with a code) and logged; the game then does not start.
class HardwareCheck {
public:
    // The text of a key of the application's text table.
    using TextLookup = std::function<std::string(const std::string& key)>;

    // Without a text table (an empty lookup) failures are only logged.
    explicit HardwareCheck(TextLookup strings);
    ~HardwareCheck();

    HardwareCheck(const HardwareCheck&) = delete;
    HardwareCheck& operator=(const HardwareCheck&) = delete;

    // True when everything passed; usingBuffering adds the render-target tests.
    bool run(bool usingBuffering);

    // The tag of the failure (such as "HS9"); empty while nothing failed.
    const std::string& failureTag() const { return m_FailureTag; }

private:
    // 0 when an adapter passed, else the code of the tag HS.
    int probeDevice();
    // 1 to 6 for the first step the adapter failed, 7 when it passed.
    int probeAdapter(VQ2::SoftDevice::UINT adapter);
    // 0 when every texture test passed, else the code of the tag WD.
    int testTextures(bool usingBuffering);
    void reportFailure(const char* tag, const char* key, int code);

    VQ2::SoftDevice::D3DCAPS9 m_Caps;
    VQ2::SoftDevice::IDirect3D9* m_Direct3D = nullptr;
    VQ2::SoftDevice::HMODULE m_Module = nullptr;
    VQ2::SoftDevice::IDirect3DDevice9* m_Device = nullptr;
    int m_Adapter = -1;
    TextLookup m_Strings;
    std::string m_FailureTag;
};
