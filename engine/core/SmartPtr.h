#pragma once

#include <cstddef>
#include <utility>

namespace VQ2 {

// Intrusive strong pointer to a reference-counted object (a scene node). One pointer wide;
// taking an object allocates nothing. T needs retain() and release().
template <typename T> class SmartPtr {
public:
    SmartPtr() = default;
    SmartPtr(std::nullptr_t) {}
    SmartPtr(T* object) : m_Object(object)
    {
        if (m_Object)
            m_Object->retain();
    }
    SmartPtr(const SmartPtr& other) : SmartPtr(other.m_Object) {}
    template <typename U> SmartPtr(const SmartPtr<U>& other) : SmartPtr(other.get()) {}
    SmartPtr(SmartPtr&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~SmartPtr() { reset(); }

    SmartPtr& operator=(const SmartPtr& other) { return assign(other.m_Object); }
    SmartPtr& operator=(T* object) { return assign(object); }
    template <typename U> SmartPtr& operator=(const SmartPtr<U>& other) { return assign(other.get()); }
    SmartPtr& operator=(SmartPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_Object, std::exchange(other.m_Object, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }

    // Nulls the field first, then releases: a destructor that looks at this pointer finds it empty.
    void reset()
    {
        if (m_Object) {
            T* old = m_Object;
            m_Object = nullptr;
            old->release();
        }
    }

    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

    template <typename U> bool operator==(const SmartPtr<U>& other) const { return m_Object == other.get(); }
    template <typename U> bool operator!=(const SmartPtr<U>& other) const { return m_Object != other.get(); }
    bool operator==(const T* object) const { return m_Object == object; }
    bool operator!=(const T* object) const { return m_Object != object; }

private:
    // Retains the new object before releasing the old, so an old object that alone keeps the
    // new one alive cannot take it down with it.
    SmartPtr& assign(T* object)
    {
        if (object == m_Object)
            return *this;
        if (object)
            object->retain();
        T* old = m_Object;
        m_Object = object;
        if (old)
            old->release();
        return *this;
    }

    T* m_Object = nullptr;
};

// Run-time cast of a strong pointer; the result holds its own count, or is empty.
template <typename U, typename T> SmartPtr<U> dynamicPointerCast(const SmartPtr<T>& pointer)
{
    return SmartPtr<U>(dynamic_cast<U*>(pointer.get()));
}

} // namespace VQ2
