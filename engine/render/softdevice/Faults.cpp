/*
 * Keeps one skip and count pair per fault in a static table, with a single mutex guarding arming,
 * clearing and asking.
 */
#include "render/softdevice/Faults.h"

#include <mutex>

namespace VQ2 {
namespace SoftDevice {

namespace {

struct Armed {
    int skip = 0;
    int count = 0;
};

std::mutex& faultMutex()
{
    static std::mutex mutex;
    return mutex;
}

Armed* armed()
{
    static Armed table[static_cast<int>(Fault::Count)];
    return table;
}

} // namespace

void Faults::inject(Fault fault, int count, int skip)
{
    std::lock_guard<std::mutex> lock(faultMutex());
    // Arming replaces whatever was left of an earlier arming.
    armed()[static_cast<int>(fault)] = Armed{skip < 0 ? 0 : skip, count};
}

void Faults::clear()
{
    std::lock_guard<std::mutex> lock(faultMutex());
    for (int i = 0; i < static_cast<int>(Fault::Count); ++i)
        armed()[i] = Armed{};
}

bool Faults::take(Fault fault)
{
    std::lock_guard<std::mutex> lock(faultMutex());
    Armed& entry = armed()[static_cast<int>(fault)];
    if (entry.count == 0)
        return false;
    // With count 2 and skip 1, one call passes and the next two fail.
    if (entry.skip > 0) {
        --entry.skip;
        return false;
    }
    // A negative count is not lowered, so it lasts until cleared or rearmed.
    if (entry.count > 0)
        --entry.count;
    return true;
}

} // namespace SoftDevice
} // namespace VQ2
