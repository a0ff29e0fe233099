// The thermal camera rules and dialog: what it shows for the stored values,
// and what "aktiv" does with "OK" and with "Abbruch".

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "setup/SetupData.h"
#include "setup/ThermalRules.h"
#include "support/Clicks.h"
#include "ui/alarm/ThermalDialog.h"

using namespace quorva;
using namespace quorva::alarm;
using namespace Qt::StringLiterals;

class TestThermal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void view_data();
    void view();
    void activeOffWithOkAndCancel_data();
    void activeOffWithOkAndCancel();
    void activeOnChoosesAndFfc();
};

void TestThermal::view_data() {
    QTest::addColumn<QList<int>>("stored");  // active, maker, suppression, ffc on, interval
    QTest::addColumn<QList<int>>(
        "shown");  // groups enabled, maker, suppression, list enabled, interval, image
    // clang-format off
    QTest::newRow("defaults")             << QList<int>{0, 0, 0, 0, 0}  << QList<int>{0, -1, -1, 0, 0, 13};
    QTest::newRow("off hides the fields") << QList<int>{0, 1, 6, 1, 4}  << QList<int>{0, -1, -1, 0, 0, 13};
    QTest::newRow("on, FFC off")          << QList<int>{1, 1, 6, 0, 4}  << QList<int>{1, 1, 6, 0, 0, 12};
    QTest::newRow("on, FFC every 4 min")  << QList<int>{1, 0, 2, 1, 4}  << QList<int>{1, 0, 2, 1, 4, 12};
    QTest::newRow("on, out of the lists") << QList<int>{1, 2, 7, 1, 10} << QList<int>{1, -1, -1, 1, 0, 12};
    QTest::newRow("active 2 is off")      << QList<int>{2, 1, 1, 1, 1}  << QList<int>{0, -1, -1, 0, 0, 13};
    // clang-format on
}

void TestThermal::view() {
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, shown);
    auto data = std::make_unique<SetupData>();
    loadDefaults(*data);
    GlobalBlock& g = data->global;
    g.thermalActive = stored[0];
    g.thermalMaker = stored[1];
    g.thermalAlarmSuppression = stored[2];
    g.ffcControlOn = std::uint8_t(stored[3]);
    g.ffcInterval = std::uint8_t(stored[4]);
    const ThermalView v = thermalView(g);
    QCOMPARE((QList<int>{v.groupsEnabled, v.maker, v.suppression, v.intervalEnabled, v.interval,
                         v.image}),
             shown);

    // The dialog shows the same.
    ThermalDialog w(*data);
    QSignalSpy image(&w, &ThermalDialog::thermalImageChanged);
    w.show();
    QCOMPARE(w.findChild<QCheckBox*>(u"LMDCheckBox1"_s)->isChecked(), v.active);
    QCOMPARE(w.findChild<QGroupBox*>(u"LMDGroupBox2"_s)->isEnabled(), v.groupsEnabled);
    QCOMPARE(w.findChild<QComboBox*>(u"ComboBox1"_s)->currentIndex(), v.maker);
    QCOMPARE(w.findChild<QComboBox*>(u"ComboBox2"_s)->currentIndex(), v.suppression);
    QCOMPARE(w.findChild<QComboBox*>(u"ComboBox3"_s)->isEnabled(), v.intervalEnabled);
    QCOMPARE(w.findChild<QComboBox*>(u"ComboBox3"_s)->currentIndex(), v.interval);
    QCOMPARE(image.last().value(0).toInt(), v.image);
}

void TestThermal::activeOffWithOkAndCancel_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("written");
    QTest::newRow("OK") << u"LMDSpeedButton6"_s << true;
    QTest::newRow("Übernehmen") << u"LMDSpeedButton7"_s << true;
    QTest::newRow("Abbruch") << u"LMDSpeedButton8"_s << false;
}

void TestThermal::activeOffWithOkAndCancel() {
    QFETCH(QString, button);
    QFETCH(bool, written);
    auto data = std::make_unique<SetupData>();
    loadDefaults(*data);
    GlobalBlock& g = data->global;
    g.thermalActive = 1;
    g.thermalMaker = 1;
    g.thermalAlarmSuppression = 5;
    g.ffcControlOn = 1;
    g.ffcInterval = 3;
    const auto before = std::make_unique<GlobalBlock>(g);
    ThermalDialog w(*data);
    QSignalSpy image(&w, &ThermalDialog::thermalImageChanged);
    w.show();
    quorva::test::clickButton(w.findChild<QCheckBox*>(u"LMDCheckBox1"_s));
    // The tool bar image changes at once, before any button.
    QCOMPARE(image.last().value(0).toInt(), kThermalOffImage);
    QVERIFY(!w.findChild<QGroupBox*>(u"LMDGroupBox2"_s)->isEnabled());
    QCOMPARE(w.findChild<QComboBox*>(u"ComboBox1"_s)->currentIndex(), -1);
    QCOMPARE(g.thermalActive, 1);
    quorva::test::clickButton(w.findChild<QPushButton*>(button));
    QCOMPARE(w.isVisible(), button == u"LMDSpeedButton7"_s);
    if (written) {
        QCOMPARE((QList<int>{g.thermalActive, g.thermalMaker, g.thermalAlarmSuppression,
                             g.ffcControlOn, g.ffcInterval}),
                 (QList<int>{0, 0, 0, 1, 3}));
        QCOMPARE(image.last().value(0).toInt(), kThermalOffImage);
    } else {
        QCOMPARE(std::memcmp(&g, before.get(), sizeof(GlobalBlock)), 0);
        QCOMPARE(image.last().value(0).toInt(), kThermalOnImage);  // back in line with the setup
    }
}

void TestThermal::activeOnChoosesAndFfc() {
    auto data = std::make_unique<SetupData>();
    loadDefaults(*data);
    ThermalDialog w(*data);
    w.show();
    auto* interval = w.findChild<QComboBox*>(u"ComboBox3"_s);
    quorva::test::clickButton(w.findChild<QCheckBox*>(u"LMDCheckBox1"_s));
    QVERIFY(w.findChild<QGroupBox*>(u"LMDGroupBox3"_s)->isEnabled());
    QVERIFY(!interval->isEnabled());
    auto choose = [&](const QString& name, int index) {
        auto* c = w.findChild<QComboBox*>(name);
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    };
    choose(u"ComboBox1"_s, 1);
    choose(u"ComboBox2"_s, 6);
    quorva::test::clickButton(w.findChild<QCheckBox*>(u"LMDCheckBox2"_s));
    QVERIFY(interval->isEnabled());
    choose(u"ComboBox3"_s, 9);
    quorva::test::clickButton(w.findChild<QPushButton*>(u"LMDSpeedButton6"_s));
    const GlobalBlock& g = data->global;
    QCOMPARE((QList<int>{g.thermalActive, g.thermalMaker, g.thermalAlarmSuppression, g.ffcControlOn,
                         g.ffcInterval}),
             (QList<int>{1, 1, 6, 1, 9}));
}

QTEST_MAIN(TestThermal)
#include "tst_thermal.moc"
