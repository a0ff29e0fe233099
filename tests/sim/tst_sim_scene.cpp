// The stand-in device's pictures and scene logic: a picture decodes as a JPEG
// with its length field and end marker right and an element list that
// parses; objects in alarm areas set their bits; crossings count.

#include <bit>

#include <QtTest>

#include "SimClient.h"
#include "sim/Analysis.h"
#include "sim/JpegRing.h"

using namespace kvtsim;
using simtest::u8;

namespace {

// Takes the image by value and returns the changed copy: byte +1 switches the area on, +3 is the
// point count (pts.size() / 2), and big-endian x,y pairs follow from +4.
QByteArray withArea(QByteArray img, int setupBase, int slotOffset, const QList<int>& pts) {
    const int at = setupBase + slotOffset;
    img[at + 1] = 1;
    img[at + 3] = static_cast<char>(pts.size() / 2);
    for (int i = 0; i < pts.size(); ++i) {
        img[at + 4 + 2 * i] = static_cast<char>(pts[i] >> 8);
        img[at + 5 + 2 * i] = static_cast<char>(pts[i] & 0xFF);
    }
    return img;
}

// A moment when object 1 (walking right at picture y 270) is mid-picture.
constexpr qint64 kMidWalk = 8000;

}  // namespace

class TestSimScene : public QObject {
    Q_OBJECT
    Scene m_scene;
    SetupView m_view;

    // Builds a picture from the shared scene and view. The status function picks the setup active
    // at time t, works out area status from the objects detected in that setup, and ORs the given
    // manual bits into the event bits.
    QByteArray picture(qint64 ms, std::uint8_t manual = 0) {
        PictureMaker maker({&m_scene, &m_view,
                            [&](qint64 t) {
                                const int setup =
                                    activeSetup(m_view, QDateTime::fromMSecsSinceEpoch(t));
                                Status s =
                                    areaStatus(detectedObjects(m_scene.objectsAt(t), m_view, setup),
                                               m_view, setup);
                                s.eventBits |= manual;
                                return s;
                            },
                            [](qint64 t) { return QDateTime::fromMSecsSinceEpoch(t); }});
        return maker.make(ms, 7);
    }

private Q_SLOTS:
    // Several tests replace m_view, so each one starts again from the default setup image of the
    // current moment.
    void init() { m_view = *readSetupImage(defaultSetupImage(QDateTime::currentDateTime())); }

    void pictureFraming() {
        const QByteArray pic = picture(kMidWalk);
        QVERIFY(pic.size() > 4096);
        QVERIFY(pic.size() < 100000);  // the client takes no larger picture
        QCOMPARE(u8(pic, 0), 0xFF);
        QCOMPARE(u8(pic, 1), 0xD8);
        QCOMPARE(pic.mid(6, 4), QByteArray("JPEG"));
        QCOMPARE(simtest::be32(pic, 10), quint32(pic.size()));
        QCOMPARE(u8(pic, pic.size() - 2), 0xFF);
        QCOMPARE(u8(pic, pic.size() - 1), 0xD9);
        const auto [w, h] = simtest::decodeJpeg(pic);
        QCOMPARE(w, 720);
        QCOMPARE(h, 576);
        // With KVTSIM_SAVE_PICTURE set, the picture is also written to the file it names.
        if (qEnvironmentVariableIsSet("KVTSIM_SAVE_PICTURE")) {
            QFile f(qEnvironmentVariable("KVTSIM_SAVE_PICTURE"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pic);
        }
    }

    void elementList() {
        const QByteArray pic = picture(kMidWalk);
        QList<simtest::Element> elements;
        QVERIFY(simtest::parseElements(pic, &elements));
        QMap<int, int> count;
        for (const auto& e : elements) ++count[e.type];
        QCOMPARE(count.value(0x0A), 1);
        QVERIFY(count.value(0x90) >= 2);  // area outline and object tracks
        QVERIFY(count.value(0x91) >= 1);
        QVERIFY(count.value(0x10) >= 2);
        QVERIFY(count.value(0x80) + count.value(0x81) >= 1);
        for (const auto& e : elements) {
            // Byte 1 of every element holds its length; the rules below check each type's size
            // against it.
            const int length = u8(e.bytes, 1);
            switch (e.type) {
                case 0x80:
                    QCOMPARE((length + 1 - 3) % 2, 0);
                    break;
                case 0x81:
                    QCOMPARE((length + 1 - 4) % 2, 0);
                    break;
                case 0x90:
                    QCOMPARE((length + 1 - 4) % 4, 0);
                    // For 0x90 the length, plus 1 minus 4, must be a multiple of 4. With length
                    // 15, for example, both expressions give 3.
                    QCOMPARE((length - 2) / 4, (length + 1 - 4) / 4);
                    break;
                case 0x91:
                    QCOMPARE(length, 7);
                    break;
                case 0x0A:
                    QCOMPARE(length, 6);
                    break;
                case 0x10:
                    // Text elements keep bytes 3 and 4 as x / 8 and y / 8 and the text from byte
                    // 5; at most 79 text bytes.
                    QVERIFY(length - 4 <= 79);
                    break;
                default:
                    QFAIL("unexpected element type");
            }
        }
        // The camera's sabotage level sits at a reserved sabotage position.
        bool sabotage = false;
        for (const auto& e : elements)
            if (e.type == 0x10 && u8(e.bytes, 3) * 8 == 280 && u8(e.bytes, 4) * 8 == 528)
                sabotage = e.bytes.mid(5).startsWith("Sabotage ");
        QVERIFY(sabotage);
        // The status element: the default area is in alarm, setup 1 works.
        for (const auto& e : elements)
            if (e.type == 0x0A) {
                // Byte 3 bit 0 is area 1's event bit, and byte 4 names the setup.
                QCOMPARE(u8(e.bytes, 3) & 1, 1);
                QCOMPARE(u8(e.bytes, 4), 1);
                QCOMPARE(u8(e.bytes, 5), 4);  // relay switched by area 1
            }
    }

    // Object labels never sit where the client expects sabotage levels.
    void labelsAvoidSabotagePositions() {
        auto sabotage = [](int x, int y) {
            // The positions held back are columns 160, 280 and 400, row 560, and rows 432-528 in
            // steps of 16.
            return x == 160 || x == 280 || x == 400 || y == 560 ||
                   (y >= 432 && y <= 528 && y % 16 == 0);
        };
        // 120 pictures, one every 250 ms across 30 s of the scene.
        for (qint64 ms = 0; ms < 30000; ms += 250) {
            QList<simtest::Element> elements;
            QVERIFY(simtest::parseElements(picture(ms), &elements));
            for (const auto& e : elements)
                if (e.type == 0x10 && e.bytes.mid(5).startsWith("Person"))
                    QVERIFY(!sabotage(u8(e.bytes, 3) * 8, u8(e.bytes, 4) * 8));
                else if (e.type == 0x10 && e.bytes.mid(5).startsWith("Car"))
                    QVERIFY(!sabotage(u8(e.bytes, 3) * 8, u8(e.bytes, 4) * 8));
        }
    }

    void cellMapCoversObjects() {
        const qint64 ms = kMidWalk;
        const QByteArray pic = picture(ms);
        int cells = 0;
        // The cell map runs from byte 68 for 864 bytes: 72 rows of 12 bytes, i.e. 96 one-bit
        // columns.
        for (int i = 68; i < 68 + 864; ++i)
            cells += std::popcount(static_cast<unsigned>(u8(pic, i)));
        QVERIFY(cells > 0);
        // The walker's centre cell is set: column x / 8 + 3, row y / 8.
        for (const SceneObject& o : detectedObjects(m_scene.objectsAt(ms), m_view, 0)) {
            const int c = o.centre.x() / 8 + 3, r = o.centre.y() / 8;
            // Worked example: a centre at (400, 272) gives c = 53 and r = 34, so byte 68 + 408 + 6
            // = 482 and mask 0x80 >> 5 = 0x04.
            QVERIFY2(u8(pic, 68 + 12 * r + c / 8) & (0x80 >> (c % 8)),
                     qPrintable(QString::number(o.id)));
        }
    }

    void sabotageAreaText() {
        // Alarm area 2 of setup 1 in sabotage mode: its level text at (160, 440).
        QByteArray img = defaultSetupImage(QDateTime::currentDateTime());
        // Slot offset 268 + 506 = 774, the same area 2 of setup 1 that the protocol tests write at
        // 1024 + 774.
        img = withArea(img, 1024, 268 + 506, {100, 100, 300, 100, 300, 300});
        img[1024 + 506 + 268 + 2] = 5;  // mode 5 in a 268-byte slot is fine for this reader
        m_view = *readSetupImage(img);
        QList<simtest::Element> elements;
        QVERIFY(simtest::parseElements(picture(kMidWalk), &elements));
        bool found = false;
        for (const auto& e : elements)
            found |= e.type == 0x10 && u8(e.bytes, 3) * 8 == 160 && u8(e.bytes, 4) * 8 == 448;
        QVERIFY(found);
    }

    void objectInAreaSetsItsBit() {
        // Area 3 of setup 1 covers the walker's lane only, area 4 the sky.
        QByteArray img = defaultSetupImage(QDateTime::currentDateTime());
        // 1530 is 1024 + 506, so this switches off area 1 of setup 1. Slots are 268 bytes apart,
        // so area 3 sits at 1042 and area 4 at 1310.
        img[1530 + 1] = 0;  // area 1 off
        img = withArea(img, 1024, 1042, {0, 250, 799, 250, 799, 310, 0, 310});
        img = withArea(img, 1024, 1310, {0, 0, 799, 0, 799, 40, 0, 40});
        m_view = *readSetupImage(img);
        const auto detected = detectedObjects(m_scene.objectsAt(kMidWalk), m_view, 0);
        const Status s = areaStatus(detected, m_view, 0);
        // Only area 3's bit (0x04) is set, and the relay reads 4.
        QCOMPARE(s.eventBits, std::uint8_t(0x04));
        QCOMPARE(s.relay, std::uint8_t(4));
        // With main area 1 off nothing is detected at all.
        img[1024 + 1] = 0;
        m_view = *readSetupImage(img);
        QVERIFY(detectedObjects(m_scene.objectsAt(kMidWalk), m_view, 0).empty());
    }

    void setupByTimeTable() {
        QByteArray img = defaultSetupImage(QDateTime::currentDateTime());
        img[5252 + 6] = 0;                                         // the time tables decide
        // 10:20 is quarter hour 10 * 4 + 1 = 41. The two tables start 672 bytes apart, at 13 and
        // 685, which is 7 days × 96 quarter hours.
        const QDateTime monday(QDate(2024, 1, 1), QTime(10, 20));  // quarter hour 41 of day 0
        img[5252 + 13 + 41] = 0;
        img[5252 + 685 + 41] = 1;
        m_view = *readSetupImage(img);
        // With byte 0 in the table at 13 and byte 1 in the one at 685, setup 1 is chosen. At
        // 10:35, quarter hour 42 is untouched and gives setup 0.
        QCOMPARE(activeSetup(m_view, monday), 1);
        QCOMPARE(activeSetup(m_view, monday.addSecs(900)), 0);
        img[5252 + 685 + 41] = 2;  // any other byte is inactive
        m_view = *readSetupImage(img);
        // With the table at 685 holding 2 and the one at 13 holding 0, no setup is active and the
        // result is -1.
        QCOMPARE(activeSetup(m_view, monday), -1);
    }

    void zoneCrossings() {
        const std::array<QPoint, 4> square = {QPoint(300, 200), QPoint(400, 200), QPoint(400, 300),
                                              QPoint(300, 300)};
        // zoneCoordinates maps a point into the square's own frame: the centre comes out as (0.5,
        // 0.5) and the first corner as (0, 0).
        auto [u, v] = zoneCoordinates(square, QPoint(350, 250));
        QCOMPARE(u, 0.5);
        QCOMPARE(v, 0.5);
        std::tie(u, v) = zoneCoordinates(square, QPoint(300, 200));
        QCOMPARE(u, 0.0);
        QCOMPARE(v, 0.0);
        // Moving from 0.4 to 0.6 counts +1 and the reverse counts -1. Staying on one side counts
        // 0, and so does a start at -3.0.
        QCOMPARE(zoneCrossing(0.4, 0.6), 1);
        QCOMPARE(zoneCrossing(0.6, 0.4), -1);
        QCOMPARE(zoneCrossing(0.1, 0.3), 0);
        QCOMPARE(zoneCrossing(-3.0, 0.7), 0);
        // The walker crosses the default square with its arrow within 16 s.
        int in = 0, out = 0;
        // Starting at -10 keeps the first sample from counting as a crossing.
        double before = -10;
        for (qint64 ms = 0; ms < 16000; ms += 100) {
            for (const SceneObject& o : m_scene.objectsAt(ms)) {
                if (o.id != 1) continue;
                const auto [uu, vv] = zoneCoordinates(square, Scene::toPlane(o.centre));
                // Only samples with v inside 0..1 are counted, yet "before" is still updated for
                // samples outside the band.
                if (vv >= 0 && vv <= 1) {
                    const int d = zoneCrossing(before, uu);
                    in += d > 0;
                    out += d < 0;
                }
                before = uu;
            }
        }
        // In 16 s walker 1 must cross exactly once in the arrow's direction, and never back.
        QCOMPARE(in, 1);
        QCOMPARE(out, 0);
    }
};

QTEST_GUILESS_MAIN(TestSimScene)
#include "tst_sim_scene.moc"
