// Every device command of quorva-cli against a hostile device: kvtsim in
// chaos mode with seeds 0..N-1 (N = 50, or QUORVA_CHAOS_SEEDS), a fresh
// device per run. Each run ends within its deadline + 1 s (the clean run's
// time, twice, plus the longest wait of the client the command can meet; for
// a block transfer, its whole deadline at the slowest link's rate),
// exits 0 or 1 with one error line, writes nothing on exit 1, and prints and
// writes on exit 0 what a correct device gave. bench_cli_chaos runs the same
// table over more seeds and prints its figures.

#include <QTest>

#include "support/CliChaos.h"

using namespace Qt::StringLiterals;
using quorva::test::chaosCommands;
using quorva::test::ChaosRun;

class TestCliChaos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(m_table.prepare(&error), qPrintable(error));
        const int seeds = qEnvironmentVariableIntValue("QUORVA_CHAOS_SEEDS");
        m_seeds = seeds > 0 ? seeds : 50;
        std::vector<quint64> list;
        for (int s = 0; s < m_seeds; ++s) list.push_back(quint64(s));
        QElapsedTimer clock;
        clock.start();
        m_table.run(list, 10);
        int ok = 0, failed = 0, late = 0;
        for (const ChaosRun& r : m_table.runs()) {
            ok += r.exitCode == 0;
            failed += r.exitCode != 0;
            late += r.overtime();
        }
        qInfo(
            "chaos table: %d commands x %d seeds = %d runs in %lld s: %d exit 0, %d failed, "
            "%d past their deadline",
            int(chaosCommands().size()), m_seeds, int(m_table.runs().size()),
            clock.elapsed() / 1000, ok, failed, late);
    }

    void table_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("seed");
        for (int s = 0; s < m_seeds; ++s)
            for (int c = 0; c < int(chaosCommands().size()); ++c)
                QTest::newRow(
                    qPrintable(u"%1 × chaos:%2"_s
                                   .arg(QString::fromLatin1(chaosCommands()[std::size_t(c)].name))
                                   .arg(s)))
                    << c << s;
    }
    void table() {
        QFETCH(int, command);
        QFETCH(int, seed);
        const auto& runs = m_table.runs();
        const auto it = std::find_if(runs.begin(), runs.end(), [&](const ChaosRun& r) {
            return r.command == command && r.seed == quint64(seed);
        });
        QVERIFY(it != runs.end());
        const ChaosRun& r = *it;
        const QString seen =
            u"%1 → exit %2 after %3 ms; device: %4; stderr: %5; %6"_s.arg(m_table.commandLine(r))
                .arg(r.exitCode)
                .arg(r.elapsedMs)
                .arg(r.mischiefs.join(u" / "_s))
                .arg(r.err.trimmed())
                .arg(r.problem);
        QVERIFY2(r.problem.isEmpty(), qPrintable(seen));
    }

private:
    quorva::test::ChaosTable m_table{QStringLiteral(QUORVA_CLI)};
    int m_seeds = 0;
};

QTEST_GUILESS_MAIN(TestCliChaos)
#include "tst_cli_chaos.moc"
