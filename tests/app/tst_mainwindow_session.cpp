// How a connection ends as the main window shows it (quitting, the device
// dropping it) and "Setup senden" showing what it will change on the device.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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

// Answers the next "Setup senden" question: records its lines, presses the button.
struct DiffAnswer {
    QStringList lines;
    bool asked = false;
    void arm(MainWindow& form, const QString& button) {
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
                dialog->grab().save(qEnvironmentVariable("QUORVA_SHOT_DIR") + u"/send_diff.png"_s);
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer->start();
    }
};

QByteArray body(const QByteArray& image) {
    return image.mid(13);
}

}  // namespace

class TestMainWindowSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionEnds_data();
    void connectionEnds();
    void sendShowsTheChangesFirst();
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

void TestMainWindowSession::sendShowsTheChangesFirst() {
    auto device = startQuietDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    const QDateTime when = QDateTime::currentDateTime();
    AlarmArea& area = app.session.setup.setups[0].banks[0].alarmArea[2];

    // Nothing known of the device's setup yet: sent without a question.
    area.matchPercent = 33;
    app.form().sendSetup();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    QVERIFY(!app.form().findChild<SendDiffDialog*>());

    // Now the device holds what was sent; "Abbruch" sends nothing.
    area.matchPercent = 50;
    const QByteArray before = device->setupImage();
    DiffAnswer cancel;
    cancel.arm(app.form(), u"CancelButton"_s);
    app.form().sendSetup();
    QVERIFY(cancel.asked);
    QCOMPARE(cancel.lines, QStringList{u"setup 1 / alarm area 1 / match %: 33 -> 50"_s});
    QCOMPARE(device->setupImage(), before);
    QCOMPARE(finished.size(), 1);

    // After a download the comparison is against what was loaded; "Senden" sends.
    QSignalSpy loaded(&app.session.link, &DeviceLink::setupLoaded);
    app.form().loadSetup();
    QTRY_COMPARE(loaded.size(), 1);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(area.matchPercent, 33);
    app.session.setup.global.alarmOverTcp = 0;
    DiffAnswer send;
    send.arm(app.form(), u"SendButton"_s);
    app.form().sendSetup();
    QVERIFY(send.asked);
    QCOMPARE(send.lines, QStringList{u"alarm over TCP/IP: on -> off"_s});
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    QCOMPARE(body(device->setupImage()), body(encodeSetupImage(app.session.setup, when).bytes));
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestMainWindowSession)
#include "tst_mainwindow_session.moc"
