#pragma once

#include "render/softdevice/D3DTypes.h"
#include "render/softdevice/RefCountedObject.h"

#include <atomic>
#include <memory>

namespace VQ2 {
namespace SoftDevice {

// What a device and the resources it made share: the count of live default-pool resources,
// which a reset needs to be zero. It outlives both, so neither side dangles.
struct ResourceRegistry {
    std::atomic<int> defaultPoolResources{0};
};

// A resource of a device: a texture, a surface or a buffer in one of the pools.
class DeviceResource : public RefCountedObject {
public:
    D3DPOOL getPool() const { return m_Pool; }
    DWORD getUsage() const { return m_Usage; }
    // Made by the device that owns this registry.
    bool belongsTo(const std::shared_ptr<ResourceRegistry>& registry) const { return m_Registry == registry; }

protected:
    // Counted resources of the default pool hold a reset back while they live; resources the
    // device makes for itself and the surfaces of a texture are not counted.
    DeviceResource(std::shared_ptr<ResourceRegistry> registry, D3DPOOL pool, DWORD usage, bool counted);
    ~DeviceResource() override;
    // Gets the memory of a newly made resource; false when it cannot be had.
    virtual bool allocate() { return true; }
    // Hands out a newly made resource once its memory is there; releases it otherwise.
    template <typename Resource> static HRESULT finishCreate(Resource* made, Resource** out)
    {
        if (!made)
            return E_OUTOFMEMORY;
        if (!static_cast<DeviceResource*>(made)->allocate()) {
            made->Release();
            return E_OUTOFMEMORY;
        }
        *out = made;
        return D3D_OK;
    }

    std::shared_ptr<ResourceRegistry> m_Registry;
    D3DPOOL m_Pool;
    DWORD m_Usage;

private:
    bool m_Counted;
};

} // namespace SoftDevice
} // namespace VQ2
