// Changes neither sent nor saved: the title's "*", and the question asked
// before quitting, opening another setup file or connecting elsewhere, with
// each of its answers.

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

#include "AppFixture.h"
#include "DeviceFixture.h"
#include "core/ByteIO.h"
#include "setup/SetupDiff.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "ui/link/SendDiffDialog.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

enum class Trigger { Quit, OpenFile, Connect };
int shots = 0;  // questions rendered so far in this run
enum class Answer { Send, Save, Discard, Cancel };

// Clicks `button` of the comparison window each time it shows, recording
// the lines it listed and its buttons.
struct Clicker {
    QStringList buttons;  // clicked in order; one per showing
    QList<QStringList> lines;
    QList<QStringList> offered;
    QTimer timer;
    explicit Clicker(SendDiffDialog& dialog) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &dialog, [this, &dialog] {
            if (!dialog.isVisible() || buttons.isEmpty()) return;
            QStringList shown;
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->isVisible()) shown << b->objectName();
            offered << shown;
            QStringList l;
            auto* list = dialog.findChild<QListWidget*>(u"DiffList"_s);
            for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
            lines << l;
            if (!qEnvironmentVariableIsEmpty("QUORVA_SHOT_DIR"))
                dialog.grab().save(qEnvironmentVariable("QUORVA_SHOT_DIR") +
                                   u"/unsent_%1.png"_s.arg(++shots));
            const QString button = buttons.takeFirst();
            if (button == u"Return"_s)
                QTest::keyClick(&dialog, Qt::Key_Return);
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer.start();
    }
};

QString buttonOf(Answer a) {
    switch (a) {
        case Answer::Send:
            return u"SendButton"_s;
        case Answer::Save:
            return u"SaveButton"_s;
        case Answer::Discard:
            return u"DiscardButton"_s;
        case Answer::Cancel:
            return u"CancelButton"_s;
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Answer)

class TestUnsentChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleFollowsEveryChange_data();
    void titleFollowsEveryChange();
    void titleFollowsLoadAndSend();
    void askedBeforeTheSetupIsLost_data();
    void askedBeforeTheSetupIsLost();
    void enterCancels();
};

// The title follows every kind of change at once, without polling: a window
// reporting a finished edit, a dialog writing its copy back, undo and redo,
// "Defaultwerte laden", saving and opening a file. Each row is a sequence of
// actions, each with the title's state expected right after it ('*' or '-').
void TestUnsentChanges::titleFollowsEveryChange_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("stars");
    // clang-format off
    QTest::newRow("an edit reported")          << QStringList{u"edit45"_s} << u"*"_s;
    QTest::newRow("edit undone")               << QStringList{u"edit45"_s, u"undo"_s} << u"*-"_s;
    QTest::newRow("undo redone")               << QStringList{u"edit45"_s, u"undo"_s, u"redo"_s} << u"*-*"_s;
    QTest::newRow("edit taken back by hand")   << QStringList{u"edit45"_s, u"edit40"_s} << u"*-"_s;
    QTest::newRow("only the selection")        << QStringList{u"select"_s} << u"-"_s;
    QTest::newRow("edit saved")                << QStringList{u"edit45"_s, u"save"_s} << u"*-"_s;
    QTest::newRow("taken back after a save")   << QStringList{u"edit45"_s, u"save"_s, u"edit40"_s} << u"*-*"_s;
    QTest::newRow("defaults over an edit")     << QStringList{u"edit45"_s, u"defaults"_s} << u"*-"_s;
    QTest::newRow("file opened, then edited")  << QStringList{u"open"_s, u"edit45"_s, u"undo"_s} << u"-*-"_s;
    QTest::newRow("a dialog wrote back")       << QStringList{u"dialog45"_s} << u"*"_s;
    QTest::newRow("a dialog's edit undone")    << QStringList{u"dialog45"_s, u"undo"_s} << u"*-"_s;
    QTest::newRow("a dialog closed unchanged") << QStringList{u"dialog40"_s} << u"-"_s;
    // clang-format on
}

void TestUnsentChanges::titleFollowsEveryChange() {
    QFETCH(QStringList, actions);
    QFETCH(QString, stars);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QCOMPARE(app.form().windowTitle(), u"QUORVA   V2.40"_s);
    auto other = std::make_unique<SetupData>(app.session.setup);
    other->setups[1].banks[0].alarmArea[2].matchPercent = 77;
    const QString otherFile = app.path(u"other.qrs"_s);
    QVERIFY(writeSetupFile(otherFile, *other, QImage(), app.session.now()).ok());
    int& match = app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent;
    QCOMPARE(match, 40);

    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString& a = actions[i];
        if (a.startsWith(u"edit"_s)) {
            // As the parameter panel changes a value and reports it.
            match = a.mid(4).toInt();
            app.session.history.commit(EditStep::Parameters);
        } else if (a.startsWith(u"dialog"_s)) {
            // As the thermal window's OK writes its copy back and closes.
            match = a.mid(6).toInt();
            Q_EMIT app.windows->thermal().finished(QDialog::Accepted);
        } else if (a == u"select"_s) {
            app.session.setup.currentSlot = 3;
            app.session.history.commit(EditStep::Other);
        } else if (a == u"undo"_s) {
            app.session.history.undo();
        } else if (a == u"redo"_s) {
            app.session.history.redo();
        } else if (a == u"save"_s) {
            app.prompts.fileNames.enqueue(app.path(u"a.qrs"_s));
            app.form().saveSetupFile();
        } else if (a == u"open"_s) {
            app.prompts.fileNames.enqueue(otherFile);
            app.form().openSetupFile();
        } else if (a == u"defaults"_s) {
            app.prompts.answers.enqueue(true);
            app.form().loadDefaultsCommand();
        } else {
            QFAIL(qPrintable(u"no action "_s + a));
        }
        // At once: no timer is waited for.
        const bool star = stars[i] == u'*';
        QVERIFY2(app.form().setupAtRisk() == star, qPrintable(a));
        QCOMPARE(app.form().windowTitle().endsWith(u'*'), star);
    }
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
}

// Loading from the device and sending to it move the device's baseline: the
// "*" goes as soon as the load or the send has ended, and an edit after it
// brings it back at once.
void TestUnsentChanges::titleFollowsLoadAndSend() {
    kvtsim::Options o;
    o.sceneEvents = false;
    auto device = startDevice(o);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    int& match = app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent;
    match = 91;
    app.session.history.commit(EditStep::Parameters);
    QVERIFY(app.form().windowTitle().endsWith(u'*'));

    QSignalSpy loaded(&app.session.link, &DeviceLink::setupLoaded);
    app.answerComparison(u"DiscardButton"_s);
    app.form().loadSetup();
    QTRY_COMPARE(loaded.size(), 1);
    QVERIFY(match != 91);
    QVERIFY(!app.form().setupAtRisk());
    QVERIFY(!app.form().windowTitle().endsWith(u'*'));

    match = 92;
    app.session.history.commit(EditStep::Parameters);
    QVERIFY(app.form().windowTitle().endsWith(u'*'));
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    app.answerComparison(u"SendButton"_s);
    app.form().sendSetup();
    QTRY_VERIFY(!finished.isEmpty() &&
                finished.last()[0].value<LinkRequest>() == LinkRequest::SetupSend);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    QVERIFY(!app.form().setupAtRisk());
    QVERIFY(!app.form().windowTitle().endsWith(u'*'));

    // An edit after the send, undone: back to what the device holds.
    match = 93;
    app.session.history.commit(EditStep::AlarmManagement);
    QVERIFY(app.form().windowTitle().endsWith(u'*'));
    app.session.history.undo();
    QCOMPARE(match, 92);
    QVERIFY(!app.form().windowTitle().endsWith(u'*'));
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
}

void TestUnsentChanges::askedBeforeTheSetupIsLost_data() {
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<Answer>("answer");
    const std::pair<const char*, Trigger> triggers[] = {
        {"quit", Trigger::Quit}, {"open file", Trigger::OpenFile}, {"connect", Trigger::Connect}};
    const std::pair<const char*, Answer> answers[] = {{"Senden", Answer::Send},
                                                      {"Speichern", Answer::Save},
                                                      {"Verwerfen", Answer::Discard},
                                                      {"Abbrechen", Answer::Cancel}};
    for (const auto& [tname, t] : triggers)
        for (const auto& [aname, a] : answers) QTest::addRow("%s, %s", tname, aname) << t << a;
}

void TestUnsentChanges::askedBeforeTheSetupIsLost() {
    QFETCH(Trigger, trigger);
    QFETCH(Answer, answer);
    kvtsim::Options o;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    auto device = startDevice(o);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    const QByteArray deviceBefore = device->setupImage();

    // A file the open would read: the defaults with another match value.
    auto other = std::make_unique<SetupData>(app.session.setup);
    other->setups[1].banks[0].alarmArea[2].matchPercent = 77;
    const QString otherFile = app.path(u"other.qrs"_s);
    QVERIFY(writeSetupFile(otherFile, *other, QImage(), app.session.now()).ok());

    app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent = 45;
    app.session.history.commit(EditStep::Parameters);
    QVERIFY(app.form().windowTitle().endsWith(u'*'));
    auto edited = std::make_unique<SetupData>(app.session.setup);

    Clicker clicker(app.windows->sendDiff());
    clicker.buttons << buttonOf(answer);
    // Sending first shows what the device will get: that is sent as well.
    if (answer == Answer::Send) clicker.buttons << u"SendButton"_s;
    const QString savedFile = app.path(u"saved.qrs"_s);
    if (answer == Answer::Save) app.prompts.fileNames.enqueue(savedFile);
    const bool goesOn = answer != Answer::Cancel;
    if (trigger == Trigger::OpenFile && goesOn) app.prompts.fileNames.enqueue(otherFile);
    bool connectionDialogShown = false;
    QTimer closeConnectionDialog;
    closeConnectionDialog.setInterval(10);
    connect(&closeConnectionDialog, &QTimer::timeout, this, [&] {
        if (!app.windows->net().isVisible()) return;
        connectionDialogShown = true;
        app.windows->net().reject();
    });
    closeConnectionDialog.start();

    bool closed = false;
    switch (trigger) {
        case Trigger::Quit:
            app.form().show();
            closed = app.form().close();
            break;
        case Trigger::OpenFile:
            app.form().openSetupFile();
            break;
        case Trigger::Connect:
            app.form().connectDevice();
            break;
    }

    // The question listed the changes in the interface's language.
    QVERIFY(!clicker.lines.isEmpty());
    QCOMPARE(clicker.lines.first(),
             QStringList{u"Setup 1 / Alarmbereich 1 / Übereinstimmung %: 40 -> 45"_s});
    QCOMPARE(clicker.offered.first(), (QStringList{u"SendButton"_s, u"SaveButton"_s,
                                                   u"DiscardButton"_s, u"CancelButton"_s}));
    QVERIFY(clicker.buttons.isEmpty());

    // What the answer did.
    auto onDevice = std::make_unique<SetupData>();
    loadDefaults(*onDevice);
    QCOMPARE(decodeSetupImage(bytesOf(device->setupImage()), *onDevice), DecodeStatus::Ok);
    if (answer == Answer::Send) {
        QVERIFY(diffSetups(*onDevice, *edited).isEmpty());
    } else {
        QCOMPARE(device->setupImage(), deviceBefore);
    }
    QCOMPARE(QFile::exists(savedFile), answer == Answer::Save);
    if (answer == Answer::Save) {
        auto read = std::make_unique<SetupData>();
        QImage picture;
        QVERIFY(readSetupFile(savedFile, *read, picture).ok());
        QVERIFY(diffSetups(*read, *edited).isEmpty());
    }

    // Whether the action went on.
    QCOMPARE(closed, trigger == Trigger::Quit && goesOn);
    QCOMPARE(connectionDialogShown, trigger == Trigger::Connect && goesOn);
    const bool opened = trigger == Trigger::OpenFile && goesOn;
    QCOMPARE(app.session.setup.setups[1].banks[0].alarmArea[2].matchPercent, opened ? 77 : 40);
    if (!goesOn) {
        QVERIFY(diffSetups(*edited, app.session.setup).isEmpty());
        QVERIFY(app.form().windowTitle().endsWith(u'*'));
    }
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
}

// Enter in the question takes the default answer: nothing is lost, nothing
// is sent or saved, the program stays open. Not connected, "Senden" is not
// offered. The question compares anew: a change no window reported yet (a
// dialog still open) is asked about too.
void TestUnsentChanges::enterCancels() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent = 45;
    QVERIFY(!app.form().windowTitle().endsWith(u'*'));
    Clicker clicker(app.windows->sendDiff());
    clicker.buttons << u"Return"_s;
    app.form().show();
    QVERIFY(!app.form().close());
    QCOMPARE(clicker.offered.size(), 1);
    QCOMPARE(clicker.offered.first(),
             (QStringList{u"SaveButton"_s, u"DiscardButton"_s, u"CancelButton"_s}));
    QVERIFY(app.form().isVisible());
    QCOMPARE(app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent, 45);
    QVERIFY(app.prompts.shown.isEmpty());
}

QTEST_MAIN(TestUnsentChanges)
#include "tst_unsent_changes.moc"
