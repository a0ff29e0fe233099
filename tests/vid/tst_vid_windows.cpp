// The live view and the toolbox over a loopback peer that plays the device:
// the test decides byte by byte what the windows receive and checks what
// they send, show and hand on.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "VidSupport.h"
#include "ui/common/FillBar.h"
#include "ui/live/LiveWindow.h"
#include "ui/live/ToolboxWindow.h"

using namespace Qt::StringLiterals;
using quorva::LiveWindow;
using quorva::ToolboxWindow;
using quorva::live::LiveFeed;
using vidtest::Rig;

namespace {

// Looks up a named child widget and logs a warning when it is missing, so a renamed widget shows
// up in the log before a null pointer is used.
template <typename T>
T* child(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c) qWarning("no child %s", qPrintable(name));
    return c;
}

// Maps a panel's background to a letter (R red, G grey 0x808080, B black). Any other colour gives
// "?", so the string compare fails and shows it.
QString colourCode(const QLabel* panel) {
    const QRgb c = panel->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    switch (c) {
        case 0xFF0000:
            return u"R"_s;
        case 0x808080:
            return u"G"_s;
        case 0x000000:
            return u"B"_s;
        default:
            return u"?"_s;
    }
}

// Event panels 1..6, then In 1, In 2, Relais.
QString panelCodes(LiveWindow& w) {
    // Builds a string like "RGRGGG GGG": six event letters, a space, then In 1, In 2 and the
    // relay.
    QString out;
    for (int k = 1; k <= 6; ++k) out += colourCode(child<QLabel>(w, u"EventPanel%1"_s.arg(k)));
    out += u' ';
    for (const auto& name : {u"In1Panel"_s, u"In2Panel"_s, u"RelayPanel"_s})
        out += colourCode(child<QLabel>(w, name));
    return out;
}

// JPEG coding shifts colours, so each channel only has to be within the tolerance, by strict
// comparison, with 40 as the default.
bool near(QRgb a, QRgb b, int tolerance = 40) {
    return qAbs(qRed(a) - qRed(b)) < tolerance && qAbs(qGreen(a) - qGreen(b)) < tolerance &&
           qAbs(qBlue(a) - qBlue(b)) < tolerance;
}

// The box is inclusive on all sides and uses a tighter tolerance of 24; it returns true on the
// first matching pixel.
bool anyPixel(const QImage& img, const QRect& box, QRgb colour) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (near(img.pixel(x, y), colour, 24)) return true;
    return false;
}

// The frame the device gets: the 16 header bytes given in hex, then 1024 zeros.
QByteArray frameOf(const char* headerHex) {
    // fromHex skips the spaces in the table strings, so a header written as grouped hex gives its
    // 16 bytes.
    QByteArray f = QByteArray::fromHex(headerHex);
    f.append(1024, '\0');
    return f;
}

}  // namespace

// init() gives each test a fresh Rig, with a new link, peer and prompt script. cleanup() fails the
// test if any prompt came that the script did not expect.
class TestVidWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Live view
    void openingFollowsTakeOption_data();
    void openingFollowsTakeOption();
    void startAndStop();
    void pictureInPiecesShownOnceWithProgress();
    void badAnswersAskAgain_data();
    void badAnswersAskAgain();
    void statusPanelsFollowStatusElement_data();
    void statusPanelsFollowStatusElement();
    void overlayFollowsGraphicsButtons_data();
    void overlayFollowsGraphicsButtons();
    void frameRateLabelShowsPicturesPerTick();
    void closingHandsPictureToEditor_data();
    void closingHandsPictureToEditor();
    void noConnectionShowsEntry0_data();
    void noConnectionShowsEntry0();

    // Toolbox
    void toolboxFrames_data();
    void toolboxFrames();
    void toolboxPointerLeavingOnlyGreysIndicator();
    void toolboxWithoutConnectionSendsNothing();

private:
    std::unique_ptr<LiveWindow> makeVid(bool take);
    std::unique_ptr<Rig> m_rig;
};

void TestVidWindows::init() {
    m_rig = std::make_unique<Rig>();
}

void TestVidWindows::cleanup() {
    QVERIFY2(m_rig->prompts.unexpected.isEmpty(),
             qPrintable(m_rig->prompts.unexpected.join(u'\n')));
    m_rig.reset();
}

std::unique_ptr<LiveWindow> TestVidWindows::makeVid(bool take) {
    auto w =
        std::make_unique<LiveWindow>(m_rig->link, m_rig->messages, m_rig->prompts, m_rig->timings);
    // The first checkbox is set before the window is shown, because showing the window is what
    // decides whether live starts.
    child<QCheckBox>(*w, u"LMDCheckBox1"_s)->setChecked(take);
    return w;
}

// ---------------------------------------------------------------- live view

void TestVidWindows::openingFollowsTakeOption_data() {
    QTest::addColumn<bool>("take");
    QTest::newRow("Kamerabild übernehmen checked: starts") << true;
    QTest::newRow("unchecked: does not start") << false;
}

void TestVidWindows::openingFollowsTakeOption() {
    QFETCH(bool, take);
    QVERIFY(m_rig->connect());
    auto w = makeVid(take);
    // The second checkbox is expected to start checked.
    QVERIFY(child<QCheckBox>(*w, u"LMDCheckBox2"_s)->isChecked());
    w->show();
    if (take) {
        // Opening with the option set sends exactly one "Pic1" request and marks a live picture as
        // pending.
        QTRY_COMPARE(m_rig->peer.requests(), 1);
        QVERIFY(m_rig->link.pending().pendingLiveImage);
    } else {
        // Nothing asked for: a picture the peer sends anyway is not taken.
        m_rig->peer.send(vidtest::livePicture({}));
        // Waiting for readyRead on the link's socket makes sure the unrequested picture actually
        // reached the link before the counts are checked.
        QSignalSpy readyRead(m_rig->link.socket(), &QIODevice::readyRead);
        QVERIFY(readyRead.wait(5000));
        QCOMPARE(m_rig->peer.requests(), 0);
        QVERIFY(!m_rig->link.pending().pendingLiveImage);
        QCOMPARE(w->feed().stats().frames, 0);
    }
}

void TestVidWindows::startAndStop() {
    QVERIFY(m_rig->connect());
    auto w = makeVid(false);
    w->show();
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);

    QTest::mouseClick(child<QPushButton>(*w, u"LMDSpeedButton1"_s), Qt::LeftButton);
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    QVERIFY(m_rig->link.pending().pendingLiveImage);
    // The start button sends nothing but the four request bytes.
    QCOMPARE(m_rig->peer.received, QByteArray("Pic1"));

    QTest::mouseClick(child<QPushButton>(*w, u"LMDSpeedButton2"_s), Qt::LeftButton);
    // Stopping clears the pending request at once, with no event loop turn in between.
    QVERIFY(!m_rig->link.pending().pendingLiveImage);
    // The picture already asked for arrives late and is not shown.
    QSignalSpy readyRead(m_rig->link.socket(), &QIODevice::readyRead);
    m_rig->peer.send(vidtest::livePicture({}));
    QVERIFY(readyRead.wait(5000));
    // The link must have read all the late bytes, so the checks that follow see what it did with
    // them.
    QTRY_COMPARE(m_rig->link.socket()->bytesAvailable(), qint64(0));
    QCOMPARE(shown.count(), 0);
    // The receiver did not count the late picture at all, not just leave it unshown.
    QCOMPARE(w->feed().receiver().received(), std::size_t(0));

    // Start again: the next picture is shown and the one after it asked for.
    QTest::mouseClick(child<QPushButton>(*w, u"LMDSpeedButton1"_s), Qt::LeftButton);
    QTRY_COMPARE(m_rig->peer.requests(), 2);
    m_rig->peer.send(vidtest::livePicture({}));
    QVERIFY(shown.wait(5000));
    // Showing the picture leads straight to the next request, the third one in this test.
    QTRY_COMPARE(m_rig->peer.requests(), 3);
    QCOMPARE(shown.count(), 1);
}

void TestVidWindows::pictureInPiecesShownOnceWithProgress() {
    QVERIFY(m_rig->connect());
    // A silence time-out far away: the pieces must not be cut short by it.
    m_rig->timings.silenceMs = 5000;
    auto w = makeVid(true);
    w->show();
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    auto* progress = child<quorva::widgets::FillBar>(*w, u"LMDProgressFill1"_s);

    const QByteArray picture = vidtest::livePicture(vidtest::statusElement(1, 1, 0, 0));
    const int half = int(picture.size() / 2);
    // Sending in 97-byte pieces spreads the picture over many reads.
    m_rig->peer.sendInPieces(picture.first(half), 97);
    // The bar's value follows the bytes received so far, and its maximum is the size of the whole
    // picture.
    QTRY_COMPARE(progress->value(), half);
    QCOMPARE(progress->maximum(), int(picture.size()));
    QCOMPARE(shown.count(), 0);

    m_rig->peer.sendInPieces(picture.sliced(half), 97);
    QVERIFY(shown.wait(5000));
    QTRY_COMPARE(m_rig->peer.requests(), 2);
    QCOMPARE(shown.count(), 1);
    // After the picture is shown, the bar goes back to 0 for the next one.
    QCOMPARE(progress->value(), 0);
    QCOMPARE(w->feed().picture().image().size(), QSize(720, 576));
}

void TestVidWindows::badAnswersAskAgain_data() {
    QTest::addColumn<QByteArray>("answer");
    QByteArray tooLong = livefix::headerBlock();
    // Bytes 10 to 13 hold the picture length as big-endian 32 bits; 100001 is one more than the
    // largest accepted.
    livefix::putBe32(tooLong, 10, 100001);
    QByteArray zeroLength = livefix::headerBlock();
    livefix::putBe32(zeroLength, 10, 0);
    QTest::newRow("no answer") << QByteArray();
    QTest::newRow("length above 100000") << tooLong;
    QTest::newRow("length 0") << zeroLength;
    // 3000 bytes with no start of image anywhere.
    QTest::newRow("bytes before any start of image") << QByteArray(3000, 'x');
    // The last two bytes are replaced by zeros, so the end-of-image marker is gone but the size
    // stays the same.
    QTest::newRow("end of image missing")
        << vidtest::livePicture({}).chopped(2) + QByteArray("\0\0", 2);
}

void TestVidWindows::badAnswersAskAgain() {
    QFETCH(QByteArray, answer);
    QVERIFY(m_rig->connect());
    auto w = makeVid(true);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    w->show();
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    // The "no answer" row sends nothing and leaves it all to the time-out.
    if (!answer.isEmpty()) m_rig->peer.send(answer);
    // The silence time-out asks again; nothing was shown.
    QTRY_COMPARE(m_rig->peer.requests(), 2);
    QCOMPARE(shown.count(), 0);
    QVERIFY(m_rig->link.pending().pendingLiveImage);
    // The cycle goes on: a good picture now is shown.
    m_rig->peer.send(vidtest::livePicture({}));
    QVERIFY(shown.wait(5000));
    QCOMPARE(shown.count(), 1);
}

// Event bits 0 to 5 drive panels 1 to 6. Relay value 4 is closed (red), and input bits 7 and 3
// drive In 1 and In 2 (black when set).
void TestVidWindows::statusPanelsFollowStatusElement_data() {
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("relay");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("panels");
    // clang-format off
    QTest::newRow("quiet")                   << 0x00 << 1 << 0 << 0x00 << u"GGGGGG GGG"_s;
    // 0x05 sets bits 0 and 2, so panels 1 and 3 are red.
    QTest::newRow("events 1 and 3")          << 0x05 << 1 << 0 << 0x00 << u"RGRGGG GGG"_s;
    QTest::newRow("event 6, relay 4 closed") << 0x20 << 2 << 4 << 0x00 << u"GGGGGR GGR"_s;
    QTest::newRow("relay 3 counts as open")  << 0x00 << 2 << 3 << 0x00 << u"GGGGGG GGG"_s;
    QTest::newRow("input 1 is bit 7")        << 0x00 << 1 << 0 << 0x80 << u"GGGGGG BGG"_s;
    QTest::newRow("input 2 is bit 3")        << 0x00 << 1 << 0 << 0x08 << u"GGGGGG GBG"_s;
    // 0xC0 sets only bits 6 and 7, and 0x77 leaves input bits 7 and 3 clear, so nothing changes.
    QTest::newRow("bits 6, 7 are no events") << 0xC0 << 1 << 0 << 0x77 << u"GGGGGG GGG"_s;
    QTest::newRow("everything")              << 0x3F << 2 << 4 << 0x88 << u"RRRRRR BBR"_s;
    // clang-format on
}

void TestVidWindows::statusPanelsFollowStatusElement() {
    QFETCH(int, events);
    QFETCH(int, setup);
    QFETCH(int, relay);
    QFETCH(int, inputs);
    QFETCH(QString, panels);
    QVERIFY(m_rig->connect());
    auto w = makeVid(true);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    w->show();
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    // The opposite state first, so that every panel has to change.
    m_rig->peer.send(vidtest::livePicture(
        vidtest::statusElement(~events & 0x3F, setup + 1, relay == 4 ? 0 : 4, ~inputs & 0x88)));
    QVERIFY(shown.wait(5000));
    QTRY_COMPARE(m_rig->peer.requests(), 2);
    m_rig->peer.send(vidtest::livePicture(vidtest::statusElement(events, setup, relay, inputs)));
    QVERIFY(shown.wait(5000));
    QCOMPARE(panelCodes(*w), panels);
    QCOMPARE(child<QLabel>(*w, u"SetupPanel"_s)->text(), QString::number(setup));

    // "JFIF" at offset 6: shown, but no overlay and the panels stay.
    QTRY_COMPARE(m_rig->peer.requests(), 3);
    m_rig->peer.send(vidtest::jfifPicture());
    QVERIFY(shown.wait(5000));
    // All three pictures were shown, the JFIF one included.
    QCOMPARE(shown.count(), 3);
    QVERIFY(!w->feed().picture().analysis().present());
    QCOMPARE(panelCodes(*w), panels);
    QCOMPARE(child<QLabel>(*w, u"SetupPanel"_s)->text(), QString::number(setup));
}

void TestVidWindows::overlayFollowsGraphicsButtons_data() {
    QTest::addColumn<bool>("cells");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("sabotage");
    QTest::addColumn<bool>("cellDrawn");
    QTest::addColumn<bool>("textDrawn");
    QTest::addColumn<bool>("levelDrawn");
    // clang-format off
    QTest::newRow("all up: nothing")             << false << false << false << false << false << false;
    QTest::newRow("cells")                       << true  << false << false << true  << false << false;
    QTest::newRow("objects: texts, no levels")   << false << true  << false << false << true  << false;
    QTest::newRow("objects and levels")          << false << true  << true  << false << true  << true;
    // Sabotage levels are drawn only together with objects.
    QTest::newRow("levels alone draw nothing")   << false << false << true  << false << false << false;
    QTest::newRow("all down")                    << true  << true  << true  << true  << true  << true;
    // clang-format on
}

void TestVidWindows::overlayFollowsGraphicsButtons() {
    QFETCH(bool, cells);
    QFETCH(bool, objects);
    QFETCH(bool, sabotage);
    QFETCH(bool, cellDrawn);
    QFETCH(bool, textDrawn);
    QFETCH(bool, levelDrawn);
    QVERIFY(m_rig->connect());
    auto w = makeVid(true);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    w->show();
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    // A text at cell (10, 10), a sabotage level text at x = 160 (cell 20) and
    // the motion cell of row 10, column 40; blanks give solid white boxes.
    QByteArray header = livefix::headerBlock();
    // Marks the motion cell at row 10, column 40 in the header block.
    livefix::setCell(header, 10, 40);
    m_rig->peer.send(vidtest::livePicture(
        vidtest::textElement(10, 10, "    ") + vidtest::textElement(20, 30, "    "), 0x404040,
        0x404040, header));
    QVERIFY(shown.wait(5000));
    // Stop asking, so that the picture stays as it is.
    w->stopLive();

    const QImage before = child<QWidget>(*w, u"Image1"_s)->grab().toImage();
    // Before any button is pressed, no white is drawn where the text would go.
    QVERIFY(!anyPixel(before, QRect(80, 80, 6, 6), 0xFFFFFF));
    const std::pair<const char*, bool> buttons[] = {
        {"LMDSpeedButton5", cells}, {"LMDSpeedButton6", objects}, {"LMDSpeedButton8", sabotage}};
    // Only the buttons a row wants down are clicked; the others keep their starting state.
    for (const auto& [name, down] : buttons)
        if (down)
            QTest::mouseClick(child<QPushButton>(*w, QString::fromLatin1(name)), Qt::LeftButton);
    QCOMPARE(w->overlayOptions().showCells, cells);
    QCOMPARE(w->overlayOptions().showObjects, objects);
    QCOMPARE(w->overlayOptions().showSabotageLevels, sabotage);

    const QImage after = child<QWidget>(*w, u"Image1"_s)->grab().toImage();
    // Cell (10, 40): the dot in the box from (298, 81).
    QCOMPARE(anyPixel(after, QRect(297, 80, 4, 4), 0x00FFFF), cellDrawn);
    // The text at cell (10, 10) lands at pixel (80, 80) and the level text at cell (20, 30) at
    // (160, 240), so each cell here is 8 pixels.
    QCOMPARE(anyPixel(after, QRect(80, 80, 6, 6), 0xFFFFFF), textDrawn);
    QCOMPARE(anyPixel(after, QRect(160, 240, 6, 6), 0xFFFFFF), levelDrawn);
}

void TestVidWindows::frameRateLabelShowsPicturesPerTick() {
    QVERIFY(m_rig->connect());
    auto w = makeVid(true);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    auto* rate = child<QLabel>(*w, u"Label10"_s);
    // What each tick reported and what the label read right after the window
    // took it (the window's own slot was connected first, so it runs first).
    // The ticks come every 50 ms, faster than a poll could look at the label.
    QList<std::pair<int, QString>> ticks;
    connect(&w->feed(), &LiveFeed::frameRateTick, w.get(), [&](int frames) {
        ticks.append({frames, rate->text()});
    });
    w->show();
    qsizetype atPicture = -1;
    // Records how many ticks had come in when the picture was shown, so the first tick after it
    // can be found.
    connect(&w->feed(), &LiveFeed::pictureShown, w.get(), [&] { atPicture = ticks.size(); });
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    m_rig->peer.send(vidtest::livePicture({}));
    QVERIFY(shown.wait(5000));
    // Every tick before the picture counted nothing; the first tick after it
    // counts it, the next one counts none again.
    for (qsizetype i = 0; i < atPicture; ++i) QCOMPARE(ticks.at(i).first, 0);
    // Two more ticks after the picture must arrive before both are checked.
    QTRY_VERIFY(ticks.size() >= atPicture + 2);
    QCOMPARE(ticks.at(atPicture).first, 1);
    QCOMPARE(ticks.at(atPicture).second, u"1"_s);
    QCOMPARE(ticks.at(atPicture + 1).first, 0);
    QCOMPARE(ticks.at(atPicture + 1).second, u"0"_s);
}

void TestVidWindows::closingHandsPictureToEditor_data() {
    QTest::addColumn<bool>("take");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("handed");
    // The 720 x 576 live picture is handed to the editor at 800 x 600.
    QTest::newRow("take: the picture at 800 x 600") << true << true << true;
    QTest::newRow("not taken: the editor keeps its own") << false << true << false;
    QTest::newRow("take, but no picture came") << true << false << false;
}

void TestVidWindows::closingHandsPictureToEditor() {
    QFETCH(bool, take);
    QFETCH(bool, picture);
    QFETCH(bool, handed);
    QVERIFY(m_rig->connect());
    auto w = makeVid(take);
    QSignalSpy taken(w.get(), &LiveWindow::pictureTaken);
    QSignalSpy shown(&w->feed(), &LiveFeed::pictureShown);
    w->show();
    // Without the option, live is started by hand so that a picture can still arrive; it must not
    // be handed on.
    if (!take) w->startLive();
    QTRY_COMPARE(m_rig->peer.requests(), 1);
    if (picture) {
        // The left half is red and the right half blue, so the check can tell whether the halves
        // kept their places after scaling.
        m_rig->peer.send(vidtest::livePicture({}, 0xC00000, 0x0000C0));
        QVERIFY(shown.wait(5000));
        QTRY_COMPARE(m_rig->peer.requests(), 2);
    }
    // The seventh button closes the window, ends live and, only when the option is set and a
    // picture came, emits pictureTaken.
    QTest::mouseClick(child<QPushButton>(*w, u"LMDSpeedButton7"_s), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(!m_rig->link.pending().pendingLiveImage);
    QVERIFY(!w->feed().isRunning());
    QCOMPARE(taken.count(), handed ? 1 : 0);
    if (handed) {
        const QImage img = taken.first().at(0).value<QImage>();
        QCOMPARE(img.size(), QSize(800, 600));
        // x 100 and x 700 lie well inside the left and right halves of the 800-pixel picture.
        QVERIFY(near(img.pixel(100, 300), 0xC00000));
        QVERIFY(near(img.pixel(700, 300), 0x0000C0));
    }
}

void TestVidWindows::noConnectionShowsEntry0_data() {
    QTest::addColumn<bool>("lostWhileLive");
    QTest::newRow("not connected at start") << false;
    QTest::newRow("connection lost while live") << true;
}

void TestVidWindows::noConnectionShowsEntry0() {
    QFETCH(bool, lostWhileLive);
    // Only the lost-connection row connects; the other opens with no link at all.
    if (lostWhileLive) QVERIFY(m_rig->connect());
    auto w = makeVid(true);
    w->show();
    if (lostWhileLive) {
        QTRY_COMPARE(m_rig->peer.requests(), 1);
        QSignalSpy gone(&m_rig->link, &quorva::DeviceLink::disconnected);
        m_rig->peer.close();
        QVERIFY(gone.wait(5000));
    }
    // At once on start; after the silence time-out when the link went away.
    QTRY_COMPARE(m_rig->prompts.messages(), QStringList{u"V0"_s});
    QCOMPARE(m_rig->prompts.shown.first().icon, quorva::Prompts::Icon::Information);
    QCOMPARE(m_rig->prompts.shown.first().title, u"Live"_s);
    QVERIFY(!m_rig->link.pending().pendingLiveImage);
    QVERIFY(!w->feed().isRunning());
    // "Start" without a connection says it again.
    QTest::mouseClick(child<QPushButton>(*w, u"LMDSpeedButton1"_s), Qt::LeftButton);
    // A second "V0" follows the click straight away, with no waiting.
    QCOMPARE(m_rig->prompts.messages(), (QStringList{u"V0"_s, u"V0"_s}));
}

// ------------------------------------------------------------------ toolbox

void TestVidWindows::toolboxFrames_data() {
    QTest::addColumn<QString>("gesture");  // "hold N" or "preset DOME TEXT"
    QTest::addColumn<QByteArray>("frames");
    // clang-format off
    //                                                                    B F ac cd m1 m2 tg ...
    QTest::newRow("hold 1")         << u"hold 1"_s      << frameOf("4246 00af 01 01 fa 000000000000000000") + frameOf("4246 00af 00 00 fa 000000000000000000");
    QTest::newRow("hold 3")         << u"hold 3"_s      << frameOf("4246 00af 04 04 fa 000000000000000000") + frameOf("4246 00af 00 00 fa 000000000000000000");
    QTest::newRow("hold 6")         << u"hold 6"_s      << frameOf("4246 00af 20 20 fa 000000000000000000") + frameOf("4246 00af 00 00 fa 000000000000000000");
    //                                                                    B F ac cd dm 0  0  pr ...
    QTest::newRow("preset 42")      << u"preset 1 42"_s << frameOf("4246 00ae 00 0000 2a 0000000000000000");
    QTest::newRow("dome 2, 7")      << u"preset 2 7"_s  << frameOf("4246 00ae 01 0000 07 0000000000000000");
    QTest::newRow("dome 2, 99")     << u"preset 2 99"_s << frameOf("4246 00ae 01 0000 63 0000000000000000");
    // Empty, non-numeric, zero and negative entries all send preset 1, and "07" is sent as 7.
    QTest::newRow("empty: 1")       << u"preset 1"_s    << frameOf("4246 00ae 00 0000 01 0000000000000000");
    QTest::newRow("x: 1")           << u"preset 1 x"_s  << frameOf("4246 00ae 00 0000 01 0000000000000000");
    QTest::newRow("0: 1")           << u"preset 1 0"_s  << frameOf("4246 00ae 00 0000 01 0000000000000000");
    QTest::newRow("-5: 1")          << u"preset 2 -5"_s << frameOf("4246 00ae 01 0000 01 0000000000000000");
    QTest::newRow("07: 7")          << u"preset 1 07"_s << frameOf("4246 00ae 00 0000 07 0000000000000000");
    // clang-format on
}

void TestVidWindows::toolboxFrames() {
    QFETCH(QString, gesture);
    QFETCH(QByteArray, frames);
    QVERIFY(m_rig->connect());
    ToolboxWindow box(m_rig->link);
    box.show();
    const QStringList words = gesture.split(u' ');
    if (words[0] == u"hold"_s) {
        const int n = words[1].toInt();
        auto* button = child<QPushButton>(box, u"Button%1"_s.arg(n));
        auto* panel = child<QLabel>(box, u"Panel%1"_s.arg(n));
        QCOMPARE(colourCode(panel), u"G"_s);
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(colourCode(panel), u"R"_s);
        // While the button is held, only the press frame has arrived: 1040 bytes, 16 header bytes
        // plus 1024 zeros.
        QTRY_COMPARE(m_rig->peer.received, frames.first(1040));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(colourCode(panel), u"G"_s);
        // The other indicators never moved.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(colourCode(child<QLabel>(box, u"Panel%1"_s.arg(k))), u"G"_s);
    } else {
        // Dome 2 is chosen with the first radio button, and dome 1 with the second.
        child<QRadioButton>(box, words[1] == u"2"_s ? u"LMDRadioButton1"_s : u"LMDRadioButton2"_s)
            ->setChecked(true);
        auto* edit = child<QLineEdit>(box, u"Edit1"_s);
        // The edit takes at most two characters, so every preset row types two or fewer.
        QCOMPARE(edit->maxLength(), 2);
        QTest::keyClicks(edit, words.value(2));
        QTest::mouseClick(child<QPushButton>(box, u"Button7"_s), Qt::LeftButton);
    }
    QTRY_COMPARE(m_rig->peer.received.size(), frames.size());
    // Comparing as hex shows the differing bytes when a frame is wrong.
    QCOMPARE(m_rig->peer.received.toHex(), frames.toHex());
    // Nothing waits for an answer: no request is pending afterwards.
    QCOMPARE(m_rig->link.pending(), quorva::PendingRequests{});
}

void TestVidWindows::toolboxPointerLeavingOnlyGreysIndicator() {
    QVERIFY(m_rig->connect());
    ToolboxWindow box(m_rig->link);
    box.show();
    auto* button = child<QPushButton>(box, u"Button2"_s);
    auto* panel = child<QLabel>(box, u"Panel2"_s);
    QTest::mousePress(button, Qt::LeftButton);
    QTRY_COMPARE(m_rig->peer.received.size(), 1040);
    QCOMPARE(colourCode(panel), u"R"_s);
    // The Leave event is sent straight to the button, while the mouse stays pressed.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QCOMPARE(colourCode(panel), u"G"_s);
    QTest::mouseRelease(button, Qt::LeftButton);
    // 2080 bytes is two frames: the press and, after the Leave, the release.
    QTRY_COMPARE(m_rig->peer.received.size(), 2080);
    // Leaving sent nothing: the second frame is the release.
    QCOMPARE(m_rig->peer.received.mid(1040, 16).toHex(),
             QByteArray("424600af0000fa000000000000000000"));
}

void TestVidWindows::toolboxWithoutConnectionSendsNothing() {
    // No connect() here, so the link never reaches the peer.
    ToolboxWindow box(m_rig->link);
    box.show();
    QSignalSpy errors(&m_rig->link, &quorva::DeviceLink::socketError);
    auto* button = child<QPushButton>(box, u"Button5"_s);
    QTest::mousePress(button, Qt::LeftButton);
    // The indicator follows the pointer whether or not a frame went out.
    QCOMPARE(colourCode(child<QLabel>(box, u"Panel5"_s)), u"R"_s);
    QTest::mouseRelease(button, Qt::LeftButton);
    // Both the hold button and the preset button are tried, and neither may cause a socket error
    // or leave a request pending.
    QTest::mouseClick(child<QPushButton>(box, u"Button7"_s), Qt::LeftButton);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(m_rig->link.pending(), quorva::PendingRequests{});
}

QTEST_MAIN(TestVidWindows)
#include "tst_vid_windows.moc"
