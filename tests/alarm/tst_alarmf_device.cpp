// The alarm dialog end to end: edited through its controls, sent with "Setup
// senden" to the stand-in device on loopback, saved to a setup file and read
// back. The device must hold exactly the image of the edited setup.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "alarm/AlarmCodes.h"
#include "app/AppFixture.h"
#include "app/DeviceFixture.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "ui/alarm/CodeGrid.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

// The image without its header's creation time.
QByteArray body(const QByteArray& image) {
    return image.mid(13);
}

int be16(const QByteArray& b, int at) {
    return (static_cast<std::uint8_t>(b[at]) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}

// Runs `edit` on the alarm dialog while the main window shows it modally.
void editAlarmParameters(AppFixture& app, const std::function<void(AlarmDialog&)>& edit) {
    AlarmDialog& dlg = app.windows->alarm();
    QTimer::singleShot(0, &dlg, [&] { edit(dlg); });
    app.form().findChild<QAction*>(u"B12"_s)->trigger();
}

template <typename T>
T* child(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c) qFatal("no control %s", qPrintable(name));
    return c;
}

// Near the left edge: a check or radio box reacts to its box and caption only.
void clickBox(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Once the device's setup is known, "Setup senden" first lists the changes;
// the operator answers "Senden".
void sendSetup(AppFixture& app) {
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    const int askedBefore = app.asked;
    app.answerComparison(u"SendButton"_s);
    app.form().findChild<QAction*>(u"E14"_s)->trigger();
    QCOMPARE(app.asked, askedBefore + 1);
    QTRY_VERIFY(!finished.isEmpty());
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
}

}  // namespace

class TestAlarmFDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editedSetupReachesTheDevice();
};

void TestAlarmFDevice::editedSetupReachesTheDevice() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));

    // Setup 2, area 3: relay off, code "AB" over the network to port 4000,
    // and a CGI string with a login.
    editAlarmParameters(app, [](AlarmDialog& dlg) {
        QTest::mouseClick(
            child<QWidget>(dlg, u"LMDButtonPanel3"_s)->findChildren<QToolButton*>()[1],
            Qt::LeftButton);
        QTest::mouseClick(
            child<QWidget>(dlg, u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[2],
            Qt::LeftButton);
        clickBox(child<QAbstractButton>(dlg, u"LMDCheckBox1"_s));
        clickBox(child<QAbstractButton>(dlg, u"LMDCheckBox3"_s));
        auto* port = child<QLineEdit>(dlg, u"LMDEdit1"_s);
        port->setFocus();
        port->selectAll();
        QTest::keyClicks(port, u"4000"_s);
        auto* grid = child<alarm::CodeGrid>(dlg, u"StringGrid1"_s);
        QTest::mouseClick(grid->cell(0), Qt::LeftButton);
        QTest::keyClick(grid->cell(0), 'A');
        QTest::keyClick(grid->cell(1), 'B');
        clickBox(child<QAbstractButton>(dlg, u"LMDRadioButton3"_s));
        QTest::keyClicks(child<QLineEdit>(dlg, u"LMDEdit4"_s), u"/cgi-bin/alarm?area=3"_s);
        clickBox(child<QAbstractButton>(dlg, u"LMDCheckBox16"_s));
        QTest::keyClicks(child<QLineEdit>(dlg, u"LMDEdit3"_s), u"admin"_s);
        QTest::mouseClick(child<QPushButton>(dlg, u"LMDSpeedButton6"_s), Qt::LeftButton);
    });
    const AlarmArea& a = app.session.setup.setups[1].banks[0].alarmArea[4];
    QCOMPARE(alarm::codeBytes(a), QByteArray("AB"));
    QCOMPARE(a.switchRelay, 0);
    QCOMPARE(a.networkAlarm, 1);
    QCOMPARE(app.session.setup.global.alarmReceiverPort, 4000);
    QCOMPARE(app.session.setup.global.cgiCommandOn, 1);

    sendSetup(app);
    const QDateTime when = QDateTime::currentDateTime();
    const QByteArray held = device->setupImage();
    QCOMPARE(body(held), body(encodeSetupImage(app.session.setup, when).bytes));
    // The edit is in what the device holds: setup 2, slot 4, an object
    // detection segment with the code at 222 and its count at 262.
    const int seg = be16(held, 784 + 2 * 4);
    QCOMPARE(held.mid(seg + 222, 3), QByteArray("AB\0", 3));
    QCOMPARE(int(held[seg + 262]), 2);
    const int g = be16(held, 268);
    QCOMPARE(be16(held, g + 11), 4000);
    QCOMPARE(held.mid(g + 2312, 6), QByteArray("\x05"
                                               "admin"));

    // A management system replaces every code; the device gets those.
    editAlarmParameters(app, [](AlarmDialog& dlg) {
        auto* system = child<QComboBox>(dlg, u"ComboBox1"_s);
        clickBox(child<QAbstractButton>(dlg, u"LMDRadioButton4"_s));
        QTest::keyClick(system, Qt::Key_Home);
        QTest::keyClick(system, Qt::Key_Down);
        QTest::keyClick(system, Qt::Key_Down);                                // Seetec
        QTest::keyClick(child<QComboBox>(dlg, u"ComboBox2"_s), Qt::Key_End);  // 64
        QTest::mouseClick(child<QPushButton>(dlg, u"LMDSpeedButton6"_s), Qt::LeftButton);
    });
    QCOMPARE(alarm::codeBytes(app.session.setup.setups[0].banks[0].alarmArea[7]),
             QByteArray("QRS384"));
    sendSetup(app);
    QCOMPARE(body(device->setupImage()), body(encodeSetupImage(app.session.setup, when).bytes));

    // The same setup survives a setup file.
    const QString path = app.path(u"alarm.qrs"_s);
    QVERIFY(writeSetupFile(path, app.session.setup, QImage(), when).ok());
    SetupData back;
    loadDefaults(back);
    QImage picture;
    QVERIFY(readSetupFile(path, back, picture).ok());
    QVERIFY(std::memcmp(back.setups, app.session.setup.setups, sizeof back.setups) == 0);
    QVERIFY(std::memcmp(&back.global, &app.session.setup.global, sizeof back.global) == 0);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestAlarmFDevice)
#include "tst_alarmf_device.moc"
