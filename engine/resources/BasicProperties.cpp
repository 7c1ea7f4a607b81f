#include "resources/BasicProperties.h"

#include "app/SystemHelpers.h"

namespace VQ2 {

const std::string& BasicProperties::getString(const std::string& key)
{
    auto found = m_Strings.find(key);
    if (found != m_Strings.end())
        return found->second;
    // Map elements keep their address while the table grows, so the reference stays good.
    return m_Strings[key + "_" + getPlatformName()];
}

} // namespace VQ2
