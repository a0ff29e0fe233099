#include "CountingAlloc.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_NO_COUNTING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_NO_COUNTING 1
#endif
#endif

#ifndef SOAK_NO_COUNTING
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace soak {
namespace {

thread_local bool t_counting = false;
thread_local bool t_inside = false;  // a trace must not count itself
thread_local std::uint64_t t_count = 0;
thread_local int t_trace = 0;
thread_local bool t_traceHeld = false;
thread_local bool t_judging = false;
thread_local std::uint64_t t_own = 0;
thread_local int t_traceOwn = 0;
std::atomic<int> g_countingThreads{0};
std::atomic<std::uint64_t> g_all{0};

#ifndef SOAK_NO_COUNTING
// Not inlined, so that the two frames skipped are this one and malloc's.
__attribute__((noinline)) void traceOne() {
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kRule[] = "--- allocation\n";
    (void)!write(2, kRule, sizeof kRule - 1);
    // Skips this function and the allocator itself.
    backtrace_symbols_fd(frames + 2, n > 2 ? n - 2 : 0, 2);
}
#endif

#ifndef SOAK_NO_COUNTING
constexpr int kFrames = 40;

// Frames that only carry an allocation to whoever asked for it: the C and
// C++ allocators, and Qt's containers and strings.
bool carriesAllocation(const Dl_info& info) {
    if (!info.dli_fname) return false;
    const char* file = info.dli_fname;
    if (std::strstr(file, "/libc.so") || std::strstr(file, "/libstdc++.so") ||
        std::strstr(file, "/libgcc_s.so"))
        return true;
    if (!std::strstr(file, "/libQt6Core.so") || !info.dli_sname) return false;
    static const char* const kCarriers[] = {
        "_ZN10QArrayData",  "_ZN10QByteArray",   "_ZNK10QByteArray",       "_ZN7QString",
        "_ZNK7QString",     "_ZN9QListData",     "_ZN17QArrayDataPointer", "_ZN9QtPrivate",
        "_ZN11QStringView", "_ZNK11QStringView", "_ZN13QLatin1String"};
    for (const char* prefix : kCarriers)
        if (std::strncmp(info.dli_sname, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Whether the allocation being made is the program's own (see setJudgingOwners).
__attribute__((noinline)) bool ownAllocation() {
    static const void* const self = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<const void*>(&setCounting), &info);
        return info.dli_fbase;
    }();
    void* frames[kFrames];
    const int n = backtrace(frames, kFrames);
    // The frames up to the allocator's entry (malloc and its kin, defined
    // here) are the counting itself.
    int first = n;
    for (int i = 0; i < n && first == n; ++i) {
        Dl_info info{};
        if (dladdr(static_cast<char*>(frames[i]) - 1, &info) && info.dli_sname &&
            info.dli_fbase == self)
            for (const char* entry :
                 {"malloc", "calloc", "realloc", "memalign", "aligned_alloc", "posix_memalign"})
                if (std::strcmp(info.dli_sname, entry) == 0) first = i + 1;
    }
    for (int i = first; i < n; ++i) {
        Dl_info info{};
        // A return address; the call it returns from lies just before it.
        if (!dladdr(static_cast<char*>(frames[i]) - 1, &info)) return false;
        if (info.dli_fbase == self) {
            if (t_traceOwn > 0) {
                --t_traceOwn;
                static const char kRule[] = "--- the program's own allocation\n";
                (void)!write(2, kRule, sizeof kRule - 1);
                backtrace_symbols_fd(frames + first, n - first, 2);
            }
            return true;
        }
        if (!carriesAllocation(info)) return false;
    }
    return false;
}
#endif

}  // namespace

inline void noteAllocation() {
    if (g_countingThreads.load(std::memory_order_relaxed) > 0 && !t_inside)
        g_all.fetch_add(1, std::memory_order_relaxed);
    if (!t_counting || t_inside) return;
    ++t_count;
#ifndef SOAK_NO_COUNTING
    if (t_judging) {
        t_inside = true;
        t_own += ownAllocation();
        t_inside = false;
    }
    if (t_trace > 0 && !t_traceHeld) {
        --t_trace;
        t_inside = true;
        traceOne();
        t_inside = false;
    }
#endif
}

bool allocationCountingAvailable() {
#ifdef SOAK_NO_COUNTING
    return false;
#else
    return true;
#endif
}

void setCounting(bool on) {
    if (on != t_counting) g_countingThreads.fetch_add(on ? 1 : -1, std::memory_order_relaxed);
    t_counting = on;
}

bool counting() {
    return t_counting;
}

std::uint64_t allocationsCounted() {
    return t_count;
}

std::uint64_t allocationsOfAllThreads() {
    return g_all.load(std::memory_order_relaxed);
}

void setJudgingOwners(bool on) {
#ifndef SOAK_NO_COUNTING
    if (on) {
        // The unwinder and the symbol lookup take memory on first use.
        t_inside = true;
        ownAllocation();
        t_inside = false;
    }
#endif
    t_judging = on;
}

std::uint64_t ownAllocationsCounted() {
    return t_own;
}

void traceNextOwnAllocations(int n) {
    t_traceOwn = n;
}

void holdTrace(bool hold) {
    t_traceHeld = hold;
}

void traceNextAllocations(int n) {
#ifndef SOAK_NO_COUNTING
    // backtrace() loads its unwinder on first use, with allocations of its own.
    void* warm[2];
    t_inside = true;
    backtrace(warm, 2);
    t_inside = false;
#endif
    t_trace = n;
}

}  // namespace soak

#ifndef SOAK_NO_COUNTING
extern "C" {

void* malloc(std::size_t size) {
    soak::noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
    soak::noteAllocation();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) {
    soak::noteAllocation();
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    soak::noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    soak::noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    soak::noteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

}  // extern "C"
#endif
