#pragma once
// Heap allocations counted on the thread that asks for it: malloc, calloc,
// realloc, the aligned forms and operator new all pass through counters that
// a thread switches on around the work it wants measured. Under the address
// sanitizer, which owns malloc itself, nothing is counted (available() is
// false).

#include <cstdint>

namespace soak {

bool allocationCountingAvailable();
// Counting on the calling thread.
void setCounting(bool on);
bool counting();
// Allocations counted so far on the calling thread.
std::uint64_t allocationsCounted();
// Allocations of every thread of the process while the calling thread
// counts (a picture's work handed to another thread is counted here too).
std::uint64_t allocationsOfAllThreads();

// Where the next `n` counted allocations come from: their call stacks are
// written to stderr (symbol names as the dynamic linker knows them).
void traceNextAllocations(int n);
// While held, counted allocations are not traced (still counted).
void holdTrace(bool hold);

}  // namespace soak
