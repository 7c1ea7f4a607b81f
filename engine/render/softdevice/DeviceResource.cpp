/*
 * Keeps the registry's count of live default-pool resources in step, adding on construction and
 * taking off on destruction.
 */
#include "render/softdevice/DeviceResource.h"

namespace VQ2 {
namespace SoftDevice {

DeviceResource::DeviceResource(std::shared_ptr<ResourceRegistry> registry, D3DPOOL pool, DWORD usage, bool counted)
    : m_Registry(std::move(registry)), m_Pool(pool), m_Usage(usage), m_Counted(counted && pool == D3DPOOL_DEFAULT)
{
    if (m_Counted && m_Registry)
        ++m_Registry->defaultPoolResources;
}

DeviceResource::~DeviceResource()
{
    // The same condition as in the constructor, so the two changes balance.
    if (m_Counted && m_Registry)
        --m_Registry->defaultPoolResources;
}

} // namespace SoftDevice
} // namespace VQ2
