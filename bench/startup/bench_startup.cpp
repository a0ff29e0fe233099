// bench_startup: what a user waits for at start, and at a window's first
// opening. In one run:
//   (a) N paired starts: `quorva --check-first-paint` (the program as a user
//       starts it, ended right after its main window's first paint) against
//       bench_startup_minimal (one main window, ended after its first paint),
//       the order swapped every pair; the medians of the time to the end of
//       the first paint (each program prints when that was), of the whole
//       run to the process's end and of peak RSS (wait4) of each and their
//       ratios; beside them, for scale, the same
//       minimal window with a menu bar, tool bar and status bar of text
//       (bench_startup_minimal --text), which pays for fonts and text layout
//       as any window with words does;
//   (b) the first opening of the heaviest windows, each in a fresh process
//       that has started as quorva starts and painted its main window: from
//       asking for the window to the end of its first paint. "editor" builds
//       an area editor, gives it an 800 x 600 picture and paints it (the
//       program's own editor is built at start, inside the main window);
//       "editor-picture" gives the program's editor the picture and repaints it.
//
//   bench_startup [--runs 20] [--openings 10] [--quorva PATH] [--opener PATH]
//
// Run it with the platform a user has: QT_QPA_PLATFORM=offscreen, or xcb under
// `xvfb-run -a`. --quorva and --opener compare another build (e.g. one made
// before a change): its quorva, and its bench_startup for the openings.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "app/ProgramWindows.h"
#include "support/Processes.h"
#include "support/SilentPrompts.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;
using quorva::bench::intArg;

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Waits until `window` has painted once (at most five seconds): a paint of
// the window or of any widget in it, since a window covered by opaque
// children may not paint itself.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool wait() {
        if (!m_painted) {
            QTimer::singleShot(5000, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_painted || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != m_window) return false;
        m_painted = true;
        qApp->removeEventFilter(this);
        // The rest of the window paints in the same pass; the loop ends after it.
        QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        return false;
    }

private:
    QWidget* m_window;
    QEventLoop m_loop;
    bool m_painted = false;
};

QImage testPicture() {
    QImage picture(800, 600, QImage::Format_RGB32);
    QPainter p(&picture);
    for (int y = 0; y < 600; y += 20)
        for (int x = 0; x < 800; x += 20)
            p.fillRect(x, y, 20, 20, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return picture;
}

// One opening in a started program; prints "ms=<milliseconds>". Exit 1 when
// the window is unknown or did not paint.
int openOnce(const QString& name, const QString& folder) {
    quorva::Session session(folder);
    ::bench::SilentPrompts prompts(false);
    quorva::i18n::Relabeler relabeler;
    quorva::loadDefaults(session.setup);
    quorva::ProgramWindows windows(session, prompts, relabeler);
    windows.applyLanguage();
    FirstPaint mainPainted(&windows.form1);
    windows.form1.showMaximized();
    if (!mainPainted.wait()) return 1;

    using Open = std::function<QWidget*()>;
    std::unique_ptr<quorva::AreaEditor> separate;
    const QImage picture = testPicture();
    const std::map<QString, Open> openers = {
        {u"netconf"_s, [&] { return &windows.netconf(); }},
        {u"alarm"_s, [&] { return &windows.alarm(); }},
        {u"vid"_s, [&] { return &windows.vid(); }},
        {u"chart"_s, [&] { return &windows.chart(); }},
        {u"time"_s, [&] { return &windows.time(); }},
        {u"editor"_s,
         [&] {
             separate = std::make_unique<quorva::AreaEditor>(
                 session.setup, session.language.messages(quorva::i18n::Section::DrawF), prompts);
             separate->setPicture(picture);
             return separate.get();
         }},
        {u"editor-picture"_s, [&] {
             windows.draw().setPicture(picture);
             windows.draw().update();
             return &windows.form1;
         }}};
    const auto open = openers.find(name);
    if (open == openers.end()) return 1;
    QElapsedTimer clock;
    clock.start();
    QWidget* window = open->second();
    FirstPaint painted(window);
    if (!window->isVisible()) window->show();
    if (!painted.wait()) return 1;
    std::printf("ms=%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = intArg(args, u"--runs"_s, 20);
    const int openings = intArg(args, u"--openings"_s, 10);
    const qsizetype quorvaAt = args.indexOf(u"--quorva"_s);
    const QString quorva = quorvaAt > 0 && quorvaAt + 1 < args.size()
                               ? args[quorvaAt + 1]
                               : QStringLiteral(QUORVA_BINARY);

    // A program folder of its own with the shipped language files, as a
    // user's folder holds them after the first start.
    const qsizetype folderAt = args.indexOf(u"--folder"_s);
    QTemporaryDir dir;
    const QString folder =
        folderAt > 0 && folderAt + 1 < args.size() ? args[folderAt + 1] : dir.path();
    if (folderAt < 0) {
        const QDir lang(QStringLiteral(QUORVA_LANG_DIR));
        for (const QString& f : lang.entryList(QDir::Files))
            QFile::copy(lang.filePath(f), dir.filePath(f));
    }
    const qsizetype openerAt = args.indexOf(u"--opener"_s);
    const QString opener = openerAt > 0 && openerAt + 1 < args.size()
                               ? args[openerAt + 1]
                               : QCoreApplication::applicationFilePath();
    if (const qsizetype openAt = args.indexOf(u"--open"_s); openAt > 0 && openAt + 1 < args.size())
        return openOnce(args[openAt + 1], folder);

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::vector<double> quorvaMs, minimalMs, timeRatios, quorvaKb, minimalKb, textMs, textKb;
    // To the end of the first paint, as each program printed it.
    std::vector<double> quorvaPaintMs, minimalPaintMs, paintRatios, textPaintMs;
    bool quorvaFirst = true;
    quorva::bench::RunOptions timed;
    timed.firstPaint = true;
    for (int i = 0; i < runs; ++i) {
        quorva::bench::Outcome q, m, t;
        auto runQuorva = [&] {
            q = quorva::bench::runWatched({quorva, u"--check-first-paint"_s, u"--folder"_s, folder},
                                          timed);
        };
        auto runMinimal = [&] {
            m = quorva::bench::runWatched({QStringLiteral(MINIMAL_BINARY)}, timed);
            t = quorva::bench::runWatched({QStringLiteral(MINIMAL_BINARY), u"--text"_s}, timed);
        };
        if (quorvaFirst) {
            runQuorva();
            runMinimal();
        } else {
            runMinimal();
            runQuorva();
        }
        quorvaFirst = !quorvaFirst;
        if (q.exitCode != 0 || m.exitCode != 0 || t.exitCode != 0) {
            std::fprintf(stderr,
                         "bench_startup: a start failed (quorva %d, minimal %d, with text %d)\n",
                         q.exitCode, m.exitCode, t.exitCode);
            return 1;
        }
        quorvaMs.push_back(q.seconds * 1000);
        minimalMs.push_back(m.seconds * 1000);
        timeRatios.push_back(q.seconds / m.seconds);
        quorvaKb.push_back(double(q.peakRssKb));
        minimalKb.push_back(double(m.peakRssKb));
        textMs.push_back(t.seconds * 1000);
        textKb.push_back(double(t.peakRssKb));
        if (q.firstPaintSeconds > 0 && m.firstPaintSeconds > 0 && t.firstPaintSeconds > 0) {
            quorvaPaintMs.push_back(q.firstPaintSeconds * 1000);
            minimalPaintMs.push_back(m.firstPaintSeconds * 1000);
            textPaintMs.push_back(t.firstPaintSeconds * 1000);
            paintRatios.push_back(q.firstPaintSeconds / m.firstPaintSeconds);
        }
    }
    const double qKb = median(quorvaKb), mKb = median(minimalKb);
    if (quorvaPaintMs.size() == std::size_t(runs)) {
        // The goal's measure: from the start to the end of the first paint of
        // the main window, as the program itself saw it; the program's end
        // (closing its windows, freeing its memory) is not part of it.
        const double qp = median(quorvaPaintMs), mp = median(minimalPaintMs),
                     tp = median(textPaintMs);
        std::printf("start to the end of the first paint, medians of %d paired runs:\n", runs);
        std::printf("  quorva   %8.1f ms\n  minimal  %8.1f ms\n", qp, mp);
        std::printf("  time ratio %.2f (median of pair ratios %.2f; goal <= 1.30)\n", qp / mp,
                    median(paintRatios));
        std::printf("  for scale, minimal with text: %8.1f ms; quorva against it: %.2f\n", tp,
                    qp / tp);
    } else {
        std::printf("(a program did not print when its first paint ended: only whole runs)\n");
    }
    const double qMs = median(quorvaMs), mMs = median(minimalMs);
    std::printf("whole run, start to the process's end, medians of %d paired runs:\n", runs);
    std::printf("  quorva   %8.1f ms  %7.1f MiB peak RSS\n", qMs, qKb / 1024);
    std::printf("  minimal  %8.1f ms  %7.1f MiB peak RSS\n", mMs, mKb / 1024);
    std::printf("  time ratio %.2f (median of pair ratios %.2f)\n", qMs / mMs, median(timeRatios));
    std::printf("  peak RSS ratio %.2f (goal <= 1.15)\n", qKb / mKb);
    const double tMs = median(textMs), tKb = median(textKb);
    std::printf(
        "  for scale, minimal with text: %8.1f ms  %7.1f MiB peak RSS; quorva against it: "
        "time %.2f, peak RSS %.2f\n",
        tMs, tKb / 1024, qMs / tMs, qKb / tKb);

    if (openings <= 0) return 0;
    std::printf("first opening, from asking for the window to its first paint, median of %d:\n",
                openings);
    for (const QString& name : {u"editor"_s, u"editor-picture"_s, u"netconf"_s, u"alarm"_s,
                                u"vid"_s, u"chart"_s, u"time"_s}) {
        std::vector<double> ms;
        for (int i = 0; i < openings; ++i) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(opener, {u"--open"_s, name, u"--folder"_s, folder});
            if (!child.waitForFinished(30000) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_startup: opening %s failed\n", qPrintable(name));
                return 1;
            }
            const QString out = QString::fromUtf8(child.readAllStandardOutput());
            const qsizetype at = out.indexOf(u"ms="_s);
            if (at >= 0) ms.push_back(out.mid(at + 3).trimmed().toDouble());
        }
        std::printf("  %-15s %7.1f ms%s\n", qPrintable(name), median(ms),
                    name == u"editor"_s || name == u"netconf"_s ? "  (goal <= 50 ms)" : "");
    }
    return 0;
}
