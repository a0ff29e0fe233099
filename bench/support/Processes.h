#pragma once
// Whole programs run from a benchmark: started without a shell, waited for,
// timed, with the child's own peak RSS (and, when asked, the most sockets it
// had open at once); and the benchmarks' numeric options.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/FirstPaintStamp.h"

extern char** environ;

namespace quorva::bench {

struct Outcome {
    int exitCode = -1;  // -1: not started, -2: ended by a signal
    double seconds = 0;
    long peakRssKb = 0;
    int peakSockets = 0;  // runWatched() only
    // From the start to the moment the program printed as
    // "first-paint-monotonic-ns=N" (runWatched() with firstPaint); -1 without.
    double firstPaintSeconds = -1;
};

// The sockets a process has open now (its descriptors that name a socket).
inline int openSockets(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int n = 0;
    char target[64];
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const ssize_t len = readlink((dir + '/' + e->d_name).c_str(), target, sizeof target - 1);
        if (len > 7 && std::string(target, 7) == "socket:") ++n;
    }
    closedir(d);
    return n;
}

struct RunOptions {
    bool quiet = true;          // standard output and error thrown away
    std::string outputFile;     // else standard output into this file, when set
    bool watchSockets = false;  // count the child's open sockets every millisecond
    // Standard output read for "first-paint-monotonic-ns=N" (into a file of
    // its own when no outputFile is set).
    bool firstPaint = false;
};

inline Outcome runWatched(const QStringList& args, const RunOptions& options) {
    std::vector<std::string> words;
    for (const QString& a : args) words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    std::string output = options.outputFile;
    if (output.empty() && options.firstPaint) {
        char name[] = "/tmp/quorva-bench-output-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            output = name;
        }
    }
    if (!output.empty())
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    else if (options.quiet)
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    if (options.quiet) posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return o;
    int status = 0;
    rusage usage{};
    if (options.watchSockets) {
        // Counting takes the child's descriptors while it runs; the wait
        // below still collects its end.
        for (;;) {
            siginfo_t info{};
            if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) break;
            if (info.si_pid == pid) break;  // it has ended
            o.peakSockets = std::max(o.peakSockets, openSockets(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    o.peakRssKb = usage.ru_maxrss;
    if (options.firstPaint && !output.empty()) {
        if (FILE* f = std::fopen(output.c_str(), "r")) {
            char line[256];
            const long long started =
                std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch())
                    .count();
            while (std::fgets(line, sizeof line, f)) {
                long long painted = 0;
                if (std::sscanf(line, QUORVA_FIRST_PAINT_STAMP, &painted) == 1)
                    o.firstPaintSeconds = double(painted - started) / 1e9;
            }
            std::fclose(f);
        }
        if (options.outputFile.empty()) std::remove(output.c_str());
    }
    return o;
}

// Runs a program to its end, its output thrown away unless `quiet` is false.
inline Outcome runTimed(const QStringList& args, bool quiet = true) {
    RunOptions options;
    options.quiet = quiet;
    return runWatched(args, options);
}

// The number after `name` on the command line, or `fallback`.
inline int intArg(const QStringList& args, const QString& name, int fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

}  // namespace quorva::bench
