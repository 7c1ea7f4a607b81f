#pragma once

#include "render/softdevice/DeviceBuffer.h"

namespace VQ2 {
namespace SoftDevice {

// Vertices for drawing, in the layout of the declaration or flags set on the device.
class IDirect3DVertexBuffer9 : public DeviceBuffer {
public:
    static HRESULT create(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer9** buffer);

    DWORD fvf() const { return m_FVF; }

private:
    IDirect3DVertexBuffer9(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool);
    ~IDirect3DVertexBuffer9() override;

    DWORD m_FVF;
};

} // namespace SoftDevice
} // namespace VQ2
