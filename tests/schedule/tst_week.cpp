// The week picture's model (which setup is active and which alarm areas are
// armed per quarter hour) and the picture drawn from it, checked by pixels.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "core/PictureFile.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupData.h"

using namespace quorva;
using namespace quorva::schedule;
using namespace Qt::StringLiterals;

namespace {

// Sets each of the kCells entries of the table to v; the fixture clears both setup tables this
// way, so only the cells it paints afterwards are non-zero.
void fillCells(Table& t, std::int32_t v) {
    for (int i = 0; i < kCells; ++i) t[i] = v;
}

// Both ends are inclusive. For example, quarters 32 to 39 are eight cells, from 08:00 up to 10:00,
// since quarter q starts at q * 15 minutes.
void setCells(Table& t, int day, int fromQuarter, int toQuarter, std::int32_t value = 1) {
    for (int q = fromQuarter; q <= toQuarter; ++q) t[cellIndex(q, day)] = value;
}

// Looks only at bank 0, and the area number is shifted by one: area 1 reads alarmArea[2].
AlarmArea& area(SetupData& d, int setup, int number) {
    return d.setups[setup].banks[0].alarmArea[number + 1];
}

// Setup 1 on Monday 08:00-10:00, setup 2 on Monday 09:00-12:00 and all Sunday;
// Tuesday 06:00 holds a 2 in setup 1's table. Alarm area 1 is in use in setup 1
// only (setup 2 has its polygon but not switched on), area 2 is switched on in
// setup 1 without a polygon, area 3 is in use in setup 2 only.
std::unique_ptr<SetupData> fixture(int syncMode) {
    auto d = std::make_unique<SetupData>();
    // Area 1 of setup 1 is never set here, so the rows that expect setup 1 to arm area 1 depend on
    // loadDefaults leaving that area in use.
    loadDefaults(*d);
    d->global.syncMode = syncMode;
    fillCells(d->global.timeTable[0], 0);
    fillCells(d->global.timeTable[1], 0);
    setCells(d->global.timeTable[0], 0, 32, 39);
    setCells(d->global.timeTable[1], 0, 36, 47);
    // Day 6 is Sunday. The range 0 to kQuarterHours - 1 covers the whole day, which the
    // armedQuarterHours test counts as kQuarterHours.
    setCells(d->global.timeTable[1], 6, 0, kQuarterHours - 1);
    // A cell value of 2 rather than 1. The model row for Tuesday 06:00 expects no active setup, so
    // only 1 counts as active.
    setCells(d->global.timeTable[0], 1, 24, 24, 2);
    // Copies setup 1's area 1, polygon included, into setup 2; the next line switches it off,
    // leaving a polygon that is not armed.
    area(*d, 1, 1) = area(*d, 0, 1);
    area(*d, 1, 1).active = 0;
    // Switched on but with zero points; the "no polygon" rows expect it unarmed even while setup 1
    // is active.
    area(*d, 0, 2).active = 1;
    area(*d, 0, 2).pointCount = 0;
    // Setup 2's area 3 receives setup 1's area 1, which is in use. Setup 1's own area 3 is left at
    // its default, and "Mon 08:00 area 3 off" expects that default to be unarmed.
    area(*d, 1, 3) = area(*d, 0, 1);
    return d;
}

QImage render(const WeekModel& m) {
    QImage image(weekPictureSize(), QImage::Format_RGB32);
    // Black first, so a cell the painter leaves untouched reads as black and cannot pass for white
    // or a setup colour.
    image.fill(Qt::black);
    QPainter p(&image);
    paintWeek(p, m, defaultWeekTexts());
    return image;
}

QRgb at(const QImage& image, int day, int row, int quarter) {
    // Samples the centre pixel of the cell and masks off alpha. Row 0 is the setup row; rows 1 and
    // up are the alarm areas by number.
    return image.pixel(weekCellRect(day, row, quarter).center()) & 0xFFFFFF;
}

QRgb rgb(const QColor& c) {
    return c.rgb() & 0xFFFFFF;
}

}  // namespace

class TestWeek : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void palette();
    void model_data();
    void model();
    void armedQuarterHours();
    void picture_data();
    void picture();
    void pictureFiles_data();
    void pictureFiles();
};

// The picture tells the setups apart only if their colours differ.
void TestWeek::palette() {
    const QList<QRgb> colours{rgb(setupColour(0)), rgb(setupColour(kSetup1)),
                              rgb(setupColour(kSetup2)), rgb(setupColour(kSetup1 | kSetup2)),
                              rgb(twilightColour())};
    for (qsizetype i = 0; i < colours.size(); ++i)
        for (qsizetype j = i + 1; j < colours.size(); ++j) QVERIFY(colours[i] != colours[j]);
    // No setup gives white, the same white that picture() expects for an unarmed area.
    QCOMPARE(rgb(setupColour(0)), 0xFFFFFFu);
}

void TestWeek::model_data() {
    QTest::addColumn<int>("sync");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("quarter");
    QTest::addColumn<int>("area");  // 1..6
    // A bit mask: 1 for setup 1, 2 for setup 2, 3 for both. The armed column uses the same bits
    // for the setups that arm the area.
    QTest::addColumn<int>("setups");
    QTest::addColumn<int>("armed");
    // clang-format off
    QTest::newRow("Mon 07:45 nothing")         << 0 << 0 << 31 << 1 << 0 << 0;
    QTest::newRow("Mon 08:00 setup 1 arms 1")  << 0 << 0 << 32 << 1 << 1 << 1;
    QTest::newRow("Mon 08:00 area 3 off")      << 0 << 0 << 32 << 3 << 1 << 0;
    // Quarter 36 is 09:00, inside both setup 1's cells (32 to 39) and setup 2's cells (36 to 47),
    // so the mask is 3.
    QTest::newRow("Mon 09:00 both, area 1")    << 0 << 0 << 36 << 1 << 3 << 1;
    QTest::newRow("Mon 09:00 both, area 3")    << 0 << 0 << 36 << 3 << 3 << 2;
    QTest::newRow("Mon 09:00 no polygon")      << 0 << 0 << 36 << 2 << 3 << 0;
    QTest::newRow("Mon 09:00 area 6 unused")   << 0 << 0 << 36 << 6 << 3 << 0;
    // Quarter 47 is 11:45, setup 2's last cell; quarter 48 in the 12:00 row is the first cell
    // after it.
    QTest::newRow("Mon 11:45 setup 2 only")    << 0 << 0 << 47 << 3 << 2 << 2;
    QTest::newRow("Mon 11:45 area 1 unarmed")  << 0 << 0 << 47 << 1 << 2 << 0;
    QTest::newRow("Mon 12:00 nothing")         << 0 << 0 << 48 << 3 << 0 << 0;
    QTest::newRow("Tue 06:00 a 2 is inactive") << 0 << 1 << 24 << 1 << 0 << 0;
    QTest::newRow("Sun 00:00 setup 2")         << 0 << 6 << 0  << 3 << 2 << 2;
    // Quarter 95 is 23:45. Setup 2 is active there, but its area 1 is switched off, so armed is 0.
    QTest::newRow("Sun 23:45 inactive off")    << 0 << 6 << 95 << 1 << 2 << 0;
    // With syncMode 1 the expected active mask is 0 even where the tables have cells. Armed still
    // gives the bit of the setup using the area, also on Thursday at 00:00, where no table has a
    // cell.
    QTest::newRow("twilight: contact decides") << 1 << 0 << 36 << 1 << 0 << 1;
    QTest::newRow("twilight: at any time")     << 1 << 3 << 0  << 3 << 0 << 2;
    QTest::newRow("twilight: unused stays")    << 1 << 3 << 0  << 2 << 0 << 0;
    // clang-format on
}

void TestWeek::model() {
    QFETCH(int, sync);
    QFETCH(int, day);
    QFETCH(int, quarter);
    QFETCH(int, area);
    QFETCH(int, setups);
    QFETCH(int, armed);
    const auto data = fixture(sync);
    const WeekModel m = buildWeekModel(*data);
    // The twilight flag is expected exactly when syncMode is 1.
    QCOMPARE(m.twilight, sync == 1);
    QCOMPARE(int(m.activeSetups(day, quarter)), setups);
    // armedBy takes a zero-based area index, hence area - 1.
    QCOMPARE(int(m.armedBy(area - 1, day, quarter)), armed);
}

void TestWeek::armedQuarterHours() {
    const auto data = fixture(0);
    // The editor's copy, not the setup's own tables, when one is given.
    GlobalBlock tables = data->global;
    fillCells(tables.timeTable[0], 0);
    const WeekModel own = buildWeekModel(*data);
    const WeekModel copy = buildWeekModel(*data, tables);
    // Eight quarters from setup 1's cells 32 to 39. Area 3 gets 12 because only setup 2, with
    // cells 36 to 47, uses it.
    QCOMPARE(own.armedQuarterHours(0, 0), 8);   // area 1, Monday 08:00-10:00
    QCOMPARE(own.armedQuarterHours(2, 0), 12);  // area 3, Monday 09:00-12:00
    QCOMPARE(own.armedQuarterHours(2, 6), kQuarterHours);
    // Area 2 (index 1) is switched on but has no points, so it is armed in no quarter.
    QCOMPARE(own.armedQuarterHours(1, 0), 0);
    // Built from the cleared copy, area 1 has no armed quarters while area 3 is unchanged, so the
    // second argument replaces the setup's own tables.
    QCOMPARE(copy.armedQuarterHours(0, 0), 0);
    QCOMPARE(copy.armedQuarterHours(2, 0), 12);
}

void TestWeek::picture_data() {
    // Reuses the model rows, so each row's expected bits also drive the pixel checks.
    model_data();
}

// The cell of the setup row shows the active setups, the cell of the area's
// row the setup that arms it (gray in twilight mode), white when unarmed.
void TestWeek::picture() {
    QFETCH(int, sync);
    QFETCH(int, day);
    QFETCH(int, quarter);
    QFETCH(int, area);
    QFETCH(int, setups);
    QFETCH(int, armed);
    const QImage image = render(buildWeekModel(*fixture(sync)));
    // Row 0 of the picture shows the active setups; the area's own number selects its row.
    const QRgb setupCell = at(image, day, 0, quarter);
    const QRgb areaCell = at(image, day, area, quarter);
    if (sync == 1) {
        QCOMPARE(setupCell, rgb(twilightColour()));
        // In twilight mode the setup row always shows the twilight colour, and an area cell shows
        // it whenever any setup arms it.
        QCOMPARE(areaCell, armed ? rgb(twilightColour()) : 0xFFFFFFu);
    } else {
        QCOMPARE(setupCell, rgb(setupColour(SetupBits(setups))));
        // An armed value of 0 maps to setupColour(0), which palette() pins to white.
        QCOMPARE(areaCell, rgb(setupColour(SetupBits(armed))));
    }
}

void TestWeek::pictureFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << u"week.png"_s << true;
    QTest::newRow("PNG upper case") << u"WEEK.PNG"_s << true;
    QTest::newRow("svg") << u"week.svg"_s << true;
    QTest::newRow("jpg refused") << u"week.jpg"_s << false;
    QTest::newRow("no suffix refused") << u"week"_s << false;
}

void TestWeek::pictureFiles() {
    QFETCH(QString, name);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const WeekModel m = buildWeekModel(*fixture(0));
    const QString error = saveWeekPicture(path, m, defaultWeekTexts());
    // The returned message is empty exactly when a file was written.
    QCOMPARE(error.isEmpty(), written);
    QCOMPARE(QFile::exists(path), written);
    if (!written) {
        QVERIFY(dir.isValid());
        // Hidden files are counted too, so a refused name must leave no partial or side file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        return;
    }
    // The svg row is the only written row that takes the else branch.
    if (pictureFormatFor(path) == PictureFormat::Png) {
        const QImage image(path);
        QCOMPARE(image.size(), weekPictureSize());
        // Monday area 1 is armed by setup 1 at 08:00. At 11:45 only setup 2 is active, and its
        // area 1 is off, so the cell is white.
        QCOMPARE(at(image, 0, 1, 32), rgb(setupColour(kSetup1)));
        QCOMPARE(at(image, 0, 1, 47), 0xFFFFFFu);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray svg = f.readAll();
        QVERIFY(svg.contains("<svg"));
        // The armed cell's fill is in the document.
        QVERIFY(svg.contains(setupColour(kSetup1).name().toLatin1()));
        // The SVG's coordinate box must equal the pixel size of the PNG picture.
        QVERIFY(svg.contains(u"viewBox=\"0 0 %1 %2\""_s.arg(weekPictureSize().width())
                                 .arg(weekPictureSize().height())
                                 .toLatin1()));
    }
}

QTEST_MAIN(TestWeek)
#include "tst_week.moc"
