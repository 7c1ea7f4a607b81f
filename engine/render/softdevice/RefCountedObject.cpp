/*
 * Counts references with one atomic step each, so exactly one Release sees zero and destroys the
 * object.
 */
#include "render/softdevice/RefCountedObject.h"

namespace VQ2 {
namespace SoftDevice {

unsigned long RefCountedObject::AddRef()
{
    return ++m_References;
}

unsigned long RefCountedObject::Release()
{
    const unsigned long left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

} // namespace SoftDevice
} // namespace VQ2
