// A fault injector for LD_PRELOAD: makes one chosen file-system call fail the
// way a full or failing disk does, so the save paths can be tried at every
// point where the disk can refuse them. Nothing here depends on Qt.
//
//   QUORVA_FAULT_CALL   write | fsync | dirsync (fsync of a folder) |
//                       fdatasync | link (linkat) | rename (rename, renameat,
//                       renameat2)
//   QUORVA_FAULT_NTH    the call to fail, counted from 1 among the calls of
//                       that kind whose path holds QUORVA_FAULT_PATH
//   QUORVA_FAULT_ERRNO  ENOSPC (default) or EIO
//   QUORVA_FAULT_PATH   a substring of the path (file descriptors are looked
//                       up in /proc/self/fd); empty matches every path
//   QUORVA_FAULT_STALL  instead of failing, the chosen call is made, then this
//                       file is created and the process waits to be killed
//   QUORVA_FAULT_COUNT  at exit, one line "KIND N" per kind with the number of
//                       matching calls is written here

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Kind { kWrite, kFsync, kDirsync, kFdatasync, kLink, kRename, kKinds };
const char* const kNames[kKinds] = {"write", "fsync", "dirsync", "fdatasync", "link", "rename"};

struct Config {
    bool ready = false;
    int kind = -1;
    long nth = 0;
    int error = ENOSPC;
    const char* path = "";
    const char* stall = nullptr;
    const char* countFile = nullptr;
};

Config g_config;
std::atomic<long> g_counts[kKinds];
std::atomic<bool> g_initialising{false};

const Config& config() {
    if (g_config.ready) return g_config;
    Config c;
    if (const char* call = std::getenv("QUORVA_FAULT_CALL"))
        for (int k = 0; k < kKinds; ++k)
            if (std::strcmp(call, kNames[k]) == 0) c.kind = k;
    if (const char* n = std::getenv("QUORVA_FAULT_NTH")) c.nth = std::strtol(n, nullptr, 10);
    if (const char* e = std::getenv("QUORVA_FAULT_ERRNO"))
        c.error = std::strcmp(e, "EIO") == 0 ? EIO : ENOSPC;
    if (const char* p = std::getenv("QUORVA_FAULT_PATH")) c.path = p;
    c.stall = std::getenv("QUORVA_FAULT_STALL");
    c.countFile = std::getenv("QUORVA_FAULT_COUNT");
    c.ready = true;
    g_config = c;
    return g_config;
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool pathMatches(const char* path) {
    return path && std::strstr(path, config().path) != nullptr;
}

bool fdMatches(int fd) {
    // Standard streams are pipes or terminals in every run that matters.
    if (fd <= 2) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return pathMatches(target);
}

enum class Action { Pass, Fail, Stall };

// Counts a matching call of `kind` and says what to do with it.
Action decide(int kind, bool matches) {
    if (!matches) return Action::Pass;
    const long n = ++g_counts[kind];
    const Config& c = config();
    if (c.kind != kind || n != c.nth) return Action::Pass;
    return c.stall ? Action::Stall : Action::Fail;
}

[[noreturn]] void stallForever() {
    const int fd = ::open(config().stall, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    for (;;) ::pause();
}

template <typename Call>
auto run(int kind, bool matches, Call call) -> decltype(call()) {
    switch (decide(kind, matches)) {
        case Action::Pass:
            return call();
        case Action::Fail:
            errno = config().error;
            return -1;
        case Action::Stall:
            call();
            stallForever();
    }
    return call();
}

__attribute__((destructor)) void writeCounts() {
    const char* file = config().countFile;
    if (!file) return;
    FILE* out = std::fopen(file, "w");
    if (!out) return;
    for (int k = 0; k < kKinds; ++k) std::fprintf(out, "%s %ld\n", kNames[k], g_counts[k].load());
    std::fclose(out);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return run(kWrite, fdMatches(fd), [&] { return next(fd, buf, count); });
}

int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    struct stat st;
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return run(folder ? kDirsync : kFsync, fdMatches(fd), [&] { return next(fd); });
}

int fdatasync(int fd) {
    static auto next = real<int (*)(int)>("fdatasync");
    return run(kFdatasync, fdMatches(fd), [&] { return next(fd); });
}

int rename(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return run(kRename, pathMatches(from) || pathMatches(to), [&] { return next(from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return run(kRename, pathMatches(from) || pathMatches(to),
               [&] { return next(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return run(kRename, pathMatches(from) || pathMatches(to),
               [&] { return next(fromDir, from, toDir, to, flags); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return run(kLink, pathMatches(from) || pathMatches(to),
               [&] { return next(fromDir, from, toDir, to, flags); });
}

}  // extern "C"
