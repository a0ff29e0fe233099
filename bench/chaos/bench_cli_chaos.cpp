// bench_cli_chaos: every device command of quorva-cli against kvtsim with
// --fault chaos:SEED for seeds FIRST..FIRST+N-1, a fresh device per run,
// PARALLEL runs at a time; prints per command the runs that succeeded and
// failed, the longest run and its deadline + 1 s, and every run that broke
// a rule (with the command line that gives it again).
//
//   bench_cli_chaos [--seeds 200] [--first 0] [--parallel 10]

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "support/CliChaos.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto intArg = [&](const QString& name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int seeds = intArg(u"--seeds"_s, 200);
    const int first = intArg(u"--first"_s, 0);
    const int parallel = intArg(u"--parallel"_s, 10);

    quorva::test::ChaosTable table(QStringLiteral(QUORVA_CLI));
    QString error;
    if (!table.prepare(&error)) {
        std::fprintf(stderr, "bench_cli_chaos: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<quint64> list;
    for (int s = 0; s < seeds; ++s) list.push_back(quint64(first + s));
    QElapsedTimer clock;
    clock.start();
    table.run(list, parallel);
    const qint64 wall = clock.elapsed();

    const auto& commands = quorva::test::chaosCommands();
    std::printf("%-20s %6s %6s %6s %9s %9s %9s\n", "command", "runs", "exit0", "failed", "clean ms",
                "max ms", "max over");
    int broken = 0, overtime = 0;
    for (int c = 0; c < int(commands.size()); ++c) {
        int runs = 0, ok = 0, failed = 0;
        qint64 longest = 0, worstOver = LLONG_MIN;
        for (const auto& r : table.runs()) {
            if (r.command != c) continue;
            ++runs;
            (r.exitCode == 0 ? ok : failed)++;
            longest = std::max(longest, r.elapsedMs);
            worstOver = std::max(worstOver, r.elapsedMs - r.budgetMs);
        }
        std::printf("%-20s %6d %6d %6d %9lld %9lld %+9lld\n", commands[std::size_t(c)].name, runs,
                    ok, failed, table.reference(c).elapsedMs, longest, worstOver);
    }
    for (const auto& r : table.runs()) {
        if (r.problem.isEmpty()) continue;
        ++broken;
        overtime += r.overtime();
        std::printf("BROKEN %s: exit %d after %lld ms: %s [device: %s]\n",
                    qPrintable(table.commandLine(r)), r.exitCode, r.elapsedMs,
                    qPrintable(r.problem), qPrintable(r.mischiefs.join(u" / "_s)));
    }
    std::printf(
        "%d commands x %d seeds = %d runs in %.1f s (%d at a time): %d broke a rule, "
        "%d of them past the deadline + 1 s\n",
        int(commands.size()), seeds, int(table.runs().size()), wall / 1000.0, parallel, broken,
        overtime);
    return 0;
}
