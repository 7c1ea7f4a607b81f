#pragma once

#include "core/Interface.h"

#include <memory>

namespace VQ2 {

// Root of the named, scriptable objects that shared pointers own. An object made straight
// into a std::shared_ptr can hand out further shared pointers to itself.
class BaseObject : public virtual Interface, public std::enable_shared_from_this<BaseObject> {
public:
    ~BaseObject() override = default;

    // shared_from_this cast to the caller's class; empty when the object is not owned by a
    // shared pointer (yet), or is not of that class.
    template <typename T> std::shared_ptr<T> sharedFromThis()
    {
        std::shared_ptr<BaseObject> self = weak_from_this().lock();
        return std::dynamic_pointer_cast<T>(self);
    }
};

} // namespace VQ2
