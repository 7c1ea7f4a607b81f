#pragma once
// Counts the heap allocations of a bench program: linking AllocationCount.cpp into the program
// replaces its operator new with one that counts.

namespace VQ2Bench {

// The allocations made through operator new since the program started.
long allocationCount();

} // namespace VQ2Bench
