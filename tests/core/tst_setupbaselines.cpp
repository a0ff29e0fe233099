// When the setup holds changes that would be lost: a table of what the
// operator did, and whether the title shows "*" and the prompt would ask.

#include <QTest>

#include <functional>
#include <memory>

#include "setup/SetupBaselines.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// What happens to the program's setup, step by step.
struct World {
    std::unique_ptr<SetupData> setup = std::make_unique<SetupData>();
    std::unique_ptr<SetupBaselines> baselines;
    World() {
        loadDefaults(*setup);
        // Made only after loadDefaults, so its starting baseline is the default setup and the
        // empty "as started" row is not at risk.
        baselines = std::make_unique<SetupBaselines>(*setup);
    }
    // alarmArea[2] of bank 0 in setup 1 is what changes() names "alarm area 1"; its default
    // matchPercent is 40.
    void edit(int match) { setup->setups[0].banks[0].alarmArea[2].matchPercent = match; }
};

using Step = std::function<void(World&)>;

// Each factory captures its argument by value, so the returned step holds its own copy when the
// table runs it later.
Step edit(int match) {
    return [match](World& w) { w.edit(match); };
}
Step deviceSynced(const QString& device) {
    return [device](World& w) { w.baselines->deviceSynced(*w.setup, device); };
}
Step connectedTo(const QString& device) {
    return [device](World& w) { w.baselines->connectedTo(device); };
}
// Marks the current setup as written to file; edits made before it stop counting as changes.
const Step saved = [](World& w) { w.baselines->fileSynced(*w.setup); };
// Touches only the current slot and a hotCorner, which the row expects to be no change at all.
const Step selectionOnly = [](World& w) {
    w.setup->currentSlot = 5;
    w.setup->setups[0].banks[0].mainArea[0].referenceObject[0].hotCorner = 2;
};

}  // namespace

// Lets QTest keep a list of steps in a data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestSetupBaselines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void atRisk_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("atRisk");
        QTest::addColumn<QStringList>("changes");
        // Prefix of the single line that changes() gives for matchPercent; each row appends "old
        // -> new".
        const QString match = u"setup 1 / alarm area 1 / match %: "_s;
        // clang-format off
        QTest::newRow("as started")              << QList<Step>{}                        << false << QStringList{};
        QTest::newRow("edited")                  << QList<Step>{edit(41)}                << true  << QStringList{match + u"40 -> 41"_s};
        QTest::newRow("edited back")             << QList<Step>{edit(41), edit(40)}      << false << QStringList{};
        QTest::newRow("selection is no change")  << QList<Step>{selectionOnly}           << false << QStringList{};
        QTest::newRow("edited, saved")           << QList<Step>{edit(41), saved}         << false << QStringList{};
        QTest::newRow("saved, edited")           << QList<Step>{edit(41), saved, edit(42)} << true << QStringList{match + u"41 -> 42"_s};
        // After deviceSynced at 30, changes are counted from 30, not from the start value of 40.
        QTest::newRow("loaded, edited: against the device")
            << QList<Step>{edit(30), deviceSynced(u"A"_s), edit(31)} << true << QStringList{match + u"30 -> 31"_s};
        QTest::newRow("edited, sent")            << QList<Step>{edit(41), deviceSynced(u"A"_s)} << false << QStringList{};
        // atRisk is false because 41 equals the saved file, yet changes() still lists the
        // difference from the device baseline of 42.
        QTest::newRow("sent, saved earlier: equal to one is enough")
            << QList<Step>{edit(41), saved, edit(42), deviceSynced(u"A"_s), edit(41)} << false << QStringList{match + u"42 -> 41"_s};
        // Connecting to another device drops the device baseline, so the change is counted from
        // the start value of 40 again.
        QTest::newRow("sent, then connected elsewhere")
            << QList<Step>{edit(41), deviceSynced(u"A"_s), connectedTo(u"B"_s)} << true << QStringList{match + u"40 -> 41"_s};
        // Reconnecting to the device that was last synced keeps its baseline.
        QTest::newRow("sent, reconnected to the same device")
            << QList<Step>{edit(41), deviceSynced(u"A"_s), connectedTo(u"A"_s)} << false << QStringList{};
        // clang-format on
    }
    void atRisk() {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, atRisk);
        QFETCH(QStringList, changes);
        World w;
        // Every row's expected lines assume this default of 40.
        QCOMPARE(w.setup->setups[0].banks[0].alarmArea[2].matchPercent, 40);
        // Steps run in table order against one World.
        for (const Step& s : steps) s(w);
        QCOMPARE(w.baselines->atRisk(*w.setup), atRisk);
        QCOMPARE(w.baselines->changes(*w.setup), changes);
    }
};

QTEST_GUILESS_MAIN(TestSetupBaselines)
#include "tst_setupbaselines.moc"
