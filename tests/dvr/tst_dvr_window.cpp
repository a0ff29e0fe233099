// The DVR viewer driven by object name against a loopback peer that serves
// a scripted SD table and real pictures with analysis data.

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "dvr/DvrFixtures.h"
#include "dvr/DvrPeer.h"
#include "setup/SetupImage.h"
#include "support/TestTimings.h"
#include "ui/dvr/DvrViewer.h"
#include "vid/VidSupport.h"

using namespace quorva;
using namespace quorva::dvrtest;
using namespace Qt::StringLiterals;

namespace {

// Drives the DVR viewer through its widgets, found by object name, against a DvrPeer listening on
// loopback. Each test gets a fresh link, peer, prompts and window from init, and cleanup releases
// them. The peer's responder answers "SDDAT" with the scripted table in m_table and "GETSD…" with
// a picture from pictureFor. The responder reads m_table and m_shortTable only when a request
// arrives, so a test must set them before showing the window, since showing it starts the database
// read. open() does this and waits for databaseComplete. Tests then check years, month and day
// buttons, the event list, the pictures and the link's pending-request flags.
QByteArray pictureFor(int number) {
    // A blue line from (100, 200) to (300, 200), a status element (ignored)
    // and one motion cell at row 10, column 20.
    QByteArray header = livefix::headerBlock();
    livefix::setCell(header, 10, 20);
    const QByteArray line = livefix::bytes({1, 10, 0x90, 12, 0, 100, 0, 216, 1, 44, 0, 216});
    // The red channel grows by 0x20 per step of number modulo 4: number 29998 gives 29998 % 4 = 2
    // and 0x404040 + 2 * 0x200000 = 0x804040, red 0x80.
    const QRgb tint = 0x404040 + QRgb(number % 4) * 0x200000;
    return vidtest::livePicture(line + vidtest::statusElement(0x3F, 1, 4, 0), tint, tint, header);
}

// Counts pixels of exactly the given RGB, with alpha masked off by 0xFFFFFF. QRect's bottom() and
// right() are inclusive, so QRect(150, 198, 100, 4) covers x 150..249 and y 198..201, which is 400
// pixels.
int countColour(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

}  // namespace

// Qt Test runs init before and cleanup after every private slot, so no state carries from one test
// to the next.
class TestDvrWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newestDayOfTheOnlyMonthIsListed();
    void dayWrappingRoundTheRingListsInRingOrder();
    void eventFetchesItsFourPictures();
    void overlaysFollowTheToggles();
    void savedPictureIsWhatTheViewShows();
    void choosingYearAndMonth();
    void databaseStoppingShortIsReported();
    void closingClearsTheFlags();
    void withoutConnection();

private:
    void open(const TableBuilder& table);
    // Looks up a widget of the window by object name and type. A missing widget only logs a
    // warning and yields null.
    template <typename T>
    T* child(const QString& name) {
        T* w = m_window->findChild<T*>(name);
        if (!w) qWarning("no child %s", qPrintable(name));
        return w;
    }
    // Column 0 of every top-level row of ListView1, in display order: the event times of the
    // chosen day.
    QStringList listed();

    std::unique_ptr<SetupData> m_setup;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<DvrPeer> m_peer;
    std::unique_ptr<test::ScriptedPrompts> m_prompts;
    i18n::MessageTable m_vid = vidtest::vidTable();
    std::unique_ptr<DvrViewer> m_window;
    // Table bytes served on "SDDAT"; set before the window is shown.
    QByteArray m_table;
    // When true the responder sends only the first 100000 bytes of m_table, so the database read
    // stops short.
    bool m_shortTable = false;
};

void TestDvrWindow::init() {
    Timings t = test::generousTimings();
    // Small delays keep the viewer's start and the gaps between picture requests from slowing the
    // tests; dvrSilenceMs bounds how long the viewer waits for more data.
    t.dvrStartDelayMs = 1;
    t.dvrPictureGapMs = 1;
    t.dvrSilenceMs = 300;
    m_setup = std::make_unique<SetupData>();
    m_link = std::make_unique<DeviceLink>(setupImageReader(*m_setup), t);
    m_peer = std::make_unique<DvrPeer>();
    m_prompts = std::make_unique<test::ScriptedPrompts>();
    m_window = std::make_unique<DvrViewer>(*m_link, t, m_vid, *m_prompts, QDir::tempPath());
    m_shortTable = false;
    // The peer calls this for each request. The table goes out in 65536-byte pieces and pictures
    // in 20000-byte pieces, so the viewer must reassemble data split over several reads.
    m_peer->setResponder([this](DvrPeer& peer, const QByteArray& request) {
        if (request == "SDDAT") {
            peer.sendInPieces(m_shortTable ? m_table.left(100000) : m_table, 65536);
        } else if (request.startsWith("GETSD")) {
            // Digits 5..10 of the request decode to a picture number: "GETSD092996" gives 9 * 3000
            // + 29 * 100 + 96 = 29996, which is slot 7499 * 4 + 0.
            const int n = request.mid(5, 2).toInt() * 3000 + request.mid(7, 2).toInt() * 100 +
                          request.mid(9, 2).toInt();
            peer.sendInPieces(pictureFor(n), 20000);
        }
    });
    // The spy is created before connectToDevice so a connected signal emitted quickly is not
    // missed.
    QSignalSpy connected(m_link.get(), &DeviceLink::connected);
    m_link->connectToDevice(u"127.0.0.1"_s, m_peer->port());
    QVERIFY(connected.wait(5000));
}

// Any prompt the scripted prompts were not told to expect fails the test that raised it.
void TestDvrWindow::cleanup() {
    QVERIFY2(m_prompts->unexpected.isEmpty(), qPrintable(m_prompts->unexpected.join(u'\n')));
    // The window was constructed with the link, so it is released first, then the link, then the
    // peer it connected to.
    m_window.reset();
    m_link.reset();
    m_peer.reset();
}

void TestDvrWindow::open(const TableBuilder& table) {
    // Must come before show(): showing the window sends "SDDAT" and the responder reads m_table
    // then.
    m_table = table.bytes();
    // Spy before show() so a read that completes fast is still seen.
    QSignalSpy done(&m_window->client(), &dvr::DvrClient::databaseComplete);
    m_window->show();
    QVERIFY(done.wait(5000));
}

QStringList TestDvrWindow::listed() {
    QStringList out;
    auto* list = child<QTreeWidget>(u"ListView1"_s);
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
}

void TestDvrWindow::newestDayOfTheOnlyMonthIsListed() {
    TableBuilder t(100);
    // Arguments run slot, year, month, day, hour, minute, second, as the checks below show: year
    // 16 appears as "2016" and record 101 is listed as "09:05:30".
    t.record(100, 16, 3, 3, 8, 1, 2)
        .record(101, 16, 3, 17, 9, 5, 30)
        .record(102, 16, 3, 17, 23, 59, 59);
    open(t);
    auto* years = child<QComboBox>(u"ComboBox1"_s);
    QCOMPARE(years->count(), 1);
    QCOMPARE(years->currentText(), u"2016"_s);
    for (int m = 1; m <= 12; ++m) {
        // Only March has records, so it alone is enabled, bold and checked.
        QCOMPARE(m_window->monthButton(m)->isEnabled(), m == 3);
        QCOMPARE(m_window->monthButton(m)->font().bold(), m == 3);
        QCOMPARE(m_window->monthButton(m)->isChecked(), m == 3);
    }
    QCOMPARE(m_window->monthButton(3)->objectName(), u"LMDSpeedButton8"_s);
    QCOMPARE(m_window->monthButton(3)->colour().rgb() & 0xFFFFFF, DvrViewer::kMoneyGreen);
    // Days 3 and 17 have records. The newest, 17, is checked and sky blue and every other day is
    // cream.
    for (int d = 1; d <= 31; ++d) {
        QCOMPARE(m_window->dayButton(d)->isEnabled(), d == 3 || d == 17);
        QCOMPARE(m_window->dayButton(d)->isChecked(), d == 17);
        QCOMPARE(m_window->dayButton(d)->colour().rgb() & 0xFFFFFF,
                 d == 17 ? DvrViewer::kSkyBlue : DvrViewer::kCream);
    }
    QCOMPARE(m_window->dayButton(17)->objectName(), u"LMDSpeedButton34"_s);
    // Only the records of the chosen day 17 are listed; day 3's record at 08:01:02 is not.
    QCOMPARE(listed(), (QStringList{u"09:05:30"_s, u"23:59:59"_s}));
    QVERIFY(!child<QProgressBar>(u"ProgressBar1"_s)->isVisible());
    // After the table arrives the link no longer marks a database read as pending.
    QVERIFY(!m_link->pending().pendingDvrDatabase);
}

void TestDvrWindow::dayWrappingRoundTheRingListsInRingOrder() {
    TableBuilder t(7400);
    t.run(7400, 90, 17, 6, 8);
    // Slots 7490..7499 and then 0..9 (by % 7500), all on 9 June 2017. The list must follow ring
    // order from slot 7490, not slot number order, or 10:10..10:19 from slots 0..9 would come
    // first.
    for (int i = 0; i < 20; ++i) t.record((7490 + i) % 7500, 17, 6, 9, 10, i, 0);
    open(t);
    QStringList expected;
    for (int i = 0; i < 20; ++i) expected << u"10:%1:00"_s.arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(listed(), expected);
}

void TestDvrWindow::eventFetchesItsFourPictures() {
    TableBuilder t(7400);
    // Day 8 takes slots 7400..7489 and day 9 takes the 20 slots from 7490, so day 9 row 9 is slot
    // 7499.
    t.run(7400, 90, 17, 6, 8).run(7490, 20, 17, 6, 9);
    open(t);
    m_peer->requests.clear();
    auto* list = child<QTreeWidget>(u"ListView1"_s);
    // Item 9 of the day is slot 7499.
    list->setCurrentItem(list->topLevelItem(9));
    // Image5 is polled as the last thumbnail to be filled; the loop after the comparison checks
    // Image2 to Image5.
    QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(u"Image5"_s)->pixmap().isNull(), 5000);
    // Four requests per event, slot * 4 + 0..3: 7499 * 4 = 29996 up to 29999, each encoded as the
    // digit pairs the responder decodes.
    QCOMPARE(m_peer->requests,
             (QList<QByteArray>{"GETSD092996", "GETSD092997", "GETSD092998", "GETSD092999"}));
    for (int k = 2; k <= 5; ++k) QVERIFY(!child<QLabel>(u"Image%1"_s.arg(k))->pixmap().isNull());
    QCOMPARE(child<QWidget>(u"Panel1"_s)->palette().color(QPalette::Window), QColor(Qt::red));
    // The large view shows picture 0; a thumbnail click shows its own.
    // Picture k is tinted with k * 0x20 more red.
    QVERIFY(qAbs(qRed(m_window->viewImage().pixel(400, 400)) - 0x40) < 6);
    // Image4 is thumbnail 2, which shows picture 29998 with red 0x80.
    QTest::mouseClick(child<QLabel>(u"Image4"_s), Qt::LeftButton);
    QCOMPARE(m_window->currentThumbnail(), 2);
    QVERIFY(qAbs(qRed(m_window->viewImage().pixel(400, 400)) - 0x80) < 6);
    // No picture request is left pending once all four have arrived.
    QVERIFY(!m_link->pending().pendingDvrPicture);
}

void TestDvrWindow::overlaysFollowTheToggles() {
    TableBuilder t(0);
    t.run(0, 3, 17, 6, 9);
    open(t);
    auto* list = child<QTreeWidget>(u"ListView1"_s);
    list->setCurrentItem(list->topLevelItem(0));
    QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(u"Image5"_s)->pixmap().isNull(), 5000);
    // A strip 4 pixels high around y = 200, inside the line's x range, so it is hit only when the
    // object overlay is drawn.
    const QRect line(150, 198, 100, 4);
    const QRect cell(130, 75, 20, 15);
    auto* cells = child<QPushButton>(u"LMDSpeedButton5"_s);
    auto* objects = child<QPushButton>(u"LMDSpeedButton6"_s);
    // Both overlay toggles start unchecked, so neither colour may appear yet.
    QVERIFY(!cells->isChecked() && !objects->isChecked());
    QImage view = m_window->viewImage();
    QCOMPARE(countColour(view, line, 0x0000FF), 0);
    QCOMPARE(countColour(view, cell, 0x00FFFF), 0);

    QTest::mouseClick(objects, Qt::LeftButton);
    view = m_window->viewImage();
    // At least 100 of the strip's 400 pixels, one per column, must be blue.
    QVERIFY(countColour(view, line, 0x0000FF) >= 100);
    QCOMPARE(countColour(view, cell, 0x00FFFF), 0);

    // Cells on, then objects off: the line must vanish and the cyan cell appear.
    QTest::mouseClick(cells, Qt::LeftButton);
    QTest::mouseClick(objects, Qt::LeftButton);
    view = m_window->viewImage();
    QCOMPARE(countColour(view, line, 0x0000FF), 0);
    QVERIFY(countColour(view, cell, 0x00FFFF) > 0);
}

void TestDvrWindow::savedPictureIsWhatTheViewShows() {
    TableBuilder t(0);
    t.run(0, 3, 17, 6, 9);
    open(t);
    auto* list = child<QTreeWidget>(u"ListView1"_s);
    list->setCurrentItem(list->topLevelItem(1));
    QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(u"Image5"_s)->pixmap().isNull(), 5000);
    // Object overlay on, so the saved file must contain the blue line the view shows.
    QTest::mouseClick(child<QPushButton>(u"LMDSpeedButton6"_s), Qt::LeftButton);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"event.jpg"_s);
    // The scripted prompts answer the next file dialog with this path.
    m_prompts->fileNames.enqueue(path);
    QTest::mouseClick(child<QPushButton>(u"LMDSpeedButton2"_s), Qt::LeftButton);
    QImage saved;
    QVERIFY(saved.load(path, "JPG"));
    // The file holds the view at kViewSize, not the raw picture.
    QCOMPARE(saved.size(), dvr::kViewSize);
    // JPEG is lossy and blurs a one-pixel line: it is still clearly bluer
    // than the grey picture around it.
    const QRgb onLine = saved.pixel(200, 200);
    const QRgb off = saved.pixel(400, 400);
    QVERIFY2(qBlue(onLine) > qBlue(off) + 40,
             qPrintable(u"line %1, picture %2"_s.arg(onLine, 0, 16).arg(off, 0, 16)));
    // The background keeps picture 0's grey 0x40 within 16 after JPEG compression.
    QVERIFY(qAbs(qRed(off) - 0x40) < 16 && qAbs(qBlue(off) - 0x40) < 16);

    // A cancelled dialog writes nothing.
    m_prompts->fileNames.enqueue(QString());
    QTest::mouseClick(child<QPushButton>(u"LMDSpeedButton2"_s), Qt::LeftButton);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"event.jpg"_s});
}

void TestDvrWindow::choosingYearAndMonth() {
    TableBuilder t(10);
    // Four runs: February 2005 day 14, July 2005 days 1 and 20, and three records on 1 January
    // 2016.
    t.run(10, 2, 5, 2, 14).run(12, 2, 5, 7, 1).run(14, 2, 5, 7, 20).run(16, 3, 16, 1, 1);
    open(t);
    auto* years = child<QComboBox>(u"ComboBox1"_s);
    QCOMPARE(years->count(), 2);
    QCOMPARE(years->itemText(0), u"2005"_s);
    QCOMPARE(years->itemText(1), u"2016"_s);
    // Years sort ascending and the newest, 2016, starts selected with its three records listed.
    QCOMPARE(years->currentIndex(), 1);
    QCOMPARE(listed().size(), 3);

    // Choosing 2005: its months, the first of them pressed, the list empty.
    years->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to act as the operator.
    Q_EMIT years->activated(0);
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(m_window->monthButton(m)->isEnabled(), m == 2 || m == 7);
        QCOMPARE(m_window->monthButton(m)->isChecked(), m == 2);
    }
    // February's only day, 14, is pressed, yet no list is filled until a day is clicked.
    QVERIFY(m_window->dayButton(14)->isChecked());
    QVERIFY(listed().isEmpty());

    // Clicking July: only its days enabled, the first pressed and bold, sky blue.
    QTest::mouseClick(m_window->monthButton(7), Qt::LeftButton);
    QVERIFY(m_window->monthButton(7)->font().bold());
    QVERIFY(!m_window->monthButton(2)->font().bold());
    QCOMPARE(m_window->monthButton(2)->colour().rgb() & 0xFFFFFF, DvrViewer::kCream);
    for (int d = 1; d <= 31; ++d) {
        QCOMPARE(m_window->dayButton(d)->isEnabled(), d == 1 || d == 20);
        QCOMPARE(m_window->dayButton(d)->font().bold(), d == 1);
    }
    QCOMPARE(m_window->dayButton(1)->colour().rgb() & 0xFFFFFF, DvrViewer::kSkyBlue);
    QVERIFY(listed().isEmpty());
    // Only a click on a day fills the list, here with day 20's two records.
    QTest::mouseClick(m_window->dayButton(20), Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{u"10:00:00"_s, u"10:01:01"_s}));
    // The sky blue mark moves off day 1 once another day is chosen.
    QCOMPARE(m_window->dayButton(1)->colour().rgb() & 0xFFFFFF, DvrViewer::kCream);
}

void TestDvrWindow::databaseStoppingShortIsReported() {
    m_shortTable = true;
    // m_table is set directly instead of through open(), which would wait for databaseComplete;
    // this read must fail.
    m_table = TableBuilder().run(0, 5, 16, 1, 1).bytes();
    QSignalSpy failed(&m_window->client(), &dvr::DvrClient::databaseFailed);
    m_window->show();
    // The progress bar shows while the truncated table is still arriving.
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(u"ProgressBar1"_s)->isVisible(), 5000);
    QVERIFY(failed.wait(5000));
    QVERIFY(!child<QProgressBar>(u"ProgressBar1"_s)->isVisible());
    // The status text reports the number of bytes that did arrive, 100000.
    QVERIFY(child<QLabel>(u"StatusLabel"_s)->text().contains(u"100000"_s));
    // Failure clears every pending-request flag, compared against a default PendingRequests.
    QCOMPARE(m_link->pending(), PendingRequests{});

    // "Datenbank einlesen" again, and the device answers in full.
    m_shortTable = false;
    QSignalSpy done(&m_window->client(), &dvr::DvrClient::databaseComplete);
    // LMDSpeedButton1 reads the database again, this time in full.
    QTest::mouseClick(child<QPushButton>(u"LMDSpeedButton1"_s), Qt::LeftButton);
    QVERIFY(done.wait(5000));
    QVERIFY(child<QLabel>(u"StatusLabel"_s)->text().isEmpty());
    QCOMPARE(listed().size(), 5);
}

void TestDvrWindow::closingClearsTheFlags() {
    // An empty responder leaves every request unanswered, so the database read stays pending.
    m_peer->setResponder({});  // the device never answers
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->pending().pendingDvrDatabase, 5000);
    // LMDSpeedButton7 closes the viewer while the read is pending.
    QTest::mouseClick(child<QPushButton>(u"LMDSpeedButton7"_s), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_link->pending(), PendingRequests{});
    QVERIFY(!child<QProgressBar>(u"ProgressBar1"_s)->isVisible());
}

void TestDvrWindow::withoutConnection() {
    // Closing is asynchronous, so the test polls isConnected before reading.
    m_link->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->isConnected(), 5000);
    // readDatabase without a connection shows one prompt, "V0", and sends no request.
    m_window->readDatabase();
    QCOMPARE(m_prompts->messages(), QStringList{u"V0"_s});
    QCOMPARE(m_link->pending(), PendingRequests{});
    QVERIFY(!child<QProgressBar>(u"ProgressBar1"_s)->isVisible());
}

QTEST_MAIN(TestDvrWindow)
#include "tst_dvr_window.moc"
