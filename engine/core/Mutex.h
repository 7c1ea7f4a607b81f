#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

// The framework's lock: re-entrant, so the thread that holds it may lock it again; each lock
// needs its unlock.
class Mutex {
public:
    virtual ~Mutex() = default;
    // Returns false (and changes nothing) when the calling thread does not hold the lock.
    virtual bool unlock() = 0;
    virtual int lock() = 0;

    // A named re-entrant lock (the name only identifies it in reports).
    static std::unique_ptr<Mutex> create(const std::string& name);
};

} // namespace VQ2
