#pragma once
// The whole program's windows over a temporary program folder, with prompts
// answered from a script and every timer shrunk.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/ProgramWindows.h"
#include "support/ScriptedPrompts.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

namespace quorva::test {

inline Timings shrunkTimings() {
    Timings t;
    t.replyTimeoutMs = 1500;
    t.keepAlivePeriodMs = 60000;  // out of the way of the exchanges under test
    t.keepAliveReplyMs = 500;
    t.dialogCloseMs = 10;
    t.resultWaitMs = 1500;
    t.notConnectedCloseMs = 10;
    t.polygonFinishMs = 50;
    t.counterExportMs = 10;
    t.logSilenceMs = 300;
    t.copyDoneMs = 10;
    t.temperatureDelayMs = 10;
    t.discoveryAnswersMs = 800;
    t.dvrStartDelayMs = 10;
    t.dvrPictureGapMs = 10;
    t.reconnectFirstMs = 20;
    t.reconnectMaxMs = 200;
    return t;
}

struct AppFixture {
    QTemporaryDir dir;
    Session session{dir.path(), shrunkTimings()};
    ScriptedPrompts prompts;
    i18n::Relabeler relabeler;
    std::unique_ptr<ProgramWindows> windows;

    // `languageFiles`: shipped files copied into the program folder first.
    explicit AppFixture(const QStringList& languageFiles = {}) {
        const QDir lang(QStringLiteral(QUORVA_LANG_DIR));
        for (const QString& f : languageFiles) QFile::copy(lang.filePath(f), dir.filePath(f));
        loadDefaults(session.setup);
        windows = std::make_unique<ProgramWindows>(session, prompts, relabeler);
    }
    MainWindow& form() { return windows->form1; }
    // The next time the comparison window comes up (before a send, or asking
    // about changes neither sent nor saved), clicks `button` in it
    // ("SendButton", "DiscardButton" …); `asked` counts the answers given so.
    int asked = 0;
    void answerComparison(const QString& button) {
        auto* timer = new QTimer(&windows->sendDiff());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, &windows->sendDiff(), [this, timer, button] {
            if (!windows->sendDiff().isVisible()) return;
            timer->stop();
            timer->deleteLater();
            ++asked;
            QTest::mouseClick(windows->sendDiff().findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer->start();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace quorva::test
