#pragma once
// The line a program measured for its start prints once its first paint has
// ended: "first-paint-monotonic-ns=N", N the monotonic clock's nanoseconds
// (the clock every process of the machine shares), so that whoever started it
// can tell how long the start took without the program's end. Header only:
// the yardstick program of the start benchmark prints it too.

#include <cstdio>
#include <ctime>

// A macro, so that printf and scanf see the format as the literal it is.
#define QUORVA_FIRST_PAINT_STAMP "first-paint-monotonic-ns=%lld"

namespace quorva {

inline void printFirstPaintStamp() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf(QUORVA_FIRST_PAINT_STAMP "\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

}  // namespace quorva
