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

// While on, each counted allocation on the calling thread is judged by its
// call stack: the program's own when the nearest frame of this executable
// reached it through nothing but the allocator and Qt's containers and
// strings (the program built a string, grew a list, called new), Qt's own
// otherwise (a repaint, the socket's buffer, the event loop). It costs a
// stack walk per allocation.
void setJudgingOwners(bool on);
// Allocations of the calling thread judged the program's own so far.
std::uint64_t ownAllocationsCounted();
// The call stacks of the next `n` allocations judged the program's own are
// written to stderr.
void traceNextOwnAllocations(int n);

// Where the next `n` counted allocations come from: their call stacks are
// written to stderr (symbol names as the dynamic linker knows them).
void traceNextAllocations(int n);
// While held, counted allocations are not traced (still counted).
void holdTrace(bool hold);

}  // namespace soak
