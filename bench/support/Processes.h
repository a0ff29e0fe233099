#pragma once
// Whole programs run from a benchmark: started without a shell, waited for,
// timed, with the child's own peak RSS; and the benchmarks' numeric options.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

extern char** environ;

namespace quorva::bench {

struct Outcome {
    int exitCode = -1;  // -1: not started, -2: ended by a signal
    double seconds = 0;
    long peakRssKb = 0;
};

// Runs a program to its end, its output thrown away unless `quiet` is false.
inline Outcome runTimed(const QStringList& args, bool quiet = true) {
    std::vector<std::string> words;
    for (const QString& a : args) words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (quiet) {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    }
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return o;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    o.peakRssKb = usage.ru_maxrss;
    return o;
}

// The number after `name` on the command line, or `fallback`.
inline int intArg(const QStringList& args, const QString& name, int fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

}  // namespace quorva::bench
