#pragma once

#include "render/softdevice/DeviceResource.h"

#include <memory>
#include <vector>

namespace VQ2 {
namespace SoftDevice {

class IDirect3DSurface9;

// A texture: a chain of surfaces, each level half the size of the one before. Drawing samples
// level 0.
class IDirect3DTexture9 : public DeviceResource {
public:
    // levels 0 makes the whole chain down to 1 x 1.
    static HRESULT create(std::shared_ptr<ResourceRegistry> registry, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

    // The level's surface, with a reference (the texture's).
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    // Marks the pixels for upload; one copy of the pixels serves drawing here, so only the call
    // is checked.
    HRESULT AddDirtyRect(const RECT* rect);
    DWORD GetLevelCount() const { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;

    // The level's surface without a reference; null past the last level.
    IDirect3DSurface9* level(UINT index) const;
    D3DFORMAT format() const { return m_Format; }

private:
    IDirect3DTexture9(std::shared_ptr<ResourceRegistry> registry, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IDirect3DTexture9() override;

    D3DFORMAT m_Format;
    std::vector<IDirect3DSurface9*> m_Levels;
};

} // namespace SoftDevice
} // namespace VQ2
