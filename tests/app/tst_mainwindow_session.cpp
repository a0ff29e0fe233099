// How a connection ends as the main window shows it (quitting, the device
// dropping it) and "Setup senden" comparing with what the device holds.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include "AppFixture.h"
#include "DeviceFixture.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "ui/link/SendDiffDialog.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<kvtsim::Device> startQuietDevice() {
    kvtsim::Options o;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    return test::startDevice(o);
}

// Answers the next "Setup senden" comparison: records its lines, then
// clicks `button`, or with no button presses Enter as an operator in a hurry
// would.
int shots = 0;  // comparisons rendered so far in this run

struct DiffAnswer {
    QStringList lines;
    bool asked = false;
    void arm(MainWindow& form, const QString& button = {}) {
        auto* timer = new QTimer(&form);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, &form, [this, &form, button, timer] {
            auto* dialog = form.findChild<SendDiffDialog*>();
            if (!dialog || !dialog->isVisible()) return;
            timer->deleteLater();
            timer->stop();
            asked = true;
            if (auto* list = dialog->findChild<QListWidget*>(u"DiffList"_s))
                for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
            if (!qEnvironmentVariableIsEmpty("QUORVA_SHOT_DIR"))
                dialog->grab().save(qEnvironmentVariable("QUORVA_SHOT_DIR") +
                                    u"/send_diff_%1.png"_s.arg(++shots));
            if (button.isEmpty())
                QTest::keyClick(dialog, Qt::Key_Return);
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer->start();
    }
};

// The setup sends among the requests a spy saw, and how each ended.
QList<LinkOutcome> setupSends(const QSignalSpy& finished) {
    QList<LinkOutcome> out;
    for (const QList<QVariant>& f : finished)
        if (f[0].value<LinkRequest>() == LinkRequest::SetupSend) out << f[1].value<LinkOutcome>();
    return out;
}

bool sameSetup(const SetupData& a, const SetupData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QByteArray body(const QByteArray& image) {
    return image.mid(13);
}

}  // namespace

class TestMainWindowSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionEnds_data();
    void connectionEnds();
    void sendComparesWithTheDevice();
    void unreadableDeviceSetupIsAsked_data();
    void unreadableDeviceSetupIsAsked();
};

void TestMainWindowSession::connectionEnds_data() {
    QTest::addColumn<bool>("quit");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("operator quits") << true << false;
    QTest::newRow("device drops the connection") << false << true;
}

void TestMainWindowSession::connectionEnds() {
    QFETCH(bool, quit);
    QFETCH(bool, boxShown);
    auto device = startQuietDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    // A keep-alive answer puts its text into panel 2.
    QSignalSpy keepAlive(&app.session.link, &DeviceLink::keepAliveResult);
    app.session.link.keepAliveTick();
    QVERIFY(keepAlive.wait(5000));
    QVERIFY(!app.form().statusText(2).isEmpty());
    app.prompts.shown.clear();

    QSignalSpy closed(&app.session.link, &DeviceLink::disconnected);
    if (quit) {
        app.form().show();
        QVERIFY(app.form().close());
    } else {
        device->stop();
    }
    QTRY_COMPARE(closed.size(), 1);
    const QString lost = app.session.language.messages(i18n::Section::NetF).at(8);
    QVERIFY(!lost.isEmpty());
    QCOMPARE(app.prompts.messages().contains(lost), boxShown);
    QCOMPARE(app.form().statusText(2), QString());
}

// Two sessions, one device: every "Setup senden" compares with what the
// device holds at that moment, whoever changed it.
void TestMainWindowSession::sendComparesWithTheDevice() {
    auto device = startQuietDevice();
    const QByteArray fresh = device->setupImage();

    // A first session configures the device; its comparison is against the
    // device's defaults, read before the send.
    auto first = std::make_unique<AppFixture>(QStringList{u"Deutsch.txt"_s, u"Language.ini"_s});
    first->windows->applyLanguage();
    QVERIFY(connectAndLogin(*first, *device));
    first->session.setup.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    first->session.setup.global.managementSystem = 1;
    QSignalSpy firstFinished(&first->session.link, &DeviceLink::requestFinished);
    DiffAnswer configure;
    configure.arm(first->form(), u"SendButton"_s);
    first->form().sendSetup();
    QVERIFY(configure.asked);
    QCOMPARE(configure.lines,
             QStringList({u"Setup 1 / Alarmbereich 1 / Übereinstimmung %: 40 -> 33"_s,
                          u"Managementsystem: 0 -> 1"_s}));
    QTRY_COMPARE(setupSends(firstFinished), QList<LinkOutcome>{LinkOutcome::Done});
    const QByteArray configured = device->setupImage();
    QVERIFY(body(configured) != body(fresh));

    // Sent again unchanged: nothing differs, so nothing is sent.
    first->prompts.shown.clear();
    QSignalSpy compared(&first->windows->sendDiff(), &QDialog::finished);
    first->form().sendSetup();
    QCOMPARE(first->prompts.messages(),
             QStringList{u"Das Setup im KVT stimmt mit diesem Setup überein."_s});
    QCOMPARE(compared.size(), 0);
    QCOMPARE(setupSends(firstFinished).size(), 1);
    first->form().disconnectDevice();

    // A fresh session holds the defaults: its first send lists what it would
    // undo, and Enter (the default, "Abbruch") leaves the device as it is.
    // Neither the read nor the answer touch the program's setup.
    {
        AppFixture second({u"Deutsch.txt"_s, u"Language.ini"_s});
        second.windows->applyLanguage();
        QVERIFY(connectAndLogin(second, *device));
        auto before = std::make_unique<SetupData>(second.session.setup);
        QSignalSpy replaced(&second.form(), &MainWindow::setupReplaced);
        QSignalSpy finished(&second.session.link, &DeviceLink::requestFinished);
        DiffAnswer enter;
        enter.arm(second.form());
        second.form().sendSetup();
        QVERIFY(enter.asked);
        QCOMPARE(enter.lines,
                 QStringList({u"Setup 1 / Alarmbereich 1 / Übereinstimmung %: 33 -> 40"_s,
                              u"Managementsystem: 1 -> 0"_s}));
        QVERIFY(setupSends(finished).isEmpty());
        QCOMPARE(device->setupImage(), configured);
        QVERIFY(sameSetup(second.session.setup, *before));
        QVERIFY(replaced.isEmpty());

        // This session changes the device behind the first one's back.
        second.session.setup.setups[1].banks[0].alarmArea[2].matchPercent = 60;
        second.session.setup.setups[0].banks[0].alarmArea[2].matchPercent = 33;
        second.session.setup.global.managementSystem = 1;
        DiffAnswer send;
        send.arm(second.form(), u"SendButton"_s);
        second.form().sendSetup();
        QCOMPARE(send.lines,
                 QStringList{u"Setup 2 / Alarmbereich 1 / Übereinstimmung %: 40 -> 60"_s});
        QTRY_COMPARE(setupSends(finished), QList<LinkOutcome>{LinkOutcome::Done});
        QVERIFY(second.prompts.unexpected.isEmpty());
        second.form().disconnectDevice();
    }

    // The first session, back again, sees the device's change among its own.
    QVERIFY(connectAndLogin(*first, *device));
    first->session.setup.global.alarmOverTcp = 0;
    const QByteArray changedElsewhere = device->setupImage();
    DiffAnswer cancel;
    cancel.arm(first->form(), u"CancelButton"_s);
    first->form().sendSetup();
    QCOMPARE(cancel.lines, QStringList({u"Setup 2 / Alarmbereich 1 / Übereinstimmung %: 60 -> 40"_s,
                                        u"Alarm über TCP/IP: ein -> aus"_s}));
    QCOMPARE(device->setupImage(), changedElsewhere);
    QCOMPARE(setupSends(firstFinished).size(), 1);
    QVERIFY(first->prompts.unexpected.isEmpty());
}

void TestMainWindowSession::unreadableDeviceSetupIsAsked_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("Nein sends nothing") << false;
    QTest::newRow("Ja sends") << true;
}

// When the device's setup cannot be read, the operator decides; No is the
// default, and the failed read leaves the program's setup alone.
void TestMainWindowSession::unreadableDeviceSetupIsAsked() {
    QFETCH(bool, answer);
    auto device = startQuietDevice();
    QVERIFY(device->addFault(u"no-reply:107"_s));
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    app.session.setup.global.alarmOverTcp = 0;
    auto before = std::make_unique<SetupData>(app.session.setup);
    const QByteArray held = device->setupImage();
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    app.prompts.shown.clear();
    app.prompts.answers << answer;
    QSignalSpy compared(&app.windows->sendDiff(), &QDialog::finished);
    app.form().sendSetup();
    QCOMPARE(compared.size(), 0);
    QCOMPARE(app.prompts.shown.size(), 1);
    const ScriptedPrompts::Shown& asked = app.prompts.shown.constFirst();
    QCOMPARE(asked.kind, ScriptedPrompts::Shown::Question);
    QCOMPARE(asked.text, u"Das Setup im KVT konnte nicht gelesen werden. Trotzdem senden?"_s);
    QVERIFY(asked.defaultNo);
    QVERIFY(sameSetup(app.session.setup, *before));
    if (answer) {
        QTRY_COMPARE(setupSends(finished), QList<LinkOutcome>{LinkOutcome::Done});
        const QDateTime when = QDateTime::currentDateTime();
        QCOMPARE(body(device->setupImage()), body(encodeSetupImage(app.session.setup, when).bytes));
    } else {
        QVERIFY(setupSends(finished).isEmpty());
        QVERIFY(!app.session.link.pending().pendingSetupSend);
        QCOMPARE(device->setupImage(), held);
    }
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestMainWindowSession)
#include "tst_mainwindow_session.moc"
