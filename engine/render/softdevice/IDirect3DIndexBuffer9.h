#pragma once

#include "render/softdevice/DeviceBuffer.h"

namespace VQ2 {
namespace SoftDevice {

// 16-bit vertex numbers for indexed drawing.
class IDirect3DIndexBuffer9 : public DeviceBuffer {
public:
    // Only D3DFMT_INDEX16 is held.
    static HRESULT create(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DIndexBuffer9** buffer);

    const uint16_t* indices() const { return reinterpret_cast<const uint16_t*>(bytes()); }
    UINT indexCount() const { return length() / 2; }

private:
    IDirect3DIndexBuffer9(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage, D3DPOOL pool);
    ~IDirect3DIndexBuffer9() override;
};

} // namespace SoftDevice
} // namespace VQ2
