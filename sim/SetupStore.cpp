#include "sim/SetupStore.h"

#include <cstring>
#include <vector>

#include "core/ByteIO.h"

using namespace Qt::StringLiterals;
using quorva::ByteReader;
using quorva::ByteWriter;

namespace kvtsim {
namespace {

struct Pt {
    int x, y;
};

// The records a fresh device holds, straight from the default tables.
struct MainDefaults {
    int active = 0;
    int model = 2;
    std::vector<Pt> points;
    Pt ref0[4] = {{200, 350}, {300, 350}, {300, 550}, {200, 550}};
    Pt ref1[4] = {{400, 100}, {450, 100}, {450, 200}, {400, 200}};
    int refMax = 250, refMin = 30, sens0 = 6, sens1 = 7;
    int evalMaxSize = 1, shadowFilter = 1, morphing = 0, binaryFilter = 2, statistics = 0,
        disturbanceSize = 50, track = 1;
};

struct AlarmDefaults {
    int active = 0;
    int mode = 3;
    std::vector<Pt> points;
    int detectionCount = 2, personFilter = 0, matchPercent = 40, referenceArea = 0, link1 = 0,
        link2 = 0, internalResetTime = 0, switchRelay = 1, evalExternalContact = 0,
        networkAlarm = 0, alarmCodeCount = 0, objectModeActive = 1, delayEnabled = 0,
        delayInterval = 5, delayAlarmCount = 5, minObjectCount = 1;
};

void writePoints(ByteWriter& w, const std::vector<Pt>& pts) {
    for (int p = 0; p < 50; ++p) {
        const Pt q = p < static_cast<int>(pts.size()) ? pts[static_cast<std::size_t>(p)] : Pt{0, 0};
        w.be16(static_cast<std::uint32_t>(q.x));
        w.be16(static_cast<std::uint32_t>(q.y));
    }
}

QByteArray mainSegment(const MainDefaults& m) {
    QByteArray seg(kMainSegment, '\0');
    ByteWriter w(quorva::bytesOf(seg));
    w.u8('H');
    w.u8(static_cast<std::uint32_t>(m.active));
    w.u8(static_cast<std::uint32_t>(m.model));
    w.u8(static_cast<std::uint32_t>(m.points.size()));
    writePoints(w, m.points);
    for (const Pt& c : m.ref0) {
        w.be16(static_cast<std::uint32_t>(c.x));
        w.be16(static_cast<std::uint32_t>(c.y));
    }
    w.be16(static_cast<std::uint32_t>(m.refMax));
    w.be16(static_cast<std::uint32_t>(m.refMin));
    w.u8(static_cast<std::uint32_t>(m.sens0));
    for (const Pt& c : m.ref1) {
        w.be16(static_cast<std::uint32_t>(c.x));
        w.be16(static_cast<std::uint32_t>(c.y));
    }
    w.be16(static_cast<std::uint32_t>(m.refMax));
    w.be16(static_cast<std::uint32_t>(m.refMin));
    w.u8(static_cast<std::uint32_t>(m.sens1));
    for (int v : {m.evalMaxSize, m.shadowFilter, m.morphing, m.binaryFilter, m.statistics,
                  m.disturbanceSize, m.track})
        w.u8(static_cast<std::uint32_t>(v));
    Q_ASSERT(w.ok() && w.pos() == kMainSegment);
    return seg;
}

// Object detection layout (mode 3), the only mode the defaults use.
QByteArray alarmSegment(const AlarmDefaults& a) {
    QByteArray seg(alarmSegmentLength(3), '\0');
    ByteWriter w(quorva::bytesOf(seg));
    w.u8('E');
    w.u8(static_cast<std::uint32_t>(a.active));
    w.u8(static_cast<std::uint32_t>(a.mode));
    w.u8(static_cast<std::uint32_t>(a.points.size()));
    writePoints(w, a.points);
    w.u8(static_cast<std::uint32_t>(a.detectionCount));
    w.u8(static_cast<std::uint32_t>(a.personFilter));
    w.u8(static_cast<std::uint32_t>(a.matchPercent));
    w.fill(0, 8);  // directions
    for (int v : {a.referenceArea, a.link1, a.link2, a.internalResetTime, a.switchRelay,
                  a.evalExternalContact, a.networkAlarm})
        w.u8(static_cast<std::uint32_t>(v));
    w.fill(0, 40);  // alarm codes: "no code" travels as 0
    for (int v : {a.alarmCodeCount, a.objectModeActive, a.delayEnabled, a.delayInterval,
                  a.delayAlarmCount, a.minObjectCount})
        w.u8(static_cast<std::uint32_t>(v));
    Q_ASSERT(w.ok() && w.pos() == static_cast<std::size_t>(seg.size()));
    return seg;
}

QByteArray globalSegment() {
    QByteArray seg(kGlobalSegment, '\0');
    auto* d = reinterpret_cast<std::uint8_t*>(seg.data());
    d[0] = 'G';
    d[1] = 0;  // relay break contact
    d[2] = 0;  // contact break contact
    d[3] = 1;  // alarm over TCP/IP
    d[4] = 0;  // VDS
    d[5] = 0;  // relay reset time
    d[6] = 1;  // sync mode: twilight contact
    const std::uint8_t receiver[4] = {192, 168, 1, 254};
    for (int i = 0; i < 4; ++i) d[7 + i] = receiver[i];
    d[11] = 0;
    d[12] = 81;                                   // alarm receiver port
    for (int i = 0; i < 672; ++i) d[13 + i] = 1;  // setup 1 around the clock, setup 2 never
    d[1369] = 1;                                  // picture object frame
    d[1370] = 8;                                  // picture command length
    std::memcpy(d + 1371, "GET_APIC", 8);
    d[2158] = 5;  // zoom distance
    return seg;
}

std::vector<Pt> rect(int x0, int y0, int x1, int y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

int alarmSegmentLength(int mode) {
    switch (mode) {
        case 3:
            return 268;
        case 4:
            return 257;
        case 5:
            return 251;
        default:
            return 0;
    }
}

QByteArray defaultSetupImage(const QDateTime& stamp) {
    std::array<std::array<QByteArray, kSlots>, 2> segs;
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 2; ++c) {
            MainDefaults m;
            if (c == 0) {
                m.active = 1;
                m.points = rect(5, 5, 795, 595);
            }
            segs[i][c] = mainSegment(m);
        }
        for (int c = 2; c < kSlots; ++c) {
            AlarmDefaults a;
            if (i == 0 && c == 2) {
                a.active = 1;
                a.points = rect(50, 50, 745, 545);
            }
            segs[i][c] = alarmSegment(a);
        }
    }
    const QByteArray global = globalSegment();
    int section[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (const QByteArray& s : segs[i]) section[i] += static_cast<int>(s.size());
    const int total = kImageHeader + section[0] + section[1] + kGlobalSegment;

    QByteArray image(total, '\0');
    ByteWriter w(quorva::bytesOf(image));
    w.bytes("KVT1", 4);
    for (int v : {2, 4, 0, stamp.date().day(), stamp.date().month(), stamp.date().year() % 100,
                  stamp.time().hour(), stamp.time().minute(), stamp.time().second()})
        w.u8(static_cast<std::uint32_t>(v));
    w.seek(256);
    const int sectionOffset[2] = {kImageHeader, kImageHeader + section[0]};
    for (int v : {section[0] + section[1] + kGlobalSegment, section[0], section[1], kGlobalSegment,
                  sectionOffset[0], sectionOffset[1], sectionOffset[1] + section[1]})
        w.be16(static_cast<std::uint32_t>(v));
    for (int i = 0; i < 2; ++i) {
        const int table = i == 0 ? 512 : 768;
        int offset = sectionOffset[i];
        for (int c = 0; c < kSlots; ++c) {
            const int len = static_cast<int>(segs[i][c].size());
            w.seek(static_cast<std::size_t>(table + 2 * c));
            w.be16(static_cast<std::uint32_t>(len));
            w.seek(static_cast<std::size_t>(table + 16 + 2 * c));
            w.be16(static_cast<std::uint32_t>(offset));
            w.seek(static_cast<std::size_t>(offset));
            w.bytes(segs[i][c]);
            offset += len;
        }
    }
    w.seek(static_cast<std::size_t>(sectionOffset[1] + section[1]));
    w.bytes(global);
    Q_ASSERT(w.ok());
    return image;
}

std::array<QPoint, 4> SetupView::counterZone(int setup, int zone) const {
    const auto& c = zones[static_cast<std::size_t>(setup)][static_cast<std::size_t>(zone)];
    int bad = 0;
    for (const QPoint& p : c) {
        if (p.x() == 0 || p.x() >= 800) ++bad;
        if (p.y() == 0 || p.y() >= 600) ++bad;
    }
    if (bad >= 5) return {QPoint(300, 200), QPoint(400, 200), QPoint(400, 300), QPoint(300, 300)};
    return c;
}

std::optional<SetupView> readSetupImage(const QByteArray& image, QString* error) {
    ByteReader r{QByteArrayView(image)};
    auto failWith = [&](const QString& text) -> std::optional<SetupView> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (image.size() < kImageHeader) return failWith(u"image shorter than its header"_s);

    const std::size_t globalLength = r.be16At(262);
    const std::size_t globalOffset = r.be16At(268);
    if (globalLength < kGlobalSegment || globalOffset + globalLength > r.size())
        return failWith(u"global segment outside the image"_s);
    if (r.u8At(globalOffset) != 'G') return failWith(u"global segment without its tag"_s);

    SetupView v;
    for (int i = 0; i < 2; ++i) {
        const std::size_t table = i == 0 ? 512 : 768;
        for (int c = 0; c < kSlots; ++c) {
            const std::size_t len = r.be16At(table + 2 * static_cast<std::size_t>(c));
            const std::size_t off = r.be16At(table + 16 + 2 * static_cast<std::size_t>(c));
            if (off + len > r.size() || len < 204) continue;
            ByteReader s(r.all().subspan(off, len));
            AreaView& a = v.areas[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
            const std::uint8_t tag = s.u8();
            if (tag != (c < 2 ? 'H' : 'E')) continue;
            a.active = s.u8() == 1;
            const int second = s.u8();  // model of a main area, mode of an alarm area
            int count = s.u8();
            if (count > 50) count = 0;
            for (int p = 0; p < count; ++p) {
                const int x = s.be16();
                const int y = s.be16();
                a.polygon.emplace_back(x, y);
            }
            if (c >= 2) {
                a.mode = second;
                const int need = alarmSegmentLength(second);
                if (need == 0 || static_cast<int>(len) < need) continue;
                if (second == 3) a.switchRelay = s.u8At(219) == 1;
                if (second == 4) a.switchRelay = s.u8At(212) == 1;
                if (second == 5) {
                    a.switchRelay = s.u8At(206) == 1;
                    a.sabotageThreshold = s.u8At(204) <= 100 ? s.u8At(204) : 40;
                }
            }
            a.present = true;
        }
    }

    ByteReader g(r.all().subspan(globalOffset, globalLength));
    v.syncMode = g.u8At(6) == 1;
    for (int t = 0; t < 2; ++t) {
        const auto span = g.all().subspan(13 + 672 * static_cast<std::size_t>(t), 672);
        v.timeTable[static_cast<std::size_t>(t)] =
            QByteArray(reinterpret_cast<const char*>(span.data()), 672);
    }
    v.counterFlags = g.u8At(1416);
    for (int s = 0; s < 2; ++s)
        for (int z = 0; z < 4; ++z)
            for (int k = 0; k < 4; ++k) {
                const std::size_t o = 1417 + 64 * static_cast<std::size_t>(s) +
                                      16 * static_cast<std::size_t>(z) +
                                      4 * static_cast<std::size_t>(k);
                v.zones[static_cast<std::size_t>(s)][static_cast<std::size_t>(z)]
                       [static_cast<std::size_t>(k)] = QPoint(g.be16At(o), g.be16At(o + 2));
            }
    v.counterDeadTime = g.u8At(2304);
    return v;
}

}  // namespace kvtsim
