// The DVR viewer from the main window's DVR button and quorva-cli sd against
// the stand-in device on loopback.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/AppFixture.h"
#include "app/DeviceFixture.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

// Reads one byte as 0..255. QByteArray::at returns a plain char, which may be signed, so without
// the cast a year byte such as 200 could come out negative and pass the empty-slot test in Table.
int u8(const QByteArray& b, int at) {
    return static_cast<unsigned char>(b.at(at));
}

// What the stand-in device's table says, read straight from its bytes.
struct Table {
    QByteArray bytes;
    int oldest = 0;
    int newest = -1;  // last valid slot in chronological order
    int events = 0;

    explicit Table(QByteArray b) : bytes(std::move(b)) {
        // The three bytes after the 7500 slots of 32 bytes give a ring position of t1*3000 +
        // t2*100 + t3, and the oldest slot is a quarter of that. For example, bytes 1, 20, 0 give
        // position 5000 and slot 1250.
        oldest = (u8(bytes, 240001) * 3000 + u8(bytes, 240002) * 100 + u8(bytes, 240003)) / 4;
        // Visits every slot once, starting at the oldest and wrapping through slot 0. When the
        // loop ends, newest holds the last valid slot met and events holds the count of valid
        // slots.
        for (int i = 0; i < 7500; ++i) {
            const int s = (oldest + i) % 7500;
            // A year byte of 100 or more marks an empty slot, which neither counts as an event nor
            // moves newest.
            if (u8(bytes, s * 32) >= 100) continue;
            newest = s;
            ++events;
        }
    }
    // Byte 0 of a slot is the year counted from 2000, and bytes 1 and 2 are the month and day.
    QDate date(int slot) const {
        return QDate(2000 + u8(bytes, slot * 32), u8(bytes, slot * 32 + 1),
                     u8(bytes, slot * 32 + 2));
    }
    // Bytes 3 to 5 are hours, minutes and seconds, each padded to two digits, which is the text
    // both the viewer list and the CLI list show.
    QString time(int slot) const {
        return u"%1:%2:%3"_s.arg(u8(bytes, slot * 32 + 3), 2, 10, QLatin1Char('0'))
            .arg(u8(bytes, slot * 32 + 4), 2, 10, QLatin1Char('0'))
            .arg(u8(bytes, slot * 32 + 5), 2, 10, QLatin1Char('0'));
    }
};

}  // namespace

class TestDvrE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dvrButtonOpensTheViewerOnTheNewestDay();
    void eventPicturesWithOverlaysAndSaving();
    void cliIndexAndList();
    void cliDatabase();
    void cliPull();
    void cliFaults_data();
    void cliFaults();
    void languageFileLabelsTheViewer();

private:
    CliRun cli(const QStringList& args);

    // Created in init and reset in cleanup, so each test gets its own device, its own port and no
    // faults left over from another test.
    std::unique_ptr<kvtsim::Device> m_device;
};

void TestDvrE2e::init() {
    kvtsim::Options o;
    // The table stays as generated while a test compares against it.
    o.sceneEvents = false;
    m_device = startDevice(o);
}

void TestDvrE2e::cleanup() {
    m_device.reset();
}

// Every CLI run logs in with password 1234 ahead of the test's own arguments and connects to this
// test's device port.
CliRun TestDvrE2e::cli(const QStringList& args) {
    return runCli(QStringLiteral(QUORVA_CLI), QStringList{u"--password"_s, u"1234"_s} + args,
                  m_device->tcpPort());
}

void TestDvrE2e::dvrButtonOpensTheViewerOnTheNewestDay() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *m_device));
    // The DVR button is only expected to work once the form shows DVR after login.
    QVERIFY(app.form().dvrVisible());
    const Table table(m_device->sdDatabase());
    // The viewer should open on this date, the date of the newest valid slot in the table.
    const QDate newest = table.date(table.newest);

    // The viewer is modal: look at it from a timer while the button's exec runs.
    DvrViewer& dvr = app.windows->dvr();
    QString year;
    int monthChecked = 0, dayChecked = 0;
    QStringList listed;
    QElapsedTimer deadline;
    deadline.start();
    QTimer poll;
    poll.setInterval(20);
    // Each tick returns early until the viewer is visible with a filled list. After 20 seconds it
    // reads whatever is there anyway, so a broken viewer fails the comparisons below instead of
    // hanging the test.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* list = dvr.findChild<QTreeWidget*>(u"ListView1"_s);
        const bool ready = dvr.isVisible() && list->topLevelItemCount() > 0;
        if (!ready && deadline.elapsed() < 20000) return;
        // Stopped before reading and clicking, so the state is captured in a single pass even
        // though the click runs further events.
        poll.stop();
        year = dvr.findChild<QComboBox*>(u"ComboBox1"_s)->currentText();
        for (int m = 1; m <= 12; ++m)
            if (dvr.monthButton(m)->isChecked()) monthChecked = m;
        for (int d = 1; d <= 31; ++d)
            if (dvr.dayButton(d)->isChecked()) dayChecked = d;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0);
        // Clicking Close ends the viewer's modal exec, which is what lets the DVR button click
        // below return.
        QTest::mouseClick(dvr.findChild<QPushButton*>(u"LMDSpeedButton7"_s), Qt::LeftButton);
    });
    poll.start();
    // Does not return until the timer above has read the viewer and closed it.
    QTest::mouseClick(app.form().findChild<QToolButton*>(u"ToolButton24"_s), Qt::LeftButton);
    QVERIFY(!dvr.isVisible());
    QCOMPARE(dvr.windowTitle(), u"Dvr"_s);
    QCOMPARE(year, QString::number(newest.year()));
    QCOMPARE(monthChecked, newest.month());
    QCOMPARE(dayChecked, newest.day());
    QVERIFY(!listed.isEmpty());
    // The last row of the list is the newest event of the selected day.
    QCOMPARE(listed.last(), table.time(table.newest));
    // Closing the viewer must leave no request outstanding on the link.
    QCOMPARE(app.session.link.pending(), PendingRequests{});
    // Any prompt the fixture did not expect fails the test and is printed.
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
}

void TestDvrE2e::eventPicturesWithOverlaysAndSaving() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *m_device));
    DvrViewer& dvr = app.windows->dvr();
    // The spy is attached before show(), so a database that arrives quickly is still caught.
    QSignalSpy done(&dvr.client(), &dvr::DvrClient::databaseComplete);
    dvr.show();
    QVERIFY(done.wait(5000));
    auto* list = dvr.findChild<QTreeWidget*>(u"ListView1"_s);
    QTRY_VERIFY(list->topLevelItemCount() > 0);
    // Selecting the last row picks the newest event of the shown day and starts loading its
    // picture. The wait below allows ten seconds for the picture to appear.
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    QTRY_VERIFY_WITH_TIMEOUT(!dvr.findChild<QLabel*>(u"Image5"_s)->pixmap().isNull(), 10000);

    const QImage plain = dvr.viewImage();
    // These two buttons turn on the overlays. The view is captured before and after them.
    QTest::mouseClick(dvr.findChild<QPushButton*>(u"LMDSpeedButton5"_s), Qt::LeftButton);
    QTest::mouseClick(dvr.findChild<QPushButton*>(u"LMDSpeedButton6"_s), Qt::LeftButton);
    const QImage drawn = dvr.viewImage();
    // The device's pictures carry cells and outlines: many pixels change.
    int changed = 0;
    // Samples every second pixel in both directions, a quarter of the image, so 200 is a floor on
    // the overlay pixels rather than an exact count.
    for (int y = 0; y < plain.height(); y += 2)
        for (int x = 0; x < plain.width(); x += 2)
            changed += plain.pixel(x, y) != drawn.pixel(x, y);
    QVERIFY2(changed > 200, qPrintable(QString::number(changed)));

    const QString path = app.path(u"saved.jpg"_s);
    // Queues the answer for the save dialog, so the save button writes to this path without a real
    // dialog opening.
    app.prompts.fileNames.enqueue(path);
    QTest::mouseClick(dvr.findChild<QPushButton*>(u"LMDSpeedButton2"_s), Qt::LeftButton);
    QImage saved;
    QVERIFY(saved.load(path, "JPG"));
    // The saved file has the view's size, whatever the size of the device picture.
    QCOMPARE(saved.size(), dvr::kViewSize);
    dvr.reject();
    QCOMPARE(app.session.link.pending(), PendingRequests{});
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
}

void TestDvrE2e::cliIndexAndList() {
    const Table table(m_device->sdDatabase());
    // index prints one line per day: an ISO date, a space and that day's event count.
    const CliRun index = cli({u"sd"_s, u"index"_s});
    QVERIFY2(index.exitCode == 0, qPrintable(index.err));
    const QStringList lines = index.out.split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression form(u"^(\\d{4}-\\d\\d-\\d\\d) (\\d+)$"_s);
    int total = 0;
    QDate previous;
    for (const QString& line : lines) {
        const auto m = form.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
        // The device's records run forward in time, so its index does too.
        QVERIFY2(!previous.isValid() || d > previous, qPrintable(line));
        previous = d;
        total += m.captured(2).toInt();
    }
    // The day counts must add up to the valid slots in the table, so no event is dropped or
    // counted twice.
    QCOMPARE(total, table.events);
    QCOMPARE(lines.first().left(10), table.date(table.oldest).toString(Qt::ISODate));
    QCOMPARE(lines.last().left(10), table.date(table.newest).toString(Qt::ISODate));

    // The day that wraps round the ring lists 7499 and then 0.
    const QDate wrap = table.date(7499);
    // Checks the test's own premise: the generated table gives slots 7499 and 0 the same date.
    QCOMPARE(table.date(0), wrap);
    const CliRun list = cli({u"sd"_s, u"list"_s, wrap.toString(Qt::ISODate)});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    const QStringList items = list.out.split(u'\n', Qt::SkipEmptyParts);
    // list prints each event as its time, a space and its slot number. The 7499 row must be
    // followed directly by the row for slot 0.
    const int at = int(items.indexOf(table.time(7499) + u" 7499"_s));
    QVERIFY2(at >= 0, qPrintable(list.out));
    QCOMPARE(items.value(at + 1), table.time(0) + u" 0"_s);
    // The index count for the wrapping day must equal the number of rows list printed for it.
    QVERIFY(lines.contains(u"%1 %2"_s.arg(wrap.toString(Qt::ISODate)).arg(items.size())));

    // A date with no events exits with 1, prints nothing on stdout and writes a single error line.
    const CliRun none = cli({u"sd"_s, u"list"_s, u"2001-02-03"_s});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.out.isEmpty());
    QCOMPARE(none.err.count(u'\n'), 1);
}

void TestDvrE2e::cliDatabase() {
    QTemporaryDir dir;
    const QString out = dir.filePath(u"sd.bin"_s);
    // Writes the raw table to the file and nothing to stdout. The file must equal the device's
    // bytes exactly.
    const CliRun r = cli({u"sd"_s, u"database"_s, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_device->sdDatabase());
}

void TestDvrE2e::cliPull() {
    const Table table(m_device->sdDatabase());
    QTemporaryDir dir;
    // A slot holds four pictures, numbered 4*slot to 4*slot+3. For slot 7499 that is pictures
    // 29996 to 29999, saved as 7499-0.jpg to 7499-3.jpg.
    const CliRun r = cli({u"sd"_s, u"pull"_s, u"7499"_s, dir.path(), u"--overlay"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (int k = 0; k < 4; ++k) {
        QFile f(dir.filePath(u"7499-%1.jpg"_s.arg(k)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_device->core().sdPicture(4 * 7499 + k));
        // --overlay adds a 723 by 581 PNG beside each JPEG, giving exactly eight files.
        const QImage png(dir.filePath(u"7499-%1.png"_s.arg(k)));
        QCOMPARE(png.size(), QSize(723, 581));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 8);
}

void TestDvrE2e::cliFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row names a device fault, the CLI arguments and a piece of the expected error. OUT in
    // the arguments and the message is replaced by the test's temporary directory.
    QTest::newRow("table cut short")
        << u"short-sd-table"_s << QStringList{u"sd"_s, u"database"_s, u"OUT/sd.bin"_s}
        << u"stopped after 100000 of 240004 bytes"_s;
    QTest::newRow("index of a table cut short")
        << u"short-sd-table"_s << QStringList{u"sd"_s, u"index"_s} << u"stopped after 100000"_s;
    QTest::newRow("picture cut short")
        << u"short-sd-picture"_s << QStringList{u"sd"_s, u"pull"_s, u"7499"_s, u"OUT"_s}
        << u"picture 29996 (OUT/7499-0.jpg) did not arrive whole"_s;
}

void TestDvrE2e::cliFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    args.replaceInStrings(u"OUT"_s, dir.path());
    // The fault is set on the device before the CLI connects.
    QVERIFY(m_device->addFault(fault));
    const CliRun r = cli(args);
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message.replace(u"OUT"_s, dir.path())), qPrintable(r.err));
    // The error is reported on exactly one line.
    QCOMPARE(r.err.count(u'\n'), 1);
    // A failed run leaves no file behind, not even a partial one.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestDvrE2e::languageFileLabelsTheViewer() {
    AppFixture app({u"English.txt"_s});
    // Loading the file by path must succeed. The viewer takes its title and labels from it without
    // being shown.
    QVERIFY(app.windows->applyLanguage(app.path(u"English.txt"_s)));
    DvrViewer& dvr = app.windows->dvr();
    QCOMPARE(dvr.windowTitle(), u"DVR"_s);
    QCOMPARE(dvr.findChild<QGroupBox*>(u"LMDGroupBox2"_s)->title(), u" Month "_s);
    QCOMPARE(dvr.findChild<QPushButton*>(u"LMDSpeedButton1"_s)->text(), u"Read database"_s);
    QCOMPARE(dvr.findChild<QPushButton*>(u"LMDSpeedButton7"_s)->text(), u"Close"_s);
    QCOMPARE(dvr.findChild<QTreeWidget*>(u"ListView1"_s)->headerItem()->text(0), u"Date"_s);
}

QTEST_MAIN(TestDvrE2e)
#include "tst_dvr_e2e.moc"
