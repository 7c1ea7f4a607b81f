#pragma once

#include <atomic>

namespace VQ2 {
namespace SoftDevice {

// The reference count of every object of the device layer: made with one reference, gone when
// the last Release lets go. Counts are atomic, as textures are made and dropped on the resource
// loader's thread too.
class RefCountedObject {
public:
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;

    virtual unsigned long AddRef();
    // The count left; the object is destroyed when it reaches 0.
    virtual unsigned long Release();
    // The references held now.
    virtual unsigned long referenceCount() const { return m_References.load(); }

protected:
    RefCountedObject() = default;
    virtual ~RefCountedObject() = default;

private:
    std::atomic<unsigned long> m_References{1};
};

// Releases a held object and empties the pointer.
template <typename T> void releaseAndClear(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace SoftDevice
} // namespace VQ2
