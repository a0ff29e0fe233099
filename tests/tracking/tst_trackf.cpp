// The tracking window driven by object name: zones, position entry, home
// positions, the dome access view, "aktiv" and writing back.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "setup/SetupData.h"
#include "setup/TrackingRules.h"
#include "support/Clicks.h"
#include "ui/tracking/TrackingDialog.h"
#include "ui/tracking/ZoneMap.h"

using namespace quorva;
using namespace quorva::tracking;
using namespace Qt::StringLiterals;

namespace {

struct TrackFixture {
    std::unique_ptr<SetupData> data = std::make_unique<SetupData>();
    std::unique_ptr<TrackingDialog> window;
    TrackFixture() {
        loadDefaults(*data);
        data->global.trackingActive = 1;
        window = std::make_unique<TrackingDialog>(*data);
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(QColor(40, 60, 40));
        window->setPictureSource([picture] { return picture; });
        window->show();
    }
    template <typename T>
    T* child(const QString& name) {
        T* c = window->findChild<T*>(name);
        if (!c) qFatal("no child %s", qPrintable(name));
        return c;
    }
    void click(const QString& name) { quorva::test::clickButton(child<QAbstractButton>(name)); }
    void clickZone(int zone) {
        QTest::mouseClick(window->zoneMap(), Qt::LeftButton, {}, zoneRect(zone).center());
    }
    void type(const QString& name, const QString& text) {
        auto* e = child<QLineEdit>(name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
};

}  // namespace

class TestTrackF : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zonesTakeEntryAndDomeAtOnce();
    void homePositionsPerDome();
    void accessViewAndWritingBack();
    void activeAndModeEnableGroups();
};

void TestTrackF::zonesTakeEntryAndDomeAtOnce() {
    TrackFixture f;
    auto* entry = f.child<QLineEdit>(u"Edit2"_s);
    QCOMPARE(entry->text(), u"Löschen"_s);
    for (int d : {1, 2, 3}) f.click(u"DigitButton%1"_s.arg(d));
    QCOMPARE(entry->text(), u"123"_s);
    f.clickZone(17);
    QCOMPARE(int(f.data->global.zonePreset[17]), 123);
    QCOMPARE(int(f.data->global.zoneDome[17]), 0);
    f.click(u"DigitButton4"_s);
    QCOMPARE(entry->text(), u"234"_s);
    f.click(u"DigitButton5"_s);  // 345 resets
    QCOMPARE(entry->text(), u"Löschen"_s);
    QCOMPARE(f.window->positionEntry().number(), 0);

    f.click(u"LMDRadioButton5"_s);  // dome 2
    QCOMPARE(f.window->selectedDome(), 1);
    f.click(u"DigitButton7"_s);
    f.clickZone(255);
    QCOMPARE(int(f.data->global.zonePreset[255]), 7);
    QCOMPARE(int(f.data->global.zoneDome[255]), 1);
    // Switching the dome clears the entry; a click with "Löschen" clears a zone.
    f.click(u"LMDRadioButton4"_s);
    QCOMPARE(entry->text(), u"Löschen"_s);
    f.clickZone(17);
    QCOMPARE(int(f.data->global.zonePreset[17]), 0);
    // Zones are in SetupData without "Übernehmen && Schließen".
    f.window->reject();
    QCOMPARE(int(f.data->global.zonePreset[255]), 7);
}

void TestTrackF::homePositionsPerDome() {
    TrackFixture f;
    f.data->global.homePosition[0] = 12;
    f.data->global.homePosition[1] = 30;
    f.data->global.homePosition[2] = 200;
    f.data->global.homePosition[3] = 33;  // not in the list: the previous choice stays
    f.window->hide();
    f.window->show();
    auto* preset = f.child<QLineEdit>(u"Edit1"_s);
    auto* time = f.child<QComboBox>(u"ComboBox2"_s);
    QCOMPARE(preset->text(), u"12"_s);
    QCOMPARE(time->currentText(), u"30s"_s);
    f.type(u"Edit1"_s, u"300"_s);
    QCOMPARE(preset->text(), u"0"_s);
    f.click(u"LMDRadioButton5"_s);
    QCOMPARE(preset->text(), u"200"_s);
    f.type(u"Edit1"_s, u"45"_s);
    time->setCurrentIndex(9);
    Q_EMIT time->activated(9);
    f.type(u"Edit1"_s, QString());
    QTest::keyClick(preset, Qt::Key_Tab);
    Q_EMIT preset->editingFinished();
    QCOMPARE(preset->text(), u"45"_s);  // an empty field shows the working value again
    f.click(u"LMDRadioButton4"_s);
    QCOMPARE(preset->text(), u"0"_s);
    f.click(u"LMDSpeedButton5"_s);
    QVERIFY(!f.window->isVisible());
    const auto& h = f.data->global.homePosition;
    QCOMPARE((QList<int>{h[0], h[1], h[2], h[3]}), (QList<int>{0, 30, 45, 90}));
}

void TestTrackF::accessViewAndWritingBack() {
    TrackFixture f;
    auto* view = f.child<QPushButton>(u"LMDSpeedButton6"_s);
    auto* dome1 = f.child<QWidget>(u"LMDGroupBox5"_s);
    QVERIFY(!dome1->isVisible());
    f.click(u"LMDSpeedButton6"_s);
    QVERIFY(f.window->accessView());
    QVERIFY(dome1->isVisible());
    QVERIFY(!f.child<QWidget>(u"LMDGroupBox2"_s)->isVisible());
    QCOMPARE(view->text(), u"Tracking Einstellungen"_s);

    f.type(u"IpEdit1_1"_s, u"127"_s);
    f.type(u"IpEdit1_2"_s, u"0"_s);
    f.type(u"IpEdit1_3"_s, u"999"_s);
    f.type(u"IpEdit1_4"_s, QString());
    f.type(u"PortEdit1"_s, QString());  // empty: 80
    f.type(u"PortEdit2"_s, u"99999"_s);
    QCOMPARE(f.child<QLineEdit>(u"PortEdit2"_s)->text(), u"65535"_s);
    f.click(u"LMDCheckBox1"_s);
    f.type(u"UserEdit1"_s, QString(25, u'a'));  // the field holds 20
    f.type(u"PasswordEdit1"_s, u"geheim"_s);
    f.click(u"LMDCheckBox3"_s);
    f.child<QComboBox>(u"ComboBox1"_s)->setCurrentIndex(7);
    f.click(u"LMDSpeedButton6"_s);
    QCOMPARE(view->text(), u"IP Einstellungen"_s);
    f.click(u"LMDRadioButton2"_s);
    f.click(u"LMDSpeedButton5"_s);

    const GlobalBlock& g = f.data->global;
    const DomeAccess a = readDome(g, 0);
    QCOMPARE(a.ip, (std::array<std::uint8_t, 4>{127, 0, 255, 255}));
    QVERIFY(a.login);
    QCOMPARE(a.user, QByteArray(20, 'a'));
    QCOMPARE(a.password, QByteArray("geheim"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.domePort), 4),
             QByteArray::fromHex("0050ffff"));
    QCOMPARE(int(g.domeType), 7);
    QCOMPARE(int(g.trackingAlarmDependent), 1);
    QCOMPARE(int(g.trackingMode), 1);
    QCOMPARE(int(g.zoomDistance), 5);
    QCOMPARE(readDome(g, 1).user, QByteArray());
}

void TestTrackF::activeAndModeEnableGroups() {
    TrackFixture f;
    auto* distance = f.child<QWidget>(u"LMDGroupBox8"_s);
    QVERIFY(f.child<QWidget>(u"LMDGroupBox2"_s)->isEnabled());
    QVERIFY(!distance->isEnabled());
    f.click(u"LMDRadioButton3"_s);  // zoom out
    QVERIFY(distance->isEnabled());
    f.click(u"LMDSpeedButton6"_s);  // access view, then "aktiv" off
    f.click(u"LMDCheckBox26"_s);
    QCOMPARE(int(f.data->global.trackingActive), 0);  // at once
    QVERIFY(!f.window->accessView());
    for (const QString& name : {u"LMDGroupBox2"_s, u"LMDGroupBox3"_s, u"LMDGroupBox5"_s,
                                u"LMDGroupBox8"_s, u"LMDGroupBox9"_s})
        QVERIFY2(!f.child<QWidget>(name)->isEnabled(), qPrintable(name));
    f.click(u"LMDCheckBox26"_s);
    QCOMPARE(int(f.data->global.trackingActive), 1);
    QVERIFY(distance->isEnabled());
    f.child<QSlider>(u"TrackBar1"_s)->setValue(17);
    f.click(u"LMDSpeedButton5"_s);
    QCOMPARE(int(f.data->global.trackingMode), 2);
    QCOMPARE(int(f.data->global.zoomDistance), 17);
}

QTEST_MAIN(TestTrackF)
#include "tst_trackf.moc"
